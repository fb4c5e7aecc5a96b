// The code box: the loaded records narrowed by security code, name or market code,
// typed as a user types them.

#include <QInputMethodEvent>
#include <QTest>

#include "listframe/selectedids.h"
#include "platform/ui/field.h"
#include "windowfixture.h"

#include <functional>

using windowtest::WindowTest;

namespace {

// Copies the three searchable fields of every record while no filter is on, so that tests can type
// into the code box and compare the narrowed record count with a count made over the copy. The
// expected numbers thus come from the loaded data, not from the filter under test.
class CodeFilterTest : public WindowTest
{
protected:
    void SetUp() override
    {
        open();
        total = data().RecordCount();
        ASSERT_GT(total, 100);
        // Every loaded value of the three fields, read before any filter.
        for (int r = 1; r <= total; ++r) {
            data().setRecNo(r);
            rows.push_back({text("VC_ZQDM"), text("VC_ZQJC"), text("VC_ISIN")});
        }
    }

    QString text(const char *field) const
    {
        return data().FieldByName(QString::fromLatin1(field))->AsString();
    }

    // The field is an index into a row of the copy: 0 security code, 1 name, 2 market code;
    // choose() takes the same 1 and 2.
    int expected(int field, const std::function<bool(const QString &)> &match) const
    {
        int n = 0;
        for (const auto &row : rows)
            n += match(row[std::size_t(field)]) ? 1 : 0;
        return n;
    }

    void choose(int posType) { window->cbbPosType->setCurrentIndex(posType); }

    // ASCII as key presses; anything else (Chinese) as an input method commits it.
    void type(const QString &keys)
    {
        window->cbbCodePos->setFocus();
        for (const QChar c : keys) {
            if (c.unicode() < 128) {
                QTest::keyClick(window->cbbCodePos, c.toLatin1());
            } else {
                // Each character is committed on its own, so the box changes once per character,
                // as it does for keys. A character of two UTF-16 units would be split here.
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(window->cbbCodePos, &commit);
            }
        }
    }

