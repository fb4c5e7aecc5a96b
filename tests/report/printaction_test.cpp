// Printing the grid: the same page painter to a PDF file, to page images and inside
// the print preview.

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "gridfixture.h"
#include "host/report/gridcells.h"
#include "host/report/printaction.h"
#include "host/report/printpreview.h"
#include "host/report/reportui.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/readback.h"

#include <gtest/gtest.h>

using ym::report::TRepPrintAction;

namespace {

int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Where page images go: YM_REPORT_PNG_DIR when set (to look at them), else the
// test's temporary folder.
QString imageFolder(const QTemporaryDir &dir)
{
    const QString wanted = qEnvironmentVariable("YM_REPORT_PNG_DIR");
    if (wanted.isEmpty())
        return dir.path();
    QDir().mkpath(wanted);
    return wanted;
}

// Dark pixels in a band of the image: text was painted there.
int darkPixels(const QImage &image, int top, int bottom)
{
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

// The text of PDF pages as poppler's pdftotext reads it (first..last, 1-based; 0
// for all), the way a user's search or copy sees it.
QString pdfText(const QString &path, int first = 0, int last = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l")
             << QString::number(last);
    args << path << QStringLiteral("-");
    const ym::testsupport::ReadBack pdftotext =
        ym::testsupport::RunReader(QStringLiteral("pdftotext"), args);
    EXPECT_TRUE(pdftotext.finished) << pdftotext.err.toStdString();
    EXPECT_EQ(pdftotext.exitCode, 0) << pdftotext.err.toStdString();
    return QString::fromUtf8(pdftotext.out);
}

class PrintActionTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    reporttest::GridFixture fx{120};
};

TEST_F(PrintActionTest, PdfTextReadsBackHeadPageNumbersTitlesAndWholeAmounts)
{
    fx.dataSet->First();
    fx.dataSet->FieldByName(QStringLiteral("EN_SJJE"))->setValue(ym::Variant(99999999999.9999));
    TRepPrintAction action(fx.window.get());
    action.setSource(fx.grid);
    action.setTitle(QStringLiteral("债券违约公告"));
    action.OnGetHeadLine = [] {
        return ym::report::ListHeadLine(QStringLiteral("上交所"), QDate(2026, 1, 1),
                                        QDate(2026, 12, 31));
    };
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const int pages = action.PrintToPdf(pdf);
    ASSERT_GE(pages, 2);

    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(pdf, page, page);
        SCOPED_TRACE(page);
        EXPECT_TRUE(text.contains(QStringLiteral("债券违约公告")));
        EXPECT_TRUE(text.contains(QStringLiteral("市场：上交所")));
        EXPECT_TRUE(text.contains(QStringLiteral("违约日期：2026-01-01 至 2026-12-31")));
        EXPECT_TRUE(text.contains(QStringLiteral("打印时间：")));
        // pdftotext joins the foot's words; its blanks do not count.
        EXPECT_TRUE(QString(text)
                        .remove(QLatin1Char(' '))
                        .contains(QStringLiteral("第%1页/共%2页").arg(page).arg(pages)))
            << text.toStdString();
        // The ideographs come back as themselves, not as look-alike radicals.
        EXPECT_TRUE(text.contains(QStringLiteral("日期")));
        EXPECT_FALSE(text.contains(QChar(0x2F47))); // "⽇"
    }
    const QString first = pdfText(pdf, 1, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("99,999,999,999.9999"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("2,469,135.1234"))) << first.toStdString();
}

