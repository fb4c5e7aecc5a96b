/*
 * Decides which reader a tabular input gets and holds the helpers the readers rely on. A file is
 * routed by its first bytes, not its extension: zip signatures go to the workbook reader, a
 * compound file is refused, and the rest is taken as CSV. In-memory contents skip that detection,
 * since their caller has already named the format. The number-format and column-name functions
 * keep no state, while the error text kept by the reader base class is set once and then stays.
 */
#include "platform/tabular/table.h"

#include "platform/tabular/readers.h"

#include <cctype>
#include <fstream>
#include <system_error>

namespace ym::tabular {

TableReader::~TableReader() = default;

// Returns false so that a reader can record the reason and leave in one statement.
bool TableReader::fail(std::string text)
{
    // The first reason wins: an outer caller reporting again cannot hide the more exact text from
    // below.
    if (m_error.empty())
        m_error = std::move(text);
    return false;
}

namespace detail {

std::optional<FileStamp> stampOf(const std::filesystem::path &path)
{
    // The error_code overloads make a missing or unreadable file come back as nullopt instead of
    // an exception.
    std::error_code ec;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    stamp.modified = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return stamp;
}

} // namespace detail

TableReaderPtr openTable(const std::string &path, const OpenOptions &options, std::string *error)
{
    // Going through u8string marks the bytes as UTF-8; a plain string would be read in the native
    // narrow encoding, which on Windows is usually not UTF-8.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "无法打开文件“" + path + "”";
        return nullptr;
    }
    char head[8] = {};
    in.read(head, sizeof head);
    // A file shorter than eight bytes gives a shorter view, and an empty one matches no signature
    // and goes to the CSV reader.
    const std::string_view magic(head, static_cast<std::size_t>(in.gcount()));
    in.close();
    if (magic.starts_with("PK\x03\x04") || magic.starts_with("PK\x05\x06"))
        return detail::openXlsx(file, {}, options, error);
    if (magic.starts_with("\xD0\xCF\x11\xE0")) {
        // The compound file of an encrypted workbook, or of Excel 97-2003.
        *error = "工作簿已加密，或是旧的 .xls 格式：请在 Excel 中把它另存为不加密的 .xlsx 工作簿";
        return nullptr;
    }
    return detail::openCsv(file, {}, options, error);
}

TableReaderPtr openXlsxBuffer(std::string_view data, const OpenOptions &options, std::string *error)
{
    return detail::openXlsx({}, data, options, error);
}

TableReaderPtr openCsvBuffer(std::string_view data, const OpenOptions &options, std::string *error)
{
    return detail::openCsv({}, data, options, error);
}

bool isDateFormat(int id, std::string_view code)
{
    // Excel's built-in date and time formats, with those of the Chinese locale.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return true;
    // Ids below 164 are built in, so without a code there is nothing further to examine.
    if (id < 164 && code.empty())
        return false;
    // A custom format shows a date when its first section uses a date or time
    // letter outside quoted text, escapes and [colour] or [$-locale] brackets.
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            continue;
        case '\\':
        case '_':
        case '*':
            ++i; // the next character is literal (or a padding width)
            continue;
        // The first section ends here, so "0.00;yyyy" is no date.
        case ';':
            return false;
        case '[': {
            const std::size_t end = code.find(']', i);
            if (end == std::string_view::npos)
                return false;
            const std::string_view inside = code.substr(i + 1, end - i - 1);
            // Elapsed time ([h], [mm], [ss]) is a time.
            if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' ||
                                    inside[0] == 'M' || inside[0] == 's' || inside[0] == 'S'))
                return true;
            // The loop's ++i then steps past the bracket, so the d in "[Red]0.00" is not taken for
            // a day.
            i = end;
            continue;
        }
        default:
            break;
        }
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == 'y' || lower == 'd' || lower == 'h' || lower == 's' || lower == 'm')
            return true;
        if (lower == 'g' && code.substr(i).size() >= 7) {
            std::string word(code.substr(i, 7));
            for (char &w : word)
                w = static_cast<char>(std::tolower(static_cast<unsigned char>(w)));
            if (word == "general")
                i += 6;
        }
    }
    return false;
}

int columnIndex(std::string_view letters)
{
    if (letters.empty() || letters.size() > 3)
        return -1;
    int index = 0;
    for (const char c : letters) {
        if (c < 'A' || c > 'Z')
            return -1;
        // Base 26 with digits 1 to 26: "AB" gives 1, then 1 * 26 + 2 = 28, and the result is 27.
        index = index * 26 + (c - 'A' + 1);
    }
    return index - 1;
}

std::string columnName(int index)
{
    std::string name;
    // The reverse of columnIndex: 27 starts with n = 28, yields B, then n = 1 yields A. A negative
    // index gives an empty name.
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

} // namespace ym::tabular
