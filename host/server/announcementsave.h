#pragma once

// Saving one announcement: the save document of add and edit read and checked, the
// bond behind it, and the writes themselves. The add and edit methods and the import
// share them, so a record from a file passes the very checks a record from the
// dialog does.

#include "host/server/methods.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/decimal.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ym::server {

struct SaveDocument
{
    std::string isin;
    std::int32_t sclb = 0;
    DateTime ywrq, fbrq, wyrq;
    std::string wyjd;
    std::array<Decimal, 7> amounts;
    std::string dbjgbh;
    std::int32_t sfwy = 0;
    std::string fzrwyyy, dbjgblyyy, bz;
    std::int32_t sfztgz = 0;
    std::optional<DateTime> cxwy;
    // The edited row's former key (edit only).
    std::string scdm;
    std::int32_t oldSclb = 0;
    DateTime oldWyrq;
    std::int32_t clbz = 0;
    std::int32_t zqnm = 0;
    // The row version the edited record had when it was read; none from callers
    // that do not send it.
    std::optional<std::int32_t> version;
};

struct Security
{
    QString zqdm, zqjc;
};

struct StoredRecord
{
    std::int32_t id;
    std::int32_t version;
};

// Reads and checks the 26 attributes (throws MethodError naming the field). An add's
// processing flag is manual.
SaveDocument readSaveDocument(Session &session, const ParamDocument &params, bool edit);
// The bond behind a save: it must exist, be a bond and carry the document's market
// code. Throws MethodError.
Security bondForSave(Session &session, const SaveDocument &doc);
// The ID and row version of the record with the key, if any.
std::optional<StoredRecord> findRecord(Session &session, const QString &isin, std::int32_t sclb,
                                       DateTime wyrq, int clbz);

// The numbers of many new records in one transaction on SQLite: the register's
// counter is read at the first and written back once by finish(), under the write
// lock the transaction holds from its start, instead of counted up row by row.
// PostgreSQL numbers its records itself and takes none.
class RecordNumbers final
{
public:
    explicit RecordNumbers(Session &session)
        : m_session(session)
    {}
    RecordNumbers(const RecordNumbers &) = delete;
    RecordNumbers &operator=(const RecordNumbers &) = delete;

    // The next free number. Throws MethodError.
    std::int32_t next();
    // Stores the last number taken in the counter; before the commit. Throws MethodError.
    void finish();

private:
    Session &m_session;
    std::optional<std::int32_t> m_last; // the last number taken; read at the first
};

// Inserts a new record with the processing flag `clbz` by the session's user, with
// its history unless the caller writes that itself (writeAddHistory, for many
// records at once); answers its ID, the next of the register's numbers (taken from
// `numbers` when given). Throws MethodError (Duplicate on an existing key).
std::int32_t insertAnnouncement(Session &session, const SaveDocument &doc, const Security &security,
                                int clbz, bool withHistory = true,
                                RecordNumbers *numbers = nullptr);
// Changes the stored record to the document's values when its row version is still
// `stored.version`, with its history; answers its ID. Throws MethodError.
std::int32_t updateAnnouncement(Session &session, const SaveDocument &doc, const Security &security,
                                const StoredRecord &stored);

} // namespace ym::server
