#include "host/server/importsheet.h"

#include <algorithm>

namespace ym::server::importing {

namespace {

// The header lies within the first rows (an export puts its title above it).
constexpr int kHeaderSearchRows = 20;
constexpr int kProgressEvery = 256;

} // namespace

bool Sheet::locate(ImportReport &report)
{
    report.source = m_table.description();
    std::vector<std::string> wanted;
    for (const ColumnSpec &c : m_columns)
        wanted.push_back(normalizedCaption(c.caption));

    tabular::Row row;
    for (int n = 0; n < kHeaderSearchRows && m_table.next(row); ++n) {
        std::vector<int> at(m_columns.size(), -1);
        int known = 0;
        std::vector<std::string> unknown;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const std::string caption = normalizedCaption(row.cells[i].text);
            if (caption.empty())
                continue;
            const auto found = std::find(wanted.begin(), wanted.end(), caption);
            if (found == wanted.end()) {
                unknown.push_back(row.cells[i].text + "（第 " + tabular::columnName(int(i)) +
                                  " 列）");
                continue;
            }
            const auto index = static_cast<std::size_t>(found - wanted.begin());
            if (at[index] >= 0) {
                report.error = "第 " + std::to_string(row.number) + " 行的标题“" +
                               m_columns[index].caption + "”出现了两次";
                return false;
            }
            at[index] = static_cast<int>(i);
            ++known;
        }
        // The header names most of the columns a file must have.
        if (known < 2)
            continue;
        std::string missing;
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].required && at[c] < 0)
                missing +=
                    (missing.empty() ? "“" : "、“") + std::string(m_columns[c].caption) + "”";
        if (!missing.empty()) {
            report.error =
                "第 " + std::to_string(row.number) + " 行的标题中缺少必需的列：" + missing;
            return false;
        }
        m_at = std::move(at);
        m_headerFields = row.fieldCount;
        report.ignoredColumns = std::move(unknown);
        return true;
    }
    if (!m_table.error().empty()) {
        report.error = m_table.error();
        return false;
    }
    std::string names;
    for (const ColumnSpec &c : m_columns)
        if (c.required)
            names += (names.empty() ? "“" : "、“") + std::string(c.caption) + "”";
    report.error = "找不到标题行：文件的前 " + std::to_string(kHeaderSearchRows) +
                   " 行中没有一行含有列名 " + names;
    return false;
}

const tabular::Cell &Sheet::cell(const tabular::Row &row, std::size_t column) const
{
    const int at = m_at[column];
    if (at < 0 || static_cast<std::size_t>(at) >= row.cells.size())
        return m_empty;
    return row.cells[static_cast<std::size_t>(at)];
}

bool Sheet::forEachRow(ImportReport &report, const ImportOptions &options, const RowCheck &check)
{
    tabular::Row row;
    std::vector<ImportIssue> issues;
    for (std::int64_t n = 0; m_table.next(row); ++n) {
        if (n % kProgressEvery == 0 && options.progress && !options.progress(m_table.progress())) {
            report.cancelled = true;
            return false;
        }
        issues.clear();
        if (m_table.format() == tabular::Format::Csv && row.fieldCount != m_headerFields)
            addIssue(issues, row, {},
                     "该行有 " + std::to_string(row.fieldCount) + " 个字段，而标题行有 " +
                         std::to_string(m_headerFields) + " 个");
        else
            check(row, issues);
        if (issues.empty())
            continue;
        ++report.refused;
        for (ImportIssue &issue : issues)
            if (report.issues.size() < ImportReport::kMaxIssues)
                report.issues.push_back(std::move(issue));
    }
    if (!m_table.error().empty()) {
        report.error = m_table.error();
        return true;
    }
    if (options.progress)
        options.progress(1.0);
    return true;
}

std::string captionInError(std::string_view error,
                           std::span<const std::pair<const char *, const char *>> attributes)
{
    for (const auto &[attribute, caption] : attributes) {
        const std::string named = "（" + std::string(attribute) + "）";
        const std::string parameter = "参数 " + std::string(attribute) + " ";
        if (error.find(named) != std::string_view::npos ||
            error.find(parameter) != std::string_view::npos)
            return caption;
    }
    return {};
}

} // namespace ym::server::importing
