#include "platform/ui/currencyedit.h"

#include <QFocusEvent>
#include <QPalette>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace ym::ui {

namespace {

// What the user may type into the box.
struct EditRules
{
    int decimalPlaces = 2;
    int maxLength = 0;
    bool grouping = false;
    bool negativeAllowed = true;
    // Bounds on the side away from zero; none when the box has no bounds.
    std::optional<Decimal> highest;
    std::optional<Decimal> lowest;
};

struct EditedText
{
    QString text;
    int cursor = 0;
    Decimal value; // 0 while no digit has been typed
};

// The text "1,234.5" with its caret, cleaned up: thousands separators and blanks
// dropped (and put back in place with grouping), leading zeros of the integer part
// removed; nullopt when the text is no number under the rules. The caret keeps its
// place among the characters that remain.
std::optional<EditedText> normalizeEdit(const QString &input, int cursor, const EditRules &rules)
{
    bool negative = false;
    QString intDigits;
    QString fracDigits;
    bool point = false;
    int before = 0; // characters of sign, digits and point before the caret

    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c == u',' || c.isSpace())
            continue;
        if (c == u'-' && !negative && intDigits.isEmpty() && !point && rules.negativeAllowed)
            negative = true;
        else if (c == u'.' && !point && rules.decimalPlaces > 0)
            point = true;
        else if (c >= u'0' && c <= u'9')
            (point ? fracDigits : intDigits).append(c);
        else
            return std::nullopt;
        if (i < cursor)
            ++before;
    }
    if (fracDigits.size() > rules.decimalPlaces)
        return std::nullopt;

    // "007" is 7; the caret moves left with the zeros that go.
    const int sign = negative ? 1 : 0;
    int zeros = 0;
    while (zeros + 1 < intDigits.size() && intDigits.at(zeros) == u'0')
        ++zeros;
    if (zeros > 0) {
        intDigits.remove(0, zeros);
        before -= std::clamp(before - sign, 0, zeros);
    }

    const int length = sign + int(intDigits.size()) + (point ? 1 : 0) + int(fracDigits.size());
    if (rules.maxLength > 0 && length > rules.maxLength)
        return std::nullopt;

    EditedText out;
    if (!intDigits.isEmpty() || !fracDigits.isEmpty()) {
        const QString plain = (negative ? QStringLiteral("-") : QString()) +
                              (intDigits.isEmpty() ? QStringLiteral("0") : intDigits) +
                              (fracDigits.isEmpty() ? QString() : u'.' + fracDigits);
        const auto value = Decimal::parse(plain.toStdString());
        if (!value)
            return std::nullopt; // beyond what an exact decimal holds
        if ((rules.highest && *value > *rules.highest) || (rules.lowest && *value < *rules.lowest))
            return std::nullopt;
        out.value = *value;
    }

    QString &text = out.text;
    if (negative)
        text += u'-';
    for (int i = 0; i < intDigits.size(); ++i) {
        if (rules.grouping && i > 0 && (intDigits.size() - i) % 3 == 0)
            text += u',';
        text += intDigits.at(i);
    }
    if (point)
        text += u'.' + fracDigits;

    // The caret goes right after the before-th character that is not a separator.
    int seen = 0;
    int pos = 0;
    while (pos < text.size() && seen < before) {
        if (text.at(pos) != u',')
            ++seen;
        ++pos;
    }
    out.cursor = pos;
    return out;
}

// The plain text of a decimal without trailing zeros in its fraction: "1234.5".
QString plainText(const Decimal &value)
{
    QString text = QString::fromStdString(value.toString());
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

Decimal zeroAt(int scale)
{
    return Decimal{0, scale};
}

EditRules rulesOf(const TCurrencyEdit &edit)
{
    EditRules rules;
    rules.decimalPlaces = edit.DecimalPlaces();
    rules.maxLength = edit.MaxLength();
    rules.grouping = edit.FormatOnEditing();
    if (edit.HasBounds()) {
        const Decimal zero;
        rules.negativeAllowed = edit.MinValue() < zero;
        rules.highest = std::max(edit.MaxValue(), zero);
        rules.lowest = std::min(edit.MinValue(), zero);
    }
    return rules;
}

} // namespace

// Checks (and with grouping, reformats) every edit before the line edit takes it.
class TCurrencyEdit::Validator final : public QValidator
{
public:
    explicit Validator(TCurrencyEdit *edit)
        : QValidator(edit)
        , m_edit(edit)
    {}

