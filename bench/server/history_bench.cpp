// What the change history costs. An edit with its history row beside the same edit
// without (SQLite: the server library's writing switched off; PostgreSQL, when
// YM_TEST_PG names a server: the history trigger disabled); and ymDovarn_List on a
// database with an empty history beside the same database with a history of
// 1,000,000 rows, plus one record's history read from those rows. The databases are
// generated once beside the benchmark binary and reused by later runs.

#include "bench/support/sampleserver.h"
#include "bench/support/savedocument.h"

#include "host/server/administration.h"
#include "host/server/connection.h"
#include "host/server/methods.h"
#include "host/server/params.h"
#include "host/server/sample.h"
#include "host/server/server.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ym::server;
using ym::bench::saveDocument;

constexpr int kAnnouncements = 100'000;
constexpr int kHistoryRows = 1'000'000;
const QDate kToday(2025, 6, 30);

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "history_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One database with the generated announcements, and the bond the edits use.
struct Database
{
    std::unique_ptr<Server> server;
    std::unique_ptr<Connection> bare;
    ym::bench::SampleBond bond;
    std::string listParams;
};

// Changes of the generated records spread over them: each an edit of one field.
void writeHistory(Connection &connection, int historyRows)
{
    QSqlQuery history = connection.prepare(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO dovarn_history (ID, L_BGH, ANN_ID, VC_ISIN, L_SCLB, D_WYRQ, L_CLBZ, "
        "L_CZLX, VC_XGR, D_XGSJ, L_XH, VC_ZD, VC_XGQ, VC_XGH) SELECT n.i, n.i, a.ID, "
        "a.VC_ISIN, a.L_SCLB, a.D_WYRQ, a.L_CLBZ, 2, 'editor', '2025-01-01T09:00:00.000', "
        "22, 'VC_BZ', '改前', '改后' FROM n JOIN dovarn_announcement a "
        "ON a.ID = 1 + (n.i % ?)");
    history.addBindValue(historyRows);
    history.addBindValue(kAnnouncements);
    exec(history);
}

Database openDatabase(const char *file, int historyRows)
{
    application();
    ym::bench::SampleServer sample = ym::bench::openSampleServer(
        QString::fromLatin1(file), SampleOptions{20160415, 3000, kAnnouncements, 10, kToday},
        [historyRows](Connection &connection) {
            if (historyRows > 0)
                writeHistory(connection, historyRows);
        });
    Database d;
    d.server = std::move(sample.server);
    QString error;
    d.bare = Connection::open(sample.config, &error);
    d.bond = ym::bench::firstBond(*d.bare);
    // About a tenth of the register: the last year's defaults.
    d.listParams = "<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"" +
                   kToday.addYears(-1).toString(Qt::ISODate).toStdString() + "\" dtpEnd=\"" +
                   kToday.toString(Qt::ISODate).toStdString() + "\"/>";
    return d;
}

Database &withoutHistory()
{
    static Database d = openDatabase("history-bench-empty.sqlite", 0);
    return d;
}

Database &withHistory()
{
    static Database d = openDatabase("history-bench-1m.sqlite", kHistoryRows);
    return d;
}

// One edit as Server::call runs it (document read, one write transaction, the
// method), on a session that writes the history or not.
std::int32_t edit(Database &d, const std::string &document, bool history)
{
    const Method *method = findMethod("ymDovarn_Edit");
    const QString user = QStringLiteral("admin");
    const ParamDocument params(document);
    Transaction transaction(*d.bare, method->kind);
    Session session{*d.bare, user, history};
    const Answer answer = method->run(session, params);
    transaction.commit();
    return answer.status;
}

// Edits one record of the benchmark's own (a default date before the generated
// years) again and again, each time changing one amount.
void editLoop(benchmark::State &state, bool history)
{
    Database &d = withoutHistory();
    const std::string date = "1901-01-0" + std::to_string(history ? 1 : 2);
    d.server->call("ymDovarn_Add", saveDocument(d.bond, date, {}, "1.0000"));
    int n = 0;
    for (auto _ : state) {
        try {
            if (edit(d, saveDocument(d.bond, date, date, std::to_string(++n) + ".0000"), history) <=
                0)
                state.SkipWithError("the edit failed");
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
        }
    }
}

void BM_EditWithoutHistory(benchmark::State &state)
{
    editLoop(state, false);
}

void BM_EditWithHistory(benchmark::State &state)
{
    editLoop(state, true);
}

void listLoop(benchmark::State &state, Database &d)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Answer answer = d.server->call("ymDovarn_List", d.listParams);
        bytes = answer.xml.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["xml_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ListEmptyHistory(benchmark::State &state)
{
    listLoop(state, withoutHistory());
}

void BM_List1MHistory(benchmark::State &state)
{
    listLoop(state, withHistory());
}

// One record's history among the 1,000,000 rows: ten changes, by index.
void BM_OneRecordsHistoryOf1M(benchmark::State &state)
{
    Database &d = withHistory();
    QSqlQuery key =
        d.bare->prepare("SELECT VC_ISIN, L_SCLB, D_WYRQ FROM dovarn_announcement WHERE ID = 4242");
    exec(key);
    key.next();
    const std::string params = "<Params VC_ISIN=\"" + key.value(0).toString().toStdString() +
                               "\" l_SCLB=\"" + key.value(1).toString().toStdString() +
                               "\" D_WYRQ=\"" + key.value(2).toString().toStdString() + "\"/>";
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Answer answer = d.server->call("ymDovarn_History", params);
        if (answer.status < 0)
            state.SkipWithError(answer.error.c_str());
        bytes = answer.xml.size();
    }
    state.counters["xml_kB"] = static_cast<double>(bytes) / 1e3;
}

// PostgreSQL: the same edit through the server with the history trigger enabled and
// disabled, on a database of the benchmark's own (dropped at the end).
struct PgDatabase
{
    QString admin, database;
    ServerConfig config;
    std::unique_ptr<Server> server;
    ym::bench::SampleBond bond;
    ~PgDatabase()
    {
        server.reset();
        if (!database.isEmpty()) {
            ServerConfig maintenance = config;
            maintenance.pgConnInfo = admin;
            QString error;
            if (auto c = Connection::open(maintenance, &error))
                c->run(("DROP DATABASE IF EXISTS " + database.toStdString() + " WITH (FORCE)")
                           .c_str());
        }
    }
};

PgDatabase *pg()
{
    static std::unique_ptr<PgDatabase> d = []() -> std::unique_ptr<PgDatabase> {
        application();
        const QString admin = qEnvironmentVariable("YM_TEST_PG");
        if (admin.isEmpty())
            return nullptr;
        auto d = std::make_unique<PgDatabase>();
        d->admin = admin;
        d->database = QStringLiteral("ymbench_") + QUuid::createUuid().toString(QUuid::Id128);
        d->config.backend = ServerConfig::Backend::PostgreSQL;
        d->config.pgConnInfo = admin;
        QString error;
        Connection::open(d->config, &error)
            ->run(("CREATE DATABASE " + d->database.toStdString()).c_str());
        d->config.pgConnInfo = QString(admin).replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + d->database);
        initDatabase(d->config, true);
        d->server = Server::open(d->config, &error);
        if (!d->server)
            qFatal("%s", qPrintable(error));
        d->bond = ym::bench::firstBond(*Connection::open(d->config, &error));
        return d;
    }();
    return d.get();
}

