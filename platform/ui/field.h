#pragma once

// The fields of a data set: typed access to one column of the record set behind it,
// at the data set's current record, with the display format the grid shows.

#include <ymplatform_export.h>

#include "platform/ado/recordset.h"
#include "platform/rtl/variant.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace ym {
class NumberFormat;
}

namespace ym::ui {

class TADODataSet;

enum class TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftWord,
    ftFloat,
    ftBCD,
    ftFMTBcd,
    ftCurrency,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftTimeStamp,
};

// Field attributes of a field definition.
enum TFieldAttribute : unsigned {
    faHiddenCol = 1u << 0, // a column the record set keeps from view: it gets no field
    faReadonly = 1u << 1,
    faRequired = 1u << 2,
    faFixed = 1u << 3,
};

// One column of the record set as the data set describes it.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;      // maximum length of a text, the scale of a BCD field
    int Precision = 0; // numeric precision
    unsigned Attributes = 0;
    int FieldNo = 0; // 1-based position in the record set
};

// BCD fields hold their value as a currency-like number: four decimals at most.
inline constexpr int kBcdMaxScale = 4;

class YMPLATFORM_EXPORT TField
{
public:
    TField(TADODataSet *dataSet, const TFieldDef &def);

    TADODataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    int FieldNo() const { return m_def.FieldNo; }
    // Index of the column in the record set (0-based).
    int RecordsetIndex() const { return m_def.FieldNo - 1; }
    bool IsNumeric() const;

    // A numeric or date display format (FormatFloat / date pattern); empty: the plain
    // text.
    const QString &DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);

    // --- at the data set's active record (the current one, or the one being painted)
    bool IsNull() const;
    // The value as the field holds it: BCD fields round to four decimals, float fields
    // (decimals with BCD off) give a double.
    ym::Variant Value() const;
    // Plain text, no display format: integers in decimal, floats and BCD in the general
    // number format, dates "yyyy-MM-dd" (with " hh:mm:ss" when there is a time),
    // booleans "True"/"False", Null "".
    QString AsString() const;
    QString Text() const { return AsString(); }
    // Text with the display format applied.
    QString DisplayText() const;
    std::int64_t AsInteger() const; // throws ym::ConversionError
    double AsFloat() const;         // throws ym::ConversionError
    bool AsBoolean() const;
    // Stores a value into the active record (the record set converts it); bound
    // controls repaint that one row.
    void setValue(const ym::Variant &value);

    // --- at any row of the record set, by bookmark (what the grid paints)
    ym::Variant ValueAt(ado::Bookmark row) const;
    QString TextAt(ado::Bookmark row) const;
    QString DisplayTextAt(ado::Bookmark row) const;
    // The row's text (formatted: its display text) appended as UTF-8, with no
    // QString made: for passes over every row.
    void appendText(std::string &out, ado::Bookmark row, bool formatted) const;

private:
    TADODataSet *m_dataSet;
    TFieldDef m_def;
    ado::FieldType m_storage;
    int m_scale = 0;
    QString m_displayFormat;
    // Parsed once per format: the grid formats every visible amount on every paint.
    std::shared_ptr<const NumberFormat> m_numberFormat;
};

QString fieldTypeName(TFieldType type);

} // namespace ym::ui
