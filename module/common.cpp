/*
 * Resolves exports of the host libraries by name on each call and turns their answers, or the
 * server's, into key and caption lists, dates and combo box items. The overloads on string lists
 * do the work; those on a combo box run them into temporary lists and hand both over in a single
 * SetItems call. GetAccountDate builds on GetDBDate, which has the local clock to fall back on.
 * FillStockList sends a parameter document to the server, reads the reply into a record set and
 * walks it once. Nothing is kept between calls.
 */
#include "module/common.h"

#include "host/dll/ymcommon.h"
#include "host/dll/ymskin.h"
#include "host/lib/combobox.h"
#include "host/lib/dates.h"
#include "host/lib/inifile.h"
#include "host/lib/msgbox.h"
#include "host/tb/dataservice.h"
#include "host/tb/libproc.h"
#include "host/tb/recordsetxml.h"
#include "host/tb/xmloperator.h"
#include "module/appearance.h"

#include <algorithm>
#include <cmath>

namespace {

const std::string CommonLibrary = "ymCommon";
const std::string SkinLibrary = "ymSkin";

bool isAccountSetDictionary(const QString &name)
{
    return name == QStringLiteral("用户账套") || name == QStringLiteral("基金账套") ||
           name == QStringLiteral("管理账套");
}

QString marketSuffix(const ym::Variant &scbm, const ym::Variant &sclb)
{
    // A non-null scbm wins whatever sclb says. Otherwise 2 gives "(SZ)", while 7, or a value that
    // does not convert to a number, is shown as its own text in parentheses.
    if (!scbm.isNull())
        return QLatin1Char('(') + QString::fromStdString(scbm.toString()) + QLatin1Char(')');
    switch (sclb.toInt().value_or(0)) {
    case 1:
        return QStringLiteral("(SH)");
    case 2:
        return QStringLiteral("(SZ)");
    case 3:
        return QStringLiteral("(YH)");
    default:
        return QLatin1Char('(') + QString::fromStdString(sclb.toString()) + QLatin1Char(')');
    }
}

// A field's value at the current record; Null when the answer has no such field.
ym::Variant fieldValue(const ym::ado::RecordSet &records, int field)
{
    return field < 0 ? ym::Variant() : records.value(field);
}

} // namespace

void SkinDialog(QWidget *form, int option)
{
    const auto skin = GetLibProc<SkinDialogFormFunc>(SkinLibrary, "SkinDialogForm");
    if (skin != nullptr && AppearanceBlockOpen())
        skin(form, option);
}

int FillDictItems(const QString &name, QStringList *keys, QStringList *captions)
{
    // A null answer covers both a missing library and a library without this export.
    const auto fill = GetLibProc<FillDictionaryToItemsFunc>(CommonLibrary, "FillDictionaryToItems");
    if (fill == nullptr)
        return 0;
    const int count = fill(&name, keys, captions);
    if (count > 0 && keys != nullptr && captions != nullptr && isAccountSetDictionary(name)) {
        // The count comes from the host, so the loop is bounded by the shortest of the three: a
        // count of 5 with 3 captions rewrites 3 entries and still answers 5. Key "01" with caption
        // "A" becomes "01_A".
        const qsizetype n = std::min<qsizetype>({count, keys->size(), captions->size()});
        for (qsizetype i = 0; i < n; ++i)
            (*captions)[i] = (*keys)[i] + QLatin1Char('_') + (*captions)[i];
    }
    return count;
}

int FillDictItems(const QString &name, TymComboBoxValue *box)
{
    if (box == nullptr)
        return FillDictItems(name, nullptr, nullptr);
    // Tested before the box is touched, so without the export the box keeps the items it has.
    // Going on would replace them with two empty lists.
    if (GetLibProcAddress(CommonLibrary, "FillDictionaryToItems") == nullptr)
        return 0;
    QStringList keys;
    QStringList captions;
    const int count = FillDictItems(name, &keys, &captions);
    // SetItems takes the captions first, FillDictItems the keys first. Both are QStringList, so a
    // swap would compile unnoticed.
    box->SetItems(captions, keys);
    return count;
}

