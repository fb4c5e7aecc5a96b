#include "dialogs/basedialogform.h"

#include "controls/ymcomboboxvalueen.h"
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"
#include "host/lib/msgbox.h"
#include "host/tb/recordsetxml.h"
#include "module/common.h"
#include "platform/ado/recordset.h"
#include "platform/ui/currencyedit.h"
#include "platform/ui/guard.h"
#include "platform/ui/screenfit.h"
#include "resources/bitmaps.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace ym::dlg {

namespace {

constexpr int kHeadHeight = 25;
constexpr int kFootHeight = 41;
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 8;
// The buttons keep their distance from the foot's right edge (anchored top-right):
// at the design width of 429, OK stands at 236 and Cancel at 329.
constexpr int kOkRightGap = 429 - 236;
// The gaps are 193 and 100 pixels; with buttons 85 wide that leaves 8 between them and 15 to the
// right of Cancel. In a dialog 500 wide they stand at 307 and 400.
constexpr int kCancelRightGap = 429 - 329;

// The format that makes a standard date picker display nothing.
const QString BlankDateFormat = QStringLiteral("'");
const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
// The dynamic properties that remember what the read-only state took away.
constexpr const char *SavedFocusPolicy = "ymSavedFocusPolicy";
constexpr const char *DateFormatProperty = "ymDateFormat";
constexpr const char *DateChangeAttached = "ymDateChangeAttached";

bool isContainer(const QWidget *widget)
{
    const QMetaObject *meta = widget->metaObject();
    return qobject_cast<const TPanel *>(widget) || qobject_cast<const QGroupBox *>(widget) ||
           qobject_cast<const QScrollArea *>(widget) || meta == &QWidget::staticMetaObject ||
           meta == &QFrame::staticMetaObject;
}

// Finds declared properties, with letter case significant. Callers test first because
// setProperty() with an undeclared name would just create a dynamic property without any effect on
// the control.
bool hasProperty(const QObject *object, const char *name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

// Tab stop of a control: its own focus policy and that of the widgets it hands its
// focus to, since Qt's tab chain skips a widget with a focus proxy.
void setTabStop(QWidget *control, bool on)
{
    for (QWidget *w = control; w; w = w->focusProxy()) {
        const Qt::FocusPolicy policy = w->focusPolicy();
        if (on) {
            const QVariant saved = w->property(SavedFocusPolicy);
            // Without a saved policy, as on a control that was not switched off before, tab focus
            // is simply added.
            w->setFocusPolicy(saved.isValid()
                                  ? static_cast<Qt::FocusPolicy>(saved.toInt())
                                  : static_cast<Qt::FocusPolicy>(policy | Qt::TabFocus));
            w->setProperty(SavedFocusPolicy, QVariant());
        } else if (policy & Qt::TabFocus) {
            // Saved only while the tab bit is still set, so switching off twice does not overwrite
            // the original. StrongFocus (11) is saved and becomes 10: a click still gives focus,
            // Tab passes by.
            w->setProperty(SavedFocusPolicy, static_cast<int>(policy));
            w->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy & ~Qt::TabFocus));
        }
        if (w->focusProxy() == control)
            break;
    }
}

// A standard date picker shows nothing under the blank format: its text is painted
// in no colour while it keeps its value.
void setDatePickerFormat(QDateTimeEdit *picker, const QString &format)
{
    picker->setProperty(DateFormatProperty, format);
    QPalette palette = picker->palette();
    // The normal colours come from the parent, since the picker's own palette may still hold the
    // transparent ones from an earlier blank display.
    const QPalette normal =
        picker->parentWidget() ? picker->parentWidget()->palette() : QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText}) {
        palette.setColor(role,
                         format == BlankDateFormat ? QColor(Qt::transparent) : normal.color(role));
    }
    picker->setPalette(palette);
    if (format != BlankDateFormat)
        picker->setDisplayFormat(format.isEmpty() ? ShortDateFormat : format);
}

// A single-line text edit of its own, not the edit part of a combo box, spin box or
// numeric edit.
bool isSingleLineEdit(const QObject *object)
{
    const auto *edit = qobject_cast<const QLineEdit *>(object);
    if (!edit || qobject_cast<const ym::ui::TCurrencyEdit *>(edit))
        return false;
    const QWidget *parent = edit->parentWidget();
    return !qobject_cast<const QComboBox *>(parent) &&
           !qobject_cast<const QAbstractSpinBox *>(parent);
}

