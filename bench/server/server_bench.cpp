// ymDovarn_List on a date range of about 100,000 of 1,000,000 announcements, beside
// its yardsticks, interleaved in one run with medians and their ratio:
//   SQLite      the same rows read with SQLite's C API and written straight as rowset
//               XML (no record set between): the fastest known way;
//   PostgreSQL  COPY of the same query to the client (libpq's fastest way out), and
//               the plan checked for a sort that spills to disk (YM_BENCH_PG names the
//               server: libpq keywords; the database ymbench_1m is made there once).
// Beside them the naive Qt way (QSqlQuery values into QXmlStreamWriter), the XML
// writing alone, and add, edit and delete. The SQLite database is generated once
// beside the benchmark binary and reused by later runs.

#include "bench/support/sampleserver.h"
#include "bench/support/savedocument.h"

#include "host/server/administration.h"
#include "host/server/connection.h"
#include "host/server/rows.h"
#include "host/server/sample.h"
#include "host/server/server.h"

#include "platform/ado/rowsetxml.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QXmlStreamWriter>

#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace ym::server;
using ym::bench::saveDocument;

constexpr int kAnnouncements = 1'000'000;
const QDate kToday(2025, 6, 30); // fixed, so a reused database still fits the ranges
const QDate kEnd = kToday.addDays(-30);
constexpr int kRangeRows = 100'000; // the list's range is chosen to hold about these

// The list's own statement, the answer's 25 columns.
#define YM_LIST_SELECT                                                                             \
    "SELECT VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, "          \
    "EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, "          \
    "VC_DBJGBH, VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR, L_BBH "                     \
    "FROM dovarn_announcement "
#define YM_LIST_ORDER " ORDER BY D_WYRQ DESC, VC_ISIN, L_SCLB, L_CLBZ"
const char *const kListSql = YM_LIST_SELECT "WHERE D_WYRQ BETWEEN ? AND ?" YM_LIST_ORDER;
constexpr int kListColumns = 25;

struct Bench
{
    std::unique_ptr<Server> server;
    std::unique_ptr<Connection> bare; // the naive ways' own connection
    QString begin, end;
    std::string listParams;
    ym::ado::RecordSetPtr rows; // the list's rows, for the XML writing alone
    ym::bench::SampleBond bond; // the save documents' bond
};

Bench &bench()
{
    static int argc = 1;
    static char name[] = "server_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static Bench b = [] {
        Bench b;
        QElapsedTimer timer; // on a new file, the opening is mostly the generation
        timer.start();
        ym::bench::SampleServer sample =
            ym::bench::openSampleServer(QStringLiteral("server-bench-1m.sqlite"),
                                        SampleOptions{20160415, 3000, kAnnouncements, 10, kToday});
        if (sample.generated)
            std::fprintf(stderr, "generated %d announcements in %.1f s\n", kAnnouncements,
                         timer.elapsed() / 1000.0);
        b.server = std::move(sample.server);
        QString error;
        b.bare = Connection::open(sample.config, &error);
        b.bare->run("DELETE FROM dovarn_announcement WHERE D_WYRQ < '2000-01-01'");
        // The range from kEnd back to the day that holds the 100,000th row before it.
        QSqlQuery first = b.bare->prepare("SELECT D_WYRQ FROM dovarn_announcement WHERE D_WYRQ "
                                          "<= ? ORDER BY D_WYRQ DESC LIMIT 1 OFFSET ?");
        b.end = kEnd.toString(Qt::ISODate);
        first.addBindValue(b.end);
        first.addBindValue(kRangeRows);
        exec(first);
        first.next();
        b.begin = first.value(0).toString();
        b.listParams = "<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"" + b.begin.toStdString() +
                       "\" dtpEnd=\"" + b.end.toStdString() + "\"/>";
        b.rows = ym::ado::readRowsetXml(b.server->call("ymDovarn_List", b.listParams).xml);
        b.bond = ym::bench::firstBond(*b.bare);
        return b;
    }();
    return b;
}

QSqlQuery runListQuery(Bench &b)
{
    QSqlQuery query = b.bare->prepare(kListSql);
    query.addBindValue(b.begin);
    query.addBindValue(b.end);
    exec(query);
    return query;
}

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs ours and the yardstick one after the other in every iteration, so that both
// meet the same machine; the iteration's time is ours, the counters hold both
// medians (ms) and their ratio.
void interleaved(benchmark::State &state, const std::function<std::size_t()> &ours,
                 const std::function<std::size_t()> &yardstick)
{
    std::vector<double> a, b;
    std::size_t bytesOurs = 0, bytesYardstick = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bytesOurs = ours();
        const auto t1 = Clock::now();
        bytesYardstick = yardstick();
        const auto t2 = Clock::now();
        a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(a.back() / 1000.0);
    }
    state.counters["ours_ms"] = median(a);
    state.counters["yardstick_ms"] = median(b);
    state.counters["ratio"] = median(b) > 0 ? median(a) / median(b) : 0;
    state.counters["ours_MB"] = static_cast<double>(bytesOurs) / 1e6;
    state.counters["yardstick_MB"] = static_cast<double>(bytesYardstick) / 1e6;
}

