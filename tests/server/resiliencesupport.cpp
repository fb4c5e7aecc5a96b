/*
 * Gives the tests a log of connection messages, a lock held from a second thread, a polling wait,
 * and the documents and SQL they compare records with. makeRegister prepares a database and
 * returns a clerk's configuration; firstBond reads a bond through a session, and its identifiers
 * go into addDocument. editDocument and deleteDocument take their keys from that added document.
 * recordState and changesOf just build query text, which a caller still has to run, for example
 * through waitForValue.
 */
#include "tests/server/resiliencesupport.h"

#include "host/server/administration.h"
#include "host/server/pgconninfo.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <chrono>

namespace ym::server::test {

void EventLog::watch(Server &server)
{
    // The callback keeps a plain pointer to this log, so the log must outlive any event the server
    // can still report.
    server.setConnectionObserver([this](const ConnectionEvent &event) {
        const std::lock_guard lock(m_mutex);
        m_texts.push_back(event.text.toStdString());
    });
}

std::vector<std::string> EventLog::texts() const
{
    // The copy is made under the lock, so a caller can walk through it while further events
    // arrive.
    const std::lock_guard lock(m_mutex);
    return m_texts;
}

LockHolder::LockHolder(const QString &connInfo, const std::string &sql)
{
    // Two signals in opposite directions: `locked` tells the constructor that the statement has
    // run, m_release tells the thread to let go.
    std::promise<void> locked;
    std::future<void> isLocked = locked.get_future();
    std::future<void> released = m_release.get_future();
    // Qt ties a connection to the thread that created it, so it is opened, used and removed in
    // here.
    m_thread = std::thread([connInfo, sql, locked = std::move(locked),
                            released = std::move(released)]() mutable {
        const QString name = QStringLiteral("lockholder-") + QUuid::createUuid().toString();
        {
            QString error;
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            parsePgConnInfo(connInfo, &error)->applyTo(db);
            const bool ok =
                db.open() && db.transaction() && QSqlQuery(db).exec(QString::fromStdString(sql));
            // EXPECT carries on after a failure, so set_value is still reached and the constructor
            // does not wait forever.
            EXPECT_TRUE(ok) << sql << ": " << db.lastError().text().toStdString();
            locked.set_value();
            released.wait();
            db.rollback();
        }
        QSqlDatabase::removeDatabase(name);
    });
    isLocked.wait();
}

void LockHolder::release()
{
    // A second set_value or join would throw, so an explicit release() followed by the destructor
    // must stop here.
    if (m_released)
        return;
    m_released = true;
    m_release.set_value();
    // Joining waits for the rollback, so the lock is gone when release() returns.
    m_thread.join();
}

LockHolder::~LockHolder()
{
    release();
}

bool waitForValue(const QString &connInfo, const std::string &sql, const std::string &expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each poll opens a new connection. A query that cannot run also fails the test instead of
        // counting as a mere mismatch.
        if (queryText(connInfo, sql) == expected)
            return true;
        QThread::msleep(50);
    }
    return false;
}

ServerConfig makeRegister(const QString &superuserConnInfo)
{
    runPgAdmin(superuserConnInfo, "CREATE DATABASE dovarn");
    ServerConfig config;
    config.backend = ServerConfig::Backend::PostgreSQL;
    config.pgConnInfo = withDatabase(superuserConnInfo, "dovarn");
    const AdminOutcome init = initDatabase(config, true);
    EXPECT_TRUE(init.ok) << init.text.toStdString();
    runPgAdmin(config.pgConnInfo, "CREATE ROLE clerk LOGIN");
    runPgAdmin(config.pgConnInfo, "GRANT dovarn_admin TO clerk");
    // The role is created and granted while config still names the superuser; the switch to clerk
    // has to come last.
    config.pgConnInfo =
        withKeyword(config.pgConnInfo, QStringLiteral("user"), QStringLiteral("clerk"));
    return config;
}

