// The announcement edit dialog against the real server on a temporary SQLite
// database: adding, viewing and editing, the bond look-up, the save document it
// sends, and its layout in each mode.
#include "announcements/dovarnmethods.h"
#include "announcements/dovarnrecord.h"
#include "announcements/showdovarnedit.h"
#include "dialogs/edit.h"
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/datetimepicker.h"
#include "module/common.h"
#include "platform/collation/pinyininitials.h"
#include "platform/ui/currencyedit.h"
#include "tests/dialogs/testbonds.h"
#include "tests/dialogs/xmlattributes.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/qtprinters.h"
#include "tests/support/serverfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <iostream>
#include <memory>

using namespace ym::dovarn;
using ym::test::addRecord;
using ym::test::Bond;
using ym::test::bondAt;
using ym::test::date;
using ym::test::MsgBoxRecorder;
using ym::test::ReadRoot;
using ym::test::ServerFixture;

namespace {

// Runs `inside` on the modal dialog once it shows; a dialog the steps left open is
// cancelled, so a failing step never hangs the test.
void whileModal(std::function<void(TShowdovarn_edit &)> inside)
{
    // The zero timer cannot fire until an event loop runs, and the next one is the dialog's own
    // modal loop. So this is called before the Show function, which blocks until the dialog
    // closes. What `inside` captures by reference has to live until that call returns.
    QTimer::singleShot(0, [inside = std::move(inside)] {
        auto *dialog = qobject_cast<TShowdovarn_edit *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no edit dialog on screen";
            return;
        }
        // Keyboard focus follows the active window, so the dialog is activated and waited for
        // before the steps run. Without it `QApplication::focusWidget()` could be null and the
        // focus checks would say nothing about the dialog.
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        // An ASSERT that fails in `inside` returns from that function only. Control comes back
        // here, and a dialog still on screen is closed with the cancel result, so the Show
        // function returns false.
        inside(*dialog);
        // Past the dialog's own question about changed entries.
        if (dialog->isVisible())
            dialog->QDialog::done(ym::dlg::ModalCancel);
    });
}

// The user picks the bond at that position of the market-code box: from the entry
// before it, one step down with the keyboard.
void chooseBond(TShowdovarn_edit &dialog, int index)
{
    // The last step is a real key press because the tests depend on what the box does when a user
    // changes it, such as fetching the bond's information. Index 0 works too: the box is set to
    // -1, no entry, and Down lands on 0.
    dialog.cbbscdm->setFocus();
    dialog.cbbscdm->SetItemIndex(index - 1);
    QTest::keyClick(dialog.cbbscdm, Qt::Key_Down);
    EXPECT_EQ(dialog.cbbscdm->ItemIndex(), index);
}

// Types the text key by key; characters beyond ASCII arrive as an input would
// deliver them, as key events carrying the character.
void typeText(QWidget *widget, const QString &text)
{
    // Both branches deliver synchronously, so the box has handled each character before the next
    // is sent. An ASCII character goes as its own key. Any other, such as 备, has no key code here
    // and travels as the event's text with `Qt::Key_unknown`.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }
}

// The amounts' values (their texts are formatted anew when the focus leaves).
QString amountsText(TShowdovarn_edit &dialog)
{
    // The values are joined into one string in the order of `AmountBoxes()`, so a single
    // comparison taken before and after a step covers every box in that list.
    QStringList texts;
    for (ym::ui::TCurrencyEdit *box : dialog.AmountBoxes())
        texts << QString::fromStdString(box->Value().toString());
    return texts.join(QLatin1Char('|'));
}

// Whether the focus is in the control (a date box's field, say).
bool holdsFocus(const QWidget *control)
{
    // With no focus anywhere `focus` is null, and `isAncestorOf` answers false for it, so the
    // result is false unless the control or something inside it really has the focus.
    const QWidget *focus = QApplication::focusWidget();
    return focus == control || control->isAncestorOf(focus);
}

// The pictures are for a person to look at and no expectation reads them. They go into one folder
// below the system's temporary directory, and a later grab of the same name replaces the earlier
// one.
void saveGrab(QWidget &widget, const QString &name)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("dialogs-grabs"));
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Each test gets a fresh server and a fresh message recorder, so call counts and message counts
// start at zero. A test that needs a certain answer to a question creates a second
// `MsgBoxRecorder`, which then receives the messages in place of `boxes`.
class EditDialog : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The members are still alive during TearDown, so the recorded messages can be printed
        // here. An unexpected message box is often the quickest explanation of a failed step.
        if (HasFailure()) {
            for (const auto &shown : boxes.shown)
                std::cerr << "message: " << shown.caption.toStdString() << ": "
                          << shown.text.toStdString() << '\n';
        }
    }

    // Declared before `boxes`, so it is built first and destroyed last.
    ServerFixture server{QStringLiteral("admin")};
    MsgBoxRecorder boxes;
};

} // namespace

// The missing bond is noticed before anything reaches the server: the warning comes, the focus
// moves to the market-code box, and neither the bond look-up nor the save is called.
TEST_F(EditDialog, AddWithoutABondWarnsAndSendsNothing)
{
    ym::Variant added;
    bool stayedOpen = false;
    whileModal([&](TShowdovarn_edit &dialog) {
        EXPECT_EQ(dialog.cbbscdm->ItemIndex(), -1);
        // The focus starts in another box, so finding it in the market-code box after OK proves
        // that the refusal moved it there.
        dialog.edtyfbx->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        EXPECT_EQ(QApplication::focusWidget(), dialog.cbbscdm);
    });
    // The dialog is still open when the steps end, so the helper cancels it and the result is
    // false. Whether it stayed open by itself is known only from `stayedOpen`, taken inside the
    // dialog.
    EXPECT_FALSE(ShowAddDialog(added));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("请选择市场代码"));
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.shown[0].flags, 48);
    EXPECT_TRUE(server.callsOf("Stockzt_Info_Item").empty());
    EXPECT_TRUE(server.callsOf("ymDovarn_Add").empty());
    // The output stays null when no save was sent. A save that was answered puts the status there,
    // even a status of 0.
    EXPECT_TRUE(added.isNull());
}

TEST_F(EditDialog, ChoosingABondFillsItsInformationWhichCannotBeTyped)
{
    // `bondAt(3)` and entry 3 of the market-code box are the same bond. The tests rely on the two
    // lists having the same order.
    const Bond bond = bondAt(3);
    ym::Variant added;
    whileModal([&](TShowdovarn_edit &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("债券违约公告－新增"));
        EXPECT_EQ(dialog.LabelDesc->text(), QStringLiteral("维护债券违约公告交易记录"));
        chooseBond(dialog, 3);
        EXPECT_EQ(dialog.cbbscdm->GetValue(), bond.zqnm);
        EXPECT_EQ(dialog.cbbZqmc->text(), bond.name);
        EXPECT_EQ(dialog.cbbZqdm->text(), bond.code);
        EXPECT_EQ(dialog.cbbSc->GetValue(), bond.sclb);
        for (ym::dlg::TEdit *unit : dialog.cbbjsbz)
            EXPECT_EQ(unit->text(), bond.unit);

        // Name and code are read-only and grey; the category box too; the unit boxes
        // take no focus.
        dialog.cbbZqmc->setFocus();
        // A key press sent to the read-only box has to leave its text alone, which checks the
        // behaviour as well as the flag tested below.
        QTest::keyClicks(dialog.cbbZqmc, QStringLiteral("x"));
        EXPECT_EQ(dialog.cbbZqmc->text(), bond.name);
        EXPECT_TRUE(dialog.cbbZqdm->isReadOnly());
        EXPECT_EQ(dialog.cbbZqmc->Color(), ym::dlg::ReadOnlyColor);
        EXPECT_EQ(dialog.cbbSc->property("ReadOnly"), QVariant(true));
        for (ym::dlg::TEdit *unit : dialog.cbbjsbz) {
            EXPECT_TRUE(unit->isReadOnly());
            EXPECT_EQ(unit->focusPolicy(), Qt::NoFocus);
            EXPECT_EQ(unit->Color(), ym::dlg::ReadOnlyColor);
        }
    });
    EXPECT_FALSE(ShowAddDialog(added));
}