// Appends text escaped for a single-quoted attribute, as the rowset writer does.
void appendEscaped(std::string &out, const char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

// The SQLite yardstick: the list's rows read with the C API and written straight
// into the answer's rowset XML, each value as SQLite hands out its text.
std::size_t cApiList(sqlite3 *db, const Bench &b, const std::string &head)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, kListSql, -1, &statement, nullptr);
    const QByteArray begin = b.begin.toUtf8(), end = b.end.toUtf8();
    sqlite3_bind_text(statement, 1, begin.constData(), static_cast<int>(begin.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, end.constData(), static_cast<int>(end.size()), SQLITE_STATIC);
    std::string out = head;
    const char *names[kListColumns];
    for (int i = 0; i < kListColumns; ++i)
        names[i] = sqlite3_column_name(statement, i);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        out += "<z:row";
        for (int i = 0; i < kListColumns; ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_NULL)
                continue;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            out += ' ';
            out += names[i];
            out += "='";
            appendEscaped(out, text, sqlite3_column_bytes(statement, i));
            out += '\'';
        }
        out += "/>\n";
    }
    sqlite3_finalize(statement);
    out += "</rs:data>\n</xml>\n";
    return out.size();
}

// The list against the C-API read written as XML, on SQLite.
void BM_List_SQLite_vs_CApiXml(benchmark::State &state)
{
    Bench &b = bench();
    const std::string answer = b.server->call("ymDovarn_List", b.listParams).xml;
    const std::string head = answer.substr(0, answer.find("<rs:data>") + 10);
    const QVariant handle = b.bare->db().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    interleaved(
        state, [&] { return b.server->call("ymDovarn_List", b.listParams).xml.size(); },
        [&] { return cApiList(db, b, head); });
    state.counters["rows"] = static_cast<double>(b.rows->recordCount());
}

// --- PostgreSQL

struct PgBench
{
    std::unique_ptr<Server> server;
    std::unique_ptr<PGconn, decltype(&PQfinish)> bare{nullptr, &PQfinish};
    std::string begin, end, listParams, plan;
    std::string error; // why the PostgreSQL half cannot run
};

std::string pgValue(PGconn *conn, const std::string &sql)
{
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn, sql.c_str()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) == 0)
        return {};
    return PQgetvalue(result.get(), 0, 0);
}

PgBench &pgBench()
{
    static PgBench p = [] {
        PgBench p;
        const QString server = qEnvironmentVariable("YM_BENCH_PG");
        if (server.isEmpty()) {
            p.error = "YM_BENCH_PG is not set (libpq keywords of a server, without dbname)";
            return p;
        }
        bench(); // the application object
        const std::string admin = server.toStdString() + " dbname=postgres";
        const std::string own = server.toStdString() + " dbname=ymbench_1m";
        {
            std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(admin.c_str()),
                                                              &PQfinish);
            if (PQstatus(conn.get()) != CONNECTION_OK) {
                p.error = PQerrorMessage(conn.get());
                return p;
            }
            if (pgValue(conn.get(), "SELECT 1 FROM pg_database WHERE datname = 'ymbench_1m'")
                    .empty())
                PQclear(PQexec(conn.get(), "CREATE DATABASE ymbench_1m"));
        }
        ServerConfig config;
        config.backend = ServerConfig::Backend::PostgreSQL;
        config.pgConnInfo = QString::fromStdString(own);
        config.sampleOnCreate = false;
        // Opening never changes a PostgreSQL database: the schema is the
        // administrator's init (run again it changes nothing).
        if (const AdminOutcome init = initDatabase(config, false); !init.ok) {
            p.error = init.text.toStdString();
            return p;
        }
        QString error;
        p.server = Server::open(config, &error);
        if (!p.server) {
            p.error = error.toStdString();
            return p;
        }
        p.bare.reset(PQconnectdb(own.c_str()));
        // The same memory for sorting as the list's own transaction.
        PQclear(PQexec(p.bare.get(), "SET work_mem = '256MB'"));
        if (pgValue(p.bare.get(), "SELECT COUNT(*) FROM dovarn_announcement") == "0") {
            const std::unique_ptr<Connection> writer = Connection::open(config, &error);
            QElapsedTimer timer;
            timer.start();
            Transaction transaction(*writer, Transaction::Kind::Write);
            writeSample(*writer, SampleOptions{20160415, 3000, kAnnouncements, 10, kToday});
            transaction.commit();
            writer->run("ANALYZE");
            std::fprintf(stderr, "generated %d announcements on PostgreSQL in %.1f s\n",
                         kAnnouncements, timer.elapsed() / 1000.0);
        }
        p.end = kEnd.toString(Qt::ISODate).toStdString();
        p.begin = pgValue(p.bare.get(), "SELECT D_WYRQ FROM dovarn_announcement WHERE D_WYRQ <= '" +
                                            p.end + "' ORDER BY D_WYRQ DESC LIMIT 1 OFFSET " +
                                            std::to_string(kRangeRows));
        p.listParams =
            "<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"" + p.begin + "\" dtpEnd=\"" + p.end + "\"/>";
        const std::unique_ptr<PGresult, decltype(&PQclear)> explain(
            PQexec(p.bare.get(), (std::string("EXPLAIN (ANALYZE, COSTS OFF) ") +
                                  YM_LIST_SELECT "WHERE D_WYRQ BETWEEN '" + p.begin + "' AND '" +
                                  p.end + "'" YM_LIST_ORDER)
                                     .c_str()),
            &PQclear);
        for (int r = 0; r < PQntuples(explain.get()); ++r)
            p.plan += std::string(PQgetvalue(explain.get(), r, 0)) + "\n";
        return p;
    }();
    return p;
}

