#pragma once

// Importing tabular files (host/server side, shared by the window and the command
// line): the announcements of a register and the bond master.
//
// Columns are found by their captions in a header row (any order; the rows above it,
// such as an export's title, are skipped); a missing required column refuses the file
// before any row is read, and unknown columns are named and ignored. Every row goes
// through the checks of the methods that save one record by hand, and the whole file
// is written in one transaction, or nothing is: while any row is refused, nothing is
// written, and every refused row is reported with its row number as Excel shows it,
// the column's caption and the reason. The change history records each row as added
// (or changed) by the importing user.
//
// Rights: announcements as for add and edit (refused before the file is read); the
// bond master only for administrators (on PostgreSQL the group dovarn_admin, whose
// privilege on the table the database checks itself).

#include "host/server/server.h"
#include "platform/tabular/table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ym::server {

struct ImportIssue
{
    std::int64_t row = 0; // 0: the file as a whole
    std::string column;   // the column's caption; empty for the row as a whole
    std::string reason;   // UTF-8, Chinese
};

struct ImportOptions
{
    // A row whose key is already stored changes that record (an edit, with its row
    // version check); otherwise such a row is refused.
    bool updateExisting = false;
    // false: check every row and write nothing (the preview, --dry-run).
    bool write = true;
    // Called now and then with the share of the file read; answering false cancels,
    // and nothing is written.
    std::function<bool(double)> progress;
};

struct ImportReport
{
    // 0 when every row passed (and, with write, was written); BadParameter when rows
    // or the file were refused; NoRight; DatabaseError.
    std::int32_t status = 0;
    std::string error; // why the file as a whole was refused; empty otherwise
    std::string source; // what was read ("工作表“登记簿”", "CSV，编码 GB18030（自动识别）")
    std::vector<std::string> ignoredColumns; // "说明（第 25 列）"
    std::int64_t added = 0, changed = 0, unchanged = 0, refused = 0;
    std::vector<ImportIssue> issues; // the first kMaxIssues
    bool written = false;
    bool cancelled = false;

    static constexpr std::size_t kMaxIssues = 1000;
    // "新增 3 条，更新 0 条，未变 1 条，拒绝 2 条"
    std::string counts() const;
};

// Whether the session's user may import (status 0), or why not (NoRight): asked
// before a file is opened. The imports ask again themselves.
Answer mayImportAnnouncements(Server &server);
Answer mayImportSecurities(Server &server);

ImportReport importAnnouncements(Server &server, tabular::TableReader &table,
                                 const ImportOptions &options);
ImportReport importSecurities(Server &server, tabular::TableReader &table,
                              const ImportOptions &options);

// The bond master's columns, in the order an export writes them.
const std::vector<std::string> &securityCaptions();

} // namespace ym::server
