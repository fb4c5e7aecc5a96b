#pragma once

// What the tests of lost connections, failover and TLS share: a log of what the
// session told its user, a lock held from another connection, polling the server for
// a state, a register database on a server of the test's own, and save documents for
// the sample's first bond.

#include "host/server/server.h"
#include "tests/server/serverfixture.h"

#include <QString>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ym::server::test {

// The session's connection events, from whichever thread runs its calls.
class EventLog final
{
public:
    void watch(Server &server);
    std::vector<std::string> texts() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// A statement run in a transaction on a connection of its own (a LOCK TABLE), held
// until release() or the end of the scope.
class LockHolder final
{
public:
    LockHolder(const QString &connInfo, const std::string &sql);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    void release();

private:
    std::promise<void> m_release;
    std::thread m_thread;
    bool m_released = false;
};

// Polls the query until its first value is `expected` (at most 30 s).
bool waitForValue(const QString &connInfo, const std::string &sql, const std::string &expected);

// On the server the conninfo names (as its superuser): a database "dovarn" with the
// register and its sample, a login role "clerk" in dovarn_admin; the configuration of
// the clerk's session.
ServerConfig makeRegister(const QString &superuserConnInfo);

struct SampleBond
{
    std::string zqnm, isin, sclb;
};
SampleBond firstBond(Server &server);

std::string listDocument();
Attributes addDocument(const SampleBond &bond, const std::string &wyrq = "2019-03-15");
// The edit of the record `added` made, based on `version`, with a new remark.
Attributes editDocument(const Attributes &added, int version, const std::string &remark);
Attributes deleteDocument(const Attributes &added);

// "yyyy-MM-dd/<row version><remark>" of the bond's records, by default date.
std::string recordState(const SampleBond &bond);
// The number of changes in the history of the bond's records.
std::string changesOf(const SampleBond &bond);

} // namespace ym::server::test