// The PostgreSQL yardstick: COPY of the list's query to the client.
std::size_t copyList(PgBench &p)
{
    const std::string sql = std::string("COPY (") + YM_LIST_SELECT "WHERE D_WYRQ BETWEEN '" +
                            p.begin + "' AND '" + p.end + "'" YM_LIST_ORDER ") TO STDOUT";
    PQclear(PQexec(p.bare.get(), sql.c_str()));
    std::size_t bytes = 0;
    char *buffer = nullptr;
    int n;
    while ((n = PQgetCopyData(p.bare.get(), &buffer, 0)) > 0) {
        bytes += static_cast<std::size_t>(n);
        PQfreemem(buffer);
    }
    while (PGresult *rest = PQgetResult(p.bare.get()))
        PQclear(rest);
    return bytes;
}

// The list against COPY of the same query, on PostgreSQL; refused when the plan
// sorts on disk.
void BM_List_PostgreSQL_vs_Copy(benchmark::State &state)
{
    PgBench &p = pgBench();
    if (!p.error.empty()) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    if (p.plan.find("external") != std::string::npos || p.plan.find("Disk:") != std::string::npos) {
        std::fprintf(stderr, "%s", p.plan.c_str());
        state.SkipWithError("the list's plan sorts on disk");
        return;
    }
    interleaved(
        state, [&] { return p.server->call("ymDovarn_List", p.listParams).xml.size(); },
        [&] { return copyList(p); });
    state.counters["sorts_in_plan"] =
        static_cast<double>(std::count(p.plan.begin(), p.plan.end(), '\n') > 0 &&
                                    p.plan.find("Sort") != std::string::npos
                                ? 1
                                : 0);
}

// Writing the list's rows as rowset XML, alone.
void BM_WriteXml(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(ym::ado::writeRowsetXml(*b.rows));
}

// The naive Qt way: each value's QVariant text into QXmlStreamWriter.
void BM_NaiveQtList(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state) {
        QSqlQuery query = runListQuery(b);
        QString out;
        QXmlStreamWriter xml(&out);
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        xml.writeStartElement(QStringLiteral("rs:data"));
        while (query.next()) {
            xml.writeStartElement(QStringLiteral("z:row"));
            for (int i = 0; i < kListColumns; ++i) {
                const QVariant v = query.value(i);
                if (!v.isNull())
                    xml.writeAttribute(names[i], v.toString());
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        benchmark::DoNotOptimize(out.toUtf8());
    }
}

// Default dates long before the generated years (the benchmarks' own records, removed
// again at the start of each run).
std::string farDate(int n)
{
    return QDate(1901, 1, 1).addDays(n).toString(Qt::ISODate).toStdString();
}

void BM_Add(benchmark::State &state)
{
    Bench &b = bench();
    static int next = 0;
    for (auto _ : state) {
        const Answer answer =
            b.server->call("ymDovarn_Add", saveDocument(b.bond, farDate(next++), {}, "1,000.0000"));
        if (answer.status <= 0)
            state.SkipWithError(answer.error.c_str());
    }
}

void BM_Edit(benchmark::State &state)
{
    Bench &b = bench();
    const std::string date = farDate(-200);
    b.server->call("ymDovarn_Add", saveDocument(b.bond, date, {}, "1.0000"));
    int n = 0;
    for (auto _ : state) {
        const Answer answer = b.server->call(
            "ymDovarn_Edit", saveDocument(b.bond, date, date, std::to_string(++n) + ".0000"));
        if (answer.status <= 0)
            state.SkipWithError(answer.error.c_str());
    }
}

void BM_Delete(benchmark::State &state)
{
    Bench &b = bench();
    const std::string sclb = std::to_string(b.bond.sclb);
    const std::string date = farDate(-100);
    for (auto _ : state) {
        state.PauseTiming();
        b.server->call("ymDovarn_Add", saveDocument(b.bond, date, {}, "1.0000"));
        state.ResumeTiming();
        const Answer answer =
            b.server->call("ymDovarn_Del", "<Params VC_ISIN=\"" + b.bond.isin + "\" l_SCLB=\"" +
                                               sclb + "\" D_WYRQ=\"" + date + "\" L_CLBZ=\"1\"/>");
        if (answer.status < 0)
            state.SkipWithError(answer.error.c_str());
    }
}

} // namespace

BENCHMARK(BM_List_SQLite_vs_CApiXml)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK(BM_List_PostgreSQL_vs_Copy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK(BM_WriteXml)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NaiveQtList)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond);