// The text in the order the file holds it, as a copy from a PDF viewer or a screen
// reader takes it: each title and each cell's Chinese comes whole, not scattered
// into one piece per character across the page.
TEST_F(PrintActionTest, PdfTextInTheFilesOwnOrderKeepsEachWordWhole)
{
    TRepPrintAction action(fx.window.get());
    action.setSource(fx.grid);
    action.setTitle(QStringLiteral("债券违约公告"));
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_GE(action.PrintToPdf(pdf), 1);
    const ym::testsupport::ReadBack raw = ym::testsupport::RunReader(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-raw"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
         QStringLiteral("1"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(raw.finished) << raw.err.toStdString();
    const QString text = QString::fromUtf8(raw.out);
    for (const QString &word :
         {QStringLiteral("市场代码"), QStringLiteral("证券名称"), QStringLiteral("市场类别"),
          QStringLiteral("撤销违约日期"), QStringLiteral("上交所"), QStringLiteral("深交所")})
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
}

// The PDF goes in beside the target and replaces it whole: a link there is replaced
// by the file, never written through into what it points at; a folder that cannot
// be written is said and leaves nothing.
TEST_F(PrintActionTest, PdfReplacesALinkAtTheTargetAndReportsAFolderItCannotWrite)
{
    ym::test::MsgBoxRecorder boxes;
    TRepPrintAction action(fx.window.get());
    action.setSource(fx.grid);
    const QString elsewhere = dir.filePath(QStringLiteral("someone-elses.txt"));
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(QFile::link(elsewhere, pdf));
    ASSERT_GE(action.PrintToPdf(pdf), 1);
    EXPECT_FALSE(QFileInfo(pdf).isSymLink());
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("市场代码")));
    QFile kept(elsewhere);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 2)
        << "no temporary file is left";
    EXPECT_TRUE(boxes.shown.empty());

    const QString missing = dir.filePath(QStringLiteral("missing/list.pdf"));
    EXPECT_EQ(action.PrintToPdf(missing), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("无法写入文件")))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(PrintActionTest, ColumnsWiderThanThePageContinueWithTheFrozenColumnsRepeated)
{
    // Wide columns: even a landscape page holds only a part of them.
    for (int c = 2; c < fx.grid->ColumnCount(); ++c)
        fx.grid->Column(c)->setWidth(420);
    TRepPrintAction action(fx.window.get());
    action.setSource(fx.grid);
    action.setTitle(QStringLiteral("债券违约公告"));
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    const int pages = action.PrintToPdf(pdf);
    ASSERT_GE(pages, 4); // two row pages, at least two column bands each

    const QString page1 = pdfText(pdf, 1, 1);
    const QString page2 = pdfText(pdf, 2, 2);
    // Both pages start with the frozen columns (market code, name) of the same rows.
    for (const QString &text : {page1, page2}) {
        EXPECT_TRUE(text.contains(QStringLiteral("市场代码")));
        EXPECT_TRUE(text.contains(QStringLiteral("证券名称")));
        EXPECT_TRUE(text.contains(QStringLiteral("ISIN00000")));
    }
    // The last column is not on the first page but on a following one.
    EXPECT_FALSE(page1.contains(QStringLiteral("撤销违约日期")));
    bool later = false;
    for (int page = 2; page <= pages && !later; ++page)
        later = pdfText(pdf, page, page).contains(QStringLiteral("撤销违约日期"));
    EXPECT_TRUE(later);
}

TEST_F(PrintActionTest, WideTablesGetSmallerTypeDownToEightPointsThenMorePages)
{
    QFont font = fx.grid->font();
    font.setPointSizeF(10);
    QImage device(1123, 794, QImage::Format_RGB32); // A4 landscape at 96 dpi
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QRectF page(0, 0, 1123, 794);
    struct Case
    {
        const char *name;
        int width; // of each of the five columns after the first
        bool smaller, eightPoints, morePages;
    };
    const Case cases[] = {
        {"fits", 100, false, false, false},
        {"a little too wide", 215, true, false, false},
        {"far too wide", 600, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i < fx.grid->ColumnCount(); ++i)
            fx.grid->Column(i)->setWidth(c.width);
        const ym::report::GridCells cells(*fx.grid, true);
        ym::report::GridReport report(cells, QStringLiteral("t"), font);
        report.layout(device, page);
        const double points = report.font().pointSizeF();
        EXPECT_GE(points, ym::report::MinReportPointSize);
        EXPECT_EQ(points < 10, c.smaller) << points;
        EXPECT_EQ(points == ym::report::MinReportPointSize, c.eightPoints) << points;
        EXPECT_EQ(report.columnBands() > 1, c.morePages);
    }
}