ym::DateTime GetDBDate()
{
    if (const auto databaseDate = GetLibProc<GetDatabaseDateFunc>(CommonLibrary, "GetDatabaseDate"))
        return ym::DateTime{databaseDate()};
    return ymNow();
}

ym::DateTime GetAccountDate()
{
    int step = 0;
    ReadIniValue(HostConfigFilename(), QStringLiteral("SysInfo"), QStringLiteral("AccountDateStep"),
                 step);
    // Days are the whole part of the value and the time is the fraction: 45000.75 with a step of 2
    // is 45002.75 and becomes 45002.
    return ym::DateTime{std::trunc(GetDBDate().days + step)};
}

int FillStockList(const QString &zqlb, const QString &sclb, QStringList *keys,
                  QStringList *captions, QStringList *codes)
{
    // Cleared before the request, so that every early return below leaves empty lists instead of
    // entries from a previous call.
    for (QStringList *list : {keys, captions, codes}) {
        if (list != nullptr)
            list->clear();
    }

    // The codes are written escaped: a quote in them cannot change the document.
    const std::string params =
        MakeParamDocument("param", {{"ZQLB", zqlb.toStdString()}, {"SCLB", sclb.toStdString()}});
    ym::Variant result;
    std::string error;
    // A negative result means failure. One that brings no error text ends quietly with 0.
    if (BussinessMethod("Stock_List", params, result, error) < 0) {
        if (!error.empty())
            ymMsgBox(QString::fromStdString(error), QStringLiteral("获取证券列表"),
                     MsgBoxFlags::Warning);
        return 0;
    }
    std::string readError;
    const ym::ado::RecordSetPtr records = XmlToRecordSet(result, &readError);
    if (!records) {
        ymMsgBox(QString::fromStdString(readError), QStringLiteral("获取证券列表"),
                 MsgBoxFlags::Warning);
        return 0;
    }
    // Tested ahead of the fields, so an answer without records raises no complaint about missing
    // columns.
    if (records->recordCount() == 0)
        return 0;

    const int zqnm = records->fieldIndex("l_zqnm");
    const int isin = records->fieldIndex("vc_isin");
    const int zqdm = records->fieldIndex("vc_zqdm");
    const int zqmc = records->fieldIndex("vc_zqmc");
    const int scbm = records->fieldIndex("vc_scbm");
    const int sclbField = records->fieldIndex("l_sclb");
    // Key and name are required. The other fields may be absent: fieldValue then reads them as
    // Null and the caption does without them.
    if (zqnm < 0 || zqmc < 0) {
        ymMsgBox(QStringLiteral("证券列表缺少字段 l_zqnm 或 vc_zqmc"),
                 QStringLiteral("获取证券列表"), MsgBoxFlags::Warning);
        return 0;
    }

    constexpr qsizetype CodeWidth = 8;
    // Each list passed in gets one entry per record, so the same index means the same security in
    // keys, captions and codes.
    for (records->moveFirst(); !records->eof(); records->moveNext()) {
        if (keys != nullptr)
            keys->append(QString::fromStdString(records->value(zqnm).toString()));
        if (codes != nullptr)
            codes->append(QString::fromStdString(fieldValue(*records, zqdm).toString()));
        if (captions == nullptr)
            continue;
        QString code = QString::fromStdString(fieldValue(*records, isin).toString());
        if (code.isEmpty())
            code = QString::fromStdString(fieldValue(*records, zqdm).toString());
        // Padding never cuts: "600000" gets two spaces, while a code of 12 characters stays whole
        // and the name follows it directly.
        captions->append(code.leftJustified(CodeWidth, QLatin1Char(' ')) +
                         QString::fromStdString(records->value(zqmc).toString()) +
                         marketSuffix(fieldValue(*records, scbm), fieldValue(*records, sclbField)));
    }
    return static_cast<int>(records->recordCount());
}

int FillStockList(const QString &zqlb, const QString &sclb, TymComboBoxValue *box)
{
    QStringList keys;
    QStringList captions;
    const int count = FillStockList(zqlb, sclb, &keys, &captions);
    // Also runs after a failure, so the box is then emptied, unlike the dictionary overload
    // without its export.
    if (box != nullptr)
        box->SetItems(captions, keys);
    return count;
}
