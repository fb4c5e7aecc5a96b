// The host's 导入… command and its preview, as a user drives them: real widgets on
// the offscreen platform, the real server on a temporary SQLite database.

#include "app/import/importdialog.h"
#include "app/import/importmenu.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/serverfixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using ym::app::ImportDialog;

class ImportDialogTest : public testing::Test
{
protected:
    ym::test::ServerFixture fixture{QStringLiteral("admin")};
    QTemporaryDir dir;

    // The first bond of the sample: market code and category.
    std::pair<QString, QString> bond()
    {
        // The fixed order makes every call pick the same bond, so rows built by separate calls
        // belong together.
        const QVariantList row = fixture.queryRow(QStringLiteral(
            "SELECT vc_isin, l_sclb FROM securities WHERE zqlb = 2 ORDER BY l_zqnm LIMIT 1"));
        return {row.value(0).toString(), row.value(1).toString()};
    }

    // A CSV file of the rows (after the header), as a clerk's register would be.
    QString csv(const QStringList &rows)
    {
        // Every call writes to the same path, so a second call replaces the register an earlier
        // dialog was given.
        const QString path = dir.filePath(QStringLiteral("register.csv"));
        // Binary mode keeps the line ends as written on every platform. The stream closes when the
        // function returns, so the file is complete before a dialog reads it.
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << "市场代码,市场类别,日期,信息发布日期,违约日期,违约进度,备注\n";
        for (const QString &row : rows)
            out << row.toStdString() << "\n";
        return path;
    }

    // A row that passes every check. Only the 违约日期 varies, so it is what tells one test row from
    // another.
    QString goodRow(const QString &wyrq)
    {
        const auto [isin, sclb] = bond();
        return isin + "," + sclb + ",2031-01-05,2031-01-04," + wyrq + ",201,导入";
    }

    // Counts by 违约日期, the one field goodRow varies: 0 means the row was not written, 1 that it was
    // written once.
    int stored(const QString &wyrq)
    {
        return fixture
            .queryValue(QStringLiteral("SELECT COUNT(*) FROM dovarn_announcement WHERE D_WYRQ = ?"),
                        {wyrq})
            .toInt();
    }

    // A picture of the dialog for looking at, when YM_SCREENSHOTS names a folder.
    static void saveShot(QWidget &widget, const char *name)
    {
        const QString folder = qEnvironmentVariable("YM_SCREENSHOTS");
        if (!folder.isEmpty())
            widget.grab().save(folder + u'/' + QLatin1String(name));
    }

    static QString summaryOf(ImportDialog &dialog)
    {
        return dialog.findChild<QLabel *>(QStringLiteral("summary"))->text();
    }
    static QPushButton *button(ImportDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Shows the dialog and waits for the preview it starts by itself.
    static void showAndPreview(ImportDialog &dialog)
    {
        dialog.show();
        // An empty summary means the check has not begun, and one starting with 正在 that it is
        // still running. The wait keeps processing events, so the dialog can go on working
        // meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!summaryOf(dialog).startsWith(QStringLiteral("正在")) &&
                                     !summaryOf(dialog).isEmpty(),
                                 10000);
    }
};

TEST_F(ImportDialogTest, PreviewsThenWritesWhenImportIsPressed)
{
    ASSERT_TRUE(fixture.isOpen());
    ImportDialog dialog(fixture.server(), csv({goodRow(QStringLiteral("2031-01-01")),
                                               goodRow(QStringLiteral("2031-01-02"))}));
    showAndPreview(dialog);
    EXPECT_EQ(
        summaryOf(dialog),
        QStringLiteral("新增 2 条，更新 0 条，未变 0 条，拒绝 0 条。检查通过，按“导入”写入。"));
    EXPECT_EQ(stored(QStringLiteral("2031-01-01")), 0); // the preview wrote nothing
    QPushButton *import = button(dialog, "import");
    ASSERT_TRUE(import->isEnabled());
    saveShot(dialog, "import-preview.png");

    // The results are read straight after the click, so the write must be complete by the time the
    // click handler returns.
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("2031-01-01")), 1);
    EXPECT_EQ(stored(QStringLiteral("2031-01-02")), 1);
    EXPECT_EQ(dialog.findChild<QProgressBar *>(QStringLiteral("progress"))->value(), 100);
}

TEST_F(ImportDialogTest, ListsEveryRefusedRowAndOffersNoImport)
{
    const auto [isin, sclb] = bond();
    ImportDialog dialog(fixture.server(),
                        csv({goodRow(QStringLiteral("2031-01-01")),
                             isin + "," + sclb + ",2031-13-05,2031-01-04,2031-01-03,201,",
                             isin + "," + sclb + ",2031-01-05,2031-01-04,2031-01-04,299,"}));
    showAndPreview(dialog);
    EXPECT_TRUE(summaryOf(dialog).startsWith(
        QStringLiteral("新增 1 条，更新 0 条，未变 0 条，拒绝 2 条。有被拒绝的行")))
        << summaryOf(dialog).toStdString();
    EXPECT_FALSE(button(dialog, "import")->isEnabled());
    const QAbstractItemModel *issues =
        dialog.findChild<QTableView *>(QStringLiteral("issues"))->model();
    ASSERT_EQ(issues->rowCount(), 2);
    EXPECT_EQ(issues->headerData(2, Qt::Horizontal).toString(), QStringLiteral("原因"));
    EXPECT_EQ(issues->index(0, 0).data().toInt(), 3);
    EXPECT_EQ(issues->index(0, 1).data().toString(), QStringLiteral("日期"));
    EXPECT_EQ(issues->index(1, 0).data().toInt(), 4);
    EXPECT_EQ(issues->index(1, 1).data().toString(), QStringLiteral("违约进度"));
    EXPECT_TRUE(issues->index(1, 2).data().toString().contains(QStringLiteral("不在代码表中")));
    saveShot(dialog, "import-refused.png");
    // The good row is not stored either: a single refused row holds back the whole file.
    EXPECT_EQ(stored(QStringLiteral("2031-01-01")), 0);
}

