// ymDovarn_List on a date range of about 100,000 of 1,000,000 announcements, beside
// the bare SQL query and the rowset XML writing of the same rows, and the naive Qt
// way (QSqlQuery values into QXmlStreamWriter); add, edit and delete on the same
// database. The database is generated once (in one transaction) beside the
// benchmark binary and reused by later runs.

#include "host/server/connection.h"
#include "host/server/rows.h"
#include "host/server/sample.h"
#include "host/server/server.h"

#include "platform/ado/rowsetxml.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace ym::server;

constexpr int kAnnouncements = 1'000'000;
const QDate kToday(2025, 6, 30); // fixed, so a reused database still fits the ranges
const QDate kEnd = kToday.addDays(-30);
constexpr int kRangeRows = 100'000; // the list's range is chosen to hold about these

const char *const kListSql =
    "SELECT VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, "
    "EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, "
    "VC_DBJGBH, VC_DBJGBLYYY, L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR FROM dovarn_announcement "
    "WHERE D_WYRQ BETWEEN ? AND ? ORDER BY D_WYRQ DESC, VC_ISIN, L_SCLB, L_CLBZ";

struct Bench
{
    ServerConfig config;
    std::unique_ptr<Server> server;
    std::unique_ptr<Connection> bare; // the naive ways' own connection
    QString begin, end;
    std::string listParams;
    ym::ado::RecordSetPtr rows; // the list's rows, for the XML writing alone
    std::string bond;           // a save document's bond: isin, zqnm, market
    int zqnm = 0;
    int sclb = 0;
};

Bench &bench()
{
    static int argc = 1;
    static char name[] = "server_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static Bench b = [] {
        Bench b;
        b.config.sqlitePath =
            QCoreApplication::applicationDirPath() + QStringLiteral("/server-bench-1m.sqlite");
        const bool fresh = !QFile::exists(b.config.sqlitePath);
        b.config.sampleOnCreate = false;
        QString error;
        b.server = Server::open(b.config, &error);
        if (!b.server)
            qFatal("%s", qPrintable(error));
        b.bare = Connection::open(b.config, &error);
        if (fresh) {
            QElapsedTimer timer;
            timer.start();
            Transaction transaction(*b.bare, Transaction::Kind::Write);
            writeSample(*b.bare, SampleOptions{20160415, 3000, kAnnouncements, 10, kToday});
            transaction.commit();
            std::fprintf(stderr, "generated %d announcements in %.1f s\n", kAnnouncements,
                         timer.elapsed() / 1000.0);
        }
        b.server->setCurrentUser(QStringLiteral("admin"));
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
        QSqlQuery bond = b.bare->prepare(
            "SELECT vc_isin, l_zqnm, l_sclb FROM securities WHERE zqlb = 2 ORDER BY l_zqnm");
        exec(bond);
        bond.next();
        b.bond = bond.value(0).toString().toStdString();
        b.zqnm = bond.value(1).toInt();
        b.sclb = bond.value(2).toInt();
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

void BM_List(benchmark::State &state)
{
    Bench &b = bench();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Answer answer = b.server->call("ymDovarn_List", b.listParams);
        bytes = answer.xml.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["rows"] = static_cast<double>(b.rows->recordCount());
    state.counters["xml_MB"] = static_cast<double>(bytes) / 1e6;
}

// Reads every value of every row of the query and builds nothing.
std::size_t readEveryValue(QSqlQuery query)
{
    std::size_t n = 0;
    while (query.next())
        for (int i = 0; i < 24; ++i)
            n += query.value(i).isNull() ? 0 : 1;
    return n;
}

// The bare query: every value of every row read, nothing built.
void BM_BareQuery(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readEveryValue(runListQuery(b)));
    }
}

// Writing the same rows as rowset XML.
void BM_WriteXml(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(ym::ado::writeRowsetXml(*b.rows));
}

// The two together, measured as one: the list's target is at most twice this.
void BM_BareQueryPlusWriteXml(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readEveryValue(runListQuery(b)));
        benchmark::DoNotOptimize(ym::ado::writeRowsetXml(*b.rows));
    }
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
            for (int i = 0; i < 24; ++i) {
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

std::string saveDocument(const Bench &b, const std::string &wyrq, const std::string &former,
                         const std::string &amount)
{
    const std::string sclb = std::to_string(b.sclb);
    return "<param VC_ISIN=\"" + b.bond + "\" l_SCLB=\"" + sclb +
           "\" D_YWRQ=\"2000-01-05\" D_FBRQ=\"2000-01-04\" D_WYRQ=\"" + wyrq +
           "\" VC_WYJD=\"203\" EN_YFBXJE=\"" + amount +
           "\" EN_YFLXJE=\"1,000.0000\" EN_YFBJJE=\"0.0000\" EN_SJJE=\"1,000.0000\" "
           "EN_LXJE=\"1,000.0000\" EN_BJJE=\"0.0000\" EN_EWBCJE=\"0.0000\" VC_DBJGBH=\"\" "
           "L_SFWY=\"0\" VC_FZRWYYY=\"资金周转困难\" VC_DBJGBLYYY=\"\" VC_BZ=\"\" L_SFZTGZ=\"0\" "
           "D_CXWY=\"\" scdm=\"" +
           (former.empty() ? "" : b.bond) + "\" sclb=\"" + (former.empty() ? "" : sclb) +
           "\" wyrq=\"" + (former.empty() ? "1899-12-30" : former) + "\" cfjy=\"" +
           (former.empty() ? "1" : "0") + "\" zqnm=\"" + std::to_string(b.zqnm) + "\" L_CLBZ=\"" +
           (former.empty() ? "" : "1") + "\"/>";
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
            b.server->call("ymDovarn_Add", saveDocument(b, farDate(next++), {}, "1,000.0000"));
        if (answer.status <= 0)
            state.SkipWithError(answer.error.c_str());
    }
}

void BM_Edit(benchmark::State &state)
{
    Bench &b = bench();
    const std::string date = farDate(-200);
    b.server->call("ymDovarn_Add", saveDocument(b, date, {}, "1.0000"));
    int n = 0;
    for (auto _ : state) {
        const Answer answer = b.server->call(
            "ymDovarn_Edit", saveDocument(b, date, date, std::to_string(++n) + ".0000"));
        if (answer.status <= 0)
            state.SkipWithError(answer.error.c_str());
    }
}

void BM_Delete(benchmark::State &state)
{
    Bench &b = bench();
    const std::string sclb = std::to_string(b.sclb);
    const std::string date = farDate(-100);
    for (auto _ : state) {
        state.PauseTiming();
        b.server->call("ymDovarn_Add", saveDocument(b, date, {}, "1.0000"));
        state.ResumeTiming();
        const Answer answer =
            b.server->call("ymDovarn_Del", "<Params VC_ISIN=\"" + b.bond + "\" l_SCLB=\"" + sclb +
                                               "\" D_WYRQ=\"" + date + "\" L_CLBZ=\"1\"/>");
        if (answer.status < 0)
            state.SkipWithError(answer.error.c_str());
    }
}

} // namespace

BENCHMARK(BM_List)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WriteXml)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BareQueryPlusWriteXml)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NaiveQtList)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond);
