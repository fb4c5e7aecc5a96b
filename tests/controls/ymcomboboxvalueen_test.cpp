// The incremental-search combo box on a real window, typed into the way a user types:
// local mode over a record set it holds, query mode through OnQuery.

#include "controls/ymcomboboxvalueen.h"

#include "platform/ado/recordset.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/guard.h"

#include "testinput.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

using namespace ym::dovarn;
using namespace controls_test;
using ym::ado::FieldDef;
using ym::ado::FieldType;
using ym::ado::RecordSetBuilder;
using ym::ado::RecordSetPtr;

namespace {

// Drives the search box through real key, clipboard and input-method events and checks what it
// lists, shows and holds as its value. A test first calls local() or query() to choose where
// candidates come from, then types, then reads the list, the edit text and the value separately,
// since these three can differ. Both modes are fed from the same plain rows, turned into a record
// set by records(). In query mode the fixture also logs the searches the box asks for, so a test
// can prove that a key caused one search or none.
struct Row
{
    const char *key;
    const char *code;
    const char *name;
};

// The rows keep their order, and the tests rely on it when they compare the list of candidates.
RecordSetPtr records(const std::vector<Row> &rows)
{
    RecordSetBuilder builder({FieldDef{"KEY", FieldType::Text}, FieldDef{"CODE", FieldType::Text},
                              FieldDef{"NAME", FieldType::Text}});
    for (const Row &row : rows) {
        builder.appendRow();
        builder.setText(0, row.key);
        builder.setText(1, row.code);
        builder.setText(2, row.name);
    }
    return builder.finish();
}

// Chosen so that a second letter narrows the list: "a" matches k1, k2 and k3, "ab" only k2 and k3.
// The match is in the code for some rows and in the name for others, and k5 has a quote inside its
// name.
const std::vector<Row> kRows = {
    {"k1", "a1", "x"}, {"k2", "zz", "ab c"},   {"k3", "ab", "q"},
    {"k4", "b", "b"},  {"k5", "o", "o'brien"},
};

// Gives each test a fresh window and box, with no mode chosen and no records yet.
class SearchBox : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        // The window owns the box as its Qt parent, so the raw pointer must not be deleted and is
        // valid only as long as the window.
        box = new TymComboBoxValueEn(window.get());
        box->setFixedWidth(200);
        layout->addWidget(box);
        box->KeyField = "KEY";
        box->DisplayFields = {"CODE", "NAME"};
        window->show();
        window->activateWindow();
        // Keys go to the focus widget, so the window has to be up before the box takes the focus.
        // A failure here ends SetUp and the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        box->setFocus();
    }

    // The clipboard belongs to the whole process and an open list takes the keyboard, so either
    // could leak into the next test.
    void TearDown() override
    {
        box->hidePopup();
        QGuiApplication::clipboard()->clear();
    }

    // Local mode over the rows.
    void local(const std::vector<Row> &rows = kRows)
    {
        box->SetConnecttDBQuery(false);
        // The box's own data set also serves as its local source. Typing filters the data set;
        // SetValue needs the source to find a record.
        box->LocalSource = box->DataSet();
        box->DataSet()->setRecordset(records(rows));
    }

    // Query mode answering from the rows: codes or names containing the text (mode
    // 0), the record with that key (mode 1).
    void query(const std::vector<Row> &rows = kRows)
    {
        box->SetConnecttDBQuery(true);
        // The rows are captured by value because the argument may be a temporary list, gone by the
        // time a key is typed.
        box->OnQuery = [this, rows](TymComboBoxValueEn &, const QString &text, int mode) {
            calls.emplace_back(text, mode);
            std::vector<Row> answer;
            for (const Row &row : rows) {
                // Mode 1 wants the exact key. In mode 0 an empty text is contained in every
                // string, so it answers with all rows.
                if (mode == 1
                        ? text == row.key
                        : QString(row.code).contains(text) || QString(row.name).contains(text))
                    answer.push_back(row);
            }
            return records(answer);
        };
    }

    QStringList listed() const { return box->Items(); }
    QLineEdit *edit() const { return box->lineEdit(); }
    // The row marked in the list view, which is separate from the box's ItemIndex; -1 when no row
    // is current.
    int highlighted() const { return box->view()->currentIndex().row(); }

    std::unique_ptr<QWidget> window;
    TymComboBoxValueEn *box = nullptr;
    // The text and mode of each OnQuery call, in order. Tests clear it before the step whose
    // searches they count.
    std::vector<std::pair<QString, int>> calls;
};

