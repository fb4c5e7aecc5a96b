#pragma once

// A list frame over a small in-memory list: the "server" is a vector of rows that the
// refresh handler turns into a new record set on every reload, so tests can add and
// delete rows between reloads. The appearance block is open with known colours.

#include "listframe/baselistframe.h"

#include "module/appearance.h"
#include "platform/ado/recordset.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "tests/support/appearancecolours.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ym::test {

struct ListRow
{
    int id;
    std::string name;
    int state;
    int code; // shown through a pick list in some tests
};

// The colours the block holds while a test runs (0x00BBGGRR).
inline constexpr std::uint32_t kRowColor = 0x00FFFFFF;       // white
inline constexpr std::uint32_t kEvenRowColor = 0x00E0F0E0;   // pale green
inline constexpr std::uint32_t kHighlightColor = 0x00FFC080; // light blue
inline constexpr std::uint32_t kStateTextColor = 0x000000FF; // red

inline void WriteAppearanceColours()
{
    writeAppearanceColours({kRowColor, kEvenRowColor, kHighlightColor, kStateTextColor});
}

inline ym::ado::RecordSetPtr MakeRecords(const std::vector<ListRow> &rows)
{
    using ym::ado::FieldDef;
    using ym::ado::FieldType;
    ym::ado::RecordSetBuilder builder(
        {FieldDef{"ID", FieldType::Int32}, FieldDef{"NAME", FieldType::Text},
         FieldDef{"state", FieldType::Int32}, FieldDef{"CODE", FieldType::Int32}});
    for (const ListRow &row : rows) {
        builder.appendRow();
        builder.setInt(0, row.id);
        builder.setText(1, row.name);
        builder.setInt(2, row.state);
        builder.setInt(3, row.code);
    }
    return builder.finish();
}

class FrameFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteAppearanceColours();
        for (int i = 1; i <= 8; ++i)
            rows.push_back({i * 10, "name" + std::to_string(i), i % 6, i % 3});
        frame = std::make_unique<ym::listframe::TBaseListFrame>();
        frame->resize(600, 400);
        dataSet = new ym::ui::TADODataSet(frame.get());
        frame->OnRefresh = [this](ym::ui::TADODataSet *&ds) {
            ++refreshCount;
            dataSet->setRecordset(MakeRecords(rows));
            ds = dataSet;
        };
        for (const char *field : {"ID", "NAME", "state", "CODE"})
            frame->FindColumn(QString::fromLatin1(field), true)
                ->setTitleCaption(QString::fromLatin1(field));
        frame->setLookField(QStringLiteral("ID"));
        frame->show();
        frame->RefreshData();
        QApplication::processEvents();
    }

    void TearDown() override { frame.reset(); }

    ym::ui::TDBGridEh *grid() const { return frame->DBGridEh1; }
    int currentId() const { return int(frame->GetCurrentNodeID().asInt()); }

    // The centre of a data cell (0-based record and column), scrolled into sight, in
    // the coordinates of the grid's viewport, and that viewport.
    std::pair<QWidget *, QPoint> cell(int row, int column) const
    {
        const QModelIndex index = grid()->model()->index(row, column);
        static_cast<QTableView *>(grid())->scrollTo(index);
        return {grid()->viewport(), grid()->visualRect(index).center()};
    }

    void click(int row, int column, Qt::KeyboardModifiers mods = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        const auto [widget, pos] = cell(row, column);
        QTest::mouseClick(widget, button, mods, pos);
        QApplication::processEvents();
    }

    std::vector<int> selectedIds() const
    {
        std::vector<int> ids;
        if (const auto *selected = frame->SelectedIDs()) {
            for (int i = 0; i < selected->Count(); ++i)
                ids.push_back(int(selected->Get(i).asInt()));
        }
        return ids;
    }

    std::vector<ListRow> rows;
    std::unique_ptr<ym::listframe::TBaseListFrame> frame;
    ym::ui::TADODataSet *dataSet = nullptr;
    int refreshCount = 0;
};

} // namespace ym::test