    State validate(QString &input, int &pos) const override
    {
        if (m_edit->m_settingText)
            return Acceptable;
        const auto edited = normalizeEdit(input, pos, rulesOf(*m_edit));
        if (!edited)
            return Invalid;
        input = edited->text;
        pos = edited->cursor;
        return Acceptable;
    }

private:
    TCurrencyEdit *m_edit;
};

TCurrencyEdit::TCurrencyEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_validator(new Validator(this))
    , m_format(NumberFormat::parse(m_displayFormat.toStdString()))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(m_validator);
    m_value = zeroAt(m_decimalPlaces);
    connect(this, &QLineEdit::textChanged, this, &TCurrencyEdit::textWasEdited);
    showValue();
}

TCurrencyEdit::~TCurrencyEdit() = default;

Decimal TCurrencyEdit::atPlaces(const Decimal &value) const
{
    if (const auto rescaled = value.rescaled(m_decimalPlaces))
        return *rescaled;
    // Only a value near the decimal range's end fails to take more places; it keeps
    // the places it has.
    return value;
}

Decimal TCurrencyEdit::clamped(Decimal value) const
{
    if (HasBounds()) {
        if (value < m_minValue)
            value = m_minValue;
        else if (value > m_maxValue)
            value = m_maxValue;
    }
    return atPlaces(value);
}

Decimal TCurrencyEdit::Value() const
{
    return clamped(m_value);
}

void TCurrencyEdit::SetValue(const Decimal &value)
{
    m_value = clamped(value);
    showValue();
}

void TCurrencyEdit::SetValue(double value)
{
    if (!std::isfinite(value))
        value = std::isnan(value) ? 0.0 : std::copysign(HUGE_VAL, value);
    if (HasBounds())
        value = std::clamp(value, m_minValue.toDouble(), m_maxValue.toDouble());
    // The number the double prints as (2.675, not 2.67499999...), so that rounding
    // to the places goes the way the user reads it.
    auto decimal = Decimal::parse(FloatToStr(value));
    if (!decimal)
        decimal = Decimal::fromDouble(value, m_decimalPlaces); // exponent forms
    SetValue(decimal ? *decimal : zeroAt(m_decimalPlaces));
}

void TCurrencyEdit::SetDecimalPlaces(int places)
{
    places = std::clamp(places, 0, Decimal::kMaxScale);
    if (places == m_decimalPlaces)
        return;
    m_decimalPlaces = places;
    SetDisplayFormat(m_displayFormat); // an empty format follows the places
}

void TCurrencyEdit::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    const QString effective = format.isEmpty()
                                  ? QStringLiteral(",0") +
                                        (m_decimalPlaces > 0 ? QStringLiteral(".") : QString()) +
                                        QString(m_decimalPlaces, u'0')
                                  : format;
    m_format = NumberFormat::parse(effective.toStdString());
    SetValue(m_value);
}

void TCurrencyEdit::SetFormatOnEditing(bool on)
{
    if (on == m_formatOnEditing)
        return;
    m_formatOnEditing = on;
    showValue();
}

void TCurrencyEdit::SetMaxLength(int length)
{
    m_maxLength = std::max(length, 0);
}

void TCurrencyEdit::SetMinValue(const Decimal &value)
{
    m_minValue = value;
    SetValue(m_value);
}

void TCurrencyEdit::SetMaxValue(const Decimal &value)
{
    m_maxValue = value;
    SetValue(m_value);
}

QColor TCurrencyEdit::Color() const
{
    return palette().color(QPalette::Base);
}

void TCurrencyEdit::SetColor(const QColor &color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    setPalette(colours);
}

void TCurrencyEdit::showValue()
{
    const Decimal value = clamped(m_value);
    if (hasFocus()) {
        // The form the user edits: the number plain, or grouped with all its places.
        QString text =
            m_formatOnEditing ? QString::fromStdString(value.toString()) : plainText(value);
        if (const auto edited = normalizeEdit(text, 0, rulesOf(*this)))
            text = edited->text;
        setTextQuietly(text);
        return;
    }
    setTextQuietly(QString::fromStdString(m_format.format(value)));
}

void TCurrencyEdit::setTextQuietly(const QString &text)
{
    m_settingText = true;
    setText(text);
    m_settingText = false;
}

void TCurrencyEdit::textWasEdited(const QString &text)
{
    if (m_settingText)
        return;
    // Every edit passed the validator, so the text is a number under the rules.
    const auto edited = normalizeEdit(text, 0, rulesOf(*this));
    m_value = edited ? atPlaces(edited->value) : zeroAt(m_decimalPlaces);
}

void TCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason)
        showValue();
    QLineEdit::focusInEvent(event);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        m_value = clamped(m_value);
        showValue();
    }
}

} // namespace ym::ui
