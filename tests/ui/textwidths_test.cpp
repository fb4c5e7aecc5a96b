// Remembered cell-text widths answer what measuring answers: the same text fits or is
// cut the same way, also after the font changed under the same texts.

#include "platform/ui/textwidths.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace ym::ui {
namespace {

TEST(TextWidthCache, AnswersAsFitCellTextAcrossFontChanges)
{
    QImage canvas(400, 100, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    QFont small = painter.font();
    small.setPointSize(9);
    QFont large = small;
    large.setPointSize(18);
    TextWidthCache cache;
    const QString texts[] = {QStringLiteral("12,345,678.0000"),
                             QStringLiteral("华夏银行股份有限公司"), QStringLiteral("2024-02-29")};
    for (const QFont &font : {small, large, small}) {
        painter.setFont(font);
        const QFontMetrics metrics(font);
        for (const QString &text : texts) {
            const int natural = metrics.horizontalAdvance(text);
            for (const int width : {natural, natural - 1, natural / 2}) {
                const FittedText expected = fitCellText(metrics, text, width, Qt::AlignRight);
                for (int again = 0; again < 2; ++again) { // measured, then remembered
                    const FittedText got = cache.fit(painter, text, width, Qt::AlignRight);
                    EXPECT_EQ(got.text, expected.text) << font.pointSize() << " " << width;
                    EXPECT_EQ(got.alignment, expected.alignment);
                }
            }
        }
    }
}

} // namespace
} // namespace ym::ui
