// The CSV reader: RFC 4180 (fields separated by commas, records by CRLF or LF, a
// field in double quotes may hold commas, line breaks and doubled quotes).
//
// The encoding is found, not asked for: a UTF-8 byte order mark, else the first
// bytes beyond ASCII decide between UTF-8 (when they are valid UTF-8) and GB18030,
// what Excel on a Chinese system writes. Records are cut at the byte level first:
// in both encodings every byte of a multi-byte character lies above the quote,
// comma and line-break bytes, so the cut cannot fall inside a character.

#include "platform/tabular/readers.h"
#include "platform/tabular/textencoding.h"

#include <fstream>

namespace ym::tabular::detail {

namespace {

constexpr std::size_t kChunk = 256 * 1024;

enum class Encoding { Undecided, Utf8Bom, Utf8, Gb18030 };

// Whether text beyond ASCII reads as UTF-8 rather than GB18030. Pairs of GBK bytes
// are often valid two-byte UTF-8 too ("违约" reads as Greek and Armenian), while
// Chinese in UTF-8 takes three bytes a character: so valid UTF-8 counts only when it
// has a longer sequence or its pairs stay within the Latin letters.
bool looksLikeUtf8(std::string_view text)
{
    if (!isValidUtf8(text, true))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xE0)
            return true;
        if (c >= 0xCA && c < 0xE0) // a pair beyond U+027F
            return false;
    }
    return true;
}

class CsvReader final : public TableReader
{
public:
    CsvReader(std::filesystem::path path, std::string_view data, const OpenOptions &options)
        : m_path(std::move(path))
        , m_data(data)
        , m_limits(options.limits)
    {}

    bool open(std::string *error);
    bool next(Row &row) override;
    Format format() const override { return Format::Csv; }
    std::string description() const override;
    double progress() const override
    {
        return m_size == 0
                   ? 1.0
                   : std::min(1.0, static_cast<double>(m_consumed) / static_cast<double>(m_size));
    }

private:
    bool fill();
    // Cuts the next record out of the buffer into raw fields; false when the buffer
    // holds no whole record yet (`more` then says whether reading on may help).
    enum class Cut { Record, NeedMore, Failed };
    Cut cutRecord(std::vector<std::string> &fields);
    bool decode(std::string &field, std::int64_t number);

    std::filesystem::path m_path;
    std::optional<FileStamp> m_stamp;
    std::ifstream m_file;
    std::string_view m_data;
    Limits m_limits;
    std::uint64_t m_size = 0;
    std::uint64_t m_consumed = 0;
    bool m_eof = false;
    bool m_done = false;
    Encoding m_encoding = Encoding::Undecided;

    std::string m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_recordStart = 0; // where the record being decoded began
    std::int64_t m_record = 0;
    std::vector<std::string> m_fields;
};

bool CsvReader::open(std::string *error)
{
    if (!m_path.empty()) {
        m_stamp = stampOf(m_path);
        m_file.open(m_path, std::ios::binary);
        if (!m_file || !m_stamp) {
            *error = "无法打开文件“" +
                     std::string(reinterpret_cast<const char *>(m_path.u8string().c_str())) + "”";
            return false;
        }
        m_size = m_stamp->size;
    } else {
        m_size = m_data.size();
    }
    fill();
    if (m_buffer.starts_with("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8Bom;
        m_pos = 3;
    } else if (m_buffer.starts_with("\xFF\xFE") || m_buffer.starts_with("\xFE\xFF")) {
        *error = "不支持 UTF-16 编码的文本：请在 Excel 中另存为“CSV UTF-8（逗号分隔）”";
        return false;
    }
    return true;
}

std::string CsvReader::description() const
{
    switch (m_encoding) {
    case Encoding::Utf8Bom:
        return "CSV，编码 UTF-8（带 BOM）";
    case Encoding::Gb18030:
        return "CSV，编码 GB18030（自动识别）";
    default:
        return "CSV，编码 UTF-8（自动识别）";
    }
}

bool CsvReader::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
    std::size_t n = 0;
    if (m_path.empty()) {
        n = std::min(kChunk, m_data.size() - static_cast<std::size_t>(m_consumed));
        m_buffer.append(m_data.substr(static_cast<std::size_t>(m_consumed), n));
    } else {
        const std::size_t start = m_buffer.size();
        m_buffer.resize(start + kChunk);
        m_file.read(m_buffer.data() + start, kChunk);
        n = static_cast<std::size_t>(m_file.gcount());
        m_buffer.resize(start + n);
    }
    m_consumed += n;
    if (n == 0)
        m_eof = true;
    return n > 0;
}

