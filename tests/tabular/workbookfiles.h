#pragma once

// Small workbooks for the reader's tests: a zip of the parts a case names, written
// with libzip to a temporary file, and read back as bytes.

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ym::tabular::test {

using Parts = std::map<std::string, std::string>;

inline std::filesystem::path tempPath(const std::string &name)
{
    return std::filesystem::temp_directory_path() /
           ("ymtabular-" + std::to_string(::getpid()) + "-" + name);
}

// The path as UTF-8, which libzip and libxlsxwriter take on every platform (a
// Windows path's own characters are wide).
inline std::string utf8(const std::filesystem::path &path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

inline std::string readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A zip archive holding the parts, deflated (or stored).
inline std::string zipOf(const Parts &parts, bool store = false)
{
    const std::filesystem::path path = tempPath("zip.xlsx");
    int status = 0;
    zip_t *archive = zip_open(utf8(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &status);
    if (archive == nullptr)
        throw std::runtime_error("zip_open failed");
    for (const auto &[name, text] : parts) {
        zip_source_t *source = zip_source_buffer(archive, text.data(), text.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close failed");
    std::string bytes = readBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

inline const char *const kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
inline const char *const kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// Styles: 0 general, 1 a built-in date (14), 2 a custom Chinese date, 3 an amount.
inline const char *const kStyles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="#,##0.0000"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>)";

// A one-sheet workbook whose sheet data is `rows` and whose shared strings are the
// <si> elements in `strings`.
inline std::string workbookWithRows(const std::string &rows, const std::string &strings = "")
{
    return zipOf({{"xl/workbook.xml", kWorkbook},
                  {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                  {"xl/styles.xml", kStyles},
                  {"xl/sharedStrings.xml",
                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                       strings + "</sst>"},
                  {"xl/worksheets/sheet1.xml",
                   "<worksheet "
                   "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                   "<sheetData>" +
                       rows + "</sheetData></worksheet>"}});
}

} // namespace ym::tabular::test
