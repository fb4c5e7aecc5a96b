// Many clerks at once on one PostgreSQL server (YM_TEST_PG): 1, 10 and 50 clerks,
// each with a session (and a connection) of its own on a thread of its own, for a
// bounded time (YM_LOAD_SECONDS, default 5) in the mix of a working day: lists of a
// quarter, a record's view, an edit of a record just viewed (of a small set of
// records everybody works on, so row-version conflicts arise as they do), adds, and
// deletes of a clerk's own earlier adds. Reported per run: calls per second, the
// median and 99th percentile time of each kind of call, conflicts, deadlocks, other
// errors, and the writes lost or doubled, checked afterwards against the change
// history: every add, edit and delete the server confirmed must be there exactly
// once, and nothing it refused.

#include "host/server/administration.h"
#include "host/server/connection.h"
#include "host/server/server.h"

#include "platform/rtl/datetime.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ym::server;
using Clock = std::chrono::steady_clock;

// The runs keep their records apart by date: the shared ones fill 200 days in a row from
// 1950-01-01 to 1950-07-19, and the clerks' adds start at 2100-01-01. The SQL in audit() holds the
// matching bounds (before 1960-01-01, from 2100-01-01 on) as literals, so a change here has to be
// made there too.
constexpr int kSharedRecords = 200;
const QDate kSharedFrom(1950, 1, 1);
const QDate kAddsFrom(2100, 1, 1);
constexpr int kAddsPerClerk = 1000; // days of its own per clerk and run

// QCoreApplication keeps referring to argc and argv for as long as it lives, so both are static
// like the application itself.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "load_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct Bond
{
    std::string isin;
    int zqnm = 0;
    int sclb = 0;
};