// The market-code list opens with 16 rows in every widget style, and typing in it
// finds a bond by its market code, its security code or a part of its name.
TEST_F(EditDialog, MarketCodeListShowsSixteenRowsAndFindsABondByCodeOrName)
{
    const Bond byCode = bondAt(7);
    const Bond byName = bondAt(12);
    ym::Variant added;
    whileModal([&](TShowdovarn_edit &dialog) {
        TymComboBoxValue *box = dialog.cbbscdm;
        // With 16 entries or fewer the list could be short simply because nothing more is there,
        // and the row count below would prove nothing about the limit.
        ASSERT_GT(box->count(), 16);
        const auto openList = [&] {
            box->setFocus();
            box->showPopup();
            EXPECT_TRUE(box->view()->isVisible());
        };
        for (const QString &name : QStyleFactory::keys()) {
            SCOPED_TRACE(name.toStdString());
            // A widget does not take ownership of the style it is given. The box therefore goes
            // back to the default style at the end of the pass, before `style` is destroyed.
            const std::unique_ptr<QStyle> style(QStyleFactory::create(name));
            box->setStyle(style.get());
            openList();
            // The integer division counts whole rows. With rows 20 pixels high, a viewport of 320
            // to 339 pixels gives 16, so a few spare pixels do not fail the check but a missing or
            // an additional row does.
            EXPECT_EQ(box->view()->viewport()->height() / box->view()->sizeHintForRow(0), 16);
            box->hidePopup();
            box->setStyle(nullptr);
        }

        // A security code is in no caption; a part of a name is inside one: the
        // caption is the market code, the full name and the market.
        const QString caption = box->itemText(box->IndexOfValue(byName.zqnm));
        // Skips the market code and the one separator after it, then takes three characters. For a
        // code of 12 characters these are the ones at positions 13 to 15, the beginning of the
        // name.
        const QString namePart = caption.mid(byName.isin.size() + 1, 3);
        int named = -1;
        // Several bonds may share this part of the name, so the expected hit is the first caption
        // from the top that contains it, which need not be the bond `byName`.
        for (int i = 0; i < box->count() && named < 0; ++i) {
            if (box->itemText(i).contains(namePart))
                named = i;
        }
        ASSERT_GE(named, 0);
        struct Case
        {
            const char *name;
            QString typed;
            QString zqnm; // the bond chosen
        };
        // Two of these cases must lead to the same bond by different codes. The third expects the
        // bond found by the loop above. A fourth is added further down, once its letters have been
        // worked out.
        std::vector<Case> cases{
            {"market code", byCode.isin, byCode.zqnm},
            {"security code", byCode.code, byCode.zqnm},
            {"part of the name", namePart, box->ItemValue(named)},
        };
        // The same part of the name by the pinyin initials of its characters: the first
        // caption whose initials hold them, since no caption holds the letters.
        QString initials;
        for (const QChar ch : namePart) {
            // A character can have several initials, so each one is a set of bits. ASCII
            // characters and Han characters are looked up by different functions but give the same
            // kind of set.
            const ym::collation::InitialSet set =
                ch.unicode() < 128 ? ym::collation::initialOf(char(ch.unicode()))
                                   : ym::collation::PinyinInitials::instance().ofHan(ch.unicode());
            // An empty set has no lowest bit: `countr_zero` would return the full width of the
            // type and the next lines would make a meaningless character of it.
            ASSERT_NE(set, 0u);
            // One initial is enough to match, so the lowest bit is taken. Bits 0 to 25 are the
            // letters a to z and the digits follow from bit 26: bit 2 gives "c", bit 28 gives "2".
            const int bit = std::countr_zero(set);
            initials += bit < 26 ? QChar(u'a' + bit) : QChar(u'0' + bit - 26);
        }
        int byInitials = -1;
        for (int i = 0; i < box->count(); ++i) {
            // Checked for every caption, which is why the loop goes on after the first hit. If a
            // caption held the letters themselves, the search could succeed by plain text and the
            // case would not test the initials.
            ASSERT_FALSE(box->itemText(i).contains(initials, Qt::CaseInsensitive));
            std::vector<ym::collation::InitialSet> sets;
            ym::collation::PinyinInitials::instance().append(box->itemText(i).toStdString(), sets);
            // The test on `byInitials` comes first so that later matches do not replace the first
            // one, which is the row the search is expected to stop at.
            if (byInitials < 0 &&
                ym::collation::containsInitials(sets.data(), sets.size(), initials.toStdString()))
                byInitials = i;
        }
        ASSERT_GE(byInitials, 0);
        // The letters were looked up in lower case and are typed in capitals, so the case also
        // shows that the search ignores case.
        cases.push_back({"pinyin initials", initials.toUpper(), box->ItemValue(byInitials)});
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // Each search starts from the first row, so its result does not depend on the bond the
            // previous case left selected.
            box->SetItemIndex(0);
            // Keys that follow each other within the input interval extend the running search.
            // Without the pause the text of this case could be appended to that of the one before.
            QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search
            openList();
            // The open list has the keyboard, so the keys go to the view and not to the box. Every
            // character, ASCII included, is sent as event text without a key code, so only the
            // text can drive the search.
            for (const QChar ch : c.typed) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(box->view(), &press);
            }
            QTest::keyClick(box->view(), Qt::Key_Return);
            EXPECT_EQ(box->GetValue(), c.zqnm);
            // The change handler has fetched the chosen bond's information.
            const ym::dovarn::Answer info = ym::dovarn::BondInfo(c.zqnm);
            // The information is asked for again by the expected key, so the name in the dialog is
            // compared with the server's answer and not with another value of the dialog.
            ASSERT_TRUE(info.hasRows());
            EXPECT_EQ(dialog.cbbZqmc->text(), ym::test::fieldText(*info.records, "vc_zqjc"));
        }
    });
    EXPECT_FALSE(ShowAddDialog(added));
}

// Any status that is not negative closes the dialog and is handed to the caller, but only a
// positive one makes the result true: 5 gives true with `added` 5, and 0 gives false with `added`
// 0.
TEST_F(EditDialog, AddCountsOnlyAPositiveStatus)
{
    const Bond bond = bondAt(0);
    for (const std::int32_t status : {5, 0}) {
        // The answer function replaces the server for the add alone. For other methods it returns
        // an empty optional, which leaves them to the real server, so the bond look-up still
        // works. `status` is captured by value and the function is set anew for each pass.
        server.answer = [status](std::string_view method,
                                 std::string_view) -> std::optional<BusinessAnswer> {
            if (method == "ymDovarn_Add")
                return BusinessAnswer{status, {}, {}};
            return std::nullopt;
        };
        ym::Variant added;
        bool closed = false;
        whileModal([&](TShowdovarn_edit &dialog) {
            chooseBond(dialog, 0);
            QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
            closed = !dialog.isVisible();
        });
        EXPECT_EQ(ShowAddDialog(added), status > 0) << status;
        EXPECT_TRUE(closed) << status;
        EXPECT_EQ(added, ym::Variant(status)) << status;
    }
}