    int total = 0;
    std::vector<std::array<QString, 3>> rows;
};

TEST_F(CodeFilterTest, SecurityCodeMatchesFromItsStart)
{
    const QString prefix = rows[0][0].left(3);
    type(prefix);
    EXPECT_EQ(window->cbbCodePos->text(), prefix);
    const int n =
        expected(0, [&](const QString &v) { return v.startsWith(prefix, Qt::CaseInsensitive); });
    EXPECT_EQ(data().RecordCount(), n);
    EXPECT_LT(n, total);
    EXPECT_EQ(data().RecNo(), 1);

    window->cbbCodePos->clear(); // emptied: every loaded record again
    EXPECT_EQ(data().RecordCount(), total);
    EXPECT_FALSE(data().Filtered());
}

TEST_F(CodeFilterTest, NameMatchesAnywhere)
{
    choose(1);
    // The second and third characters, so a match tied to the start would miss them: 华夏幸福 would
    // give 夏幸.
    const QString inner = rows[3][1].mid(1, 2);
    type(inner);
    const int n =
        expected(1, [&](const QString &v) { return v.contains(inner, Qt::CaseInsensitive); });
    EXPECT_EQ(data().RecordCount(), n);
    EXPECT_GT(n, 0);
}

// Known names on three loaded records (the box narrows the loaded rows).
TEST_F(CodeFilterTest, NameMatchesByPinyinInitialsToo)
{
    ym::ado::RecordSet &rs = *data().Recordset();
    const int name = rs.fieldIndex("VC_ZQJC");
    const char *const names[] = {"华夏幸福", "19华夏01", "重庆钢铁"};
    // Changes rows 0, 5 and 10 of the loaded set itself. The copy in rows goes stale for them, so
    // this test lists the names shown instead of calling expected().
    for (int i = 0; i < 3; ++i)
        rs.setValue(rs.rowAt(std::size_t(i * 5)), name, ym::Variant(names[i]));
    choose(1);
    auto shown = [&] {
        QStringList out;
        for (int r = 1; r <= data().RecordCount(); ++r) {
            data().setRecNo(r);
            out << text("VC_ZQJC");
        }
        return out;
    };
    // Initials stand for Chinese characters, digits for themselves, and the match is a run
    // anywhere in the name: 19华夏01 reads as 19hx01, which holds 9hx0, while 华夏幸福 reads as hxxf,
    // which does not hold xfhx. Where only is true no other loaded name may match, so new test
    // data can upset these cases.
    const struct
    {
        const char *typed;
        QStringList expected; // among the rows shown
        bool only;            // and nothing else
    } cases[] = {
        {"hxxf", {"华夏幸福"}, true},
        {"HXXF", {"华夏幸福"}, true},
        {"hx", {"华夏幸福", "19华夏01"}, false},
        {"9hx0", {"19华夏01"}, true},
        {"cqgt", {"重庆钢铁"}, true}, // 重 as chóng
        {"zqgt", {"重庆钢铁"}, true}, // and as zhòng
        {"xfhx", {}, true},
    };
    for (const auto &c : cases) {
        // type() adds to what is in the box, so the previous case has to go first.
        window->cbbCodePos->clear();
        type(QString::fromLatin1(c.typed));
        const QStringList got = shown();
        for (const QString &n : c.expected)
            EXPECT_TRUE(got.contains(n)) << c.typed << " " << n.toStdString();
        if (c.only) {
            EXPECT_EQ(got.size(), c.expected.size()) << c.typed;
        }
    }
    window->cbbCodePos->clear();
    type(QStringLiteral("华夏")); // the literal text as before
    EXPECT_EQ(shown().filter(QStringLiteral("华夏")).size(), shown().size());
    EXPECT_GE(shown().size(), 2);
}

TEST_F(CodeFilterTest, MarketCodeMatchesFromItsStartAndALeadingWildcardAnywhere)
{
    choose(2);
    const QString middle = rows[5][2].mid(4, 4);
    type(middle); // the middle of a code matches no code's start
    // Counted rather than fixed at 0, so the check also holds if some code happens to start with
    // these characters.
    EXPECT_EQ(data().RecordCount(), expected(2, [&](const QString &v) {
                  return v.startsWith(middle, Qt::CaseInsensitive);
              }));

    // "*" and "%" cannot be typed (the key filter) but may arrive otherwise.
    for (const QString &lead : {QStringLiteral("*"), QStringLiteral("%")}) {
        window->cbbCodePos->setText(lead + middle);
        const int n =
            expected(2, [&](const QString &v) { return v.contains(middle, Qt::CaseInsensitive); });
        EXPECT_EQ(data().RecordCount(), n) << lead.toStdString();
        // Row 5 gave the text, so at least that record has to show.
        EXPECT_GE(n, 1);
    }
}

TEST_F(CodeFilterTest, PunctuationCannotBeTypedAndAQuoteIsOnlyText)
{
    type(QStringLiteral("1'%"));
    EXPECT_EQ(window->cbbCodePos->text(), QStringLiteral("1"));
    // setText goes past the key filter, so the quotes do reach the matching.
    window->cbbCodePos->setText(QStringLiteral("a' or 'x'='x"));
    EXPECT_EQ(data().RecordCount(), 0); // the quote is matched literally
    window->cbbCodePos->clear();
    EXPECT_EQ(data().RecordCount(), total);
}

TEST_F(CodeFilterTest, AnInputMethodCommitKeepsItsCharactersThatPass)
{
    choose(1);
    const QString inner = rows[3][1].mid(1, 2);
    window->cbbCodePos->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("(") + inner + QStringLiteral(")"));
    QCoreApplication::sendEvent(window->cbbCodePos, &commit);
    // The brackets are dropped out of the commit; the commit is not refused as a whole.
    EXPECT_EQ(window->cbbCodePos->text(), inner);
    EXPECT_EQ(data().RecordCount(), expected(1, [&](const QString &v) {
                  return v.contains(inner, Qt::CaseInsensitive);
              }));
}

TEST_F(CodeFilterTest, ANewChoiceOfFieldCountsAtTheNextChangeAndSelectionIsCleared)
{
    frame()->setMultiSelect(true);
    data().setRecNo(2);
    frame()->SelectedIDs()->Add(frame()->GetCurrentNodeID());
    const QString prefix = rows[0][0].left(2);
    type(prefix);
    EXPECT_EQ(frame()->SelectedIDs()->Count(), 0);
    const int byCode = data().RecordCount();
    choose(1); // no event of its own
    EXPECT_EQ(data().RecordCount(), byCode);
    type(QString()); // nothing typed: still the same
    // Appending 0 is the first real change since the choice, so only now is the whole text, prefix
    // and 0 together, looked for in the names.
    window->cbbCodePos->setText(window->cbbCodePos->text() + QStringLiteral("0"));
    EXPECT_EQ(data().RecordCount(), expected(1, [&](const QString &v) {
                  return v.contains(prefix + "0", Qt::CaseInsensitive);
              }));
}

} // namespace
