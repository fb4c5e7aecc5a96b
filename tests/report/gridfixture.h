#pragma once

// A data grid over an announcement-shaped record set, as the list shows it: a code
// column with a pick list, dates, an amount with its display format, a hidden
// column and two frozen leading columns.

#include <QString>
#include <QWidget>

#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/column.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbgrideh.h"
#include "platform/ui/field.h"

#include <memory>
#include <string>

namespace reporttest {

// Row i: VC_ISIN "ISIN<i, 5 digits>", VC_ZQJC "债券<i>", L_SCLB 1 + i % 2 (上交所 /
// 深交所), D_WYRQ 2023-01-01 + i, EN_SJJE (i + 1) * 1234567.5 + 0.1234, D_CXWY Null
// for even rows and 2023-06-01 for odd ones, VC_BZ "备注<i>" (hidden column).
inline ym::ado::RecordSetPtr announcementRows(int rows)
{
    using ym::ado::FieldType;
    std::vector<ym::ado::FieldDef> fields{{"VC_ISIN", FieldType::Text},
                                          {"VC_ZQJC", FieldType::Text},
                                          {"L_SCLB", FieldType::Int32},
                                          {"D_WYRQ", FieldType::Date},
                                          {"EN_SJJE", FieldType::Decimal, 18, 4},
                                          {"D_CXWY", FieldType::Date},
                                          {"VC_BZ", FieldType::Text}};
    ym::ado::RecordSetBuilder b(fields);
    b.reserve(std::size_t(rows));
    const double day0 = ym::makeDate(2023, 1, 1)->days;
    const double withdrawn = ym::makeDate(2023, 6, 1)->days;
    for (int i = 0; i < rows; ++i) {
        b.appendRow();
        char isin[16];
        std::snprintf(isin, sizeof isin, "ISIN%05d", i);
        b.setText(0, isin);
        b.setText(1, "债券" + std::to_string(i));
        b.setInt(2, 1 + i % 2);
        b.setDate(3, ym::DateTime{day0 + i});
        b.setDecimalUnscaled(4, std::int64_t(i + 1) * 12345675000 + 1234);
        if (i % 2 == 1)
            b.setDate(5, ym::DateTime{withdrawn});
        b.setText(6, "备注" + std::to_string(i));
    }
    return b.finish();
}

struct GridFixture
{
    explicit GridFixture(int rows)
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 400);
        dataSet = new ym::ui::TADODataSet(window.get());
        dataSet->setEnableBCD(false); // amounts as float fields, as the list has them
        source = new ym::ui::TDataSource(window.get());
        source->setDataSet(dataSet);
        grid = new ym::ui::TDBGridEh(window.get());
        grid->resize(900, 400);
        grid->setDataSource(source);
        struct Spec
        {
            const char *field;
            const char *title;
            int width;
            Qt::Alignment align;
        };
        const Spec specs[] = {
            {"VC_ISIN", "市场代码", 120, Qt::AlignLeft},
            {"VC_ZQJC", "证券名称", 100, Qt::AlignLeft},
            {"L_SCLB", "市场类别", 80, Qt::AlignHCenter},
            {"D_WYRQ", "违约日期", 100, Qt::AlignHCenter},
            {"EN_SJJE", "涉及金额", 130, Qt::AlignRight},
            {"D_CXWY", "撤销违约日期", 100, Qt::AlignHCenter},
            {"VC_BZ", "备注", 160, Qt::AlignLeft},
        };
        for (const Spec &s : specs) {
            ym::ui::TColumnEh *c = grid->AddColumn(QString::fromUtf8(s.field));
            c->setTitleCaption(QString::fromUtf8(s.title));
            c->setWidth(s.width);
            c->setAlignment(s.align);
        }
        grid->ColumnByFieldName(QStringLiteral("L_SCLB"))->setKeyList({"1", "2"});
        grid->ColumnByFieldName(QStringLiteral("L_SCLB"))
            ->setPickList({QStringLiteral("上交所"), QStringLiteral("深交所")});
        grid->ColumnByFieldName(QStringLiteral("VC_BZ"))->setVisible(false);
        grid->setFrozenCols(2);
        load(rows);
    }

    void load(int rows)
    {
        dataSet->setRecordset(announcementRows(rows));
        dataSet->FieldByName(QStringLiteral("EN_SJJE"))
            ->setDisplayFormat(QStringLiteral("#,##0.0000"));
    }

    std::unique_ptr<QWidget> window;
    ym::ui::TADODataSet *dataSet = nullptr;
    ym::ui::TDataSource *source = nullptr;
    ym::ui::TDBGridEh *grid = nullptr;
};

} // namespace reporttest
