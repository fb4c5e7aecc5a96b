#pragma once

// The list's grid over grid rows (gridrows.h), set up as the list frame sets it up:
// the market and flag columns show their captions, the amounts "#,##0.0000", and the
// columns are fitted to what they show.

#include "bench/support/gridrows.h"

#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/columnfit.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

namespace ym::bench {

struct ListGrid
{
    ui::TADODataSet ds;
    ui::TDataSource source;
    ui::TDBGridEh grid;

    ListGrid(const ado::RecordSetPtr &rows, int columnWidth, int frozenColumns = 0)
    {
        ds.setEnableBCD(false); // amounts as float fields, as the list has them
        source.setDataSet(&ds);
        grid.setDataSource(&source);
        for (const char *name : kGridFields) {
            ui::TColumnEh *column = grid.AddColumn(name);
            column->setWidth(columnWidth);
            column->setTitleCaption(name);
        }
        grid.Column(3)->setKeyList({"1", "2", "3"});
        grid.Column(3)->setPickList({"上交所", "深交所", "银行间"});
        grid.Column(8)->setKeyList({"0", "1"});
        grid.Column(8)->setPickList({"是", "否"});
        grid.setFrozenCols(frozenColumns);
        ds.setRecordset(rows);
        for (const char *f : {"EN_YFBXJE", "EN_YFLXJE", "EN_SJJE"})
            ds.FieldByName(f)->setDisplayFormat("#,##0.0000");
        grid.ColumnFitting().applyPending();
    }
};

} // namespace ym::bench
