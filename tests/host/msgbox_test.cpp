/*
 * Checks ymMsgBox in both of its modes. With a presenter installed, the call goes to that function
 * and returns its answer. Without one a real QMessageBox opens, and a table of flag values is
 * checked for icon, buttons, default button and returned number.
 */
#include "host/lib/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

TEST(ymMsgBox, PresenterAnswersAndRecords)
{
    struct Shown
    {
        QString text, caption;
        int flags;
    };
    std::vector<Shown> shown;
    // The earlier presenter is kept so that the end of the test can put it back.
    MsgBoxPresenter previous = SetMsgBoxPresenter([&](const QString &t, const QString &c, int f) {
        shown.push_back({t, c, f});
        return MsgBoxAnswer::Cancel;
    });
    EXPECT_FALSE(previous) << "no presenter before";
    EXPECT_EQ(ymMsgBox("请确认是否删除当前所选的记录？", "确认删除", 289), MsgBoxAnswer::Cancel);
    EXPECT_EQ(ymMsgBox("请选择市场代码", "提示", 48), MsgBoxAnswer::Cancel);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "确认删除");
    EXPECT_EQ(shown[1].text, "请选择市场代码");
    EXPECT_EQ(shown[1].flags, 48);

    {
        // Answers 1 where the outer one answers Cancel, so the results show which of the two was
        // asked.
        const ScopedMsgBoxPresenter inner([](const QString &, const QString &, int) { return 1; });
        EXPECT_EQ(ymMsgBox("x", "y", 289), 1);
    }
    EXPECT_EQ(ymMsgBox("z", "y", 16), MsgBoxAnswer::Cancel) << "the scope put the outer one back";
    // The returned presenter is the outer lambda. It refers to the local list, so it has to be
    // taken out before that list goes away.
    EXPECT_TRUE(SetMsgBoxPresenter(std::move(previous)));
}

struct BoxCase
{
    const char *name;
    // Parts added together: 289 is 256 + 32 + 1, for the second button as default, the question
    // icon, and OK with Cancel. 0x44 is 0x40 + 4, for the information icon and Yes with No.
    int flags;
    QMessageBox::Icon icon;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton;
    // How the box is answered: a button to click, or NoButton for Escape.
    QMessageBox::StandardButton press;
    // The number the caller gets: 1 for OK, 2 for Cancel, 7 for No.
    int answer;
};

// Parameterised tests print the case readably, not as its bytes.
void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.name;
}

class RealMessageBox : public testing::TestWithParam<BoxCase>
{
};

TEST_P(RealMessageBox, IconButtonsDefaultAndAnswer)
{
    const BoxCase &c = GetParam();
    // The findings are copied into locals because they are compared after the box has closed.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString text, caption;
    bool inspected = false;

    // Set up before the call, since ymMsgBox does not return until the box is answered. The timer
    // fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        inspected = true;
        icon = box->icon();
        text = box->text();
        caption = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            buttons.push_back(box->standardButton(b));
        if (QPushButton *d = box->defaultButton())
            defaultButton = box->standardButton(d);
        // Escape gives 2 where there is a Cancel button, and 1 on a box that has just OK.
        if (c.press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(c.press)->click();
    });
    const int answer = ymMsgBox("消息正文", "标题", c.flags);

    // Stops here if the timer found no message box, as the values below would then be mere
    // defaults.
    ASSERT_TRUE(inspected);
    EXPECT_EQ(text, "消息正文");
    EXPECT_EQ(caption, "标题");
    EXPECT_EQ(icon, c.icon);
    // The order of the buttons depends on the platform's layout, so both lists are sorted before
    // they are compared.
    std::sort(buttons.begin(), buttons.end());
    std::vector<QMessageBox::StandardButton> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(defaultButton, c.defaultButton);
    EXPECT_EQ(answer, c.answer);
}

using QMB = QMessageBox;
INSTANTIATE_TEST_SUITE_P(
    Flags, RealMessageBox,
    testing::Values(
        BoxCase{"Error16", 16, QMB::Critical, {QMB::Ok}, QMB::Ok, QMB::Ok, 1},
        BoxCase{"Warning48", 48, QMB::Warning, {QMB::Ok}, QMB::Ok, QMB::Ok, 1},
        BoxCase{"Warning48Escape", 48, QMB::Warning, {QMB::Ok}, QMB::Ok, QMB::NoButton, 1},
        BoxCase{
            "Confirm289Ok", 289, QMB::Question, {QMB::Ok, QMB::Cancel}, QMB::Cancel, QMB::Ok, 1},
        BoxCase{"Confirm289Cancel",
                289,
                QMB::Question,
                {QMB::Ok, QMB::Cancel},
                QMB::Cancel,
                QMB::Cancel,
                2},
        BoxCase{"Confirm289Escape",
                289,
                QMB::Question,
                {QMB::Ok, QMB::Cancel},
                QMB::Cancel,
                QMB::NoButton,
                2},
        BoxCase{
            "YesNoInformation", 0x44, QMB::Information, {QMB::Yes, QMB::No}, QMB::Yes, QMB::No, 7}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
