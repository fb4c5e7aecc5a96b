#pragma once

// TShowdovarn_edit: the modal dialog in which one bond default announcement is
// viewed, added or edited.
//
// The user picks the bond by its market code; name, security code, market category
// and the unit beside every amount then come from the bond information and cannot
// be typed. On OK the dialog looks the market code up once more, builds the save
// document and runs the add or edit method; only a successful save closes it.

#include "dialogs/basedialogform.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class QLabel;
class QScrollArea;
class TymComboBoxValue;
class TymfDateTimePicker;

namespace ym::ui {
class TCurrencyEdit;
}

namespace ym::dlg {
class TEdit;
}

namespace ym::dovarn {

class TShowdovarn_edit final : public ym::dlg::TBaseDialogForm
{
    Q_OBJECT
public:
    enum Mode : std::int8_t { ModeView = 0, ModeAdd = 1, ModeEdit = 2 };

    explicit TShowdovarn_edit(QWidget *parent = nullptr);

    // The body scrolls in sbBody (only when the screen is too small for the dialog);
    // its boxes and labels are children of pnlBody, placed as designed in the dialog
    // less the head strip.
    QScrollArea *sbBody = nullptr;
    QWidget *pnlBody = nullptr;
    QLabel *lblBodyBottomLine = nullptr;

    // The body, in the order of the form (left column, right column, row by row).
    TymComboBoxValue *cbbscdm = nullptr; // market code; values: security internal numbers
    ym::dlg::TEdit *cbbZqmc = nullptr;
    TymComboBoxValue *cbbSc = nullptr;
    ym::dlg::TEdit *cbbZqdm = nullptr;
    TymfDateTimePicker *dtprq = nullptr;
    TymfDateTimePicker *dtpfbrq = nullptr;
    TymfDateTimePicker *dtpwyrq = nullptr;
    TymComboBoxValue *cbbwyjd = nullptr;
    TymfDateTimePicker *dtpcxwy = nullptr;
    ym::ui::TCurrencyEdit *edtyfbx = nullptr;
    ym::ui::TCurrencyEdit *edtqzyflx = nullptr;
    ym::ui::TCurrencyEdit *edtqzyfbj = nullptr;
    ym::ui::TCurrencyEdit *edtsjje = nullptr;
    ym::ui::TCurrencyEdit *edtqzlxje = nullptr;
    ym::ui::TCurrencyEdit *edtqzbjje = nullptr;
    ym::ui::TCurrencyEdit *edtewbcje = nullptr;
    std::array<ym::dlg::TEdit *, 7> cbbjsbz{}; // unit boxes cbbjsbz1..7
    ym::dlg::TEdit *cbbjgbh = nullptr;
    TymComboBoxValue *cbbsfztgz = nullptr;
    TymComboBoxValue *cbbsfwy = nullptr;
    ym::dlg::TEdit *cbbwyyy = nullptr;
    ym::dlg::TEdit *cbbblyyy = nullptr;
    ym::dlg::TEdit *cbbbz = nullptr;

    // The seven amount boxes in the save document's order.
    std::array<ym::ui::TCurrencyEdit *, 7> AmountBoxes() const;

    // The row being viewed or edited (empty and the zero date when adding).
    void SetOriginalKey(const ym::Variant &nodeId);

    void SetMode(Mode mode);
    Mode GetMode() const { return FMode; }
    // Reads the row with ymDovarn_Item by its whole key into the boxes (nothing in
    // add mode). False, after saying so, when the answer holds more than one record:
    // the dialog then must not open.
    bool LoadRecord();
    // Runs the add or edit method with the save document; answers its status (-1 in
    // view mode, where nothing is sent).
    std::int32_t SaveRecord();
    bool BuildSaveDocument(QString &document);
    void LookupMarketCode(int securityNumber);

    // The market code the last security look-up answered; the add's status.
    const QString &NewIsin() const { return FNewIsin; }
    const ym::Variant &AddResult() const { return FAddResult; }

    void BBtnOKClick();
    void cbbscdmChange();

    // An entry the server takes but that is unlikely to be meant: a date before 1990
    // or more than a year after the account date, a withdrawal before the default, a
    // part ("其中") larger than its total. OK asks about them (是/否, 否 the default)
    // naming each field and its values; 否 keeps the dialog open on the first one.
    struct Doubt
    {
        QWidget *box;
        QString text;
    };
    std::vector<Doubt> Doubts() const;

    // Cancel (the button, Escape, the title bar) with entries changed since the
    // dialog showed asks "放弃所做的修改吗？", 否 the default: a slip keeps them.
    void done(int result) override;
    // The entries as the save takes them, to see whether the user changed any.
    QStringList EntriesState() const;

    // The free-text boxes cbbjgbh, cbbwyyy, cbbblyyy and cbbbz share one key filter:
    // it refuses ASCII punctuation but these, typed or pasted, and offers no context
    // menu (so no paste around the filter).
    static inline const QString FreeTextExceptions = QStringLiteral("#,-@");

protected:
    void FormCreate() override;
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBody();
    void layoutBody();

    Mode FMode = ModeAdd;
    QString FOrigIsin;
    QString FOrigSclb;
    ym::DateTime FOrigWyrq;
    QString FOrigClbz;
    QString FOrigVersion; // the edited row's version as ymDovarn_Item answered it
    QString FNewIsin;
    ym::Variant FAddResult;
    QStringList FEntriesShown; // as the dialog first showed them
};

// The list's three ways into the dialog. Each creates a dialog, shows it modally and
// frees it. Add answers true when the dialog closed with OK and the add's status,
// then in nodeId, is greater than 0; edit and view answer whether it closed with OK.
bool ShowAddDialog(ym::Variant &nodeId);
bool ShowEditDialog(const ym::Variant &nodeId);
bool ShowViewDialog(const ym::Variant &nodeId);

} // namespace ym::dovarn