TEST_F(SearchBox, LocalModeTypingAThenB)
{
    local();
    typeText("a");
    EXPECT_EQ(box->DataSet()->Filter(), "(CODE like '%a%') or (CODE pinyin 'a') or "
                                        "(NAME like '%a%') or (NAME pinyin 'a')");
    EXPECT_EQ(listed(), QStringList({"a1 x", "zz ab c", "ab q"}));
    EXPECT_TRUE(box->DroppedDown());
    // An index of 0 does not mean that a record was chosen: the text stays as typed, and the value
    // is still empty after the next key.
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(highlighted(), 0) << "the first candidate is highlighted";
    EXPECT_EQ(box->Text(), "a");
    EXPECT_EQ(edit()->cursorPosition(), 1);

    typeText("b");
    EXPECT_EQ(box->DataSet()->Filter(), "(CODE like '%ab%') or (CODE pinyin 'ab') or "
                                        "(NAME like '%ab%') or (NAME pinyin 'ab')");
    EXPECT_EQ(listed(), QStringList({"zz ab c", "ab q"}));
    // Values runs parallel to the items: the key at a position belongs to the caption at that
    // position.
    EXPECT_EQ(box->Values().List(), QStringList({"k2", "k3"}));
    EXPECT_EQ(box->Text(), "ab") << "the edit part shows exactly what was typed";
    EXPECT_EQ(edit()->cursorPosition(), 2);
    EXPECT_EQ(box->GetValue(), "") << "nothing is chosen by typing alone";
}

TEST_F(SearchBox, EmptyDisplayFieldNamesAddNoClause)
{
    local();
    box->DisplayFields = {"", "NAME"};
    EXPECT_EQ(box->FilterExpression("b"), "(NAME like '%b%') or (NAME pinyin 'b')");
    // With no named field there is nothing to search in, so the expression is empty, and an empty
    // filter hides no record.
    box->DisplayFields = {"", ""};
    EXPECT_EQ(box->FilterExpression("b"), "");
    typeText("b");
    EXPECT_EQ(box->ItemCount(), int(kRows.size())) << "an empty filter lists every record";
    EXPECT_EQ(box->Item(0), "") << "a caption of no fields";
}

TEST_F(SearchBox, ADisplayTextSkipsEmptyLeadingFields)
{
    local({{"k1", "", "name"}, {"k2", "code", ""}});
    box->FilterItems(QString());
    // The separating space is added once there is text before it, even if the next field is empty.
    // So an empty first field leaves no leading space, but an empty second one leaves "code " with
    // a trailing space.
    EXPECT_EQ(listed(), QStringList({"name", "code "}));
}

TEST_F(SearchBox, TypedCharacterReplacesTheSelection)
{
    local();
    typeText("ab");
    // Selects the "a" of "ab". The caret must end up behind the new character, at 1, and not at
    // the end of the text.
    edit()->setSelection(0, 1);
    typeText("z");
    EXPECT_EQ(box->Text(), "zb");
    EXPECT_EQ(edit()->cursorPosition(), 1);
}

