#pragma once

// TBaseDialogForm: the ancestor of the module's modal dialogs.
//
// It gives every dialog the same frame: a head strip (PanelHead) with a one-line
// description and a grey line under it, a foot strip (PanelFoot) with OK and Cancel,
// a fixed dialog border, the creation sequence (tool image, tab order by position,
// host skin), a read-only view mode, and a loader that shows the current row of a
// record set in a list of controls by field names.
//
// Creation runs in two steps so that a descendant's creation handler sees its own
// components: construct through Create<T>(), which builds the form and then runs the
// virtual FormCreate(). A descendant that replaces FormCreate (or FormShow) calls
// the base version first.
//
// A dialog opens within the screen's available area: one designed larger than the
// area (a small screen, a large scale factor) opens as large as the area allows.
//
// Modal results: OK closes with 1, Cancel (also Escape and the title bar) with 2.
// OK is the default button: Return in a one-line box presses it; Return on a
// focused button presses that button.
//
// Controls are the widgets of the form. "Windowed" controls are those that take part
// in the tab order and can hold the focus; labels, images, bevels and tool (speed)
// buttons are not windowed. Panels (TPanel), group boxes, scroll areas and plain
// QWidget/QFrame containers hold other controls; every other widget counts as one control, whatever
// widgets it is built from.

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace ym::ado {
class RecordSet;
}

namespace ym::dlg {

// The dialogs' modal results.
inline constexpr int ModalOk = 1;
inline constexpr int ModalCancel = 2;

// The light grey of fields that cannot be edited.
inline const QColor ReadOnlyColor = QColor(240, 240, 240);

// A panel: a container strip with its own background colour.
class TPanel final : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    explicit TPanel(QWidget *parent = nullptr);
    QColor Color() const;
    void SetColor(const QColor &color);
};

// A one-pixel line: a bevel.
class TBevel final : public QFrame
{
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent = nullptr);
};

// A grey line drawn by a filled label (a label, so it is no windowed control); the
// caller gives it its place and its one-pixel height.
QLabel *NewLineLabel(QWidget *parent, const QString &objectName);

// Whether the widget is a windowed control (see the file's comment).
bool IsWindowedControl(const QWidget *control);

// Where a dialog appears when it is first shown.
enum class TPosition {
    poMainFormCenter, // centred on the host's main window (the screen without one)
    poScreenCenter,   // centred on the screen
};

class TBaseDialogForm : public QDialog
{
    Q_OBJECT
public:
    // Builds the form of type T (a TBaseDialogForm) and runs its creation handler.
    template<typename T, typename... Args> static std::unique_ptr<T> Create(Args &&...args)
    {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        static_cast<TBaseDialogForm *>(form.get())->FormCreate();
        return form;
    }

    explicit TBaseDialogForm(QWidget *parent = nullptr);
    ~TBaseDialogForm() override;

    // The components, in declaration order.
    TPanel *PanelFoot = nullptr;
    QPushButton *BBtnOK = nullptr;
    QPushButton *BBtnCancel = nullptr;
    TPanel *PanelHead = nullptr;
    QLabel *ImageTool = nullptr;
    QLabel *LabelTitle = nullptr;
    QLabel *LabelDesc = nullptr;
    QLabel *imgbg = nullptr;
    TBevel *Bevel1 = nullptr;
    TBevel *Bevel2 = nullptr;
    QLabel *lblSubTitleBottomLine = nullptr;

    // The client area's size; the dialog border keeps it fixed.
    void SetClientSize(int width, int height);

    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }

    // The form's direct windowed children sorted by position (top edge, then left
    // edge) and given tab orders 0, 1, 2, ... in that sequence.
    void SortTabOrder();
    // The direct windowed children of a container (the form, or a body panel of a
    // descendant) sorted by position, and the tab order chained through a list.
    static QList<QWidget *> ControlsByPosition(const QWidget *container);
    static void ChainTabOrder(const QList<QWidget *> &controls);
    // The form's direct windowed children in tab order.
    QList<QWidget *> TabOrder() const;
    // Moves a direct child to that position of the tab order (clamped to the list).
    void SetTabOrder(QWidget *control, int position);

    // The control the dialog gives the focus when it first shows: the first in tab
    // order that takes input and is not read-only, else the first push button that
    // takes the focus (OK, or Cancel when OK is hidden); null for none.
    QWidget *FirstEditableControl() const;

    // Puts one control into (true) or out of (false) the read-only view state: tab
    // stop, the published "ReadOnly" property, the published "Color" property (the
    // light grey, or the window colour; panels keep theirs) and, for push and tool
    // buttons, the enabled state.
    static void SetControlReadOnly(QWidget *control, bool readOnly);
    // The same for each element of the list that is a control.
    static void SetControlsReadOnly(const QList<QObject *> &controls, bool readOnly);
    // Read-only view mode for the whole body (one way). OK and Cancel stay usable.
    void SetFormReadOnly();

    // Shows the record set's current row in the controls, the i-th control getting
    // the field named i-th (as many pairs as the shorter list holds). A field the
    // record set lacks is reported ("未找到字段『…』") and its control shows Null.
    void LoadControlsFromRecord(const ym::ado::RecordSet &records, const QList<QWidget *> &controls,
                                const QStringList &fields);

    // The key-press handler offered to descendants: with key preview on, every key
    // typed into the dialog passes through FormKeyPress first; a key set to 0 is
    // swallowed.
    void SetKeyPreview(bool on);
    bool KeyPreview() const { return m_keyPreview; }
    virtual void FormKeyPress(QObject *sender, QChar &key);

    // The change handler that the loader attaches to standard date pickers.
    void DatePickerChange(QObject *sender);

    // Closing with Escape or the title bar is Cancel.
    void reject() override;

protected:
    // Creation: the tool image (when none is set yet), the tab order, the host skin.
    virtual void FormCreate();
    // Showing: the head strip keeps only the description and its line.
    virtual void FormShow();

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutFrame();
    void applyTabOrder();
    void centre();

    std::vector<QPointer<QWidget>> m_tabOrder;
    TPosition m_position = TPosition::poMainFormCenter;
    bool m_keyPreview = false;
    bool m_centred = false;
};

} // namespace ym::dlg