TEST(ReportFont, NeverBelowEightPointsAndWithoutRadicalAliases)
{
    // The cause of look-alike radicals in PDF text: this family maps radicals to the
    // ideographs' glyphs (when installed, as on the machines the product runs on).
    if (QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK SC"))) {
        EXPECT_TRUE(ym::report::FamilyAliasesRadicals(QStringLiteral("Noto Sans CJK SC")));
    }
    for (const double points : {6.0, 9.0, 12.0}) {
        QFont grid(QStringLiteral("Noto Sans CJK SC"));
        grid.setPointSizeF(points);
        const QFont font = ym::report::ReportFont(grid);
        EXPECT_GE(font.pointSizeF(), std::max(points, 8.0));
        EXPECT_FALSE(ym::report::FamilyAliasesRadicals(font.families().value(0)))
            << font.families().value(0).toStdString();
    }
}

TEST_F(PrintActionTest, PdfHasEveryRowOnNumberedPages)
{
    TRepPrintAction action(fx.window.get());
    action.setSource(fx.grid);
    action.setTitle(QStringLiteral("债券违约公告"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    printer.setOutputFileName(pdf);
    const int pages = action.PrintTo(printer);
    EXPECT_GE(pages, 2); // 120 rows do not fit one page
    EXPECT_EQ(pdfPageCount(pdf), pages);
}

TEST_F(PrintActionTest, WideColumnsTurnThePageToLandscape)
{
    const ym::report::GridCells cells(*fx.grid, true);
    struct Case
    {
        int extraWidth;
        QPageLayout::Orientation expected;
    };
    for (const Case c : {Case{0, QPageLayout::Portrait}, Case{600, QPageLayout::Landscape}}) {
        fx.grid->Column(1)->setWidth(100 + c.extraWidth);
        const ym::report::GridCells wide(*fx.grid, true);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.filePath(QStringLiteral("o%1.pdf").arg(c.extraWidth)));
        EXPECT_GT(ym::report::PrintGridCells(wide, QStringLiteral("t"), fx.grid->font(), printer),
                  0);
        EXPECT_EQ(printer.pageLayout().orientation(), c.expected) << c.extraWidth;
    }
}

TEST_F(PrintActionTest, PageImagesCarryTitleHeaderRowsAndPageNumber)
{
    fx.load(110); // the last page only partly filled
    const ym::report::GridCells cells(*fx.grid, true);
    const QSize a4Landscape(1123, 794); // 96 dpi
    const auto pages = ym::report::RenderGridPages(cells, QStringLiteral("债券违约公告"),
                                                   fx.grid->font(), a4Landscape, 96);
    ASSERT_GE(pages.size(), 2u);
    const QString folder = imageFolder(dir);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QImage &page = pages[i];
        ASSERT_TRUE(page.save(QDir(folder).filePath(QStringLiteral("page%1.png").arg(i + 1))));
        EXPECT_GT(darkPixels(page, 38, 90), 200) << "title and header on page " << i + 1;
        EXPECT_GT(darkPixels(page, page.height() - 60, page.height() - 38), 20)
            << "page number on page " << i + 1;
    }
    // The last page holds the remaining rows only: its lower half is blank table space.
    const QImage &last = pages.back();
    EXPECT_LT(darkPixels(last, last.height() / 2, last.height() - 80),
              darkPixels(pages.front(), last.height() / 2, last.height() - 80));
}

