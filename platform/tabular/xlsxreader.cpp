// The .xlsx reader: libzip for the archive, pugixml for its XML parts.
//
// The workbook, its relations, the styles and the shared strings are read whole
// (each bounded). The sheet itself streams: it is inflated in chunks, and each
// <row> element, cut out of the stream by its tags, is parsed on its own, so memory
// holds one chunk and one row however long the sheet is.

#include "platform/tabular/readers.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace ym::tabular::detail {

namespace {

constexpr const char *kDamaged = "工作簿已损坏，或不是 Excel 的 .xlsx 工作簿";
// What fill() asks for at a time, and so the most the sheet buffer grows by in one call.
constexpr std::size_t kChunk = 256 * 1024;

// zip_discard closes without writing anything back, which suits an archive opened read-only.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// The element's name without its namespace prefix ("x:row" → "row").
std::string_view localName(const pugi::xml_node &node)
{
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child element with this local name, or a null node. pugixml answers questions to a
// null node with another null node, so nested calls such as child(child(root, "numFmts"),
// "numFmt") need no check in between.
pugi::xml_node child(const pugi::xml_node &node, std::string_view name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == name)
            return c;
    return {};
}

// The attribute by its local name ("r:id" answers "id" when asked for it with
// its prefix left open).
pugi::xml_attribute prefixedAttribute(const pugi::xml_node &node, std::string_view local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        const std::size_t colon = name.find(':');
        if (colon != std::string_view::npos && name.substr(colon + 1) == local)
            return a;
    }
    return {};
}

// All text of an <si> or <is>: its <t>, or the <t> of its rich-text runs; phonetic
// guides (<rPh>) are not part of the text.
void appendText(const pugi::xml_node &node, std::string &out)
{
    // Appends without clearing, so the runs of a rich text join in document order: runs "ab" and
    // "cd" give "abcd". A run's own <t> is reached by calling this function again on the <r>.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const std::string_view name = localName(c);
        if (name == "t")
            out += c.text().get();
        else if (name == "r")
            appendText(c, out);
    }
}

// "xl/workbook.xml" + "worksheets/sheet1.xml" → "xl/worksheets/sheet1.xml"
std::string resolvePart(const std::string &base, std::string_view target)
{
    // A leading slash means the package root, and entry names in the archive carry no such slash.
    if (target.starts_with('/'))
        return std::string(target.substr(1));
    std::string folder = base.substr(0, base.rfind('/') + 1);
    // Each "../" drops one folder: from "xl/workbook.xml", "../a/b.xml" turns the folder "xl/"
    // into "" and gives "a/b.xml". Without a slash rfind returns npos, and npos + 1 wraps to 0,
    // which leaves an empty folder. Going above the root stays at the root.
    while (target.starts_with("../")) {
        target.remove_prefix(3);
        if (!folder.empty())
            folder.pop_back();
        folder = folder.substr(0, folder.rfind('/') + 1);
    }
    return folder + std::string(target);
}

// Call open() once, and next() only after it has succeeded. open() loads the lookups that cells
// need, the shared strings and the date styles, and leaves the sheet's entry open at its start.
// next() then searches m_buffer for one complete row, calling fill() while the row is cut short,
// and hands its text to parseRow(), which calls readCell() for each cell. Failures in open() go to
// *error, later ones to error().
class XlsxReader final : public TableReader
{
public:
    XlsxReader(std::filesystem::path path, const OpenOptions &options)
        : m_path(std::move(path))
        , m_limits(options.limits)
    {}

    bool open(std::string_view data, const std::string &sheet, std::string *error);

    bool next(Row &row) override;
    Format format() const override { return Format::Xlsx; }
    std::string description() const override { return "工作表“" + m_sheetName + "”"; }
    double progress() const override
    {
        // Without a declared size progress stays at 0. The declared size may also be smaller than
        // what really inflates, hence the cap at 1.
        return m_sheetSize == 0 ? 0.0
                                : std::min(1.0, static_cast<double>(m_inflated) /
                                                    static_cast<double>(m_sheetSize));
    }

private:
    // A whole part into `out`; false with *error when it is missing (unless
    // optional), too big or damaged.
    bool readPart(const std::string &name, std::uint64_t limit, bool optional, std::string &out,
                  std::string *error);
    bool openEntry(const std::string &name, std::string *error);
    bool readStyles(std::string *error);
    bool readSharedStrings(std::string *error);
    // Besides the part name this sets m_sheetName, m_stylesPart and m_sharedStringsPart, so it has
    // to run before readStyles() and readSharedStrings().
    bool findSheet(const std::string &wanted, std::string *partName, std::string *error);