SampleBond firstBond(Server &server)
{
    const Answer answer = server.call("Stock_List", R"(<param ZQLB="2" SCLB=""/>)");
    const ado::RecordSetPtr list = rowsOf(answer);
    list->moveFirst();
    EXPECT_FALSE(list->eof()) << "the sample has bonds";
    // EXPECT does not leave the function, so an empty list yields a bond of three empty strings.
    if (list->eof())
        return {};
    return {std::to_string(list->value("l_zqnm").integer()), list->value("vc_isin").text(),
            std::to_string(list->value("l_sclb").integer())};
}

std::string listDocument()
{
    return R"(<Params ywlb="1" Sclb="0" dtpBegin="1900-01-01" dtpEnd="2100-12-31"/>)";
}

Attributes addDocument(const SampleBond &bond, const std::string &wyrq)
{
    return {{"VC_ISIN", bond.isin},
            {"l_SCLB", bond.sclb},
            {"D_YWRQ", "2019-03-18"},
            {"D_FBRQ", "2019-03-16"},
            {"D_WYRQ", wyrq},
            {"VC_WYJD", "203"},
            {"EN_YFBXJE", "1000"},
            {"EN_YFLXJE", "0"},
            {"EN_YFBJJE", "1000"},
            {"EN_SJJE", "1000"},
            {"EN_LXJE", "0"},
            {"EN_BJJE", "1000"},
            {"EN_EWBCJE", ""},
            {"VC_DBJGBH", ""},
            {"L_SFWY", "1"},
            {"VC_FZRWYYY", "资金周转困难"},
            {"VC_DBJGBLYYY", ""},
            {"VC_BZ", "已召开持有人会议"},
            {"L_SFZTGZ", "0"},
            {"D_CXWY", ""},
            {"scdm", ""},
            {"sclb", ""},
            {"wyrq", "1899-12-30"},
            {"cfjy", "1"},
            {"zqnm", bond.zqnm},
            {"L_CLBZ", ""}};
}

namespace {

std::string valueOf(const Attributes &doc, const std::string &name)
{
    for (const auto &[key, value] : doc)
        if (key == name)
            return value;
    return {};
}

void set(Attributes &doc, const std::string &name, const std::string &value)
{
    // Replacing in place keeps the attribute order; a name not yet there, such as L_BBH in
    // editDocument, goes to the end.
    for (auto &[key, old] : doc)
        if (key == name) {
            old = value;
            return;
        }
    doc.emplace_back(name, value);
}

} // namespace

Attributes editDocument(const Attributes &added, int version, const std::string &remark)
{
    // The lower-case names carry the key of the record being edited: with the default date, wyrq
    // changes from 1899-12-30 to 2019-03-15 while D_WYRQ stays as added.
    Attributes doc = added;
    set(doc, "scdm", valueOf(added, "VC_ISIN"));
    set(doc, "sclb", valueOf(added, "l_SCLB"));
    set(doc, "wyrq", valueOf(added, "D_WYRQ"));
    set(doc, "L_CLBZ", "1");
    set(doc, "cfjy", "0");
    set(doc, "VC_BZ", remark);
    set(doc, "L_BBH", std::to_string(version));
    return doc;
}

Attributes deleteDocument(const Attributes &added)
{
    return {{"VC_ISIN", valueOf(added, "VC_ISIN")},
            {"l_SCLB", valueOf(added, "l_SCLB")},
            {"D_WYRQ", valueOf(added, "D_WYRQ")},
            {"L_CLBZ", "1"}};
}

std::string recordState(const SampleBond &bond)
{
    // Version 1 with remark "x" on 2019-03-15 gives "2019-03-15/1x". Without matching rows
    // string_agg is NULL, which queryText returns as "".
    return "SELECT string_agg(D_WYRQ || '/' || L_BBH || VC_BZ, ',' ORDER BY D_WYRQ) FROM "
           "dovarn_announcement WHERE VC_ISIN = '" +
           bond.isin + "' AND D_WYRQ < '2020-01-01'";
}

std::string changesOf(const SampleBond &bond)
{
    // History rows that share an L_BGH count as one change.
    return "SELECT count(DISTINCT L_BGH) FROM dovarn_history WHERE VC_ISIN = '" + bond.isin +
           "' AND D_WYRQ < '2020-01-01'";
}

} // namespace ym::server::test