// The same form as the to_char 'YYYY-MM-DD' in audit(), so that a day logged by a clerk and the
// same day read from the history compare equal as text.
std::string day(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The save document of the entry form: an add, or an edit of the record on `wyrq`
// based on row version `version`, with `remark` as its VC_BZ.
std::string saveDocument(const Bond &bond, const std::string &wyrq, bool edit, int version,
                         const std::string &remark)
{
    // An edit names its record a second time in scdm, sclb and wyrq; an add leaves the first two
    // empty. The values go in unescaped, so a remark must hold no XML special characters, as
    // "r1-4-12" does.
    const std::string sclb = std::to_string(bond.sclb);
    std::string doc = "<param VC_ISIN=\"" + bond.isin + "\" l_SCLB=\"" + sclb +
                      "\" D_YWRQ=\"2000-01-05\" D_FBRQ=\"2000-01-04\" D_WYRQ=\"" + wyrq +
                      "\" VC_WYJD=\"203\" EN_YFBXJE=\"1,000.0000\" EN_YFLXJE=\"1,000.0000\" "
                      "EN_YFBJJE=\"0.0000\" EN_SJJE=\"1,000.0000\" EN_LXJE=\"1,000.0000\" "
                      "EN_BJJE=\"0.0000\" EN_EWBCJE=\"0.0000\" VC_DBJGBH=\"\" L_SFWY=\"0\" "
                      "VC_FZRWYYY=\"资金周转困难\" VC_DBJGBLYYY=\"\" VC_BZ=\"" +
                      remark + "\" L_SFZTGZ=\"0\" D_CXWY=\"\" scdm=\"" + (edit ? bond.isin : "") +
                      "\" sclb=\"" + (edit ? sclb : "") + "\" wyrq=\"" +
                      (edit ? wyrq : "1899-12-30") + "\" cfjy=\"" + (edit ? "0" : "1") +
                      "\" zqnm=\"" + std::to_string(bond.zqnm) + "\" L_CLBZ=\"" +
                      (edit ? "1" : "") + "\"";
    if (edit)
        doc += " L_BBH=\"" + std::to_string(version) + "\"";
    return doc + "/>";
}

// The delete passes L_CLBZ, the value an edit's save document carries too; the view goes without
// it.
std::string keyDocument(const Bond &bond, const std::string &wyrq, bool withClbz)
{
    return "<Params VC_ISIN=\"" + bond.isin + "\" l_SCLB=\"" + std::to_string(bond.sclb) +
           "\" D_WYRQ=\"" + wyrq + "\"" + (withClbz ? " L_CLBZ=\"1\"" : "") + "/>";
}

// The database of the runs: the register with its sample, a clerks' role, and the
// records everybody edits.
struct LoadDatabase
{
    QString admin;
    QString database;
    ServerConfig config; // as the clerk
    Bond shared;
    std::vector<Bond> bonds;
    // Number of the next run. It enters the random seeds, the days and the remarks, which keeps
    // the runs apart in the one database they share.
    int runs = 0;
    // Calls per second of the latest run with one clerk, or 0 before there was one.
    double singleClerkRate = 0;

    // Connects with the admin keywords, because PostgreSQL refuses to drop the database a session
    // is connected to; FORCE ends sessions still open on it. This also runs when the setup fails
    // halfway, since the local object in loadDatabase() then goes out of scope.
    ~LoadDatabase()
    {
        ServerConfig maintenance;
        maintenance.backend = ServerConfig::Backend::PostgreSQL;
        maintenance.pgConnInfo = admin;
        QString error;
        if (auto c = Connection::open(maintenance, &error))
            c->run(("DROP DATABASE IF EXISTS " + database.toStdString() + " WITH (FORCE)").c_str());
    }
};

// The first call does the whole setup and later calls get its result, a null pointer included. The
// database stays until the program's static objects go.
LoadDatabase *loadDatabase(std::string *why)
{
    static std::unique_ptr<LoadDatabase> d = [why]() -> std::unique_ptr<LoadDatabase> {
        // Created inside the initializer of d, the application is complete before d is and
        // therefore outlives it, so it still exists when ~LoadDatabase opens its connection at
        // exit.
        application();
        const QString admin = qEnvironmentVariable("YM_TEST_PG");
        if (admin.isEmpty()) {
            *why = "YM_TEST_PG is not set";
            return nullptr;
        }
        auto d = std::make_unique<LoadDatabase>();
        d->admin = admin;
        // Id128 gives 32 hexadecimal digits without braces or dashes, so the name can stand
        // unquoted in the SQL.
        d->database = QStringLiteral("ymload_") + QUuid::createUuid().toString(QUuid::Id128);
        ServerConfig owner;
        owner.backend = ServerConfig::Backend::PostgreSQL;
        owner.pgConnInfo = admin;
        QString error;
        Connection::open(owner, &error)
            ->run(("CREATE DATABASE " + d->database.toStdString()).c_str());
        owner.pgConnInfo = admin + QStringLiteral(" dbname=") + d->database;
        const AdminOutcome init = initDatabase(owner, true);
        if (!init.ok) {
            *why = init.text.toStdString();
            return nullptr;
        }
        const std::unique_ptr<Connection> c = Connection::open(owner, &error);
        // Skips the 7 characters of "ymload_" and takes the first 12 digits of the database's own
        // id.
        const std::string role = "ymload_" + d->database.mid(7, 12).toStdString();
        // Roles belong to the whole server, not to one database, and CREATE ROLE knows no IF NOT
        // EXISTS; hence the look into pg_roles first.
        c->run(("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '" + role +
                "') THEN CREATE ROLE " + role + " LOGIN; END IF; END$$")
                   .c_str());
        c->run(("GRANT dovarn_admin TO " + role).c_str());
        // The order makes the shared bond below the one with the lowest l_zqnm. At least one row
        // is needed, as front() is taken without a test.
        QSqlQuery bonds = c->prepare(
            "SELECT vc_isin, l_zqnm, l_sclb FROM securities WHERE zqlb = 2 ORDER BY l_zqnm");
        ym::server::exec(bonds);
        while (bonds.next())
            d->bonds.push_back({bonds.value(0).toString().toStdString(), bonds.value(1).toInt(),
                                bonds.value(2).toInt()});
        d->shared = d->bonds.front();
        d->config = owner;
        d->config.pgConnInfo += QStringLiteral(" user=") + QString::fromStdString(role);
        const std::unique_ptr<Server> server = Server::open(d->config, &error);
        if (!server) {
            *why = error.toStdString();
            return nullptr;
        }
        // Done before any clerk's thread starts, so the clerks find the records there to view and
        // edit.
        for (int i = 0; i < kSharedRecords; ++i)
            server->call("ymDovarn_Add",
                         saveDocument(d->shared, day(kSharedFrom.addDays(i)), false, 0, "shared"));
        return d;
    }();
    return d.get();
}

// The order is the index into kKindNames, kMix and ClerkLog::millis; Kinds is the count and must
// stay last. The shares in kMix must add up to 100, as runClerk() rolls 0 to 99 against them.
enum Kind { List, Item, Add, Edit, Delete, Kinds };
constexpr std::array<const char *, Kinds> kKindNames{"list", "item", "add", "edit", "delete"};
// Out of 100 calls.
constexpr std::array<int, Kinds> kMix{35, 25, 10, 25, 5};

// Each thread writes to a log of its own, and the logs are read after the threads are joined, so
// no lock is needed. The day lists hold keys such as "isin/2100-01-05", the form audit() builds
// from the history.
struct ClerkLog
{
    std::array<std::vector<double>, Kinds> millis;
    std::vector<std::string> addedDays, deletedDays, editRemarks, refusedRemarks;
    int conflicts = 0, deadlocks = 0, errors = 0;
    std::string firstError;
};

// The session is opened here, on the clerk's thread, because a Qt database connection may be used
// only from the thread that created it. The end is tested between calls, so the last call can run
// past it.
void runClerk(LoadDatabase &d, int clerk, int run, Clock::time_point end, ClerkLog &log)
{
    QString error;
    const std::unique_ptr<Server> server = Server::open(d.config, &error);
    if (!server) {
        ++log.errors;
        log.firstError = error.toStdString();
        return;
    }
    // A fixed seed, 1007 for run 1 and clerk 7, gives a clerk the same sequence of random numbers
    // whenever the benchmark is started.
    std::mt19937 random(static_cast<unsigned>(run * 1000 + clerk));
    std::uniform_int_distribution<int> percent(0, 99), shared(0, kSharedRecords - 1), quarter(0, 3),
        bondPick(0, static_cast<int>(d.bonds.size()) - 1);
    // Each clerk and run gets a block of 1000 days: run 1, clerk 3 starts (64 + 3) * 1000 = 67,000
    // days after 2100-01-01. The blocks stay apart for up to 64 clerks; with more, clerk 64 would
    // share the block of the next run's clerk 0.
    const QDate addsFrom = kAddsFrom.addDays((run * 64 + clerk) * kAddsPerClerk);
    std::vector<std::pair<Bond, std::string>> own; // added and not yet deleted
    int added = 0, edits = 0;

    // The time is logged for refused calls as well. NotFound is left out of the errors, as for an
    // edit it means a conflict, which the caller counts; of the other errors, the first one's text
    // is kept.
    const auto timed = [&](Kind kind, const std::string &method, const std::string &params) {
        const auto start = Clock::now();
        Answer answer = server->call(method, params);
        log.millis[kind].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (answer.status < 0) {
            if (answer.error.find("deadlock") != std::string::npos ||
                answer.error.find("40P01") != std::string::npos)
                ++log.deadlocks;
            else if (answer.status != Status::NotFound && ++log.errors == 1)
                log.firstError = answer.error;
        }
        return answer;
    };

    while (Clock::now() < end) {
        int roll = percent(random);
        Kind kind = List;
        // Takes off each share that the roll is not below. A roll of 70 becomes 35 after List, 10
        // after Item and 0 after Add, which is below 25: Edit.
        for (int k = 0; k < Kinds; roll -= kMix[k++])
            if (roll < kMix[k]) {
                kind = static_cast<Kind>(k);
                break;
            }
        // A list stands in for a delete with nothing to delete, and for an add once the clerk's
        // 1000 days are used up, which keeps it out of the next clerk's block.
        if ((kind == Delete && own.empty()) || (kind == Add && added == kAddsPerClerk))
            kind = List;
        switch (kind) {
        case List: {
            // Quarter 0 to 3 gives month 1, 4, 7 or 10. For 3 the range is 2026-10-01 to
            // 2026-12-31, the day before three months later.
            const QDate from(2026, 1 + 3 * quarter(random), 1);
            timed(List, "ymDovarn_List",
                  "<Params ywlb=\"1\" Sclb=\"0\" dtpBegin=\"" + day(from) + "\" dtpEnd=\"" +
                      day(from.addMonths(3).addDays(-1)) + "\"/>");
            break;
        }
        case Item:
            timed(Item, "ymDovarn_Item",
                  keyDocument(d.shared, day(kSharedFrom.addDays(shared(random))), false));
            break;
        case Edit: {
            // As the entry form does: view the record, then save it with its version.
            const std::string wyrq = day(kSharedFrom.addDays(shared(random)));
            // This view bypasses timed(), so it appears neither in the item times nor in the calls
            // per second.
            const Answer item = server->call("ymDovarn_Item", keyDocument(d.shared, wyrq, false));
            const auto at = item.xml.find("L_BBH='");
            if (item.status < 0 || at == std::string::npos)
                break;
            // Skips the 7 characters of L_BBH=' and reads the number up to the closing quote.
            const int version = std::atoi(item.xml.c_str() + at + 7);
            // Unique over all runs and clerks, for example "r1-4-12", so audit() can find this one
            // edit in the history.
            const std::string remark = "r" + std::to_string(run) + "-" + std::to_string(clerk) +
                                       "-" + std::to_string(++edits);
            const Answer saved =
                timed(Edit, "ymDovarn_Edit", saveDocument(d.shared, wyrq, true, version, remark));
            if (saved.status > 0)
                log.editRemarks.push_back(remark);
            else {
                // Whatever is not confirmed goes here, errors and deadlocks included, and must not
                // turn up in the history. NotFound means the version was out of date: another
                // clerk saved between the view and this save.
                log.refusedRemarks.push_back(remark);
                if (saved.status == Status::NotFound)
                    ++log.conflicts;
            }
            break;
        }
        case Add: {
            const Bond &bond = d.bonds[std::size_t(bondPick(random))];
            // The day is used up even if the add fails, so no key is tried twice and one add per
            // key is all the history may hold.
            const std::string wyrq = day(addsFrom.addDays(added++));
            if (timed(Add, "ymDovarn_Add", saveDocument(bond, wyrq, false, 0, "added")).status >
                0) {
                own.emplace_back(bond, wyrq);
                log.addedDays.push_back(bond.isin + "/" + wyrq);
            }
            break;
        }
        case Delete: {
            // A copy, since the next line erases the element. The record leaves the list before
            // the call, so a failed delete is not tried again.
            const auto [bond, wyrq] = own.front();
            own.erase(own.begin());
            // A delete counts as confirmed from status 0 on, while an add or edit needs more than
            // 0.
            if (timed(Delete, "ymDovarn_Del", keyDocument(bond, wyrq, true)).status >= 0)
                log.deletedDays.push_back(bond.isin + "/" + wyrq);
            break;
        }
        case Kinds:
            break;
        }
    }
}

double percentile(std::vector<double> &values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size())))];
}