    // Inflates the next chunk of the sheet; false at its end or on an error.
    bool fill();
    bool parseRow(char *begin, std::size_t size, Row &row);
    // On entry `column` is the place for a cell that gives no reference of its own; on success it
    // is one past the cell just read.
    bool readCell(const pugi::xml_node &c, Row &row, int &column);

    std::filesystem::path m_path;
    // Empty for contents in memory, or when the file could not be stamped; the check for changes
    // is then skipped.
    std::optional<FileStamp> m_stamp;
    Limits m_limits;
    Archive m_archive;
    // Declared after m_archive and therefore destroyed before it, so the entry is closed while its
    // archive is still open.
    Entry m_sheet;
    std::string m_sheetName;
    // The size the archive declares, used for progress only; the limit is checked against
    // m_inflated, the bytes that really came out.
    std::uint64_t m_sheetSize = 0;
    std::uint64_t m_inflated = 0;
    bool m_sheetEnded = false;
    // Set at the end of the data and after an error; from then on next() returns false at once.
    // m_sheetEnded only says that nothing more can be inflated.
    bool m_done = false;

    std::string m_stylesPart, m_sharedStringsPart;
    // Cells refer to these by position, so empty strings keep their place in the list.
    std::vector<std::string> m_sharedStrings;
    std::vector<bool> m_dateStyles; // by cell style index

    // The sheet's text not consumed yet: m_buffer from m_pos.
    std::string m_buffer;
    std::size_t m_pos = 0;
    // An empty m_rowOpen also tells next() that <sheetData> has not been found yet.
    std::string m_rowOpen, m_rowClose, m_sheetDataClose; // the tags with their prefix
    // The number of the last row parseRow() accepted, 0 before the first. Row numbers must rise
    // from here.
    std::int64_t m_lastRow = 0;
    // Parsed in place, so its nodes point into m_buffer and are good only until that text is
    // changed or moved.
    pugi::xml_document m_rowDocument;
};

bool XlsxReader::open(std::string_view data, const std::string &sheet, std::string *error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *source = nullptr;
    if (m_path.empty()) {
        // The 0 leaves the bytes with the caller: libzip neither copies nor frees them, so they
        // must outlive the reader.
        source = zip_source_buffer_create(data.data(), data.size(), 0, &zipError);
    } else {
        // Taken before the archive is opened, so that a change at any later moment shows when
        // next() compares stamps at the end of the data.
        m_stamp = stampOf(m_path);
        const std::u8string name = m_path.u8string();
        source =
            zip_source_file_create(reinterpret_cast<const char *>(name.c_str()), 0, -1, &zipError);
    }
    if (source != nullptr)
        m_archive.reset(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!m_archive) {
        // Only a successful zip_open_from_source takes over the source; after a failure it still
        // has to be freed here.
        if (source != nullptr)
            zip_source_free(source);
        *error = std::string(kDamaged) + "（" + zip_error_strerror(&zipError) + "）";
        // Not earlier, because the text from zip_error_strerror belongs to zipError and has to be
        // copied into *error first.
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);

    std::string partName;
    // The order matters: findSheet() supplies the part names that the other three steps use, and
    // the first failure ends the chain with its reason in *error.
    if (!findSheet(sheet, &partName, error) || !readStyles(error) || !readSharedStrings(error) ||
        !openEntry(partName, error))
        return false;
    return true;
}

