#include "host/lib/datetimepicker.h"

#include <QEvent>

#include "host/lib/dates.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace {

// The formats' time sections: with none shown, the user edits the date only and
// the time of day is kept.
bool showsTime(const QString &format)
{
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && QStringLiteral("hHmszaApt").contains(c))
            return true;
    }
    return false;
}

const QString BlankFormat = QStringLiteral("'");

// The date field. Two things it does beyond Qt's own field, so that what is typed
// is the date that comes out:
// - digits typed over a selection that spans sections (the whole text selected)
//   start a new date at its first section, as they would in any text box; Qt's
//   field would drop them into no section and keep the old year;
// - a section filled to its last digit moves on to the next one by itself, so a
//   separator typed right after that ("2026-12-31") is already done and skips
//   nothing more.
// It tells its box of every key that edits the text (OnTextKey).
class DateEdit final : public QDateTimeEdit
{
public:
    using QDateTimeEdit::QDateTimeEdit;

    std::function<void()> OnTextKey;

    // The text is a whole date in the display format: every section full, valid.
    bool ShowsWholeDate() const
    {
        const QString text = lineEdit()->text();
        const QDateTime typed = locale().toDateTime(text, displayFormat());
        return typed.isValid() && locale().toString(typed, displayFormat()) == text;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString text = event->text();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool digit = plain && text.size() == 1 && text.front().isDigit();
        if (digit && selectionSpansSections())
            setSelectedSection(sectionAt(0));
        if (m_sectionJustFilled && plain && text.size() == 1 && separatorBeforeCaret(text)) {
            m_sectionJustFilled = false;
            event->accept();
            return;
        }
        const Section before = currentSection();
        // A typed separator moves to the next section through focusNextPrevChild;
        // only Tab and Backtab leave the box.
        m_keyStepsSections = event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab;
        QDateTimeEdit::keyPressEvent(event);
        m_keyStepsSections = false;
        m_sectionJustFilled = digit && currentSection() != before;
        if (OnTextKey && editsText(*event))
            OnTextKey();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        m_sectionJustFilled = false;
        QDateTimeEdit::focusOutEvent(event);
    }

private:
    static bool editsText(const QKeyEvent &event)
    {
        if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete ||
            event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut))
            return true;
        const QString text = event.text();
        return !text.isEmpty() && text.front().isPrint() &&
               !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

    bool selectionSpansSections() const
    {
        return lineEdit()->selectedText().size() > sectionText(currentSection()).size();
    }

    // The caret stands right behind this very separator (at a section's start).
    bool separatorBeforeCaret(const QString &typed) const
    {
        const int caret = lineEdit()->cursorPosition();
        const QString shown = lineEdit()->text();
        return !typed.front().isDigit() && caret > 0 && caret <= shown.size() &&
               shown.at(caret - 1) == typed.front();
    }

    bool m_sectionJustFilled = false;
    bool m_keyStepsSections = false; // inside a key other than Tab

protected:
    // One Tab leaves the box, as it leaves any other field. Within the box Left and
    // Right step from section to section (the whole section selected, so typing
    // replaces it), and a typed separator ends a section.
    bool focusNextPrevChild(bool next) override
    {
        return m_keyStepsSections ? QDateTimeEdit::focusNextPrevChild(next)
                                  : QAbstractSpinBox::focusNextPrevChild(next);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) &&
                key->modifiers() == Qt::NoModifier && !isReadOnly()) {
                const int next = currentSectionIndex() + (key->key() == Qt::Key_Right ? 1 : -1);
                if (next >= 0 && next < sectionCount()) {
                    setCurrentSectionIndex(next);
                    setSelectedSection(sectionAt(next));
                }
                return true;
            }
        }
        return QDateTimeEdit::event(event);
    }
};

} // namespace

TymfCommonCalendar::TymfCommonCalendar(QWidget *parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_edit(new DateEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_check->setVisible(false);
    m_check->setChecked(true);
    m_check->setFocusPolicy(Qt::TabFocus);
    m_check->installEventFilter(this);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);

    m_edit->setCalendarPopup(true);
    m_edit->setMinimumDate(QDate(100, 1, 1));
    m_edit->setMaximumDate(QDate(9999, 12, 31));
    m_edit->setDisplayFormat(ShortDateFormat());
    // The open calendar shows the day under its cursor in the field as the user moves
    // about; the date counts once the calendar closes on it.
    m_calendarPopup = m_edit->calendarWidget()->window();
    m_calendarPopup->installEventFilter(this);
    m_value = ymFromQDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    m_reported = m_value;
    showValue();

    // Every edit (a key, a step, a paste) waits for the next: the change is reported
    // once the user pauses on a whole date, not for each date on the way.
    m_pendingReport.setSingleShot(true);
    m_pendingReport.setInterval(ChangeDelayMs);
    connect(&m_pendingReport, &QTimer::timeout, this, [this] {
        if (static_cast<DateEdit *>(m_edit)->ShowsWholeDate())
            reportIfChanged();
    });
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &shown) {
        if (m_updating != 0)
            return;
        userEdited(shown);
        if (!calendarOpen())
            m_pendingReport.start();
    });
    static_cast<DateEdit *>(m_edit)->OnTextKey = [this] {
        if (m_pendingReport.isActive())
            m_pendingReport.start();
    };
    // Enter, and the focus leaving the field, finish a date typed in part at once.
    connect(m_edit, &QAbstractSpinBox::editingFinished, this, [this] { CommitPending(); });
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating != 0)
            return;
        m_checked = on;
        updateLook();
        change();
    });
}