// What the history says against what the clerks were told: the writes it lacks and
// those it holds more than once (or although they were refused).
struct Audit
{
    long lost = 0;
    long doubled = 0;
};

// Reads with the admin's connection, not the clerk's. The history holds all runs so far, but the
// lookups go by this run's keys and remarks.
Audit audit(LoadDatabase &d, const std::vector<ClerkLog> &logs, int run)
{
    QString error;
    ServerConfig owner = d.config;
    owner.pgConnInfo = d.admin + QStringLiteral(" dbname=") + d.database;
    const std::unique_ptr<Connection> c = Connection::open(owner, &error);
    const auto counts = [&](const char *sql) {
        std::map<std::string, int> out;
        QSqlQuery query = c->prepare(sql);
        ym::server::exec(query);
        while (query.next())
            out[query.value(0).toString().toStdString()] = query.value(1).toInt();
        return out;
    };
    // One change (L_BGH) per confirmed write: edits by their remark, adds and deletes
    // by their key.
    const std::map<std::string, int> editsByRemark =
        counts("SELECT VC_XGH, count(DISTINCT L_BGH) FROM dovarn_history WHERE L_CZLX = 2 AND "
               "VC_ZD = 'VC_BZ' GROUP BY VC_XGH");
    const std::map<std::string, int> addsByKey =
        counts("SELECT VC_ISIN || '/' || to_char(D_WYRQ, 'YYYY-MM-DD'), count(DISTINCT L_BGH) "
               "FROM dovarn_history WHERE L_CZLX = 1 AND D_WYRQ >= '2100-01-01' GROUP BY 1");
    const std::map<std::string, int> deletesByKey =
        counts("SELECT VC_ISIN || '/' || to_char(D_WYRQ, 'YYYY-MM-DD'), count(DISTINCT L_BGH) "
               "FROM dovarn_history WHERE L_CZLX = 3 AND D_WYRQ >= '2100-01-01' GROUP BY 1");
    Audit result;
    // A key not found adds one to lost; a key found more than once adds one to doubled, however
    // many times it is there.
    const auto check = [&](const std::map<std::string, int> &found,
                           const std::vector<std::string> &confirmed) {
        for (const std::string &key : confirmed) {
            const auto at = found.find(key);
            const int times = at == found.end() ? 0 : at->second;
            result.lost += times == 0;
            result.doubled += times > 1;
        }
    };
    const std::string prefix = "r" + std::to_string(run) + "-";
    for (const ClerkLog &log : logs) {
        check(editsByRemark, log.editRemarks);
        check(addsByKey, log.addedDays);
        check(deletesByKey, log.deletedDays);
        for (const std::string &remark : log.refusedRemarks)
            result.doubled += editsByRemark.count(remark);
    }
    // Every confirmed edit of a shared record counted its version up once.
    QSqlQuery versions =
        c->prepare("SELECT sum(L_BBH - 1) FROM dovarn_announcement WHERE D_WYRQ < '1960-01-01'");
    ym::server::exec(versions);
    versions.next();
    // Counts the edits in the history, not those in the logs. It spans all runs, as the version
    // numbers do: a record edited three times stands at version 4 and adds 3 to the sum.
    long confirmedEdits = 0;
    for (const auto &[remark, times] : editsByRemark)
        confirmedEdits += times;
    if (versions.value(0).toLongLong() != confirmedEdits)
        result.lost += std::abs(versions.value(0).toLongLong() - confirmedEdits);
    return result;
}

