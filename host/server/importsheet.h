#pragma once

// What both imports share: finding the header row and the columns by caption, and
// walking the rows with progress, collecting each row's problems.

#include "host/server/importing.h"
#include "host/server/importvalues.h"

#include <functional>
#include <span>

namespace ym::server::importing {

struct ColumnSpec
{
    const char *caption;
    bool required;
};

class Sheet final
{
public:
    Sheet(tabular::TableReader &table, std::span<const ColumnSpec> columns)
        : m_table(table)
        , m_columns(columns)
    {}

    // Reads up to the header row and maps the columns. False with the reason in
    // report.error (a missing required column, two columns of one caption, no
    // header); unknown columns go to report.ignoredColumns.
    bool locate(ImportReport &report);

    // Runs `check` on every row after the header, with the row's problems to fill,
    // reporting progress; answers false when cancelled. A CSV row with another
    // number of fields than the header is refused without `check`.
    using RowCheck = std::function<void(const tabular::Row &, std::vector<ImportIssue> &)>;
    bool forEachRow(ImportReport &report, const ImportOptions &options, const RowCheck &check);

    bool has(std::size_t column) const { return m_at[column] >= 0; }
    // The row's cell of the column; an empty cell when the file has no such column.
    const tabular::Cell &cell(const tabular::Row &row, std::size_t column) const;

private:
    tabular::TableReader &m_table;
    std::span<const ColumnSpec> m_columns;
    std::vector<int> m_at; // by column spec: its index in the file, -1 when missing
    std::size_t m_headerFields = 0;
    tabular::Cell m_empty;
};

// Adds a row's problem; `column` is a caption.
inline void addIssue(std::vector<ImportIssue> &issues, const tabular::Row &row, std::string column,
                     std::string reason)
{
    issues.push_back(ImportIssue{row.number, std::move(column), std::move(reason)});
}

// The caption of the attribute a method's error text names ("违约日期（D_WYRQ）" or
// "参数 D_WYRQ"), from the attribute → caption pairs; empty when none.
std::string captionInError(std::string_view error,
                           std::span<const std::pair<const char *, const char *>> attributes);

// The report's status and error from the transaction's answer, once it is over.
void finishReport(ImportReport &report, const Answer &answer, const ImportOptions &options);

} // namespace ym::server::importing