TymfCommonCalendar::~TymfCommonCalendar()
{
    // The field still signals while it goes (it loses the focus), when this box is
    // no box any more.
    m_edit->disconnect(this);
    static_cast<DateEdit *>(m_edit)->OnTextKey = nullptr;
}

void TymfCommonCalendar::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
    m_edit->setCalendarPopup(!readOnly);
    m_check->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::TabFocus);
}

bool TymfCommonCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_calendarPopup && event->type() == QEvent::Hide) {
        m_pendingReport.stop();
        reportIfChanged();
    }
    // Read-only: the tick ignores the mouse and the keyboard.
    if (watched == m_check && m_readOnly) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TymfCommonCalendar::SetColor(const QColor &color)
{
    m_color = color;
    updateLook();
}

QString TymfCommonCalendar::ShortDateFormat()
{
    return QStringLiteral("yyyy-MM-dd");
}

QDateTime TymfCommonCalendar::ToQDateTime() const
{
    return ymToQDateTime(m_value);
}

void TymfCommonCalendar::SetDateTime(ym::DateTime value)
{
    m_pendingReport.stop();
    m_value = value;
    m_reported = value;
    showValue();
}

void TymfCommonCalendar::CommitPending()
{
    // A date typed in part is completed the way the field completes it on Enter.
    if (!static_cast<DateEdit *>(m_edit)->ShowsWholeDate())
        m_edit->interpretText();
    m_pendingReport.stop();
    reportIfChanged();
}

void TymfCommonCalendar::SetDateTime(const QDateTime &value)
{
    SetDateTime(ymFromQDateTime(value));
}

void TymfCommonCalendar::SetChecked(bool checked)
{
    m_checked = checked;
    ++m_updating;
    m_check->setChecked(checked);
    --m_updating;
    updateLook();
}

void TymfCommonCalendar::SetShowCheckbox(bool show)
{
    m_showCheckbox = show;
    m_check->setVisible(show);
    updateLook();
}

void TymfCommonCalendar::SetFormat(const QString &format)
{
    m_format = format;
    ++m_updating;
    if (format != BlankFormat)
        m_edit->setDisplayFormat(format.isEmpty() ? ShortDateFormat() : format);
    --m_updating;
    updateLook();
}

void TymfCommonCalendar::SetValue(const ym::Variant &value)
{
    if (value.isNull()) {
        SetChecked(false);
        return;
    }
    SetDateTime(value.asDate());
    SetChecked(true);
}

void TymfCommonCalendar::showValue()
{
    ++m_updating;
    m_edit->setDateTime(ymToQDateTime(m_value));
    --m_updating;
}

void TymfCommonCalendar::updateLook()
{
    // The check box only counts while it is shown.
    m_edit->setEnabled(!m_showCheckbox || m_checked);
    // The blank format keeps the value but paints its text in no colour; a palette
    // that sets only these roles leaves everything else inherited from the picker.
    QPalette palette;
    if (m_color.isValid())
        palette.setColor(QPalette::Base, m_color);
    if (m_format == BlankFormat) {
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::HighlightedText, QPalette::Highlight})
            palette.setColor(role, Qt::transparent);
    }
    m_edit->setPalette(palette);
}

void TymfCommonCalendar::userEdited(const QDateTime &shown)
{
    QDateTime next = shown;
    if (!showsTime(m_edit->displayFormat()))
        next.setTime(ToQDateTime().time());
    m_value = ymFromQDateTime(next);
}

bool TymfCommonCalendar::calendarOpen() const
{
    return m_calendarPopup && m_calendarPopup->isVisible();
}

void TymfCommonCalendar::reportIfChanged()
{
    if (m_value == m_reported)
        return;
    m_reported = m_value;
    change();
}

void TymfCommonCalendar::change()
{
    if (OnChange)
        ym::ui::guarded(this, [this] { OnChange(this); });
}

TymfMonthCalendar::TymfMonthCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setGridVisible(true);
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        if (m_updating == 0 && OnChange)
            ym::ui::guarded(this, [this] { OnChange(this); });
    });
}

ym::DateTime TymfMonthCalendar::DateTime() const
{
    return ymFromQDateTime(QDateTime(selectedDate(), QTime(0, 0)));
}

void TymfMonthCalendar::SetDateTime(ym::DateTime value)
{
    ++m_updating;
    setSelectedDate(ymToQDateTime(value).date());
    --m_updating;
}

void TymfMonthCalendar::SetValue(const ym::Variant &value)
{
    if (!value.isNull())
        SetDateTime(value.asDate());
}
