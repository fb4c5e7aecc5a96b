// The edit dialog on a 1600 x 1000 screen at the scale factors 1.0, 1.5 and 2.0.
// A scale factor belongs to a process, so each runs as a child of this binary: it
// opens the add dialog, checks that the dialog lies within the screen and that every
// box can be seen once it has the focus (the body scrolls to it), and saves the
// dialog's screenshot in the tests' output folder of the build.

#include "announcements/showdovarnedit.h"
#include "dialogs/basedialogform.h"
#include "host/lib/combobox.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/offscreenscreen.h"
#include "tests/support/serverfixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr const char *kChildShot = "YM_EDIT_DIALOG_SCALE_SHOT";

TEST(EditDialogScale, FitsA1600By1000ScreenAtEachScaleFactor)
{
    if (!qEnvironmentVariableIsEmpty(kChildShot))
        GTEST_SKIP() << "the child's own run";
    const QString output = QStringLiteral(YM_TEST_OUTPUT_DIR);
    ASSERT_TRUE(QDir().mkpath(output));
    for (const char *factor : {"1.0", "1.5", "2.0"}) {
        SCOPED_TRACE(factor);
        const QString shot =
            QDir(output).filePath(QStringLiteral("editdialog-scale-%1.png").arg(factor));
        QFile::remove(shot);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
        env.insert(QString::fromLatin1(kChildShot), shot);
        QProcess child;
        ym::test::useOffscreenScreen(child, env, QSize(1600, 1000), output);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=EditDialogScaleChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        const QImage image(shot);
        ASSERT_FALSE(image.isNull()) << shot.toStdString();
        // In the screen's pixels: never larger than the screen.
        EXPECT_LE(image.width(), 1600);
        EXPECT_LE(image.height(), 1000);
    }
}

TEST(EditDialogScaleChild, OpensWithinTheScreenWithEveryBoxInReach)
{
    const QString shot = qEnvironmentVariable(kChildShot);
    if (shot.isEmpty())
        GTEST_SKIP() << "runs as a child of EditDialogScale";
    ym::test::ServerFixture server{QStringLiteral("admin")};
    ym::test::MsgBoxRecorder boxes;
    auto dialog = ym::dlg::TBaseDialogForm::Create<ym::dovarn::TShowdovarn_edit>();
    dialog->SetMode(ym::dovarn::TShowdovarn_edit::ModeAdd);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

    const QRect area = dialog->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(dialog->frameGeometry()))
        << "frame " << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height()
        << " on " << area.width() << "x" << area.height();
    for (QPushButton *button : {dialog->BBtnOK, dialog->BBtnCancel})
        EXPECT_TRUE(dialog->rect().contains(
            QRect(button->mapTo(dialog.get(), QPoint(0, 0)), button->size())))
            << button->text().toStdString();

    // Every box, once it has the focus, lies wholly in the visible part of the body.
    QWidget *viewport = dialog->sbBody->viewport();
    for (QWidget *box : ym::dlg::TBaseDialogForm::ControlsByPosition(dialog->pnlBody)) {
        if (!(box->focusPolicy() & Qt::TabFocus) && !box->focusProxy())
            continue;
        box->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QRect shown(box->mapTo(viewport, QPoint(0, 0)), box->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << box->objectName().toStdString();
    }
    dialog->cbbscdm->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog->grab().save(shot));
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