// Read-only itself, or a part of a read-only control.
bool isReadOnlyControl(const QWidget *widget, const QWidget *form)
{
    for (const QWidget *w = widget; w && w != form; w = w->parentWidget()) {
        for (const char *name : {"ReadOnly", "readOnly"}) {
            if (w->property(name).toBool())
                return true;
        }
    }
    return false;
}

// A read-only memo answers false, so Enter leaves it like any single-line control. Without a
// focused control the casts get null and the answer is false as well.
bool acceptsReturn(const QObject *object)
{
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(object))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QTextEdit *>(object))
        return !edit->isReadOnly();
    return false;
}

} // namespace

TPanel::TPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // A plain child widget does not paint its Window colour by itself; without this SetColor()
    // would have no visible effect.
    setAutoFillBackground(true);
}

QColor TPanel::Color() const
{
    return palette().color(QPalette::Window);
}

void TPanel::SetColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

TBevel::TBevel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setFixedHeight(1);
}

QLabel *NewLineLabel(QWidget *parent, const QString &objectName)
{
    auto *line = new QLabel(parent);
    line->setObjectName(objectName);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor(160, 160, 160));
    line->setPalette(p);
    return line;
}

// Decides which children take part in the tab order, the read-only walk and record loading. The
// isWindow() test matters because a child dialog is also found among the children though it is a
// window of its own.
bool IsWindowedControl(const QWidget *control)
{
    return control && !control->isWindow() && !qobject_cast<const QLabel *>(control) &&
           !qobject_cast<const TBevel *>(control) && !qobject_cast<const QToolButton *>(control);
}

TBaseDialogForm::TBaseDialogForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("BaseDialogForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont font;
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    setFont(font);

    PanelFoot = new TPanel(this);
    PanelFoot->setObjectName(QStringLiteral("PanelFoot"));
    BBtnOK = new QPushButton(ym::res::OkGlyph(), QStringLiteral("确定"), PanelFoot);
    BBtnOK->setObjectName(QStringLiteral("BBtnOK"));
    BBtnCancel = new QPushButton(ym::res::CancelGlyph(), QStringLiteral("取消"), PanelFoot);
    BBtnCancel->setObjectName(QStringLiteral("BBtnCancel"));
    // As in the desktop's dialogs: Return on a focused button presses it, and Return
    // in a one-line box presses the default button, OK (a multi-line box keeps Return
    // for its line breaks).
    BBtnOK->setAutoDefault(true);
    BBtnCancel->setAutoDefault(true);
    BBtnOK->setDefault(true);
    for (QPushButton *button : {BBtnOK, BBtnCancel})
        button->resize(kButtonWidth, kButtonHeight);
    connect(BBtnCancel, &QPushButton::clicked, this, [this] { done(ModalCancel); });

    PanelHead = new TPanel(this);
    PanelHead->setObjectName(QStringLiteral("PanelHead"));
    ImageTool = new QLabel(PanelHead);
    ImageTool->setObjectName(QStringLiteral("ImageTool"));
    ImageTool->hide();
    LabelTitle = new QLabel(PanelHead);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    LabelTitle->setAttribute(Qt::WA_TranslucentBackground);
    LabelTitle->hide();
    LabelDesc = new QLabel(PanelHead);
    LabelDesc->setObjectName(QStringLiteral("LabelDesc"));
    LabelDesc->setAttribute(Qt::WA_TranslucentBackground);
    LabelDesc->move(56, 6);
    imgbg = new QLabel(PanelHead);
    imgbg->setObjectName(QStringLiteral("imgbg"));
    lblSubTitleBottomLine = NewLineLabel(PanelHead, QStringLiteral("lblSubTitleBottomLine"));

    Bevel1 = new TBevel(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->hide();
    Bevel2 = new TBevel(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->hide();

    PanelHead->resize(0, kHeadHeight);
    PanelFoot->resize(0, kFootHeight);
    SetClientSize(429, 322);
}

TBaseDialogForm::~TBaseDialogForm()
{
    // Taken out of the application's filter list before the dialog is torn down, so that no key
    // event reaches a half-destroyed object.
    if (m_keyPreview)
        qApp->removeEventFilter(this);
}

void TBaseDialogForm::SetClientSize(int width, int height)
{
    // A fixed size makes minimumSize() equal maximumSize(), which FormKeyPress() takes as the sign
    // that Enter moves the focus; a resizable dialog loses that. The layout is called directly
    // because Qt holds back the resize event of a hidden widget until it is shown.
    setFixedSize(width, height);
    layoutFrame();
}

void TBaseDialogForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutFrame();
}

// The docked parts: head on top, foot at the bottom, the bevels beside them, the
// buttons anchored to the foot's right edge, the line at the head's bottom.
void TBaseDialogForm::layoutFrame()
{
    const int w = width();
    const int h = height();
    // Heights are read anew each time, so a panel resized by a dialog counts from the next layout.
    // At 429 by 322 with the default heights, the foot starts at 281, Bevel2 lies at 280, Bevel1
    // at 25 and the head's line at 24.
    const int head = PanelHead->height();
    const int foot = PanelFoot->height();
    PanelHead->setGeometry(0, 0, w, head);
    PanelFoot->setGeometry(0, h - foot, w, foot);
    Bevel1->setGeometry(0, head, w, 1);
    Bevel2->setGeometry(0, h - foot - 1, w, 1);
    BBtnOK->move(w - kOkRightGap, kButtonTop);
    BBtnCancel->move(w - kCancelRightGap, kButtonTop);
    lblSubTitleBottomLine->setGeometry(0, head - 1, w, 1);
    LabelDesc->adjustSize();
    LabelTitle->adjustSize();
}

void TBaseDialogForm::FormCreate()
{
    if (ImageTool->pixmap().isNull()) {
        ImageTool->setGeometry(10, 3, 32, 40);
        ImageTool->setPixmap(ym::res::LoadBitmap(QString::fromLatin1(ym::res::MapTools)));
        ImageTool->setScaledContents(true);
        ImageTool->setAttribute(Qt::WA_TranslucentBackground);
    }
    // Sorting goes by position, so the dialog's controls must exist and stand in their places
    // before FormCreate() runs.
    SortTabOrder();
    SkinDialog(this, 0);
}

void TBaseDialogForm::FormShow()
{
    // These parts are hidden again on each show, so code that wants them visible has to show them
    // after this has run.
    LabelTitle->hide();
    ImageTool->hide();
    Bevel1->hide();
    Bevel2->hide();
    // The frame and the whole client area are drawn anew, the window stays put.
    update();
}

void TBaseDialogForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        centre();
        // The dialog opens ready for typing: the focus on its first box that takes
        // input, or, when every box is read-only (view mode), on its first button;
        // drawn as the keyboard's focus, so the user sees where typing goes.
        if (QWidget *first = FirstEditableControl()) {
            setAttribute(Qt::WA_KeyboardFocusChange);
            first->setFocus(Qt::TabFocusReason);
        }
    }
    ym::ui::guarded(this, [this] { FormShow(); });
}