CsvReader::Cut CsvReader::cutRecord(std::vector<std::string> &fields)
{
    fields.clear();
    std::string field;
    std::size_t i = m_pos;
    const std::size_t n = m_buffer.size();
    for (;;) {
        // One field from i.
        field.clear();
        if (i < n && m_buffer[i] == '"') {
            ++i;
            for (;;) {
                const std::size_t quote = m_buffer.find('"', i);
                if (quote == std::string::npos || quote + 1 == n) {
                    if (!m_eof)
                        return Cut::NeedMore;
                    if (quote == std::string::npos) {
                        fail("第 " + std::to_string(m_record + 1) + " 行的引号没有结束");
                        return Cut::Failed;
                    }
                    field.append(m_buffer, i, quote - i);
                    i = quote + 1;
                    break;
                }
                field.append(m_buffer, i, quote - i);
                if (m_buffer[quote + 1] == '"') {
                    field += '"';
                    i = quote + 2;
                    continue;
                }
                i = quote + 1;
                break;
            }
            if (i < n && m_buffer[i] != ',' && m_buffer[i] != '\n' && m_buffer[i] != '\r') {
                fail("第 " + std::to_string(m_record + 1) + " 行第 " +
                     std::to_string(fields.size() + 1) + " 个字段的结束引号后还有字符");
                return Cut::Failed;
            }
        } else {
            const std::size_t end = m_buffer.find_first_of(",\n", i);
            if (end == std::string::npos && !m_eof)
                return Cut::NeedMore;
            const std::size_t stop = end == std::string::npos ? n : end;
            field.append(m_buffer, i, stop - i);
            if (stop < n && m_buffer[stop] == '\n' && !field.empty() && field.back() == '\r')
                field.pop_back();
            i = stop;
        }
        fields.push_back(field);
        if (i < n && m_buffer[i] == '\r')
            ++i;
        if (i >= n) {
            if (!m_eof)
                return Cut::NeedMore;
            m_pos = n;
            return Cut::Record;
        }
        if (m_buffer[i] == '\n') {
            m_pos = i + 1;
            return Cut::Record;
        }
        if (m_buffer[i] != ',') {
            fail("第 " + std::to_string(m_record + 1) + " 行的字段之间有多余的字符");
            return Cut::Failed;
        }
        ++i;
        if (i == n && !m_eof)
            return Cut::NeedMore;
    }
}

bool CsvReader::decode(std::string &field, std::int64_t number)
{
    bool ascii = true;
    for (const char c : field)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return true;
    const std::string_view record =
        std::string_view(m_buffer).substr(m_recordStart, m_pos - m_recordStart);
    if (m_encoding == Encoding::Undecided)
        m_encoding = looksLikeUtf8(record) ? Encoding::Utf8 : Encoding::Gb18030;
    if (m_encoding == Encoding::Gb18030) {
        // Chinese in UTF-8 also passes as GB18030, as other characters.
        if (isValidUtf8(record) && looksLikeUtf8(record))
            return fail("第 " + std::to_string(number) +
                        " 行是 UTF-8 文本，而前面的行是 GB18030：文件混用了多种编码");
        std::string converted;
        if (!gb18030ToUtf8(field, converted))
            return fail("第 " + std::to_string(number) +
                        " 行不是有效的 GB18030 文本：文件可能混用了多种编码");
        field = std::move(converted);
        return true;
    }
    if (!isValidUtf8(field))
        return fail("第 " + std::to_string(number) +
                    " 行不是有效的 UTF-8 文本：文件可能混用了多种编码");
    return true;
}

bool CsvReader::next(Row &row)
{
    while (!m_done) {
        if (m_pos >= m_buffer.size() && !fill()) {
            m_done = true;
            if (m_stamp && stampOf(m_path) != m_stamp)
                return fail(kFileChanged);
            return false;
        }
        m_recordStart = m_pos;
        const Cut cut = cutRecord(m_fields);
        if (cut == Cut::Failed) {
            m_done = true;
            return false;
        }
        if (cut == Cut::NeedMore) {
            if (m_buffer.size() - m_pos > m_limits.maxRowBytes) {
                m_done = true;
                return fail("第 " + std::to_string(m_record + 1) + " 行超过 " +
                            std::to_string(m_limits.maxRowBytes >> 20) + " MB，不予读取");
            }
            fill();
            continue;
        }
        ++m_record;
        if (m_record > m_limits.maxRows) {
            m_done = true;
            return fail("文件超过 " + std::to_string(m_limits.maxRows) + " 行，不予读取");
        }
        row.number = m_record;
        row.fieldCount = m_fields.size();
        row.cells.clear();
        if (static_cast<std::int64_t>(m_fields.size()) > m_limits.maxColumns) {
            m_done = true;
            return fail("第 " + std::to_string(m_record) + " 行的字段超过 " +
                        std::to_string(m_limits.maxColumns) + " 个");
        }
        bool any = false;
        for (std::string &field : m_fields) {
            if (!decode(field, m_record)) {
                m_done = true;
                return false;
            }
            any = any || !field.empty();
            row.cells.push_back(field.empty() ? Cell{} : Cell{CellKind::Text, std::move(field)});
        }
        if (any) {
            while (row.cells.back().kind == CellKind::Empty)
                row.cells.pop_back();
            return true;
        }
    }
    return false;
}

} // namespace

TableReaderPtr openCsv(const std::filesystem::path &path, std::string_view data,
                       const OpenOptions &options, std::string *error)
{
    auto reader = std::make_unique<CsvReader>(path, data, options);
    if (!reader->open(error))
        return nullptr;
    return reader;
}

} // namespace ym::tabular::detail
