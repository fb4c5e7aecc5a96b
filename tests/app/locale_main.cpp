// The host's language whatever the system's: this binary runs under LANG=C (it
// sets it itself before Qt reads it) and checks that the host's start-up makes
// everything Chinese: the default locale, Qt's own dialog texts and the calendar
// pop-up's heads.

#include "app/hostlocale.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HostLocale, ChineseUnderACLocale)
{
#ifndef Q_OS_WIN
    // Windows takes the user's language from its settings, never from LANG: there the
    // test checks the Chinese texts on whatever the system is.
    ASSERT_EQ(QLocale::system().language(), QLocale::C) << "the test runs under LANG=C";
#endif
    ASSERT_TRUE(ym::app::InstallChineseLocale(*qApp))
        << "Qt's zh_CN translations are not installed (qt6-translations-l10n)";
    EXPECT_EQ(QLocale().name(), "zh_CN");
    EXPECT_EQ(QLocale().monthName(12), "十二月");

    // Qt's standard buttons come from its own translations.
    QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), "是(&Y)");

    // A calendar heads its columns 日 一 二 … as it shows.
    QCalendarWidget calendar;
    calendar.show();
    const QAbstractItemModel *days = calendar.findChild<QTableView *>()->model();
    QStringList heads;
    for (int column = 0; column < days->columnCount(); ++column)
        heads << days->data(days->index(0, column)).toString();
    EXPECT_TRUE(heads.contains("一") && heads.contains("日")) << heads.join(' ').toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("LANG", "C");
    qputenv("LC_ALL", "C");
    qunsetenv("LANGUAGE");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