// One Backspace: the text and selection before it, and the text and caret after it. Positions
// count UTF-16 units, as QLineEdit does.
struct BackspaceCase
{
    const char *name;
    const char *text;
    int selectionStart; // -1: no selection, the caret at the end
    int selectionLength;
    const char *after;
    int caret;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const BackspaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class Backspace : public SearchBox, public testing::WithParamInterface<BackspaceCase>
{
};

TEST_P(Backspace, RemovesOneWholeCharacterOrTheSelection)
{
    local();
    const BackspaceCase &c = GetParam();
    // Sent as one commit because typeText presses a key per QChar and would split a surrogate pair
    // into two halves.
    commit(QString::fromUtf8(c.text));
    ASSERT_EQ(box->Text(), QString::fromUtf8(c.text));
    // Without a selection the caret stays where the commit left it, at the end of the text.
    if (c.selectionStart >= 0)
        edit()->setSelection(c.selectionStart, c.selectionLength);
    press(Qt::Key_Backspace, "\b");
    EXPECT_EQ(box->Text(), QString::fromUtf8(c.after));
    EXPECT_EQ(edit()->cursorPosition(), c.caret);
}

// One Backspace takes both halves of the surrogate pair, and the e together with its combining
// mark, leaving "a" in both cases. The case name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SearchBox, Backspace,
                         testing::Values(BackspaceCase{"chinese", "债券", -1, 0, "债", 1},
                                         BackspaceCase{"surrogate_pair", "a😀", -1, 0, "a", 1},
                                         BackspaceCase{"combining_sequence", "ae\xcc\x81", -1, 0,
                                                       "a", 1},
                                         BackspaceCase{"selection", "abc", 1, 1, "ac", 1},
                                         BackspaceCase{"selection_of_all", "abc", 0, 3, "", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SearchBox, BackspaceAtTheStartRemovesNothing)
{
    local();
    typeText("ab");
    // The text is not empty, so only the caret's position can keep the key from removing
    // something.
    edit()->setCursorPosition(0);
    press(Qt::Key_Backspace, "\b");
    EXPECT_EQ(box->Text(), "ab");
}

TEST_F(SearchBox, ViewRecordCountLimitsTheCandidates)
{
    // Ten equal rows that all match, so only the limit decides how many are listed.
    std::vector<Row> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({"k", "same", "n"});
    local(ten);
    box->SetViewRecordCount(3);
    typeText("s");
    EXPECT_EQ(box->ItemCount(), 3);
    // A limit of 0 works as 1. It is seen at the next search, for "sa", which still matches all
    // ten rows.
    box->SetViewRecordCount(0);
    typeText("a");
    EXPECT_EQ(box->ItemCount(), 1) << "at least one candidate when there are records";
}

TEST_F(SearchBox, QueryModeAsksForEachKeyAndForASetValue)
{
    query();
    typeText("a");
    // Erasing the last character is a search too, with an empty text in mode 0.
    press(Qt::Key_Backspace, "\b");
    typeText("b");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(QString("a"), 0));
    EXPECT_EQ(calls[1], std::make_pair(QString(""), 0));
    EXPECT_EQ(calls[2], std::make_pair(QString("b"), 0));
    EXPECT_EQ(listed(), QStringList({"zz ab c", "ab q", "b b", "o o'brien"}));

    calls.clear();
    // k1 is not among the four candidates for "b", so the box has to ask for it by key, in mode 1.
    box->SetValue("k1");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(QString("k1"), 1));
    EXPECT_EQ(box->Item(0), "a1 x") << "the record not listed is put at the top";
    EXPECT_EQ(box->Values().At(0), "k1");
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->GetValue(), "k1");

    calls.clear();
    // This asks once and gets no record, so k1 stays selected. The empty value after it adds no
    // call, and the count remains 1.
    box->SetValue("nope");
    EXPECT_EQ(box->ItemIndex(), 0) << "a value no record has leaves the selection";
    box->SetValue("");
    EXPECT_EQ(calls.size(), 1u) << "an empty value asks nothing";
    EXPECT_EQ(box->ItemIndex(), 0);
}

