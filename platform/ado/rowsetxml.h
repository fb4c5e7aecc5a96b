#pragma once

// Rowset XML: the persisted XML form of a record set as the server answers it.
//
//   <xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
//        xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
//        xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
//   <s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
//     <s:AttributeType name='VC_ZQDM' rs:number='1' rs:nullable='true'>
//       <s:datatype dt:type='string' dt:maxLength='20'/></s:AttributeType> ...
//   </s:ElementType></s:Schema>
//   <rs:data><z:row VC_ZQDM='abc'/> ...</rs:data></xml>
//
// A Null field is an absent attribute; an empty attribute is empty text. The reader
// takes any prefixes bound to these namespaces.

#include "platform/ado/recordset.h"

#include <ymrt_export.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ym::ado {

// A document that is not rowset XML or a value that does not fit its field. The
// message names the place in the text (1-based line and column), the field and the
// 1-based row where they are known.
class YMRT_EXPORT RowsetError : public Error
{
public:
    RowsetError(std::string message, std::string field = {}, std::size_t row = 0,
                std::size_t line = 0, std::size_t column = 0);
    const std::string &fieldName() const { return m_field; }
    std::size_t row() const { return m_row; }       // 0: not about a row
    std::size_t line() const { return m_line; }     // 0: not about a place in the text
    std::size_t column() const { return m_column; } // in characters

private:
    std::string m_field;
    std::size_t m_row;
    std::size_t m_line;
    std::size_t m_column;
};

// Reads a whole document; throws RowsetError. Nothing half-built comes out, and
// nothing is left out without an error: pending changes read as the record set shows
// them (inserted rows, updated rows with their new values, deleted rows gone), and
// forms the record set cannot hold (child rowsets of a hierarchical record set,
// elements it does not know among the rows) are refused.
//
// Memory stays bounded whatever the document's shape: a document beyond these limits
// is refused before any tree or column is built.
YMRT_EXPORT RecordSetPtr readRowsetXml(std::string_view xml);

// The largest document read, in bytes.
inline constexpr std::size_t kMaxRowsetBytes = std::size_t{1} << 30;
// The most elements of a document that is read as a tree (the part around the rows,
// or the whole of a document with comments or pending changes among its rows): each
// costs about 64 bytes however short its text.
inline constexpr std::size_t kMaxRowsetTreeElements = 4'000'000;
// The most values (rows times fields) a record set read holds, Null or not.
inline constexpr std::size_t kMaxRowsetValues = 50'000'000;
// The same without throwing: nullptr and the message in *error (when given).
YMRT_EXPORT RecordSetPtr tryReadRowsetXml(std::string_view xml, std::string *error);

// Writes the fields and the rows of the view's current filter and sort, in view
// order, as UTF-8 rowset XML.
YMRT_EXPORT std::string writeRowsetXml(const RecordSet &view);

// Writes rowset XML row by row, for rows that need no record set in between (a
// database cursor's): the schema of the fields first, then per row its values in
// any order, each at most once; a field given no value is Null. Each value must fit
// its field's type (text for Text, integer for the integer types and Boolean,
// floating for Float, decimal for Decimal and Currency, date for Date and
// DateTime). writeRowsetXml writes through it too, so both give the same text.
class YMRT_EXPORT RowsetXmlStream final
{
public:
    explicit RowsetXmlStream(const std::vector<FieldDef> &fields, std::size_t expectedRows = 0);

    void beginRow();
    void endRow();
    void text(int field, std::string_view utf8);
    void integer(int field, std::int64_t value);
    void floating(int field, double value);
    void decimal(int field, std::int64_t unscaled, int scale);
    void date(int field, ym::DateTime value);

    // The whole document; the stream is spent afterwards.
    std::string finish();

private:
    std::vector<FieldDef> m_fields;
    std::vector<std::string> m_openers; // " NAME='" per field
    std::string m_out;
};

} // namespace ym::ado