// Centred on the host's main window (the window that was active when the dialog
// opened), or on the screen that window is on: the screen's work area, without the
// desktop's panels. Never beyond that area: a dialog larger than it (a small screen,
// a large scale factor) is made as small as the area and centred on it.
void TBaseDialogForm::centre()
{
    QWidget *host = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (host == this)
        host = nullptr;
    QRect area;
    if (host && m_position == TPosition::poMainFormCenter) {
        area = host->frameGeometry();
    } else {
        const QScreen *screen = host ? host->screen() : QApplication::primaryScreen();
        if (screen)
            area = screen->availableGeometry();
    }
    if (!area.isValid())
        return;
    QRect frame(QPoint(0, 0), size().grownBy(ym::ui::WindowFrameMargins(*this)));
    frame.moveCenter(area.center());
    ym::ui::PlaceWindow(*this, frame);
}

QWidget *TBaseDialogForm::FirstEditableControl() const
{
    QWidget *firstButton = nullptr;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(this) || !w->isEnabled() ||
            !isAncestorOf(w))
            continue;
        if (qobject_cast<QPushButton *>(w)) {
            if (!firstButton)
                firstButton = w;
            continue;
        }
        // Tool buttons are commands, not boxes; tick boxes and radio buttons are input.
        if (qobject_cast<QToolButton *>(w))
            continue;
        if (!isReadOnlyControl(w, this))
            return w;
    }
    return firstButton;
}

QList<QWidget *> TBaseDialogForm::ControlsByPosition(const QWidget *container)
{
    QList<QWidget *> children;
    for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (IsWindowedControl(child))
            children.push_back(child);
    }
    std::stable_sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return a->x() < b->x();
    });
    return children;
}

