#pragma once

// The host library's date controls.
//
// TymfCommonCalendar: a date-time box with a drop-down calendar and an optional
// check box in front (SetShowCheckbox). The box keeps the full date-time even when
// its format shows only the date. Unticked, the date is greyed and cannot be edited
// until the box is ticked again. SetFormat takes a Qt display format; the empty
// text restores the short date "yyyy-MM-dd", and "'" (a lone quote) makes the field
// show nothing while it keeps its value.
//
// The box's date is what it shows: a whole, valid date counts however it came —
// typed digit by digit, pasted, typed over a selection (a whole date typed over the
// selected box gives exactly that date), stepped with the arrow keys or the wheel,
// picked in the drop-down calendar. OnChange runs when the user changes the tick at
// once, and for a new date once the user pauses on it (ChangeDelayMs after the last
// key or step; at once for a day picked in the calendar, for Enter and for the
// focus leaving, which also complete a date typed in part). So a handler that
// reloads acts once per date the user meant, never for each digit on the way (year
// 2, 20, 202 …) nor for moving about in the open calendar. CommitPending reports a
// change still waiting, for a command that must act on what the box shows now.
// Setting the date or the tick from code raises none.
//
// TymfDateTimePicker is the picker forms place; TymfMonthCalendar a month calendar
// with the same value setter.

#include <ymlib_export.h>

#include "host/lib/notifyevent.h"
#include "platform/rtl/variant.h"

#include <QCalendarWidget>
#include <QColor>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

class YMLIB_EXPORT TymfCommonCalendar : public QWidget
{
    Q_OBJECT
    // Published for forms that switch controls to view mode by property name.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    explicit TymfCommonCalendar(QWidget *parent = nullptr);
    ~TymfCommonCalendar() override;

    // Read-only: the user can neither edit the date nor toggle the tick.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The background of the date field.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    TymNotifyEvent OnChange;

    ym::DateTime DateTime() const { return m_value; }
    QDateTime ToQDateTime() const;
    void SetDateTime(ym::DateTime value);
    void SetDateTime(const QDateTime &value);

    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool ShowCheckbox() const { return m_showCheckbox; }
    void SetShowCheckbox(bool show);

    // How long a new date waits for the next key or step before it is reported.
    static constexpr int ChangeDelayMs = 300;
    // Reports now a change the box still holds back (completing a date typed in part).
    void CommitPending();

    QString Format() const { return m_format; }
    void SetFormat(const QString &format);

    // Null unticks (the date stays); any other value becomes the date-time and
    // ticks. A value that is not a date raises ym::ConversionError.
    void SetValue(const ym::Variant &value);

    QDateTimeEdit *Editor() const { return m_edit; }
    QCheckBox *CheckBox() const { return m_check; }

    // The short date format the empty format stands for.
    static QString ShortDateFormat();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValue();
    void updateLook();
    void userEdited(const QDateTime &shown);
    void reportIfChanged();
    bool calendarOpen() const;
    void change();

    QCheckBox *m_check = nullptr;
    QDateTimeEdit *m_edit = nullptr; // a DateEdit (datetimepicker.cpp)
    QWidget *m_calendarPopup = nullptr;
    ym::DateTime m_value;
    ym::DateTime m_reported; // the date last reported, or set from code
    QString m_format;
    QColor m_color;
    bool m_readOnly = false;
    bool m_checked = true;
    bool m_showCheckbox = false;
    int m_updating = 0;
    QTimer m_pendingReport;
};

class YMLIB_EXPORT TymfDateTimePicker final : public TymfCommonCalendar
{
    Q_OBJECT
public:
    using TymfCommonCalendar::TymfCommonCalendar;
};

class YMLIB_EXPORT TymfMonthCalendar final : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit TymfMonthCalendar(QWidget *parent = nullptr);

    TymNotifyEvent OnChange;

    ym::DateTime DateTime() const;
    void SetDateTime(ym::DateTime value);
    // A date selects its day; Null leaves the calendar as it is.
    void SetValue(const ym::Variant &value);

private:
    int m_updating = 0;
};
