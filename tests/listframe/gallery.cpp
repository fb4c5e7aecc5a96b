// listframe-gallery: a list frame over a generated list with multi-select,
// verification, serial numbers, sorting and find switched on, so that every painted
// state and the find dialog can be tried by hand.
//
//   listframe-gallery [--rows N] [--screenshot FILE]
//
// With --screenshot the window is rendered (offscreen works) into FILE as PNG and the
// program exits.

#include "listframe/baselistframe.h"

#include "module/appearance.h"
#include "platform/ado/recordset.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/dbgrideh.h"
#include "tests/support/appearancecolours.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <iostream>
#include <string>

namespace {

using ym::ado::FieldDef;
using ym::ado::FieldType;

// Every value follows from the record index alone, so a refresh yields the same list again and the
// codes 600000, 600007, 600014 and so on stay usable as keys.
ym::ado::RecordSetPtr generate(int count)
{
    FieldDef amount{"EN_SJJE", FieldType::Decimal};
    amount.precision = 18;
    amount.scale = 4;
    ym::ado::RecordSetBuilder builder(
        {FieldDef{"VC_ZQDM", FieldType::Text}, FieldDef{"VC_ZQJC", FieldType::Text},
         FieldDef{"L_SCLB", FieldType::Int16}, FieldDef{"D_WYRQ", FieldType::Date}, amount,
         FieldDef{"state", FieldType::Int16}, FieldDef{"VC_LLR", FieldType::Text},
         FieldDef{"VC_FHR", FieldType::Text}});
    const char *names[] = {"华夏债券", "违约测试债", "长江电力债", "城投债", "中票违约"};
    builder.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        builder.appendRow();
        builder.setText(0, std::to_string(600000 + i * 7));
        builder.setText(1, std::string(names[i % 5]) + std::to_string(i + 1));
        builder.setInt(2, 1 + i % 3);
        // Days stop at 28, which exists in every month, because the result of makeDate is
        // dereferenced without a check.
        builder.setDate(3, *ym::makeDate(2023, 1 + i % 12, 1 + i % 28));
        // The unscaled value carries four decimals: record index 1 gives 12345678, which is
        // 1234.5678. The cast makes the product 64 bits wide, and the remainder keeps amounts
        // below ten million.
        builder.setDecimalUnscaled(4, std::int64_t(i) * 12345678 % 100000000000LL);
        builder.setInt(5, i % 6);
        builder.setText(6, i % 2 ? "admin" : "user1");
        // Each third record, starting with the first, gets an empty text here.
        builder.setText(7, i % 3 ? "admin" : "");
    }
    return builder.finish();
}