void TBaseDialogForm::ChainTabOrder(const QList<QWidget *> &controls)
{
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void TBaseDialogForm::SortTabOrder()
{
    const QList<QWidget *> children = ControlsByPosition(this);
    m_tabOrder.assign(children.begin(), children.end());
    if (children.size() >= 2)
        applyTabOrder();
}

QList<QWidget *> TBaseDialogForm::TabOrder() const
{
    QList<QWidget *> order;
    for (const QPointer<QWidget> &w : m_tabOrder) {
        if (w)
            order.append(w);
    }
    return order;
}

void TBaseDialogForm::SetTabOrder(QWidget *control, int position)
{
    // The test for null is needed besides the search: the entry of a deleted control has become
    // null, and a null argument would match it.
    auto it = std::find(m_tabOrder.begin(), m_tabOrder.end(), control);
    if (!control || it == m_tabOrder.end())
        return;
    m_tabOrder.erase(it);
    // Clamped after the removal, so position is the final place: moving A in A, B, C, D to 2 gives
    // B, C, A, D, and 99 puts it last.
    position = std::clamp(position, 0, static_cast<int>(m_tabOrder.size()));
    m_tabOrder.insert(m_tabOrder.begin() + position, control);
    applyTabOrder();
}

// Chains the children in list order; Qt moves each child's own focus children along.
void TBaseDialogForm::applyTabOrder()
{
    QWidget *previous = nullptr;
    for (const QPointer<QWidget> &w : m_tabOrder) {
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void TBaseDialogForm::SetControlReadOnly(QWidget *control, bool readOnly)
{
    if (!control)
        return;
    if (IsWindowedControl(control))
        setTabStop(control, !readOnly);
    // The platform's published property; Qt's own controls publish it as "readOnly".
    if (hasProperty(control, "ReadOnly"))
        control->setProperty("ReadOnly", readOnly);
    else if (hasProperty(control, "readOnly"))
        control->setProperty("readOnly", readOnly);
    // Panels keep their colour. Controls without a declared Color property, such as Qt's own
    // edits, keep their palette.
    if (!qobject_cast<TPanel *>(control) && hasProperty(control, "Color")) {
        control->setProperty("Color", readOnly ? ReadOnlyColor
                                               : QApplication::palette().color(QPalette::Base));
    }
    // Buttons have no read-only state, so they are disabled instead.
    if (qobject_cast<QPushButton *>(control) || qobject_cast<QToolButton *>(control))
        control->setEnabled(!readOnly);
}

void TBaseDialogForm::SetControlsReadOnly(const QList<QObject *> &controls, bool readOnly)
{
    for (QObject *object : controls) {
        if (auto *control = qobject_cast<QWidget *>(object))
            SetControlReadOnly(control, readOnly);
    }
}

void TBaseDialogForm::SetFormReadOnly()
{
    // Depth first, in child order; the frame panels lose their own tab stop but keep
    // their contents (OK and Cancel) as they are.
    const auto walk = [this](auto &self, QWidget *parent) -> void {
        // Controls that are not containers are not entered, so the inner edit of a combo box is
        // left to the combo box. A group box is not changed itself, but its contents are. The
        // lambda takes itself as a parameter because it cannot call itself by name.
        for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!IsWindowedControl(child))
                continue;
            if (!qobject_cast<QGroupBox *>(child))
                SetControlReadOnly(child, true);
            if (child != PanelHead && child != PanelFoot && isContainer(child))
                self(self, child);
        }
    };
    walk(walk, this);
}

void TBaseDialogForm::LoadControlsFromRecord(const ym::ado::RecordSet &records,
                                             const QList<QWidget *> &controls,
                                             const QStringList &fields)
{
    // The shorter list sets the limit: 5 controls and 4 fields load 4 pairs. A skipped control
    // still uses up its field, so the later pairs do not shift.
    const qsizetype pairs = std::min(controls.size(), fields.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        QWidget *control = controls[i];
        if (!IsWindowedControl(control))
            continue;
        const QString &name = fields[i];
        const std::string fieldName = name.toStdString();
        ym::Variant value;
        // A missing field is reported but does not stop the loading: value keeps its default
        // state, the control is overwritten with that, and the next pair follows.
        if (records.fieldIndex(fieldName) < 0)
            ymMsgBox(QStringLiteral("未找到字段『") + name + QStringLiteral("』"),
                     QStringLiteral("错误"), MsgBoxFlags::Error);
        else
            value = TpsADOData::GetFieldValue(records, fieldName);
        const QString text = QString::fromStdString(value.toString());

        if (auto *box = qobject_cast<TymComboBoxValue *>(control)) {
            box->SetValue(text);
        } else if (auto *box = qobject_cast<ym::dovarn::TymComboBoxValueEn *>(control)) {
            box->SetValue(text);
        } else if (auto *box = qobject_cast<TymCustomComboBox *>(control)) {
            box->SetValue(text);
        } else if (auto *edit = qobject_cast<ym::ui::TCurrencyEdit *>(control)) {
            // A TCurrencyEdit is a QLineEdit too, so this branch must stand before the one for
            // QLineEdit. A value that is not a number sets a default Decimal.
            const std::optional<ym::Decimal> number =
                value.isNumber() ? value.toDecimal() : std::optional<ym::Decimal>();
            edit->SetValue(number.value_or(ym::Decimal{}));
        } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            edit->setText(text);
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(control)) {
            edit->setPlainText(text);
        } else if (auto *edit = qobject_cast<QTextEdit *>(control)) {
            edit->setPlainText(text);
        } else if (auto *picker = qobject_cast<TymfCommonCalendar *>(control)) {
            picker->SetValue(value);
        } else if (auto *calendar = qobject_cast<TymfMonthCalendar *>(control)) {
            calendar->SetValue(value);
        } else if (auto *picker = qobject_cast<QDateTimeEdit *>(control)) {
            // Qt's own date picker has no check box: the value, or a blank display.
            if (!value.isNull())
                picker->setDateTime(ymToQDateTime(value.asDate()));
            // Must follow setDateTime(): on a second load the connection below already exists, and
            // a changed date would run DatePickerChange() and set the format itself. For a null
            // value the picker keeps its old date, hidden.
            setDatePickerFormat(picker, value.isNull() ? BlankDateFormat : QString());
            // The mark on the picker keeps repeated loads from connecting again; Qt's unique
            // connections do not work with lambdas.
            if (!picker->property(DateChangeAttached).toBool()) {
                picker->setProperty(DateChangeAttached, true);
                connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this, picker] {
                    ym::ui::guarded(this, [this, picker] { DatePickerChange(picker); });
                });
            }
        }
    }
}