TEST_F(SearchBox, LocalSetValueNeedsTheLocalSource)
{
    local();
    // The data set still holds k3, but without a local source SetValue does not find it and the
    // index stays at -1.
    box->LocalSource = nullptr;
    box->SetValue("k3");
    EXPECT_EQ(box->ItemIndex(), -1);
    box->LocalSource = box->DataSet();
    box->SetValue("k3");
    EXPECT_EQ(box->GetValue(), "k3");
    EXPECT_EQ(box->Text(), "ab q");
}

TEST_F(SearchBox, QueryWithoutARecordSetListsNothing)
{
    box->SetConnecttDBQuery(true);
    // A null record set counts as an answer without candidates, both for a typed key and for
    // SetValue; the typed text stays.
    box->OnQuery = [](TymComboBoxValueEn &, const QString &, int) { return RecordSetPtr(); };
    typeText("a");
    EXPECT_EQ(box->ItemCount(), 0);
    EXPECT_EQ(box->Text(), "a");
    box->SetValue("k1");
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(SearchBox, TypedQuotesChangeNothing)
{
    query();
    typeText("a");
    const QStringList before = listed();
    // Forgets the search for "a", so a call found later can come only from the quotes.
    calls.clear();
    // A single and a double quote, each as its own key press. Typed quotes are dropped before they
    // reach the text, while a pasted one is kept.
    typeText("'\"");
    EXPECT_EQ(box->Text(), "a");
    EXPECT_EQ(listed(), before);
    EXPECT_TRUE(calls.empty()) << "no search runs";
}

TEST_F(SearchBox, APastedQuoteIsSearchedFor)
{
    local();
    QGuiApplication::clipboard()->setText("o'b");
    press(Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(box->Text(), "o'b");
    // The quote is doubled inside the filter's string literal, or it would end the literal early.
    // The pinyin clauses are left out because a text with a quote is no run of initials.
    EXPECT_EQ(box->DataSet()->Filter(), "(CODE like '%o''b%') or (NAME like '%o''b%')");
    EXPECT_EQ(listed(), QStringList({"o o'brien"}));
    EXPECT_EQ(edit()->cursorPosition(), 3);
}

TEST_F(SearchBox, CutSearchesTheRest)
{
    local();
    typeText("ab");
    // Selects the "b". Cutting it leaves "a", and the list must grow back from two candidates to
    // three.
    edit()->setSelection(1, 1);
    press(Qt::Key_X, "\x18", Qt::ControlModifier);
    EXPECT_EQ(box->Text(), "a");
    EXPECT_EQ(listed(), QStringList({"a1 x", "zz ab c", "ab q"}));
}

TEST_F(SearchBox, EnterAcceptsTheHighlightedCandidate)
{
    local();
    int changes = 0;
    box->OnChange = [&](TymComboBoxValueW &) { ++changes; };
    typeText("a");
    ASSERT_TRUE(box->DroppedDown());
    press(Qt::Key_Down); // the open list has the keyboard
    EXPECT_EQ(highlighted(), 1);
    // Accepting puts the candidate's whole caption into the edit part and makes its key the value;
    // the typed "a" is gone.
    press(Qt::Key_Return, "\r");
    EXPECT_FALSE(box->DroppedDown());
    EXPECT_EQ(box->Text(), "zz ab c");
    EXPECT_EQ(box->GetValue(), "k2");
    // The counter has run since the first key, so this requires a notification without fixing how
    // many there are.
    EXPECT_GE(changes, 1);
}

TEST_F(SearchBox, TypingGoesOnWhileTheListIsOpen)
{
    local();
    typeText("a");
    ASSERT_TRUE(box->DroppedDown());
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // The open list has the keyboard now, so this key arrives at the popup and has to be passed on
    // to the edit part.
    typeText("b");
    EXPECT_EQ(box->Text(), "ab");
    commit("c");
    EXPECT_EQ(box->Text(), "abc") << "an input-method commit reaches the edit part too";
}

TEST_F(SearchBox, AfterASearchThatFoundNothingTheListOpensUnfiltered)
{
    local();
    // k2 has "zz" but no row has "zzz", so the list is empty and does not stay open.
    typeText("zzz");
    EXPECT_EQ(box->ItemCount(), 0);
    EXPECT_FALSE(box->DroppedDown());
    // Opening by hand lists all records again; with the failed filter kept there would be nothing
    // to show.
    box->showPopup();
    EXPECT_EQ(box->ItemCount(), int(kRows.size()));
    EXPECT_TRUE(box->DroppedDown());
}

TEST_F(SearchBox, AnInputMethodCommitGoesInAtOnce)
{
    query({{"k9", "债券", "违约公告"}});
    // Two characters in one event must give one search for both, unlike typeText, where each
    // character searches by itself.
    commit("债券");
    EXPECT_EQ(box->Text(), "债券");
    ASSERT_EQ(calls.size(), 1u) << "one search for the whole commit";
    EXPECT_EQ(calls[0].first, "债券");
    EXPECT_EQ(listed(), QStringList({"债券 违约公告"}));
}

// The search belongs to the drop-down style: in the simple style the edit part
// takes every key, commit and paste as it is, and nothing is asked or filtered.
TEST_F(SearchBox, TheSimpleStyleTypesWithoutSearching)
{
    struct Case
    {
        const char *name;
        // A plain function pointer, so the lambdas below can capture nothing; they reach the box
        // only through the focus widget.
        void (*input)();
        const char *text;
    };
    const Case cases[] = {
        {"typed, a quote too", [] { typeText("a'b"); }, "a'b"},
        {"committed", [] { commit("债券"); }, "债券"},
        {"pasted",
         [] {
             QGuiApplication::clipboard()->setText("ab");
             press(Qt::Key_V, "\x16", Qt::ControlModifier);
         },
         "ab"},
        {"typed and erased",
         [] {
             typeText("ab");
             press(Qt::Key_Backspace, "\b");
         },
         "a"},
    };
    // Query mode makes an unwanted search visible as an entry in calls.
    query();
    box->SetStyle(TComboBoxStyle::csSimple);
    box->setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edit()->clear();
        // Cleared after the edit part, so that emptying the text cannot count as a query of this
        // case.
        calls.clear();
        c.input();
        EXPECT_EQ(box->Text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(calls.empty()) << "no query";
        EXPECT_EQ(box->ItemCount(), 0) << "nothing listed";
    }
}

TEST_F(SearchBox, ReadOnlyTakesNoTyping)
{
    local();
    // The records are loaded, so without this flag "a" would list three candidates and open the
    // list.
    box->SetReadOnly(true);
    typeText("a");
    EXPECT_EQ(box->Text(), "");
    EXPECT_FALSE(box->DroppedDown());
}

} // namespace

namespace {

TEST_F(SearchBox, AnUnknownDisplayFieldIsAClearErrorNotACrash)
{
    local();
    box->DisplayFields = {"NOPE"};
    QStringList shown;
    // The test program's own presenter turns such an exception into a failure, so it is replaced
    // while the key is typed. The wrong name is reported at that key, not when DisplayFields is
    // set.
    const auto previous =
        ym::ui::setExceptionPresenter([&](const QString &message) { shown.append(message); });
    typeText("a");
    // Restored before the assertions: a failing ASSERT leaves the test at once, and the presenter
    // would then refer to a list that no longer exists.
    ym::ui::setExceptionPresenter(previous);
    ASSERT_EQ(shown.size(), 1) << "one message for the key, shown by the event guard";
    EXPECT_TRUE(shown.front().contains("NOPE")) << shown.front().toStdString();
    EXPECT_EQ(box->ItemCount(), 0);
}

} // namespace