// The save document is checked field by field, then the same record is opened by its key to show
// that each value comes back from the database into the right box.
TEST_F(EditDialog, AddSavesTheRecordAndEditReadsItBack)
{
    const Bond bond = bondAt(1);
    ym::Variant added;
    whileModal([&](TShowdovarn_edit &dialog) {
        chooseBond(dialog, 1);
        dialog.dtpwyrq->SetDateTime(date(2019, 4, 5));
        dialog.cbbwyjd->SetValue(QStringLiteral("801"));
        // With the Tab reason a Qt line edit selects its text on getting the focus, so the typed
        // digits replace the present amount and are not inserted into it.
        dialog.edtyfbx->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(dialog.edtyfbx, QStringLiteral("1234567.125"));
        dialog.cbbbz->setFocus();
        typeText(dialog.cbbbz, QStringLiteral("备注#1,a-b@c"));
        dialog.cbbsfwy->SetValue(QStringLiteral("1"));
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(ShowAddDialog(added));
    EXPECT_GT(added.asInt(), 0);
    ASSERT_EQ(server.callsOf("ymDovarn_Add").size(), 1u);
    const auto sent = ReadRoot(server.callsOf("ymDovarn_Add")[0].params);
    EXPECT_EQ(sent["VC_ISIN"], bond.isin.toStdString());
    EXPECT_EQ(sent["zqnm"], bond.zqnm.toStdString());
    // The amount goes out as formatted text, with thousands separators and four decimals. The
    // typed 1234567.125 therefore becomes 1,234,567.1250, and reading it back has to give the same
    // value.
    EXPECT_EQ(sent["EN_YFBXJE"], "1,234,567.1250");
    EXPECT_EQ(sent["VC_BZ"], "备注#1,a-b@c");
    EXPECT_EQ(sent["D_CXWY"], "");
    // An add has no stored key to refer to: the fields that carry the old key in an edit are
    // empty, and the key mark is 1, as it is for an edit that changes the key.
    EXPECT_EQ(sent["cfjy"], "1");
    EXPECT_EQ(sent["scdm"], "");
    EXPECT_EQ(sent["L_CLBZ"], "");

    // The key's order matters: market code, market category as a number, default date, an empty
    // element, and last the record's `L_CLBZ` flag, 1 for a manual record. The date has to equal
    // the one entered above or nothing is found.
    const ym::Variant key(ym::VariantArray{bond.isin.toStdString(), bond.sclb.toInt(),
                                           date(2019, 4, 5), ym::Variant(), 1});
    whileModal([&](TShowdovarn_edit &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("债券违约公告记录－编辑"));
        EXPECT_EQ(dialog.LabelDesc->text(), QStringLiteral("维护债券违约公告记录"));
        EXPECT_EQ(dialog.cbbscdm->GetValue(), bond.zqnm);
        EXPECT_EQ(dialog.cbbZqmc->text(), bond.name);
        EXPECT_EQ(dialog.cbbZqdm->text(), bond.code);
        EXPECT_EQ(dialog.cbbSc->GetValue(), bond.sclb);
        EXPECT_EQ(dialog.cbbjsbz[6]->text(), bond.unit);
        EXPECT_EQ(dialog.dtpwyrq->DateTime(), date(2019, 4, 5));
        EXPECT_EQ(dialog.cbbwyjd->GetValue(), QStringLiteral("801"));
        EXPECT_EQ(dialog.edtyfbx->Value(), *ym::Decimal::parse("1234567.125"));
        EXPECT_EQ(dialog.cbbbz->text(), QStringLiteral("备注#1,a-b@c"));
        EXPECT_EQ(dialog.cbbsfwy->GetValue(), QStringLiteral("1"));
        // The stored value "1" is displayed as 否 in this box, so code and text are both checked.
        EXPECT_EQ(dialog.cbbsfwy->currentText(), QStringLiteral("否"));
        EXPECT_EQ(dialog.cbbsfztgz->currentText(), QStringLiteral("否"));
        EXPECT_FALSE(dialog.dtpcxwy->Checked());
        // Nothing was changed, so the dialog closes at once. The check after it that no message
        // was shown proves that merely loading a record does not count as a change.
        QTest::mouseClick(dialog.BBtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowEditDialog(key));
    EXPECT_TRUE(server.callsOf("ymDovarn_Edit").empty());
    EXPECT_TRUE(boxes.shown.empty());
}

// Escape and the 取消 button have to take the same path. Both are tried with both answers, and the
// record can be added once for all four cases because none of them saves.
TEST_F(EditDialog, CancelWithChangedEntriesAsksWithNoAsTheDefault)
{
    const ym::Variant key = addRecord(bondAt(2), date(2019, 6, 7), QString());
    struct Case
    {
        bool escape; // else the 取消 button
        int answer;
    };
    const Case cases[] = {{true, MsgBoxAnswer::No},
                          {false, MsgBoxAnswer::No},
                          {true, MsgBoxAnswer::Yes},
                          {false, MsgBoxAnswer::Yes}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.escape ? "Escape" : "取消") + " answered " +
                     std::to_string(c.answer));
        // A new recorder for each case gives the answer of that case and counts from zero, so the
        // size of 1 below means one question per attempt.
        MsgBoxRecorder asked(c.answer);
        bool stayedOpen = false;
        QString keptText;
        whileModal([&](TShowdovarn_edit &dialog) {
            dialog.cbbbz->setFocus();
            typeText(dialog.cbbbz, QStringLiteral("改"));
            if (c.escape)
                QTest::keyClick(dialog.cbbbz, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.BBtnCancel, Qt::LeftButton);
            // Read before the helper closes the dialog. After the answer No the dialog is still
            // open, and the helper's way of closing it raises no second question, which would
            // spoil the count.
            stayedOpen = dialog.isVisible();
            keptText = dialog.cbbbz->text();
        });
        // False for both answers: after Yes the dialog gives up by itself, after No the helper
        // cancels it.
        EXPECT_FALSE(ShowEditDialog(key));
        ASSERT_EQ(asked.shown.size(), 1u);
        EXPECT_EQ(asked.shown[0].text, QStringLiteral("放弃所做的修改吗？"));
        // Question icon, 是 and 否, 否 the default.
        EXPECT_EQ(asked.shown[0].flags, 0x20 | 0x4 | 0x100);
        EXPECT_EQ(stayedOpen, c.answer == MsgBoxAnswer::No);
        if (stayedOpen) {
            // The remark of the stored record stands before the typed character, so only the end
            // of the text is compared.
            EXPECT_TRUE(keptText.endsWith(QStringLiteral("改"))) << "nothing is lost";
        }
    }
    EXPECT_TRUE(server.callsOf("ymDovarn_Edit").empty());
}

TEST_F(EditDialog, ReturnConfirmsLikeOkFromAOneLineBoxOrOnTheFocusedOk)
{
    const ym::Variant key = addRecord(bondAt(2), date(2019, 6, 7), QString());
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool onOk; // pressed on the focused 确定 rather than in the box
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, false},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false},
        {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false},
        {"Return on 确定", Qt::Key_Return, Qt::NoModifier, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Calls pile up in the server fixture. Clearing them lets each case expect exactly one
        // save and read it at position 0.
        server.clearCalls();
        bool closed = false;
        whileModal([&](TShowdovarn_edit &dialog) {
            dialog.cbbbz->setFocus();
            typeText(dialog.cbbbz, QStringLiteral("确认"));
            if (c.onOk) {
                // One Tab leads from the remark, the last box, to OK. This is asserted because the
                // next key would otherwise be sent to whatever control happened to have the focus.
                QTest::keyClick(dialog.cbbbz, Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), dialog.BBtnOK);
            }
            QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
            closed = !dialog.isVisible();
        });
        EXPECT_TRUE(ShowEditDialog(key));
        EXPECT_TRUE(closed);
        ASSERT_EQ(server.callsOf("ymDovarn_Edit").size(), 1u);
        // Each case saves on top of the one before, so the remark grows: the second save ends in
        // 确认确认. Hence only the ending is checked.
        EXPECT_TRUE(
            QString::fromStdString(ReadRoot(server.callsOf("ymDovarn_Edit")[0].params)["VC_BZ"])
                .endsWith(QStringLiteral("确认")));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EditDialog, OpensWithTheFocusOnItsFirstEditableBox)
{
    const ym::Variant key = addRecord(bondAt(3), date(2019, 6, 8), QString());
    QWidget *focused = nullptr;
    // Shared by the three modes. It notes the focused control in `focused`, and where that is the
    // market-code box it also proves by a key press that typing arrives there. The selection is
    // then put back; in the add mode this is -1, no entry.
    const auto record = [&](TShowdovarn_edit &dialog) {
        focused = QApplication::focusWidget();
        // What the user types goes there: a step down the market codes.
        if (focused == dialog.cbbscdm) {
            const int before = dialog.cbbscdm->ItemIndex();
            QTest::keyClick(focused, Qt::Key_Down);
            EXPECT_EQ(dialog.cbbscdm->ItemIndex(), before + 1);
            dialog.cbbscdm->SetItemIndex(before);
        }
    };
    ym::Variant added;
    whileModal([&](TShowdovarn_edit &dialog) {
        record(dialog);
        EXPECT_EQ(focused, dialog.cbbscdm);
    });
    ShowAddDialog(added);
    whileModal([&](TShowdovarn_edit &dialog) {
        record(dialog);
        EXPECT_EQ(focused, dialog.cbbscdm);
    });
    ShowEditDialog(key);
    // View: every box is read-only, so 关闭 has the focus and Return closes.
    bool closed = false;
    // In this mode the recorded focus is a button, so the trial key step of `record` is skipped
    // and Return is the first key the dialog gets.
    whileModal([&](TShowdovarn_edit &dialog) {
        record(dialog);
        EXPECT_EQ(focused, dialog.BBtnCancel);
        QTest::keyClick(focused, Qt::Key_Return);
        closed = !dialog.isVisible();
    });
    ShowViewDialog(key);
    EXPECT_TRUE(closed);
}

