#pragma once

// TCurrencyEdit: a one-line entry box for an amount. It holds its value as an exact
// decimal with a fixed number of decimal places, shows it in a display format
// (",0.0000;-,0.0000") when it does not have the focus, and accepts only what makes
// a number while the user edits: digits, one decimal point with at most
// DecimalPlaces digits behind it, and a leading minus sign when negative values are
// allowed. Every way text gets in (typed keys, paste, drag and drop, input-method
// commits) goes through the same check, so a refused edit leaves the text as it was.
//
// With FormatOnEditing the integer part is grouped in thousands while the user types
// ("1,234,567.5"), so the text keeps the display format's look at all times.
//
// Bounds apply when MinValue < MaxValue. An edit that takes the number beyond the
// bound on the side away from zero is refused; a value between zero and a bound
// (typing "5" into a box whose lower bound is 10) is allowed while typing and
// raised to the bound when the box loses the focus. Value() is always within the
// bounds.

#include <ymplatform_export.h>

#include "platform/rtl/decimal.h"
#include "platform/rtl/numberformat.h"

#include <QColor>
#include <QLineEdit>
#include <QString>

namespace ym::ui {

class YMPLATFORM_EXPORT TCurrencyEdit : public QLineEdit
{
    Q_OBJECT
    // Looked up by name at run time by the dialogs' read-only view mode.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);
    ~TCurrencyEdit() override;

    // --- the value
    // Within the bounds and at DecimalPlaces; what the user has typed so far when the
    // box is being edited (0 for an empty text).
    ym::Decimal Value() const;
    // Rounds half away from zero to DecimalPlaces, clamps to the bounds and shows
    // the value in the display format.
    void SetValue(const ym::Decimal &value);
    // The number as it prints (FloatToStr), rounded to DecimalPlaces and clamped;
    // NaN gives 0, and a value too large for a decimal gives 0 unless the bounds
    // clamp it first.
    void SetValue(double value);
    // Value() as a double, for code that computes with it.
    double AsFloat() const { return Value().toDouble(); }

    // --- settings (each re-shows the value)
    int DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(int places); // 0 .. 18; others are clamped
    const QString &DisplayFormat() const { return m_displayFormat; }
    // An empty format shows ",0." followed by DecimalPlaces zeros.
    void SetDisplayFormat(const QString &format);
    bool FormatOnEditing() const { return m_formatOnEditing; }
    void SetFormatOnEditing(bool on);
    // Most characters of the number as typed: sign, digits and point (thousands
    // separators are not counted). 0: no limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    const ym::Decimal &MinValue() const { return m_minValue; }
    void SetMinValue(const ym::Decimal &value);
    const ym::Decimal &MaxValue() const { return m_maxValue; }
    void SetMaxValue(const ym::Decimal &value);
    bool HasBounds() const { return m_minValue < m_maxValue; }

    // --- properties the dialogs set by name
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    QColor Color() const;
    void SetColor(const QColor &color);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class Validator;

    ym::Decimal clamped(ym::Decimal value) const;
    ym::Decimal atPlaces(const ym::Decimal &value) const;
    // The display text of the held value; while focused without FormatOnEditing,
    // the plain number for editing.
    void showValue();
    void setTextQuietly(const QString &text);
    void textWasEdited(const QString &text);

    Validator *m_validator;
    ym::Decimal m_value;
    int m_decimalPlaces = 2;
    QString m_displayFormat = QStringLiteral(",0.00;-,0.00");
    NumberFormat m_format;
    bool m_formatOnEditing = false;
    int m_maxLength = 0;
    ym::Decimal m_minValue;
    ym::Decimal m_maxValue;
    bool m_settingText = false; // our own text changes pass unchecked
};

} // namespace ym::ui