void pgEditLoop(benchmark::State &state, bool history)
{
    PgDatabase *d = pg();
    if (d == nullptr) {
        state.SkipWithError("YM_TEST_PG is not set");
        return;
    }
    QString error;
    Connection::open(d->config, &error)
        ->run(history ? "ALTER TABLE dovarn_announcement ENABLE TRIGGER dovarn_announcement_history"
                      : "ALTER TABLE dovarn_announcement DISABLE TRIGGER "
                        "dovarn_announcement_history");
    const std::string date = "1901-01-0" + std::to_string(history ? 1 : 2);
    d->server->call("ymDovarn_Add", saveDocument(d->bond, date, {}, "1.0000"));
    int n = 0;
    for (auto _ : state) {
        const Answer answer = d->server->call(
            "ymDovarn_Edit", saveDocument(d->bond, date, date, std::to_string(++n) + ".0000"));
        if (answer.status <= 0)
            state.SkipWithError(answer.error.c_str());
    }
}

void BM_PgEditWithoutHistory(benchmark::State &state)
{
    pgEditLoop(state, false);
}

void BM_PgEditWithHistory(benchmark::State &state)
{
    pgEditLoop(state, true);
}

} // namespace

BENCHMARK(BM_EditWithoutHistory)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_EditWithHistory)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_PgEditWithoutHistory)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_PgEditWithHistory)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_ListEmptyHistory)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_List1MHistory)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OneRecordsHistoryOf1M)->Unit(benchmark::kMicrosecond)->MinTime(1);