// One record is opened three times: saved unticked, saved ticked, then only read. The order
// matters, since each opening sees what the one before stored.
TEST_F(EditDialog, EditSendsTheWithdrawalDateOnlyWhenTicked)
{
    const Bond bond = bondAt(2);
    const ym::Variant key = addRecord(bond, date(2019, 6, 7), QString());
    const ym::DateTime accountDate = GetAccountDate();

    // Unticked: the date stays the account date and goes out empty.
    whileModal([&](TShowdovarn_edit &dialog) {
        EXPECT_FALSE(dialog.dtpcxwy->Checked());
        EXPECT_EQ(dialog.dtpcxwy->DateTime(), accountDate);
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ShowEditDialog(key));
    ASSERT_EQ(server.callsOf("ymDovarn_Edit").size(), 1u);
    auto sent = ReadRoot(server.callsOf("ymDovarn_Edit")[0].params);
    EXPECT_EQ(sent["D_CXWY"], "");
    // Nothing of the key was changed, so the mark is 0. The document still carries the old key
    // (market code, category, default date and flag), and this is what names the stored record.
    EXPECT_EQ(sent["cfjy"], "0");
    EXPECT_EQ(sent["scdm"], bond.isin.toStdString());
    EXPECT_EQ(sent["sclb"], bond.sclb.toStdString());
    EXPECT_EQ(sent["wyrq"], "2019-06-07");
    EXPECT_EQ(sent["L_CLBZ"], "1");
    EXPECT_EQ(sent["VC_BZ"], "测试");

    // Ticked: its date goes out, and the next reading shows it.
    whileModal([&](TShowdovarn_edit &dialog) {
        dialog.dtpcxwy->setFocus();
        // The click goes to the tick box inside the date control, as a user would do it, and the
        // date is set after it, once the control is ticked.
        QTest::mouseClick(dialog.dtpcxwy->CheckBox(), Qt::LeftButton);
        EXPECT_TRUE(dialog.dtpcxwy->Checked());
        dialog.dtpcxwy->SetDateTime(date(2019, 8, 9));
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowEditDialog(key));
    // The calls were not cleared, so the first save is still at position 0 and this one is at
    // position 1.
    ASSERT_EQ(server.callsOf("ymDovarn_Edit").size(), 2u);
    sent = ReadRoot(server.callsOf("ymDovarn_Edit")[1].params);
    EXPECT_EQ(sent["D_CXWY"], "2019-08-09");

    whileModal([&](TShowdovarn_edit &dialog) {
        EXPECT_TRUE(dialog.dtpcxwy->Checked());
        EXPECT_EQ(dialog.dtpcxwy->DateTime(), date(2019, 8, 9));
    });
    EXPECT_FALSE(ShowEditDialog(key));
    EXPECT_TRUE(boxes.shown.empty());
}

// With a changed bond the document needs both keys: `VC_ISIN` and `zqnm` carry the new bond,
// `scdm` carries the market code under which the record is still stored, and `cfjy` is 1.
TEST_F(EditDialog, ChangingTheBondMarksTheKeyChange)
{
    const Bond bond = bondAt(4);
    const Bond other = bondAt(5);
    const ym::Variant key = addRecord(bond, date(2019, 7, 1), QString());
    whileModal([&](TShowdovarn_edit &dialog) {
        chooseBond(dialog, 5);
        EXPECT_EQ(dialog.cbbZqmc->text(), other.name);
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ShowEditDialog(key));
    ASSERT_EQ(server.callsOf("ymDovarn_Edit").size(), 1u);
    const auto sent = ReadRoot(server.callsOf("ymDovarn_Edit")[0].params);
    EXPECT_EQ(sent["cfjy"], "1");
    EXPECT_EQ(sent["VC_ISIN"], other.isin.toStdString());
    EXPECT_EQ(sent["scdm"], bond.isin.toStdString());
    EXPECT_EQ(sent["zqnm"], other.zqnm.toStdString());

    // The record moved to the other bond.
    EXPECT_TRUE(
        ReadAnnouncement(other.isin, other.sclb, date(2019, 7, 1), QStringLiteral("1")).hasRows());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EditDialog, ViewShowsEverythingGreyWithoutOk)
{
    const Bond bond = bondAt(6);
    // The two records share the bond and differ in the default date, which keeps their keys apart.
    // The first has no withdrawal date and the second has one, because the view shows the two
    // cases differently.
    const ym::Variant standing = addRecord(bond, date(2019, 9, 1), QString());
    const ym::Variant withdrawn = addRecord(bond, date(2019, 9, 2), QStringLiteral("2019-10-03"));

    whileModal([&](TShowdovarn_edit &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("债券违约公告－查看"));
        EXPECT_EQ(dialog.LabelDesc->text(), QStringLiteral("查看债券违约公告记录"));
        EXPECT_FALSE(dialog.BBtnOK->isVisible());
        EXPECT_EQ(dialog.BBtnCancel->text(), QStringLiteral("关闭"));
        EXPECT_TRUE(dialog.BBtnCancel->isEnabled());
        EXPECT_EQ(dialog.cbbZqmc->text(), bond.name);
        // Every box of the body is grey and read-only.
        for (QWidget *child : dialog.pnlBody->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Direct children that do not count as windowed controls are passed over. The colour
            // and the read-only state are read as widget properties, so one loop covers text
            // boxes, amount boxes, lists and date boxes alike.
            if (!ym::dlg::IsWindowedControl(child))
                continue;
            EXPECT_EQ(child->property("Color").value<QColor>(), ym::dlg::ReadOnlyColor)
                << child->objectName().toStdString();
            EXPECT_EQ(child->property("ReadOnly"), QVariant(true))
                << child->objectName().toStdString();
        }
        EXPECT_FALSE(dialog.dtpcxwy->Checked());
        // An unticked withdrawal date gets the single quote as its format in the view. The
        // withdrawn record below has an empty format and shows its date, so the format is what
        // tells the two apart.
        EXPECT_EQ(dialog.dtpcxwy->Format(), QStringLiteral("'"));
        saveGrab(dialog, QStringLiteral("view"));
        QTest::mouseClick(dialog.BBtnCancel, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_FALSE(ShowViewDialog(standing));

    whileModal([&](TShowdovarn_edit &dialog) {
        EXPECT_TRUE(dialog.dtpcxwy->Checked());
        EXPECT_EQ(dialog.dtpcxwy->Format(), QString());
        EXPECT_EQ(dialog.dtpcxwy->DateTime(), date(2019, 10, 3));
    });
    EXPECT_FALSE(ShowViewDialog(withdrawn));
    EXPECT_TRUE(server.callsOf("ymDovarn_Edit").empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EditDialog, ARefusedSaveKeepsTheDialogOpenWithTheEntries)
{
    const Bond bond = bondAt(7);
    // The returned key is not needed: the record is there only to occupy the key that the dialog
    // then tries to add again.
    addRecord(bond, date(2019, 11, 1), QString());
    ym::Variant added;
    bool stayedOpen = false;
    whileModal([&](TShowdovarn_edit &dialog) {
        // The same bond and default date as the record above: a duplicate key.
        chooseBond(dialog, 7);
        dialog.dtpwyrq->SetDateTime(date(2019, 11, 1));
        dialog.cbbwyyy->setFocus();
        typeText(dialog.cbbwyyy, QStringLiteral("重复"));
        dialog.edtsjje->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(dialog.edtsjje, QStringLiteral("42"));
        // Taken before OK and compared after the refusal. Values are compared because leaving the
        // box formats its text anew, so the texts could differ although no entry was lost.
        const QString amounts = amountsText(dialog);
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        EXPECT_EQ(dialog.cbbwyyy->text(), QStringLiteral("重复"));
        EXPECT_EQ(amountsText(dialog), amounts);
        EXPECT_EQ(dialog.cbbscdm->GetValue(), bond.zqnm);
    });
    EXPECT_FALSE(ShowAddDialog(added));
    EXPECT_TRUE(stayedOpen);
    // A refusal by the server gives one message with the operation as its caption. The text is the
    // server's and is only required not to be empty.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("新增数据"));
    EXPECT_EQ(boxes.shown[0].flags, 48);
    EXPECT_FALSE(boxes.shown[0].text.isEmpty());
}

// The save is guarded by a version number, `L_BBH`. The dialog sends the number it read on
// opening, and the server refuses when the stored one has moved on.
TEST_F(EditDialog, AnEditOfARecordChangedMeanwhileIsRefusedAndKeepsTheEntries)
{
    const Bond bond = bondAt(3);
    const ym::Variant key = addRecord(bond, date(2019, 4, 2), QString());
    bool stayedOpen = false;
    whileModal([&](TShowdovarn_edit &dialog) {
        dialog.cbbbz->setFocus();
        // Emptying the box first makes its whole text known, so it can be compared exactly after
        // the refusal.
        dialog.cbbbz->clear();
        typeText(dialog.cbbbz, QStringLiteral("我的修改"));
        // Another user saves the same record while the dialog is open.
        server.queryValue(QStringLiteral("UPDATE dovarn_announcement SET VC_BZ = ?, "
                                         "L_BBH = L_BBH + 1 WHERE VC_ISIN = ?"),
                          {QStringLiteral("他人的修改"), bond.isin});
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        EXPECT_EQ(dialog.cbbbz->text(), QStringLiteral("我的修改"));
    });
    EXPECT_FALSE(ShowEditDialog(key));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("修改数据"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("该记录已被其他用户修改，请刷新后重试。"));
    const auto edits = server.callsOf("ymDovarn_Edit");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].status, -3);
    // The dialog still sends 1, the number it loaded, while the update above raised the stored one
    // to 2. The difference leads to the status -3 and the message about the other user.
    EXPECT_EQ(ReadRoot(edits[0].params)["L_BBH"], "1");
    EXPECT_EQ(server.queryValue(QStringLiteral("SELECT VC_BZ FROM dovarn_announcement "
                                               "WHERE VC_ISIN = ?"),
                                {bond.isin}),
              QStringLiteral("他人的修改"));
}

// Entries the server takes but that are unlikely to be meant: OK asks about each,
// naming the field and the values, 否 the default; 否 keeps the dialog open on the
// field and saves nothing, 是 saves.
TEST_F(EditDialog, UnlikelyEntriesAreQuestionedBeforeSaving)
{
    // The limits are counted from the server's account date, not from the computer's clock, so the
    // expected message has to be built from the same date.
    const QDate today = ymToQDateTime(GetAccountDate()).date();
    const QString inTwoYears = today.addYears(2).toString(QStringLiteral("yyyy-MM-dd"));
    const auto at = [](const QDate &d) { return ymFromQDateTime(QDateTime(d, QTime(0, 0))); };
    const auto amount = [](const char *text) { return *ym::Decimal::parse(text); };
    struct Case
    {
        const char *name;
        std::function<void(TShowdovarn_edit &)> enter;
        std::function<QWidget *(TShowdovarn_edit &)> box; // where the focus goes on 否
        QString says;
    };
    const Case cases[] = {
        {"a default date in 1899",
         [&](TShowdovarn_edit &d) { d.dtpwyrq->SetDateTime(at(QDate(1899, 12, 30))); },
         [](TShowdovarn_edit &d) { return d.dtpwyrq; },
         QStringLiteral("违约日期 1899-12-30 早于 1990 年")},
        {"a publication two years ahead",
         [&](TShowdovarn_edit &d) { d.dtpfbrq->SetDateTime(at(today.addYears(2))); },
         [](TShowdovarn_edit &d) { return d.dtpfbrq; },
         QStringLiteral("信息发布日期 %1 晚于一年之后").arg(inTwoYears)},
        {"a withdrawal before the default",
         [&](TShowdovarn_edit &d) {
             // All parts of the contradiction are entered explicitly. The withdrawal date is
             // ticked first, because an unticked one goes out empty and would have nothing to
             // compare.
             d.dtpwyrq->SetDateTime(at(QDate(2019, 6, 1)));
             d.dtpcxwy->SetChecked(true);
             d.dtpcxwy->SetDateTime(at(QDate(2019, 1, 1)));
         },
         [](TShowdovarn_edit &d) { return d.dtpcxwy; },
         QStringLiteral("撤销违约日期 2019-01-01 早于违约日期 2019-06-01")},
        {"interest payable above the total payable",
         [&](TShowdovarn_edit &d) {
             // The interest of 2,000 exceeds the total of 1,000 while the other amounts keep their
             // starting values, so this is the only pair the dialog can question.
             d.edtyfbx->SetValue(amount("1000"));
             d.edtqzyflx->SetValue(amount("2000"));
         },
         [](TShowdovarn_edit &d) { return d.edtqzyflx; },
         QStringLiteral("其中：应付利息额 2,000.0000 大于应付本息额 1,000.0000")},
        {"principal involved above the amount involved",
         [&](TShowdovarn_edit &d) { d.edtqzbjje->SetValue(amount("0.5")); },
         [](TShowdovarn_edit &d) { return d.edtqzbjje; },
         QStringLiteral("其中：本金金额 0.5000 大于涉及金额 0.0000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxRecorder no(MsgBoxAnswer::No);
        bool stayedOpen = false;
        bool focused = false;
        whileModal([&](TShowdovarn_edit &dialog) {
            // The bond comes first: without one, OK stops at the warning about the market code and
            // never gets to these questions.
            chooseBond(dialog, 1);
            c.enter(dialog);
            QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
            stayedOpen = dialog.isVisible();
            // Asked inside the dialog, since the focus is gone once it closes. A date box gives
            // the focus to an inner field, so the whole control is searched.
            focused = holdsFocus(c.box(dialog));
        });
        ym::Variant added;
        EXPECT_FALSE(ShowAddDialog(added));
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        ASSERT_EQ(no.shown.size(), 1u);
        EXPECT_EQ(no.shown[0].caption, QStringLiteral("请核对数据"));
        EXPECT_EQ(no.shown[0].flags,
                  MsgBoxFlags::IconQuestion | MsgBoxFlags::YesNo | MsgBoxFlags::DefaultButton2);
        EXPECT_TRUE(no.shown[0].text.contains(c.says)) << no.shown[0].text.toStdString();
        EXPECT_TRUE(no.shown[0].text.endsWith(QStringLiteral("仍要保存吗？")));
        EXPECT_TRUE(server.callsOf("ymDovarn_Add").empty());
    }

    // 是: the record as entered is saved.
    MsgBoxRecorder yes(MsgBoxAnswer::Yes);
    // The first case is repeated with the other answer, so the only difference from the refused
    // attempt is the answer itself.
    whileModal([&](TShowdovarn_edit &dialog) {
        chooseBond(dialog, 1);
        cases[0].enter(dialog);
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
    });
    ym::Variant added;
    EXPECT_TRUE(ShowAddDialog(added));
    ASSERT_EQ(yes.shown.size(), 1u);
    // A count of exactly 1 also confirms that none of the cases answered with 否 saved anything,
    // since the calls have been collected since the start of the test.
    ASSERT_EQ(server.callsOf("ymDovarn_Add").size(), 1u);
    EXPECT_EQ(ReadRoot(server.callsOf("ymDovarn_Add")[0].params)["D_WYRQ"], "1899-12-30");
}

// A paste longer than a box takes is refused whole, with the limit, not cut to fit.
TEST_F(EditDialog, APasteLongerThanTheBoxTakesIsRefusedNamingTheLimit)
{
    whileModal([&](TShowdovarn_edit &dialog) {
        dialog.cbbbz->setFocus();
        typeText(dialog.cbbbz, QStringLiteral("已有"));
        QApplication::clipboard()->setText(QString(3000, QChar(0x5B57)));
        // The two characters typed before stay as they were. That distinguishes a refusal from a
        // paste that is cut down to the 198 characters still free.
        QTest::keyClick(dialog.cbbbz, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(dialog.cbbbz->text(), QStringLiteral("已有"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  QStringLiteral("粘贴的文字有 3000 个字符，“备注”最多 200 个字符，没有粘贴。"));

        // What fits goes in, also over a selection that makes room.
        QApplication::clipboard()->setText(QString(198, QChar(0x5B57)));
        QTest::keyClick(dialog.cbbbz, Qt::Key_V, Qt::ControlModifier);
        // The limit itself is allowed: 2 characters present and 198 pasted make exactly 200.
        EXPECT_EQ(dialog.cbbbz->text().size(), 200);
        dialog.cbbbz->selectAll();
        // Another character is used so that the replaced text can be told from the old one. The
        // selected 200 characters must be deducted first: 200 less 200 plus 200 fits, while adding
        // without deducting would give 400.
        QApplication::clipboard()->setText(QString(200, QChar(0x4E00)));
        QTest::keyClick(dialog.cbbbz, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(dialog.cbbbz->text(), QString(200, QChar(0x4E00)));
        EXPECT_EQ(boxes.shown.size(), 1u);
    });
    ym::Variant added;
    EXPECT_FALSE(ShowAddDialog(added));
}

// The database file deleted while the dialog is open: the save is refused with the
// server's clear text, the dialog stays open with the entries, nothing is written.
TEST_F(EditDialog, ASaveIntoADeletedDatabaseFileIsRefusedClearly)
{
    bool stayedOpen = false;
    bool deleted = false;
    whileModal([&](TShowdovarn_edit &dialog) {
        // The bond is chosen while the database still exists, because its look-up needs the
        // server. Only the save then meets the missing file.
        chooseBond(dialog, 2);
        dialog.cbbbz->setFocus();
        typeText(dialog.cbbbz, QStringLiteral("无处可存"));
        // SQLite may keep a write-ahead log and a shared-memory file beside the database, so they
        // go too. A missing one does no harm: what counts is the check below that the database
        // itself is gone.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(server.databasePath() + QLatin1String(suffix));
        deleted = !QFile::exists(server.databasePath());
        QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        if (deleted) {
            EXPECT_EQ(dialog.cbbbz->text(), QStringLiteral("无处可存"));
        }
    });
    ym::Variant added;
    // The result is kept, not checked at once, because which result is right depends on whether
    // the file could be deleted.
    const bool saved = ShowAddDialog(added);
    if (!deleted) {
        // Windows keeps a file the server holds open from being deleted: the record
        // goes into the database, which is still where it was.
        EXPECT_TRUE(saved);
        return;
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("新增数据"));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("已被删除或移走")))
        << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("没有保存")));
    const auto adds = server.callsOf("ymDovarn_Add");
    ASSERT_EQ(adds.size(), 1u);
    // The call reached the server and was answered with a negative status, the kind that keeps the
    // dialog open.
    EXPECT_LT(adds[0].status, 0);
}

// A manual and an automatic record of one bond, market and default date: each is
// viewed, edited and deleted alone, and the other stays exactly as it was.
class TwinRecords : public EditDialog
{
protected:
    void SetUp() override
    {
        // This row is also the source for the automatic one: the statement below copies the bond,
        // the market and the dates from it and gives the rest its own values. The id is taken far
        // above the counter so that it does not meet an existing one.
        manual = addRecord(bond, date(2019, 8, 1), QString(), QStringLiteral("手工备注"));
        // The automatic twin, as the import writes it: other progress, amounts, remark.
        server.queryValue(
            QStringLiteral(
                "INSERT INTO dovarn_announcement (ID, VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, "
                "D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, EN_SJJE, "
                "EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, VC_DBJGBH, VC_DBJGBLYYY, L_SFWY, "
                "L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR) SELECT (SELECT value + 100000 FROM "
                "id_counter), VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, D_YWRQ, D_FBRQ, "
                "D_WYRQ, D_CXWY, '801', '9999.0000', '99.0000', '9900.0000', '8888.0000', "
                "'88.0000', '8800.0000', '7.0000', '自动原因', 'A-1', '自动', 0, 0, '自动备注', "
                "2, VC_LLR FROM dovarn_announcement WHERE VC_ISIN = ? AND D_WYRQ = ? "
                "AND L_CLBZ = 1"),
            {bond.isin, kDefaultDate});
        // The key is copied and only its last element, the flag, is changed. The two keys are
        // equal in everything else, so a look-up that ignored the flag could not tell the records
        // apart.
        ym::VariantArray key = manual.array();
        key[4] = ym::Variant(2);
        automatic = ym::Variant(std::move(key));
        // Position 0 is the progress, which `stored` selects ahead of the other columns. If the
        // insert found no row to copy, this fails and gtest skips the body of the test.
        ASSERT_EQ(stored(2).value(0), QVariant(QStringLiteral("801")));
    }

    // The stored row of the flag, every column.
    QVariantList stored(int clbz) const
    {
        // The progress comes first by name and then all columns, so it appears twice and every
        // later position is shifted by one. No matching row gives an empty list, which the
        // deletion test relies on.
        return server.queryRow(QStringLiteral("SELECT VC_WYJD, * FROM dovarn_announcement "
                                              "WHERE VC_ISIN = ? AND D_WYRQ = ? AND L_CLBZ = ?"),
                               {bond.isin, kDefaultDate, clbz});
    }

    const QString kDefaultDate = QStringLiteral("2019-08-01");
    const Bond bond = bondAt(7);
    ym::Variant manual;
    ym::Variant automatic;
};

TEST_F(TwinRecords, EachIsViewedEditedAndDeletedAloneAndTheOtherStaysAsItWas)
{
    struct Case
    {
        const char *name;
        int clbz;
        QString remark, progress, payable;
    };
    const Case cases[] = {
        {"manual", 1, QStringLiteral("手工备注"), QStringLiteral("202"), QStringLiteral("1234.5")},
        {"automatic", 2, QStringLiteral("自动备注"), QStringLiteral("801"), QStringLiteral("9999")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ym::Variant &key = c.clbz == 1 ? manual : automatic;
        // The flags are 1 and 2, so 3 minus one of them is the other.
        const int other = 3 - c.clbz;
        // Taken before the record is opened, so that a change to the other row made by viewing or
        // by editing would be noticed.
        const QVariantList otherBefore = stored(other);

        whileModal([&](TShowdovarn_edit &dialog) {
            EXPECT_EQ(dialog.cbbbz->text(), c.remark);
            EXPECT_EQ(dialog.cbbwyjd->GetValue(), c.progress);
            EXPECT_EQ(dialog.edtyfbx->Value(), *ym::Decimal::parse(c.payable.toStdString()));
        });
        EXPECT_FALSE(ShowViewDialog(key));

        // Only the remark changes; every other value is the record's own.
        const QVariantList before = stored(c.clbz);
        whileModal([&](TShowdovarn_edit &dialog) {
            EXPECT_EQ(dialog.cbbbz->text(), c.remark);
            dialog.cbbbz->setFocus();
            dialog.cbbbz->selectAll();
            typeText(dialog.cbbbz, QStringLiteral("新备注"));
            QTest::mouseClick(dialog.BBtnOK, Qt::LeftButton);
        });
        EXPECT_TRUE(ShowEditDialog(key));
        const QVariantList after = stored(c.clbz);
        ASSERT_EQ(after.size(), before.size());
        // The remark is what the user changed, and the version number is raised by the save. Every
        // other column has to be equal.
        const QStringList changedColumns = {QStringLiteral("VC_BZ"), QStringLiteral("L_BBH")};
        const QVariantList names =
            server.queryRow(QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info("
                                           "'dovarn_announcement')"));
        // The names come from the table itself, so a new column is compared without touching the
        // test. The additional first name matches the additional first value of `stored`; without
        // it each name would be one place off.
        const QStringList columns =
            QStringList{QStringLiteral("VC_WYJD")} + names.value(0).toString().split(u',');
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (changedColumns.contains(columns.value(i)))
                continue;
            EXPECT_EQ(after[i], before[i]) << columns.value(i).toStdString();
        }
        EXPECT_EQ(after[columns.indexOf(QStringLiteral("VC_BZ"))],
                  QVariant(QStringLiteral("新备注")));
        EXPECT_EQ(stored(other), otherBefore);
    }

    // Deleting one leaves the other as it is.
    const QVariantList manualBefore = stored(1);
    // Both records have been edited by now. The function takes a range of keys, here one, and
    // returns how many it deleted.
    EXPECT_EQ(DeleteAnnouncements(std::span(&automatic, 1)), 1u);
    EXPECT_TRUE(stored(2).isEmpty());
    EXPECT_EQ(stored(1), manualBefore);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TwinRecords, AnAnswerOfSeveralRecordsIsRefusedAndTheDialogDoesNotOpen)
{
    // A server that still answers the older document (both records) whatever it is sent.
    server.answer = [this](std::string_view method,
                           std::string_view) -> std::optional<BusinessAnswer> {
        if (method != "ymDovarn_Item")
            return std::nullopt;
        // The document names bond, market and default date but not the flag, so it fits both
        // records and the server returns two.
        const std::string older = "<Params VC_ISIN=\"" + bond.isin.toStdString() + "\" l_SCLB=\"" +
                                  bond.sclb.toStdString() + "\" D_WYRQ=\"2019-08-01\"/>";
        // This asks the server object itself, so the call does not come back into this answer
        // function.
        const ym::server::Answer both = server.server().call(method, older);
        return BusinessAnswer{both.status, both.xml, both.error};
    };
    for (const ym::Variant *key : {&manual, &automatic}) {
        bool opened = false;
        // The shared helper reports a failure when no dialog appears, and here that is the
        // expected outcome. This timer only notes whether a dialog came up and closes it, so that
        // a wrong opening cannot block the test.
        QTimer::singleShot(0, [&] {
            opened = QApplication::activeModalWidget() != nullptr;
            if (opened)
                QApplication::activeModalWidget()->close();
        });
        EXPECT_FALSE(ShowEditDialog(*key));
        // If no dialog opened, perhaps no event loop ran and the timer is still waiting. It has to
        // fire now, while the `opened` it refers to still exists.
        QApplication::processEvents();
        EXPECT_FALSE(opened);
    }
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("获取债券违约公告记录"));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("返回了 2 条记录")))
        << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(server.callsOf("ymDovarn_Edit").empty());
}

// Tab until the focus leaves the control and answer where it went.
QWidget *tabOutOf(QWidget *control, Qt::Key key)
{
    // A date box has several inner parts that take the focus in turn, so one Tab may not leave it.
    // The limit of six presses ends the loop even if the focus never gets out.
    for (int i = 0; i < 6 && (QApplication::focusWidget() == control ||
                              control->isAncestorOf(QApplication::focusWidget()));
         ++i)
        QTest::keyClick(QApplication::focusWidget(), key);
    return QApplication::focusWidget();
}

TEST_F(EditDialog, TabGoesFromTheDefaultDateToTheProgress)
{
    whileModal([&](TShowdovarn_edit &dialog) {
        dialog.dtpwyrq->setFocus(Qt::TabFocusReason);
        // The progress box takes the focus itself and is compared directly. The date boxes hold it
        // in an inner field, hence the other check for them.
        EXPECT_EQ(tabOutOf(dialog.dtpwyrq, Qt::Key_Tab), dialog.cbbwyjd);
        tabOutOf(dialog.cbbwyjd, Qt::Key_Tab);
        EXPECT_TRUE(holdsFocus(dialog.dtpcxwy));
        // And back: from the progress to the default date.
        dialog.cbbwyjd->setFocus(Qt::BacktabFocusReason);
        tabOutOf(dialog.cbbwyjd, Qt::Key_Backtab);
        EXPECT_TRUE(holdsFocus(dialog.dtpwyrq));
    });
    ym::Variant added;
    ShowAddDialog(added);
}

TEST_F(EditDialog, FreeTextBoxesFilterPunctuationAndOfferNoMenu)
{
    whileModal([&](TShowdovarn_edit &dialog) {
        for (ym::dlg::TEdit *box :
             {dialog.cbbjgbh, dialog.cbbwyyy, dialog.cbbblyyy, dialog.cbbbz}) {
            box->setFocus();
            // The opening bracket, the semicolon and the full stop are dropped. The number sign,
            // comma, hyphen, at sign, space, letters and Chinese characters stay.
            typeText(box, QStringLiteral("a#,-@(;.b 中文"));
            EXPECT_EQ(box->text(), QStringLiteral("a#,-@b 中文"))
                << box->objectName().toStdString();
            // An input method commits a phrase at once: its characters are judged one
            // by one.
            QInputMethodEvent commit;
            // The phrase is not refused as a whole: only its two brackets go, and 担保甲#1 is added
            // to the text already there.
            commit.setCommitString(QStringLiteral("担保(甲)#1"));
            QApplication::sendEvent(box, &commit);
            EXPECT_EQ(box->text(), QStringLiteral("a#,-@b 中文担保甲#1"))
                << box->objectName().toStdString();
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                                   box->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(box, &menu);
            // A menu opened by the event would now be the active popup.
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        // The amount boxes are not filtered by it (a decimal point is theirs).
        dialog.edtewbcje->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(dialog.edtewbcje, QStringLiteral("1.5"));
        EXPECT_EQ(dialog.edtewbcje->Value(), *ym::Decimal::parse("1.5"));
    });
    ym::Variant added;
    ShowAddDialog(added);
}

TEST_F(EditDialog, LayoutInEachMode)
{
    const Bond bond = bondAt(8);
    const ym::Variant key = addRecord(bond, date(2019, 12, 1), QStringLiteral("2020-01-02"));
    struct Mode
    {
        const char *name;
        TShowdovarn_edit::Mode mode;
    };
    for (const Mode m :
         {Mode{"add", TShowdovarn_edit::ModeAdd}, Mode{"edit", TShowdovarn_edit::ModeEdit},
          Mode{"view", TShowdovarn_edit::ModeView}}) {
        // The dialog is built directly and shown without a modal loop, so the test can measure it
        // from outside. It then has to do what the Show functions otherwise take care of: key,
        // mode, loading, in that order.
        auto dialog = ym::dlg::TBaseDialogForm::Create<TShowdovarn_edit>();
        if (m.mode != TShowdovarn_edit::ModeAdd)
            dialog->SetOriginalKey(key);
        dialog->SetMode(m.mode);
        dialog->LoadRecord();
        dialog->show();
        // Sizes and positions are reliable only once the window has been laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_EQ(dialog->size(), QSize(701, 506));
        EXPECT_EQ(dialog->PanelHead->height(), 27);
        EXPECT_EQ(dialog->BBtnOK->x(), 508);
        EXPECT_EQ(dialog->BBtnCancel->x(), 601);
        // Places as designed in the dialog: the body scrolls in a panel below the head
        // strip, unscrolled at the design size.
        const auto inDialog = [&](const QWidget *w) {
            return QRect(w->mapTo(dialog.get(), QPoint(0, 0)), w->size());
        };
        EXPECT_EQ(inDialog(dialog->cbbscdm).topLeft(), QPoint(132, 38));
        // The height is taken from the box itself, so only its position and width are fixed here.
        EXPECT_EQ(inDialog(dialog->cbbbz), QRect(132, 418, 529, dialog->cbbbz->height()));
        EXPECT_EQ(inDialog(dialog->cbbjsbz[0]).topLeft(), QPoint(637, 164));
        EXPECT_FALSE(dialog->sbBody->verticalScrollBar()->isVisible());
        EXPECT_FALSE(dialog->sbBody->horizontalScrollBar()->isVisible());

        // Every label stands left of its control, on its row, with room for its text.
        for (QLabel *label : dialog->pnlBody->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            QWidget *buddy = label->buddy();
            if (!buddy)
                continue;
            const std::string name = label->text().toStdString();
            // `right()` is the last column inside the rectangle, x plus width minus 1. For a
            // control at 132 the label may end at 131: they may touch but not overlap.
            EXPECT_LE(label->geometry().right(), buddy->x() - 1) << name;
            EXPECT_GE(inDialog(label).x(), 0) << name;
            EXPECT_EQ(label->y(), buddy->y()) << name;
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << name;
            EXPECT_GE(label->height(), label->fontMetrics().height()) << name;
        }
        // Nothing of the body reaches into the head or the foot strip, nor beyond
        // the right edge, and no two controls or labels overlap.
        QList<QWidget *> body;
        for (QWidget *child :
             dialog->pnlBody->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isHidden())
                continue;
            body << child;
            const std::string name = child->objectName().toStdString();
            EXPECT_GE(inDialog(child).y(), 27) << name;
            // The limit works out at 463, the last row the body may use above the foot strip. The
            // window is 701 wide, so column 700 is the last one in the next check.
            EXPECT_LE(inDialog(child).bottom(), 506 - 41 - 2) << name;
            EXPECT_LE(inDialog(child).right(), 700) << name;
        }
        // The inner loop starts behind the outer one, so each pair is compared once and no control
        // is compared with itself.
        for (qsizetype i = 0; i < body.size(); ++i) {
            for (qsizetype j = i + 1; j < body.size(); ++j) {
                EXPECT_FALSE(body[i]->geometry().intersects(body[j]->geometry()))
                    << body[i]->objectName().toStdString() << " and "
                    << body[j]->objectName().toStdString();
            }
        }
        saveGrab(*dialog, QString::fromLatin1(m.name));
    }
}