bool XlsxReader::openEntry(const std::string &name, std::string *error)
{
    zip_stat_t stat;
    if (zip_stat(m_archive.get(), name.c_str(), 0, &stat) != 0) {
        *error = std::string(kDamaged) + "（缺少 " + name + "）";
        return false;
    }
    // A field of zip_stat_t means something only when its bit in `valid` is set. Checking here
    // gives the user advice to act on instead of a general error from zip_fopen.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        *error = "工作簿的内容已加密：请在 Excel 中把它另存为不加密的 .xlsx 工作簿";
        return false;
    }
    m_sheet.reset(zip_fopen(m_archive.get(), name.c_str(), 0));
    if (!m_sheet) {
        *error = std::string(kDamaged) + "（" + zip_strerror(m_archive.get()) + "）";
        return false;
    }
    m_sheetSize = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    return true;
}

bool XlsxReader::readPart(const std::string &name, std::uint64_t limit, bool optional,
                          std::string &out, std::string *error)
{
    // An optional part that is missing counts as success and leaves `out` empty, which callers
    // read as "not there".
    out.clear();
    zip_stat_t stat;
    if (zip_stat(m_archive.get(), name.c_str(), 0, &stat) != 0) {
        if (optional)
            return true;
        *error = std::string(kDamaged) + "（缺少 " + name + "）";
        return false;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        *error = "工作簿的内容已加密：请在 Excel 中把它另存为不加密的 .xlsx 工作簿";
        return false;
    }
    const Entry entry(zip_fopen(m_archive.get(), name.c_str(), 0));
    if (!entry) {
        *error = std::string(kDamaged) + "（" + zip_strerror(m_archive.get()) + "）";
        return false;
    }
    // The sizes the archive declares may lie: the bound holds on what inflates.
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), chunk, sizeof chunk);
        if (n < 0) {
            *error = std::string(kDamaged) + "（" + zip_file_strerror(entry.get()) + "）";
            return false;
        }
        if (n == 0)
            break;
        // Checked before appending, so `out` never grows past the limit; a part of exactly `limit`
        // bytes still passes.
        if (out.size() + static_cast<std::uint64_t>(n) > limit) {
            *error = "工作簿的 " + name + " 解压后超过 " + std::to_string(limit >> 20) +
                     " MB，不予读取（可能是压缩炸弹）";
            return false;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

bool XlsxReader::findSheet(const std::string &wanted, std::string *partName, std::string *error)
{
    // The workbook's place comes from the package relations; Excel's is the default.
    std::string text;
    std::string workbookPart = "xl/workbook.xml";
    if (!readPart("_rels/.rels", m_limits.maxPartBytes, true, text, error))
        return false;
    pugi::xml_document rels;
    // Missing or unreadable package relations are no error: the default place stays, and reading
    // the workbook part below decides.
    if (!text.empty() && rels.load_buffer(text.data(), text.size())) {
        for (pugi::xml_node r = child(rels.document_element(), "Relationship"); r;
             r = r.next_sibling()) {
            // The type is a URI whose beginning differs between the transitional and strict forms
            // of the format, so only its end is compared.
            const std::string_view type = r.attribute("Type").value();
            if (type.ends_with("/officeDocument") && *r.attribute("Target").value())
                workbookPart = resolvePart("", r.attribute("Target").value());
        }
    }

    if (!readPart(workbookPart, m_limits.maxPartBytes, false, text, error))
        return false;
    pugi::xml_document workbook;
    if (!workbook.load_buffer(text.data(), text.size())) {
        *error = std::string(kDamaged) + "（" + workbookPart + " 不是有效的 XML）";
        return false;
    }
    std::string relationId;
    std::vector<std::string> names;
    const pugi::xml_node sheets = child(workbook.document_element(), "sheets");
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || localName(s) != "sheet")
            continue;
        const std::string name = s.attribute("name").value();
        const std::string_view state = s.attribute("state").value();
        names.push_back(name);
        // Hidden sheets are passed over only when no name was given; asked for by name, a hidden
        // sheet is opened too.
        const bool chosen = wanted.empty() ? state.empty() || state == "visible" : name == wanted;
        // The first match wins. The loop still runs on, which does no harm and keeps `names`
        // complete for the message when nothing matches.
        if (chosen && relationId.empty()) {
            relationId = prefixedAttribute(s, "id").value();
            m_sheetName = name;
            if (relationId.empty()) {
                *error = std::string(kDamaged) + "（工作表“" + name + "”没有关联的内容）";
                return false;
            }
        }
    }
    if (relationId.empty()) {
        if (wanted.empty()) {
            *error = "工作簿中没有可见的工作表";
        } else {
            std::string list;
            for (const std::string &n : names)
                list += (list.empty() ? "“" : "、“") + n + "”";
            *error = "工作簿中没有名为“" + wanted + "”的工作表" +
                     (list.empty() ? std::string() : "；工作表有 " + list);
        }
        return false;
    }

    // A part's relations lie in a _rels folder beside it: "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels".
    const std::string relsPart = resolvePart(
        workbookPart, "_rels/" + workbookPart.substr(workbookPart.rfind('/') + 1) + ".rels");
    if (!readPart(relsPart, m_limits.maxPartBytes, false, text, error))
        return false;
    pugi::xml_document workbookRels;
    if (!workbookRels.load_buffer(text.data(), text.size())) {
        *error = std::string(kDamaged) + "（" + relsPart + " 不是有效的 XML）";
        return false;
    }
    std::string target;
    std::string sharedStrings, styles;
    for (pugi::xml_node r = workbookRels.document_element().first_child(); r;
         r = r.next_sibling()) {
        const std::string_view type = r.attribute("Type").value();
        const char *t = r.attribute("Target").value();
        // The sheet is tied to its part by relation id: a sheet with r:id "rId1" is stored where
        // the relation with Id "rId1" points. Styles and shared strings are found by type instead,
        // and either may be absent.
        if (relationId == r.attribute("Id").value())
            target = t;
        if (type.ends_with("/sharedStrings"))
            sharedStrings = resolvePart(workbookPart, t);
        if (type.ends_with("/styles"))
            styles = resolvePart(workbookPart, t);
    }
    if (target.empty()) {
        *error = std::string(kDamaged) + "（找不到工作表“" + m_sheetName + "”的内容）";
        return false;
    }
    *partName = resolvePart(workbookPart, target);
    m_stylesPart = styles;
    m_sharedStringsPart = sharedStrings;
    return true;
}