TEST_F(ImportDialogTest, StoredRecordsNeedTheUpdateOptionAndCancelWritesNothing)
{
    const QString path = csv({goodRow(QStringLiteral("2031-01-01"))});
    {
        // Stores the record first, in a dialog of its own that is gone before the register is
        // rewritten below.
        ImportDialog first(fixture.server(), path);
        showAndPreview(first);
        ASSERT_TRUE(first.write());
    }
    // The same file now holds the stored record and a new one, so the check meets both kinds at
    // once.
    ImportDialog dialog(fixture.server(), csv({goodRow(QStringLiteral("2031-01-01")),
                                               goodRow(QStringLiteral("2031-01-02"))}));
    showAndPreview(dialog);
    EXPECT_FALSE(button(dialog, "import")->isEnabled());
    // Ticking the option checks the file again: the stored row is now unchanged.
    auto *update = dialog.findChild<QCheckBox *>(QStringLiteral("update"));
    // Clicks near the left edge, where the box itself is drawn. The widget may be wider than its
    // label, and a click at its centre could then miss the part that reacts.
    QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(8, update->height() / 2));
    ASSERT_TRUE(update->isChecked());
    EXPECT_EQ(
        summaryOf(dialog),
        QStringLiteral("新增 1 条，更新 0 条，未变 1 条，拒绝 0 条。检查通过，按“导入”写入。"));

    // 取消 while writing: the write stops and nothing is written.
    QTimer::singleShot(0, &dialog, [&dialog] {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cancel")),
                          Qt::LeftButton);
    });
    // The zero timer cannot fire before events are processed, so the click on 取消 arrives while
    // write() is running. This works only as long as write() lets events through during its work.
    EXPECT_FALSE(dialog.write());
    EXPECT_TRUE(dialog.report().cancelled);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(summaryOf(dialog), QStringLiteral("已取消，未写入任何数据。"));
    EXPECT_EQ(stored(QStringLiteral("2031-01-02")), 0);

    // Escape (closing) while writing cancels the write first; the dialog stays open.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // A second write from the same dialog also shows that a cancelled one leaves it usable. The
    // record is still new, so there is something to write and to cancel.
    EXPECT_FALSE(dialog.write());
    EXPECT_TRUE(dialog.report().cancelled);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(stored(QStringLiteral("2031-01-02")), 0);
}

TEST_F(ImportDialogTest, TheMenuCommandAsksForAFileAndRefusesAViewer)
{
    QMainWindow window;
    // Counts the calls of the callback given to the command, by which the host's list would be
    // loaded again.
    int reloaded = 0;
    QAction *action = ym::app::addImportAction(window.menuBar()->addMenu(QStringLiteral("文件")),
                                               fixture.server(), [&reloaded] { ++reloaded; });
    EXPECT_EQ(action->text(), QStringLiteral("导入…"));
    const QString path = csv({goodRow(QStringLiteral("2031-01-01"))});
    int asked = 0;
    // Installs a chooser that answers without a file dialog and keeps the one it replaces. The
    // lambda refers to locals of this test, so the old chooser has to be put back before they go
    // out of scope.
    const auto before = ym::app::setImportFileChooser([&](QWidget *) {
        ++asked;
        // The preview opens modally: press 导入 once it has checked the file.
        QTimer::singleShot(0, [] {
            // The timer is set before the chooser returns, when the preview does not exist yet, so
            // its handler first waits for a modal widget to appear.
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 5000);
            auto *dialog = qobject_cast<ImportDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // The button stays disabled until the preview has passed the file; a click before that
            // would do nothing.
            QTRY_VERIFY_WITH_TIMEOUT(
                dialog->findChild<QPushButton *>(QStringLiteral("import"))->isEnabled(), 10000);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("import")),
                              Qt::LeftButton);
        });
        return path;
    });
    // Returns only after the modal preview has closed, so the counters and the database can be
    // checked at once.
    action->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(stored(QStringLiteral("2031-01-01")), 1);

    // The user changes on the running server while the action stays the same, so the right has to
    // be looked up at each trigger and not once when the command is added.
    fixture.server().setCurrentUser(QStringLiteral("viewer"));
    // Made only now, so the single box expected below can come from nothing but the refusal.
    ym::test::MsgBoxRecorder boxes;
    action->trigger();
    EXPECT_EQ(asked, 1); // no file asked for
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("没有导入债券违约公告的权限")));
    ym::app::setImportFileChooser(before);
}

} // namespace