void paintColours()
{
    // The block has to be open before its colours can be read. Colours already there are kept; the
    // defaults go in only when both row colours are zero.
    OpenAppearanceBlock(ApplicationHandle());
    if (RowColor() == 0 && EvenRowColor() == 0) // a block no host has filled
        ym::test::writeAppearanceColours({0x00FFFFFF, 0x00F4EEE8, 0x00F0C890, 0x000000D0});
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("records to generate"),
                                  QStringLiteral("N"), QStringLiteral("200"));
    QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                  QStringLiteral("render the window into FILE (PNG) and exit"),
                                  QStringLiteral("FILE"));
    parser.addOption(rowsOption);
    parser.addOption(shotOption);
    // Ends the program itself for --help and for unknown options.
    parser.process(app);

    paintColours();
    QWidget window;
    window.setWindowTitle(QStringLiteral("列表框架示例"));
    window.resize(900, 520);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *toolBar = new QToolBar(&window);
    layout->addWidget(toolBar);
    auto *frame = new ym::listframe::TBaseListFrame(&window);
    layout->addWidget(frame);

    // Text that is not a number reads as 0, so "--rows abc" and "--rows -5" both give one record.
    const int count = std::max(parser.value(rowsOption).toInt(), 1);
    auto *dataSet = new ym::ui::TADODataSet(frame);
    // Runs at every refresh, hence the captures by value. The format is set after the new record
    // set is in place; field 4 is EN_SJJE, the fifth field in generate.
    frame->OnRefresh = [dataSet, count](ym::ui::TADODataSet *&handed) {
        dataSet->setRecordset(generate(count));
        dataSet->Fields(4)->setDisplayFormat(QStringLiteral("#,##0.0000"));
        handed = dataSet;
    };
    // Specs use the key=value language that ParseColumnSpec reads. The remaining fields of the
    // records get no column here.
    const struct
    {
        const char *field;
        const char *spec;
    } columns[] = {
        {"VC_ZQDM", "width=80;title=证券代码;align=left"},
        {"VC_ZQJC", "width=120;title=证券名称;align=left"},
        {"L_SCLB", "width=70;title=市场类别;align=center"},
        {"D_WYRQ", "width=90;title=违约日期;align=center"},
        {"EN_SJJE", "width=130;title=涉及金额;align=right"},
    };
    for (const auto &column : columns)
        frame->ApplyColumnSpec(frame->FindColumn(QString::fromLatin1(column.field), true),
                               QString::fromUtf8(column.spec));
    auto *market = frame->FindColumn(QStringLiteral("L_SCLB"), false);
    // Keys and texts pair up by position: 1 shows 上交所, 2 深交所, 3 银行间. The generated values 1 to 3
    // are all covered.
    market->setKeyList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    market->setPickList(
        {QStringLiteral("上交所"), QStringLiteral("深交所"), QStringLiteral("银行间")});

    // Makes the code the record key, which is why the handlers and the selection below deal in
    // codes such as 600007.
    frame->setLookField(QStringLiteral("VC_ZQDM"));
    frame->setbShowSerialNO(true);
    frame->setMultiSelect(true);
    frame->setVerifyEnabled(true);
    frame->setVerifyModes(ym::listframe::vmUndo | ym::listframe::vmUnVerify);
    frame->setColVisibility(true);
    frame->setSortEnabled(true);
    // The null test comes first, so a null key is refused without being turned into text. Codes
    // ending in 3 come up once in ten records, the first being 600063.
    frame->OnCanSelect = [](const ym::Variant &key, bool &can) {
        can = !key.isNull() && key.toString().back() != '3'; // some records refuse
    };
    // Builds a handler that prints its word and the record key. It keeps only the pointer to the
    // word, so callers must pass text that outlives the frame, as the literals below do.
    const auto note = [](const char *what) {
        return [what](const ym::Variant &key) {
            std::cout << what << ' ' << key.toString() << '\n';
            return false;
        };
    };
    frame->setOnOpenNode(note("view"));
    frame->OnEditNode = note("edit");
    frame->OnDelNode = note("delete");
    frame->OnVerifyNode = note("verify");
    for (ym::ui::TAction *action : {frame->acVerify, frame->acUndo, frame->acUnVerify})
        action->setEnabled(true);
    for (ym::ui::TAction *action :
         {frame->acOpen, frame->acAdd, frame->acEdit, frame->acDel, frame->acVerify,
          frame->acRefresh, frame->acFind, frame->acClose})
        toolBar->addAction(action);

    frame->RefreshData();
    // Codes of the second, fourth and sixth records, put straight into the selection so that
    // selected rows can be seen, also in a screenshot, without a click.
    for (const char *key : {"600007", "600021", "600035"})
        frame->SelectedIDs()->Add(ym::Variant(key));
    window.show();

    if (parser.isSet(shotOption)) {
        // Lets the pending show and layout events run before the window is grabbed, since this
        // path never enters app.exec().
        QApplication::processEvents();
        const QString file = parser.value(shotOption);
        if (!window.grab().save(file, "PNG")) {
            std::cerr << "cannot write " << file.toStdString() << '\n';
            return 1;
        }
        return 0;
    }
    return app.exec();
}