void BM_Clerks(benchmark::State &state)
{
    std::string why;
    LoadDatabase *d = loadDatabase(&why);
    if (d == nullptr) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int clerks = static_cast<int>(state.range(0));
    // Zero, a negative number or text that is no number gives one second.
    const int seconds = qEnvironmentVariableIsSet("YM_LOAD_SECONDS")
                            ? std::max(1, qEnvironmentVariableIntValue("YM_LOAD_SECONDS"))
                            : 5;
    const int run = d->runs++;
    // Sized before the threads start, because each holds a reference to its element and growth
    // would move them.
    std::vector<ClerkLog> logs(static_cast<std::size_t>(clerks));
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int i = 0; i < clerks; ++i)
            threads.emplace_back(runClerk, std::ref(*d), i, run, end,
                                 std::ref(logs[std::size_t(i)]));
        for (std::thread &t : threads)
            t.join();
        // The time really taken, since the last calls end after the set time; the rate below is
        // divided by it.
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
    }
    std::array<std::vector<double>, Kinds> all;
    long conflicts = 0, deadlocks = 0, errors = 0;
    std::string firstError;
    for (const ClerkLog &log : logs) {
        for (int k = 0; k < Kinds; ++k)
            all[k].insert(all[k].end(), log.millis[k].begin(), log.millis[k].end());
        conflicts += log.conflicts;
        deadlocks += log.deadlocks;
        errors += log.errors;
        if (firstError.empty())
            firstError = log.firstError;
    }
    std::size_t calls = 0;
    for (int k = 0; k < Kinds; ++k) {
        calls += all[k].size();
        state.counters[std::string(kKindNames[k]) + "_p50_ms"] = percentile(all[k], 0.50);
        state.counters[std::string(kKindNames[k]) + "_p99_ms"] = percentile(all[k], 0.99);
    }
    const double rate = double(calls) / elapsed;
    // The later runs are compared with this rate, so the run with one clerk has to come first;
    // without it scaling_vs_1 is 0.
    if (clerks == 1)
        d->singleClerkRate = rate;
    const Audit checked = audit(*d, logs, run);
    state.counters["calls_per_s"] = rate;
    state.counters["scaling_vs_1"] = d->singleClerkRate > 0 ? rate / d->singleClerkRate : 0;
    state.counters["conflicts"] = double(conflicts);
    state.counters["deadlocks"] = double(deadlocks);
    state.counters["errors"] = double(errors);
    state.counters["lost"] = double(checked.lost);
    state.counters["doubled"] = double(checked.doubled);
    if (!firstError.empty())
        state.SetLabel(firstError.substr(0, 120));
}
// One iteration each, because the run number and the logs are set once before the loop: a second
// pass would give the clerks the same days and remarks again.
BENCHMARK(BM_Clerks)
    ->ArgName("clerks")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
