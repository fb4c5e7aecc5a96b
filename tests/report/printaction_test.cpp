// Printing the grid: the same page painter to a PDF file, to page images and inside
// the print preview.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "gridfixture.h"
#include "host/report/gridcells.h"
#include "host/report/printaction.h"
#include "host/report/reportui.h"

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

class PrintActionTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    reporttest::GridFixture fx{120};
};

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

TEST_F(PrintActionTest, PreviewShowsThePages)
{
    int previewPages = -1;
    QImage shot;
    ym::report::ScopedReportPresenter presenter(
        {{}, {}, [&](QDialog &dialog) {
             auto *preview = dialog.findChild<QPrintPreviewWidget *>();
             EXPECT_NE(qobject_cast<QPrintPreviewDialog *>(&dialog), nullptr);
             if (!preview)
                 return 0;
             dialog.resize(900, 700);
             dialog.show();
             preview->updatePreview();
             previewPages = preview->pageCount();
             shot = dialog.grab().toImage();
             dialog.reject();
             return 0;
         }});
    auto *action = new TRepPrintAction(fx.window.get());
    action->setSource(fx.grid);
    action->setTitle(QStringLiteral("债券违约公告"));
    action->setPreview(true);
    EXPECT_TRUE(action->Execute());
    EXPECT_GE(previewPages, 2);
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir(imageFolder(dir)).filePath(QStringLiteral("preview.png")));
}

} // namespace