void TBaseDialogForm::DatePickerChange(QObject *sender)
{
    // Without a check box the picker counts as ticked: a date the user sets shows.
    if (auto *picker = qobject_cast<QDateTimeEdit *>(sender))
        setDatePickerFormat(picker, QString());
}

void TBaseDialogForm::SetKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    // The filter sits on the application because a key goes to the focused control first, and the
    // dialog itself would see just what that control ignores.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TBaseDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_keyPreview || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // The key once, as it reaches the focused control of this dialog (not again as it
    // propagates to the parents).
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget != QApplication::focusWidget() ||
        (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    QChar key;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (keyEvent->text().size() == 1)
        key = keyEvent->text().front();
    else
        return QDialog::eventFilter(watched, event);
    bool swallowed = false;
    ym::ui::guarded(this, [&] {
        FormKeyPress(widget, key);
        // A null key is the one answer that counts: a handler that puts another character into key
        // changes nothing, as the event is passed on as it was. If the handler fails, the key is
        // not swallowed.
        swallowed = key.isNull();
    });
    return swallowed || QDialog::eventFilter(watched, event);
}

void TBaseDialogForm::FormKeyPress(QObject *, QChar &key)
{
    QWidget *focused = focusWidget();
    if (key == QChar(13)) {
        // Enter acts like Tab in a fixed-size dialog that does not stay on top, unless an editable
        // memo needs it for a new line. On a focused button it moves on as well; Space presses it.
        const bool normalStyle = !(windowFlags() & Qt::WindowStaysOnTopHint);
        const bool dialogBorder = minimumSize() == maximumSize();
        if (!normalStyle || !dialogBorder || acceptsReturn(focused))
            return;
        key = QChar(0);
        focusNextChild();
        return;
    }
    // With key preview on, these five characters are not typed into single-line edits: the keys A,
    // &, B leave AB. Memos and the edit parts of combo and spin boxes still take them.
    static const QString markup = QStringLiteral("\"&'<>");
    if (markup.contains(key) && isSingleLineEdit(focused))
        key = QChar(0);
}

// QDialog sends Escape and the window's close button here; its own version would end with
// Rejected, while this gives callers the same result as the Cancel button.
void TBaseDialogForm::reject()
{
    done(ModalCancel);
}

} // namespace ym::dlg
