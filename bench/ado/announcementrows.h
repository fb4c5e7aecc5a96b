/*
 * Generates announcement records for the benchmarks and loads their XML into a Qt model for
 * comparison. announcementFields fixes the column order the rest counts on: makeAnnouncements
 * fills fields by index, and qtLoad puts field c in model column c. Moving a field therefore also
 * means changing the indexes in makeAnnouncements and the column numbers the benchmarks pass, such
 * as 12 for EN_SJJE.
 */
#pragma once

// Announcement-shaped record sets for the record-set and rowset-reader benchmarks, and
// the naive Qt way of loading their rowset XML: QDomDocument into a QStandardItemModel.

#include "platform/ado/recordset.h"

#include <QDate>
#include <QDomDocument>
#include <QStandardItemModel>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ym::bench {

using namespace ym::ado;

// 24 fields: 8 texts (a Chinese name of up to 100 and reasons of up to 200
// characters), 4 dates (one mostly Null), 7 decimals with scale 4, 5 small codes.
inline std::vector<FieldDef> announcementFields()
{
    std::vector<FieldDef> f;
    auto text = [&](const char *n, int len) {
        f.push_back({.name = n, .type = FieldType::Text, .maxLength = len});
    };
    auto code = [&](const char *n) { f.push_back({.name = n, .type = FieldType::Int32}); };
    auto date = [&](const char *n) { f.push_back({.name = n, .type = FieldType::Date}); };
    auto amount = [&](const char *n) {
        f.push_back({.name = n, .type = FieldType::Decimal, .precision = 15, .scale = 4});
    };
    text("VC_ISIN", 20);
    text("VC_ZQDM", 20);
    text("VC_ZQJC", 100);
    code("L_SCLB");
    date("D_YWRQ");
    date("D_FBRQ");
    date("D_WYRQ");
    date("D_CXWY");
    text("VC_WYJD", 10);
    for (const char *n :
         {"EN_YFBXJE", "EN_YFLXJE", "EN_YFBJJE", "EN_SJJE", "EN_LXJE", "EN_BJJE", "EN_EWBCJE"})
        amount(n);
    text("VC_FZRWYYY", 200);
    text("VC_DBJGBLYYY", 200);
    code("L_SFWY");
    code("L_SFZTGZ");
    text("VC_BZ", 200);
    code("L_CLBZ");
    code("L_LLR");
    return f;
}

// Both bounds are included: for 4 and 100 the remainder by 97 is 0 to 96, so n is 4 to 100.
// maxChars must not be below minChars.
inline std::string chinese(std::mt19937 &rng, int minChars, int maxChars)
{
    static const char *const pool[] = {"债", "券", "违", "约", "公", "告", "发", "行", "人", "未",
                                       "能", "按", "期", "兑", "付", "本", "息", "担", "保", "机",
                                       "构", "履", "行", "代", "偿", "义", "务", "资", "金", "紧"};
    const int n = minChars + static_cast<int>(rng() % (maxChars - minChars + 1));
    std::string s;
    // Each character of the pool takes three bytes in UTF-8.
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += pool[rng() % 30];
    return s;
}

inline RecordSetPtr makeAnnouncements(std::size_t rows)
{
    // A fixed seed gives repeated runs the same rows, and a small set equals the start of a larger
    // one.
    std::mt19937 rng(42);
    RecordSetBuilder b(announcementFields());
    b.reserve(rows);
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t r = 0; r < rows; ++r) {
        b.appendRow();
        std::string code(6, ' ');
        for (char &c : code)
            c = letters[rng() % 36];
        b.setText(0, "CN" + code + "0001");
        b.setText(1, code);
        b.setText(2, chinese(rng, 4, 100));
        b.setInt(3, 1 + rng() % 5);
        const double day = 43000 + rng() % 2000;
        b.setDate(4, {day});
        b.setDate(5, {day + rng() % 10});
        // day is a double, so subtracting the unsigned remainder cannot wrap round.
        b.setDate(6, {day - rng() % 30});
        // About one row in ten gets this date; the others leave the field unset.
        if (rng() % 10 == 0)
            b.setDate(7, {day + 100 + rng() % 300});
        b.setText(8, std::to_string(1 + rng() % 11));
        // Two draws make 64 bits, because one reaches only 4294967295, which at scale 4 is
        // 429496.7295. The remainder has at most 15 digits, the precision of these fields.
        for (int a = 9; a < 16; ++a)
            b.setDecimalUnscaled(
                a, static_cast<std::int64_t>(((std::uint64_t{rng()} << 32) | rng()) %
                                             1000000000000000ULL)); // up to 99999999999.9999
        b.setText(16, chinese(rng, 10, 200));
        b.setText(17, chinese(rng, 0, 60));
        b.setInt(18, rng() % 2);
        b.setInt(19, rng() % 2);
        b.setText(20, chinese(rng, 0, 40));
        b.setInt(21, 1 + rng() % 2);
        b.setInt(22, rng() % 50);
    }
    return b.finish();
}

inline std::unique_ptr<QStandardItemModel> qtLoad(const std::string &xml)
{
    QDomDocument doc;
    // fromRawData does not copy, so xml must stay alive and unchanged while it is parsed.
    doc.setContent(QByteArray::fromRawData(xml.data(), static_cast<int>(xml.size())));
    const QDomNodeList rows = doc.elementsByTagName("z:row");
    const std::vector<FieldDef> fields = announcementFields();
    auto model = std::make_unique<QStandardItemModel>(rows.size(), static_cast<int>(fields.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QDomElement e = rows.at(r).toElement();
        for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
            const QString name = QString::fromStdString(fields[c].name);
            // A field without an attribute gets no item, which keeps its cell empty.
            if (!e.hasAttribute(name))
                continue;
            const QString v = e.attribute(name);
            auto *item = new QStandardItem;
            // Typed values let the proxy model compare numbers and dates as such; as text, 10
            // would sort before 9.
            switch (fields[c].type) {
            case FieldType::Int32:
                item->setData(v.toInt(), Qt::DisplayRole);
                break;
            case FieldType::Decimal:
                item->setData(v.toDouble(), Qt::DisplayRole);
                break;
            case FieldType::Date:
                item->setData(QDate::fromString(v, Qt::ISODate), Qt::DisplayRole);
                break;
            default:
                item->setData(v, Qt::DisplayRole);
            }
            // The model takes ownership of item.
            model->setItem(r, c, item);
        }
    }
    return model;
}

} // namespace ym::bench