bool XlsxReader::readStyles(std::string *error)
{
    std::string text;
    // Without styles m_dateStyles stays empty, and numeric cells are all reported as Number.
    if (m_stylesPart.empty())
        return true;
    if (!readPart(m_stylesPart, m_limits.maxPartBytes, true, text, error))
        return false;
    if (text.empty())
        return true;
    pugi::xml_document styles;
    if (!styles.load_buffer(text.data(), text.size())) {
        *error = std::string(kDamaged) + "（样式表不是有效的 XML）";
        return false;
    }
    const pugi::xml_node root = styles.document_element();
    std::unordered_map<int, std::string> codes;
    for (pugi::xml_node f = child(child(root, "numFmts"), "numFmt"); f; f = f.next_sibling())
        codes[f.attribute("numFmtId").as_int(-1)] = f.attribute("formatCode").value();
    // A cell's s attribute counts the <xf> elements of cellXfs, so each one must add exactly one
    // entry here, date or not. Skipping one would shift the styles after it.
    for (pugi::xml_node xf = child(child(root, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
        if (xf.type() != pugi::node_element)
            continue;
        const int id = xf.attribute("numFmtId").as_int(0);
        const auto code = codes.find(id);
        // Built-in formats usually have no code in the file and are judged by id, as 14 is; a
        // custom one such as 176 with "yyyy/m/d" is judged by its code.
        m_dateStyles.push_back(isDateFormat(id, code == codes.end() ? "" : code->second));
    }
    return true;
}

bool XlsxReader::readSharedStrings(std::string *error)
{
    if (m_sharedStringsPart.empty())
        return true;
    std::string text;
    if (!readPart(m_sharedStringsPart, m_limits.maxSharedStringsBytes, true, text, error))
        return false;
    if (text.empty())
        return true;
    pugi::xml_document strings;
    // Parsing in place saves a second copy of a text that may reach 256 MB by default. The
    // document points into `text`, which is declared first and so outlives it; the values kept are
    // copies.
    if (!strings.load_buffer_inplace(text.data(), text.size())) {
        *error = std::string(kDamaged) + "（共享字符串表不是有效的 XML）";
        return false;
    }
    for (pugi::xml_node si = strings.document_element().first_child(); si; si = si.next_sibling()) {
        if (si.type() != pugi::node_element || localName(si) != "si")
            continue;
        std::string value;
        appendText(si, value);
        // Empty strings are added as well, since a cell's index counts every <si>.
        m_sharedStrings.push_back(std::move(value));
    }
    return true;
}

bool XlsxReader::fill()
{
    if (m_sheetEnded)
        return false;
    // Drop what has been consumed before the buffer grows.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
        // Waiting until about half is consumed keeps the bytes moved in proportion to the bytes
        // dropped; erasing after each row would move the rest of the chunk every time. Positions
        // found before this call no longer hold.
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
    const std::size_t start = m_buffer.size();
    m_buffer.resize(start + kChunk);
    // Inflates straight into the new tail of the buffer, which is cut back below to the bytes that
    // arrived.
    const zip_int64_t n = zip_fread(m_sheet.get(), m_buffer.data() + start, kChunk);
    if (n < 0) {
        m_buffer.resize(start);
        m_sheetEnded = true;
        return fail(std::string(kDamaged) + "（" + zip_file_strerror(m_sheet.get()) + "）");
    }
    m_buffer.resize(start + static_cast<std::size_t>(n));
    m_inflated += static_cast<std::uint64_t>(n);
    if (m_inflated > m_limits.maxSheetBytes) {
        m_sheetEnded = true;
        return fail("工作表解压后超过 " + std::to_string(m_limits.maxSheetBytes >> 20) +
                    " MB，不予读取（可能是压缩炸弹）");
    }
    if (n == 0) {
        m_sheetEnded = true;
        return false;
    }
    return true;
}

bool XlsxReader::next(Row &row)
{
    if (m_done)
        return false;
    // Records the reason, or keeps an earlier one, and makes every later call to next() return
    // false.
    auto stop = [this](std::string text) {
        m_done = true;
        return fail(std::move(text));
    };
    // The first time: find <sheetData> and the prefix its tags carry.
    if (m_rowOpen.empty()) {
        std::size_t at;
        // Both the name and the closing bracket are needed. If a chunk ends inside the tag, the
        // search starts again from m_pos once more text has arrived.
        while ((at = m_buffer.find("sheetData", m_pos)) == std::string::npos ||
               m_buffer.find('>', at) == std::string::npos) {
            if (m_buffer.size() > m_limits.maxRowBytes)
                return stop(std::string(kDamaged) + "（工作表没有数据区）");
            // fill() returns false both at the end and on an error; an empty error() means the
            // sheet simply ended without a data section.
            if (!fill())
                return error().empty() ? stop(std::string(kDamaged) + "（工作表没有数据区）")
                                       : stop(error());
        }
        const std::size_t lt = m_buffer.rfind('<', at);
        if (lt == std::string::npos || lt < m_pos)
            return stop(std::string(kDamaged) + "（工作表没有数据区）");
        // What stands between the bracket and the name: "<x:sheetData>" gives "x:", and the row
        // tags become "<x:row" and "</x:row>". Anything not ending in a colon means that the match
        // was no such opening tag.
        std::string prefix = m_buffer.substr(lt + 1, at - lt - 1);
        if (!prefix.empty() && prefix.back() != ':')
            return stop(std::string(kDamaged) + "（工作表没有数据区）");
        const std::size_t gt = m_buffer.find('>', at);
        m_rowOpen = "<" + prefix + "row";
        m_rowClose = "</" + prefix + "row>";
        m_sheetDataClose = "</" + prefix + "sheetData>";
        if (m_buffer[gt - 1] == '/') { // <sheetData/>: no rows
            m_done = true;
            return false;
        }
        m_pos = gt + 1;
    }

    for (;;) {
        // The next row's start, or the end of the data.
        std::size_t open = m_buffer.find(m_rowOpen, m_pos);
        // The name must end here, as "<row" also begins names like "<rowBreaks". When the buffer
        // stops right after the name, the loop leaves `open` set and the code below fetches more
        // text before deciding.
        while (open != std::string::npos && open + m_rowOpen.size() < m_buffer.size()) {
            const char after = m_buffer[open + m_rowOpen.size()];
            if (after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\r' ||
                after == '\n')
                break;
            open = m_buffer.find(m_rowOpen, open + 1);
        }
        // Only the text before the next row can end the data.
        const std::string_view before = std::string_view(m_buffer).substr(
            m_pos, open == std::string::npos ? std::string::npos : open - m_pos);
        if (before.find(m_sheetDataClose) != std::string_view::npos) {
            m_done = true;
            // A stamp that can no longer be taken, as for a deleted file, differs from the first
            // one and counts as a change.
            if (m_stamp && stampOf(m_path) != m_stamp)
                return fail(kFileChanged);
            return false;
        }
        // npos in `close` stands for a row not fully in the buffer yet, whether its start, its
        // opening tag or its end is missing.
        std::size_t close = std::string::npos;
        std::size_t tagEnd = std::string::npos;
        if (open != std::string::npos && open + m_rowOpen.size() < m_buffer.size()) {
            tagEnd = m_buffer.find('>', open);
            if (tagEnd != std::string::npos && m_buffer[tagEnd - 1] == '/') {
                m_pos = tagEnd + 1; // <row r="5"/>: no cells
                continue;
            }
            if (tagEnd != std::string::npos)
                close = m_buffer.find(m_rowClose, tagEnd);
        }
        if (close == std::string::npos) {
            // Checked before more is read, so a row that never closes cannot make the buffer grow
            // without bound.
            if (m_buffer.size() - m_pos > m_limits.maxRowBytes)
                return stop("工作表的一行超过 " + std::to_string(m_limits.maxRowBytes >> 20) +
                            " MB，不予读取");
            // The data has to end with its closing tag, so running out of text here means a
            // truncated sheet and not a normal end.
            if (!fill())
                return stop(error().empty() ? std::string(kDamaged) + "（工作表意外结束）"
                                            : error());
            // Search again from m_pos, because fill() may have moved the text and `open` and
            // `tagEnd` are stale.
            continue;
        }
        const std::size_t stop_at = close + m_rowClose.size();
        // The check above sees only incomplete rows; one that the last chunk completed can still
        // be over the limit.
        if (stop_at - open > m_limits.maxRowBytes)
            return stop("工作表的一行超过 " + std::to_string(m_limits.maxRowBytes >> 20) +
                        " MB，不予读取");
        // Parsing overwrites this stretch of the buffer, so m_pos moves past it right after and it
        // is not searched again.
        const bool read = parseRow(m_buffer.data() + open, stop_at - open, row);
        m_pos = stop_at;
        if (!read) {
            m_done = true;
            return false;
        }
        // Otherwise go on to the next row, so the numbers a caller sees can have gaps.
        if (!row.cells.empty())
            return true;
    }
}

bool XlsxReader::parseRow(char *begin, std::size_t size, Row &row)
{
    row.cells.clear();
    row.fieldCount = 0;
    // The row is parsed without the sheet's namespace declarations. That works because pugixml
    // does not resolve prefixes and treats "x:row" as a plain name.
    const pugi::xml_parse_result parsed =
        m_rowDocument.load_buffer_inplace(begin, size, pugi::parse_default, pugi::encoding_utf8);
    const std::int64_t guess = m_lastRow + 1;
    if (!parsed)
        return fail(std::string(kDamaged) + "（第 " + std::to_string(guess) + " 行附近的 XML：" +
                    parsed.description() + "）");
    const pugi::xml_node element = m_rowDocument.document_element();
    const pugi::xml_attribute r = element.attribute("r");
    // A row without a number follows the one before it: after row 7 it becomes 8.
    const std::int64_t number = r ? r.as_llong(0) : guess;
    // Refuses repeated and backward numbers, so callers see strictly rising rows. Text that is no
    // number reads as 0 and fails here too.
    if (number <= m_lastRow || number > m_limits.maxRows)
        return fail(std::string(kDamaged) + "（行号 " + std::string(r.value()) + " 无效）");
    m_lastRow = number;
    row.number = number;
    int column = 0;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c) == "c" && !readCell(c, row, column))
            return false;
    }
    // Cells that hold nothing do not make a row.
    while (!row.cells.empty() && row.cells.back().kind == CellKind::Empty)
        row.cells.pop_back();
    // Set after the trimming, so it counts up to the last cell that holds something.
    row.fieldCount = row.cells.size();
    return true;
}