// The preview paints a page only when it shows and keeps only a few page images,
// however many pages the list has; it prints every page from the print dialog.
TEST_F(PrintActionTest, PreviewPaintsThePagesInViewAndPrintsThemAll)
{
    fx.load(3000);
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    int previewPages = -1, printed = -1;
    std::size_t keptAtMost = 0;
    QImage first, later;
    ym::report::ScopedReportPresenter presenter(
        {{}, {}, [&](QDialog &dialog) {
             if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
                 // The user picks a PDF file as the printer.
                 print->printer()->setOutputFormat(QPrinter::PdfFormat);
                 print->printer()->setOutputFileName(pdf);
                 return int(QDialog::Accepted);
             }
             auto *preview = qobject_cast<ym::report::ReportPreviewDialog *>(&dialog);
             EXPECT_NE(preview, nullptr);
             if (!preview)
                 return 0;
             dialog.resize(900, 700);
             dialog.show();
             first = dialog.grab().toImage();
             previewPages = preview->pageCount();
             keptAtMost = preview->renderedPages();
             // Through the pages as a reader pages through them.
             for (int step = 0; step < 20; ++step) {
                 QTest::keyClick(preview->pageView(), Qt::Key_PageDown);
                 preview->pageView()->viewport()->repaint();
                 keptAtMost = std::max(keptAtMost, preview->renderedPages());
             }
             EXPECT_GT(preview->currentPage(), 5);
             preview->showPage(previewPages - 1);
             later = dialog.grab().toImage();
             EXPECT_EQ(preview->currentPage(), previewPages - 1);
             printed = preview->printAll();
             return 0;
         }});
    auto *action = new TRepPrintAction(fx.window.get());
    action->setSource(fx.grid);
    action->setTitle(QStringLiteral("债券违约公告"));
    action->setPreview(true);
    EXPECT_TRUE(action->Execute());

    EXPECT_GE(previewPages, 50);
    EXPECT_GE(keptAtMost, 1u);
    EXPECT_LE(keptAtMost, 8u); // the pages on the screen, not all of them
    ASSERT_FALSE(first.isNull());
    first.save(QDir(imageFolder(dir)).filePath(QStringLiteral("preview.png")));
    later.save(QDir(imageFolder(dir)).filePath(QStringLiteral("preview-last.png")));
    EXPECT_GT(darkPixels(first, 100, 400), 1000); // the first page's head and rows

    EXPECT_EQ(printed, previewPages);
    EXPECT_EQ(pdfPageCount(pdf), previewPages);
    EXPECT_TRUE(pdfText(pdf, previewPages, previewPages).contains(QStringLiteral("ISIN02999")));
}

// A long print shows its progress; 取消 stops it, writes no file, and the preview
// stays open and usable.
TEST_F(PrintActionTest, CancellingALongPrintStopsItAndKeepsThePreview)
{
    fx.load(30000);
    const QString pdf = dir.filePath(QStringLiteral("cancelled.pdf"));
    int printed = -1, pagesAfter = -1;
    bool progressShown = false;
    ym::report::ScopedReportPresenter presenter(
        {{}, {}, [&](QDialog &dialog) {
             if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
                 print->printer()->setOutputFormat(QPrinter::PdfFormat);
                 print->printer()->setOutputFileName(pdf);
                 return int(QDialog::Accepted);
             }
             auto *preview = qobject_cast<ym::report::ReportPreviewDialog *>(&dialog);
             if (!preview)
                 return 0;
             dialog.show();
             // The user presses 取消 once the progress shows.
             QTimer cancel;
             QObject::connect(&cancel, &QTimer::timeout, [&] {
                 if (auto *progress = preview->findChild<QProgressDialog *>();
                     progress && progress->isVisible()) {
                     progressShown = true;
                     progress->cancel();
                 }
             });
             cancel.start(50);
             printed = preview->printAll();
             cancel.stop();
             preview->showPage(3);
             pagesAfter = preview->pageCount();
             return 0;
         }});
    TRepPrintAction action(fx.window.get());
    action.setSource(fx.grid);
    action.setTitle(QStringLiteral("债券违约公告"));
    action.setPreview(true);
    action.Execute();
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(printed, 0);
    EXPECT_GT(pagesAfter, 100);
    EXPECT_FALSE(QFile::exists(pdf) && pdfPageCount(pdf) == pagesAfter);
}

} // namespace
