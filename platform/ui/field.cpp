/*
 * Reads one column of a record set and turns its cells into values or text. The value and text
 * getters without a row argument first ask the data set for its active row and then use the
 * bookmark versions, so both share one conversion path. Two types steer that path: the storage
 * type taken from the record set picks how a cell is read, and the declared DataType decides what
 * a stored decimal becomes. Text of non-text columns is built as UTF-8 in appendText, which
 * applies the display format on request. Writes go to the record set first and are then announced
 * through the data set.
 */
#include "platform/ui/field.h"

#include "platform/rtl/numberformat.h"

#include "platform/ui/adodataset.h"

#include <charconv>

namespace ym::ui {

namespace {

// Plain decimal text without trailing zeros in the fraction ("12.5" for 12.5000), as
// the platform writes a BCD value.
void appendDecimal(std::string &out, const Decimal &value)
{
    std::string text = value.toString();
    // Zeros are cut only behind a decimal point, so "100" keeps its zeros while "3.000" shrinks to
    // "3." and then to "3".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // Text such as "-0.00" has by now been cut to "-0"; a zero is written without its sign.
    if (text == "-0")
        text = "0";
    out += text;
}

// Writes the last two digits with a leading zero: 7 gives "07", and 123 would give "23". The value
// must not be negative, because the remainders would then fall below '0'.
void appendTwo(std::string &out, int value)
{
    out += char('0' + value / 10 % 10);
    out += char('0' + value % 10);
}

void appendNumber(std::string &out, long long value)
{
    // The longest long long takes 19 digits and a sign, so 24 characters are enough and the
    // conversion cannot run out of room.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

void appendDate(std::string &out, DateTime value, bool withTime)
{
    const CivilDateTime c = toCivil(value);
    appendNumber(out, c.year);
    out += '-';
    appendTwo(out, c.month);
    out += '-';
    appendTwo(out, c.day);
    if (withTime) {
        out += ' ';
        appendTwo(out, c.hour);
        out += ':';
        appendTwo(out, c.minute);
        out += ':';
        appendTwo(out, c.second);
    }
}

// A date display format in the platform's letters: yyyy/yy year, mm/m month (minutes
// right after an hour), dd/d day, hh/h hour, nn/n minute, ss/s second; anything else
// is copied. Quoted parts are copied without the quotes.
void appendFormattedDate(std::string &out, DateTime value, const std::string &format)
{
    const CivilDateTime c = toCivil(value);
    // Set by an hour and cleared by the next run of m. In "yyyy-mm-dd hh:mm" the first mm is
    // therefore the month and the second the minute; the colon between them leaves the flag alone.
    bool afterHour = false;
    for (std::size_t i = 0; i < format.size();) {
        const char ch = format[i];
        const char lower = char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
        if (ch == '"' || ch == '\'') {
            const std::size_t close = format.find(ch, i + 1);
            // An unclosed quote reaches to the end of the format; i then lands past the size and
            // the loop ends.
            const std::size_t end = close == std::string::npos ? format.size() : close;
            out.append(format, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < format.size() && (format[i + run] | 0x20) == lower)
            ++run;
        // The run length selects the padding: for day 5, "d" gives "5" and "dd" gives "05".
        auto number = [&](int v) {
            if (run >= 2)
                appendTwo(out, v);
            else
                appendNumber(out, v);
        };
        switch (lower) {
        case 'y':
            // Fewer than four letters give the last two digits, even a single y: 2024 becomes
            // "24".
            if (run >= 4)
                appendNumber(out, c.year);
            else
                appendTwo(out, c.year % 100);
            break;
        case 'm':
            number(afterHour ? c.minute : c.month);
            afterHour = false;
            break;
        case 'd':
            number(c.day);
            break;
        case 'h':
            number(c.hour);
            afterHour = true;
            break;
        case 'n':
            number(c.minute);
            break;
        case 's':
            number(c.second);
            break;
        default:
            out.append(run, ch);
            break;
        }
        i += run;
    }
}

} // namespace

// The data set's record set must already be there, and FieldNo must be a valid 1-based position,
// since the storage type is looked up here and kept for the field's lifetime. m_def has to be
// initialized before the body runs because RecordsetIndex reads it.
TField::TField(TADODataSet *dataSet, const TFieldDef &def)
    : m_dataSet(dataSet)
    , m_def(def)
{
    const ado::FieldDef &source = dataSet->Recordset()->field(RecordsetIndex());
    m_storage = source.type;
    m_scale = source.scale;
}

// Goes by the declared type, not by the storage type that the text and value conversions switch
// on.
bool TField::IsNumeric() const
{
    switch (m_def.DataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}

void TField::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    // A non-empty format is parsed as a number format for date fields too. appendText takes a
    // non-null m_numberFormat as the sign that a format is set, and date columns then read the raw
    // m_displayFormat, so the two members must change together.
    m_numberFormat =
        format.isEmpty()
            ? nullptr
            : std::make_shared<const NumberFormat>(NumberFormat::parse(format.toStdString()));
    m_dataSet->notifyDataSet();
}

bool TField::IsNull() const
{
    const auto row = m_dataSet->ActiveRow();
    // Having no active row counts as Null, in line with the default Variant that Value returns in
    // that case.
    return !row || m_dataSet->Recordset()->isNull(*row, RecordsetIndex());
}

Variant TField::Value() const
{
    const auto row = m_dataSet->ActiveRow();
    return row ? ValueAt(*row) : Variant();
}

QString TField::AsString() const
{
    const auto row = m_dataSet->ActiveRow();
    return row ? TextAt(*row) : QString();
}

QString TField::DisplayText() const
{
    const auto row = m_dataSet->ActiveRow();
    return row ? DisplayTextAt(*row) : QString();
}

std::int64_t TField::AsInteger() const
{
    const Variant value = Value();
    // Null reads as 0 here, so a caller that must tell it from a stored 0 has to ask IsNull.
    return value.isNull() ? 0 : value.asInt();
}

double TField::AsFloat() const
{
    const Variant value = Value();
    return value.isNull() ? 0.0 : value.asDouble();
}

bool TField::AsBoolean() const
{
    const Variant value = Value();
    return value.toBool().value_or(false);
}

void TField::setValue(const Variant &value)
{
    const auto row = m_dataSet->ActiveRow();
    if (!row)
        throw EDatabaseError("数据集为空，无法修改字段 " + m_def.Name.toStdString());
    m_dataSet->Recordset()->setValue(*row, RecordsetIndex(), value);
    // The view position is looked up after the write; a row that has none is stored without a
    // notification.
    if (auto pos = m_dataSet->Recordset()->viewPosOf(*row))
        m_dataSet->notifyRecord(*pos);
}

Variant TField::ValueAt(ado::Bookmark row) const
{
    const ado::RecordSet &rs = *m_dataSet->Recordset();
    const int f = RecordsetIndex();
    if (rs.isNull(row, f))
        return {};
    switch (m_storage) {
    case ado::FieldType::Text:
        return Variant(rs.textAt(row, f));
    case ado::FieldType::Int16:
    case ado::FieldType::Int32:
    case ado::FieldType::Int64:
        return Variant(rs.int64At(row, f));
    case ado::FieldType::Boolean:
        return Variant(rs.int64At(row, f) != 0);
    case ado::FieldType::Float:
        return Variant(rs.doubleAt(row, f));
    case ado::FieldType::Decimal:
    case ado::FieldType::Currency: {
        // The declared type picks the result. Float and Currency fields get a double; a BCD field
        // of scale 6 is rescaled to 4, while one of scale 2 stays as it is. If rescaling yields no
        // value, the stored one is returned instead.
        const Decimal stored = rs.decimalAt(row, f);
        if (m_def.DataType == TFieldType::ftFloat || m_def.DataType == TFieldType::ftCurrency)
            return Variant(stored.toDouble());
        if (m_def.DataType == TFieldType::ftBCD && stored.scale > kBcdMaxScale)
            return Variant(stored.rescaled(kBcdMaxScale).value_or(stored));
        return Variant(stored);
    }
    case ado::FieldType::Date:
    case ado::FieldType::DateTime:
        return Variant(rs.dateAt(row, f));
    }
    return {};
}

void TField::appendText(std::string &out, ado::Bookmark row, bool formatted) const
{
    const ado::RecordSet &rs = *m_dataSet->Recordset();
    const int f = RecordsetIndex();
    // Null appends nothing, so a caller that collects several cells in one string sees no trace of
    // it.
    if (rs.isNull(row, f))
        return;
    const bool useFormat = formatted && m_numberFormat != nullptr;
    switch (m_storage) {
    case ado::FieldType::Text:
        out += rs.textAt(row, f);
        return;
    case ado::FieldType::Int16:
    case ado::FieldType::Int32:
    case ado::FieldType::Int64:
        // The integer is formatted as a Decimal of scale 0 rather than as a double, which could
        // not hold every integer above 2^53 exactly.
        if (useFormat)
            m_numberFormat->formatTo(out, Decimal{rs.int64At(row, f), 0});
        else
            appendNumber(out, rs.int64At(row, f));
        return;
    case ado::FieldType::Boolean:
        out += rs.int64At(row, f) != 0 ? "True" : "False";
        return;
    case ado::FieldType::Float:
        if (useFormat)
            m_numberFormat->formatTo(out, rs.doubleAt(row, f));
        else
            out += FloatToStr(rs.doubleAt(row, f));
        return;
    case ado::FieldType::Decimal:
    case ado::FieldType::Currency: {
        // Going through ValueAt keeps the text in step with the value, including the BCD rounding.
        // The result's type, double or decimal, then decides which formatter applies.
        const Variant value = ValueAt(row);
        if (value.type() == Variant::Type::Double) {
            if (useFormat)
                m_numberFormat->formatTo(out, value.real());
            else
                out += FloatToStr(value.real());
        } else if (useFormat) {
            m_numberFormat->formatTo(out, value.decimal());
        } else {
            appendDecimal(out, value.decimal());
        }
        return;
    }
    case ado::FieldType::Date:
    case ado::FieldType::DateTime: {
        const DateTime value = rs.dateAt(row, f);
        // A set format alone decides what is shown. Without one, the time appears only for
        // DateTime storage and only when the value has a time of day.
        if (useFormat)
            appendFormattedDate(out, value, m_displayFormat.toStdString());
        else
            appendDate(out, value, m_storage == ado::FieldType::DateTime && hasTimeOfDay(value));
        return;
    }
    }
}

QString TField::TextAt(ado::Bookmark row) const
{
    // Text columns ignore display formats, so their bytes are turned into a QString directly,
    // without the intermediate std::string.
    if (m_storage == ado::FieldType::Text) {
        const std::string_view text = m_dataSet->Recordset()->textAt(row, RecordsetIndex());
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    std::string out;
    appendText(out, row, false);
    return QString::fromStdString(out);
}

QString TField::DisplayTextAt(ado::Bookmark row) const
{
    if (m_storage == ado::FieldType::Text)
        return TextAt(row);
    std::string out;
    appendText(out, row, true);
    return QString::fromStdString(out);
}

QString fieldTypeName(TFieldType type)
{
    // There is no default case, so a compiler can warn when a new enumerator is left out; a value
    // outside the enumeration gives an empty string.
    switch (type) {
    case TFieldType::ftUnknown:
        return QStringLiteral("ftUnknown");
    case TFieldType::ftString:
        return QStringLiteral("ftString");
    case TFieldType::ftWideString:
        return QStringLiteral("ftWideString");
    case TFieldType::ftSmallint:
        return QStringLiteral("ftSmallint");
    case TFieldType::ftInteger:
        return QStringLiteral("ftInteger");
    case TFieldType::ftLargeint:
        return QStringLiteral("ftLargeint");
    case TFieldType::ftWord:
        return QStringLiteral("ftWord");
    case TFieldType::ftFloat:
        return QStringLiteral("ftFloat");
    case TFieldType::ftBCD:
        return QStringLiteral("ftBCD");
    case TFieldType::ftFMTBcd:
        return QStringLiteral("ftFMTBcd");
    case TFieldType::ftCurrency:
        return QStringLiteral("ftCurrency");
    case TFieldType::ftBoolean:
        return QStringLiteral("ftBoolean");
    case TFieldType::ftDate:
        return QStringLiteral("ftDate");
    case TFieldType::ftTime:
        return QStringLiteral("ftTime");
    case TFieldType::ftDateTime:
        return QStringLiteral("ftDateTime");
    case TFieldType::ftAutoInc:
        return QStringLiteral("ftAutoInc");
    case TFieldType::ftTimeStamp:
        return QStringLiteral("ftTimeStamp");
    }
    return {};
}

} // namespace ym::ui
