/*
 * Finds a file's header row by its captions and then passes every later row to the caller's check,
 * gathering what was refused in the report. The order of calls matters: locate() reads the table
 * on the caller's thread and, when it succeeds, leaves it at the first row below the header with
 * the column map filled, which cell() and forEachRow() rely on. During forEachRow() a second
 * thread does the reading and hands over batches through a bounded queue, while checks stay on the
 * calling thread.
 */
#include "host/server/importsheet.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace ym::server::importing {

namespace {

// The header lies within the first rows (an export puts its title above it).
constexpr int kHeaderSearchRows = 20;
// Rows per batch, and so also how often the caller is asked whether to go on. With kWaiting at 8,
// up to 8 × 256 = 2048 rows wait, besides the batch being filled and the one being checked.
constexpr std::size_t kProgressEvery = 256;

// The table's rows, read on a thread of their own a few batches ahead of the checks
// and writes that take them: reading a workbook's XML costs about as much as checking
// its rows, and so the two overlap. At most kWaiting batches wait, so memory stays
// bounded however long the table is.
class RowPrefetch final
{
public:
    struct Batch
    {
        std::vector<tabular::Row> rows;
        double progress = 0; // the table's, before the batch's first row
    };

    explicit RowPrefetch(tabular::TableReader &table)
        : m_table(table)
        , m_thread([this] { read(); })
    {}
    ~RowPrefetch() { stop(); }
    RowPrefetch(const RowPrefetch &) = delete;
    RowPrefetch &operator=(const RowPrefetch &) = delete;

    // The next batch; false after the last. Throws what reading threw.
    bool next(Batch &batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
        // The queue is emptied before a failure is looked at, so full batches read before an
        // exception are still checked. The rethrow moves the exception to the thread that takes
        // the rows.
        if (m_ready.empty()) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            return false;
        }
        batch = std::move(m_ready.front());
        m_ready.pop_front();
        // One condition variable serves both directions: this wakes a reader waiting for room.
        m_changed.notify_all();
        return true;
    }

    // Ends the reading and waits for its thread: the table is the caller's again.
    void stop()
    {
        {
            // Set under the mutex, or the reader could test its condition, miss the notification
            // and sleep on, leaving the join below waiting forever.
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        // forEachRow() calls stop() and the destructor calls it again; the second call finds
        // nothing to join.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static constexpr std::size_t kWaiting = 8;

    void read()
    {
        try {
            for (bool end = false; !end;) {
                Batch batch;
                batch.progress = m_table.progress();
                tabular::Row row;
                // The batch is filled without the lock, so checks run meanwhile. 600 rows give
                // batches of 256, 256 and 88; 512 rows give two full ones and then an empty one,
                // which is not queued.
                while (batch.rows.size() < kProgressEvery && !end) {
                    end = !m_table.next(row);
                    if (!end)
                        batch.rows.push_back(std::move(row));
                }
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_ready.size() < kWaiting || m_stopping; });
                // A stop is noticed only once the batch in hand is filled; that batch is dropped.
                if (m_stopping)
                    break;
                if (!batch.rows.empty())
                    m_ready.push_back(std::move(batch));
                m_changed.notify_all();
            }
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept for
            // next(). Unwinding has already released the loop's own lock.
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            // Set after the last row, a stop and a failure alike; without it next() would wait
            // forever on an empty queue.
            m_done = true;
        }
        m_changed.notify_all();
    }

    tabular::TableReader &m_table;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;
    bool m_done = false, m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // last: it starts once the rest is made
};

} // namespace

bool Sheet::locate(ImportReport &report)
{
    report.source = m_table.description();
    std::vector<std::string> wanted;
    for (const ColumnSpec &c : m_columns)
        wanted.push_back(normalizedCaption(c.caption));

    tabular::Row row;
    // The count is tested before the read, so no row beyond the twentieth is consumed.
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
            // Tested while the row is still being scanned, before it is known to be the header.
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
        // From here the row is the header: two known captions, required or not, are enough. A
        // missing required column now refuses the file instead of trying the next row.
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
    // next() also answers false when reading fails, so the table's own error goes before the
    // message that no header was found.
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
    // A row may have fewer cells than the header: a column at index 12 in a row of 10 cells reads
    // as empty.
    const int at = m_at[column];
    if (at < 0 || static_cast<std::size_t>(at) >= row.cells.size())
        return m_empty;
    return row.cells[static_cast<std::size_t>(at)];
}

bool Sheet::forEachRow(ImportReport &report, const ImportOptions &options, const RowCheck &check)
{
    RowPrefetch rows(m_table);
    RowPrefetch::Batch batch;
    std::vector<ImportIssue> issues;
    while (rows.next(batch)) {
        // Returning here is enough to cancel, as the destructor of `rows` stops and joins the
        // reader. Rows of earlier batches have already been through `check`.
        if (options.progress && !options.progress(batch.progress)) {
            report.cancelled = true;
            return false;
        }
        for (const tabular::Row &row : batch.rows) {
            issues.clear();
            if (m_table.format() == tabular::Format::Csv && row.fieldCount != m_headerFields)
                addIssue(issues, row, {},
                         "该行有 " + std::to_string(row.fieldCount) + " 个字段，而标题行有 " +
                             std::to_string(m_headerFields) + " 个");
            else
                check(row, issues);
            if (issues.empty())
                continue;
            // A row with three problems counts once here but adds three issues. The count goes on
            // after the issue list is full, and it must be raised before the next row, because the
            // announcement check reads it to stop writing.
            ++report.refused;
            for (ImportIssue &issue : issues)
                if (report.issues.size() < ImportReport::kMaxIssues)
                    report.issues.push_back(std::move(issue));
        }
    }
    // The reader must be finished before the table is asked for its error on this thread.
    rows.stop();
    if (!m_table.error().empty()) {
        report.error = m_table.error();
        // True means only that nobody cancelled; the caller has to look at report.error as well.
        return true;
    }
    if (options.progress)
        options.progress(1.0);
    return true;
}

std::string captionInError(std::string_view error,
                           std::span<const std::pair<const char *, const char *>> attributes)
{
    // The order of the pairs decides, not the position in the text. The closing bracket or blank
    // is part of the search, so a name D_WY would not be found inside D_WYRQ.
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