bool XlsxReader::readCell(const pugi::xml_node &c, Row &row, int &column)
{
    const std::string where = "第 " + std::to_string(row.number) + " 行";
    if (const pugi::xml_attribute r = c.attribute("r")) {
        std::string_view ref = r.value();
        std::size_t letters = 0;
        while (letters < ref.size() && ref[letters] >= 'A' && ref[letters] <= 'Z')
            ++letters;
        // Only the letters matter here: "AB12" gives "AB" and so column 27. A reference without
        // leading capitals gives an empty name and -1.
        const int index = columnIndex(ref.substr(0, letters));
        if (index < 0)
            return fail(std::string(kDamaged) + "（" + where + "的单元格引用“" + std::string(ref) +
                        "”无效）");
        column = index;
    }
    if (column >= m_limits.maxColumns)
        return fail(std::string(kDamaged) + "（" + where + "的列超出范围）");
    // Cells must come from left to right: B2 after C2, or C2 twice, is refused. This also
    // guarantees that the resize below grows the row, so back() is the new cell.
    if (static_cast<std::size_t>(column) < row.cells.size())
        return fail(std::string(kDamaged) + "（" + where + "的单元格顺序错乱）");
    // Skipped columns become Empty cells: with A read and D next, the size goes from 1 to 4, and B
    // and C stay empty.
    row.cells.resize(static_cast<std::size_t>(column) + 1);
    Cell &cell = row.cells.back();
    ++column;

    const std::string_view type = c.attribute("t").value();
    const pugi::xml_node v = child(c, "v");
    const bool formula = static_cast<bool>(child(c, "f"));
    // Inline text sits under <is> and not <v>, so it has to be handled before the test for a
    // missing <v>.
    if (type == "inlineStr") {
        std::string text;
        appendText(child(c, "is"), text);
        cell = text.empty() ? Cell{} : Cell{CellKind::Text, std::move(text)};
        return true;
    }
    if (!v) {
        // A formula without a result is kept apart from a blank cell that only carries a style:
        // NoValue counts as content and keeps its row, Empty does not.
        cell = formula ? Cell{CellKind::NoValue, {}} : Cell{};
        return true;
    }
    std::string value = v.text().get();
    if (type == "s") {
        char *end = nullptr;
        const unsigned long index = std::strtoul(value.c_str(), &end, 10);
        // The whole text has to be a number, so "12a" is refused, and the index has to lie within
        // the table. The empty value is tested separately because strtoul would read it as 0.
        if (value.empty() || *end != '\0' || index >= m_sharedStrings.size())
            return fail(std::string(kDamaged) + "（" + where + "引用了不存在的共享字符串）");
        const std::string &text = m_sharedStrings[index];
        // Copied and not moved, since other cells may refer to the same string.
        cell = text.empty() ? Cell{} : Cell{CellKind::Text, text};
    } else if (type == "str" || type == "d") {
        // Type "d" holds a date written out as text, not a serial number, so it is passed on as
        // Text and not as Date.
        cell = value.empty() ? Cell{} : Cell{CellKind::Text, std::move(value)};
    } else if (type == "b") {
        cell = Cell{CellKind::Boolean, value == "1" || value == "true" ? "1" : "0"};
    } else if (type == "e") {
        cell = Cell{CellKind::Error, std::move(value)};
    } else if (value.empty()) {
        cell = formula ? Cell{CellKind::NoValue, {}} : Cell{};
    } else {
        // A cell without a style uses style 0, and an index beyond the table counts as no date.
        // Style only picks the kind; the digits stay as written.
        const unsigned style = c.attribute("s").as_uint(0);
        const bool date = style < m_dateStyles.size() && m_dateStyles[style];
        cell = Cell{date ? CellKind::Date : CellKind::Number, std::move(value)};
    }
    return true;
}

} // namespace

TableReaderPtr openXlsx(const std::filesystem::path &path, std::string_view data,
                        const OpenOptions &options, std::string *error)
{
    auto reader = std::make_unique<XlsxReader>(path, options);
    // On failure the reader is destroyed on return, which closes whatever it had opened; a caller
    // only ever gets one that is ready for next().
    if (!reader->open(data, options.sheet, error))
        return nullptr;
    return reader;
}

} // namespace ym::tabular::detail
