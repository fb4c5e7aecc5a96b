#pragma once

// Bonds of the server's sample and announcements added for them, for tests that
// run against the real server (serverfixture.h).

#include "announcements/dovarnmethods.h"
#include "host/lib/dates.h"
#include "module/common.h"
#include "platform/ado/recordset.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace ym::test {

struct Bond
{
    QString zqnm; // security internal number: the market-code box's value
    QString isin;
    QString sclb;
    QString name;
    QString code;
    QString unit;
};

inline QString fieldText(ym::ado::RecordSet &records, const char *name)
{
    records.moveFirst();
    return QString::fromStdString(records.value(name).toString());
}

// The n-th bond of the security list, with what the server says about it.
inline Bond bondAt(int n)
{
    QStringList numbers;
    FillStockList(QStringLiteral("2"), QString(), &numbers, nullptr);
    EXPECT_GT(numbers.size(), n);
    Bond bond;
    bond.zqnm = numbers.value(n);
    ym::dovarn::Answer info = ym::dovarn::BondInfo(bond.zqnm);
    EXPECT_TRUE(info.hasRows());
    if (info.hasRows()) {
        bond.name = fieldText(*info.records, "vc_zqjc");
        bond.code = fieldText(*info.records, "vc_zqdm");
        bond.sclb = fieldText(*info.records, "l_sclb");
        bond.unit = fieldText(*info.records, "vc_jsbz");
    }
    ym::dovarn::Answer security = ym::dovarn::SecurityInfo(bond.zqnm.toInt());
    EXPECT_TRUE(security.hasRows());
    if (security.hasRows())
        bond.isin = fieldText(*security.records, "vc_isin");
    return bond;
}

inline ym::DateTime date(int y, int m, int d)
{
    return *ym::makeDate(y, m, d);
}

// Adds a manual record through the server and answers its node identifier.
inline ym::Variant addRecord(const Bond &bond, ym::DateTime wyrq, const QString &cxwy,
                             const QString &remark = QStringLiteral("测试"))
{
    ym::dovarn::SaveValues v;
    v.isin = bond.isin;
    v.sclb = bond.sclb;
    v.ywrq = date(2019, 1, 2);
    v.fbrq = date(2019, 1, 3);
    v.wyrq = wyrq;
    v.wyjd = QStringLiteral("202");
    v.amounts = {QStringLiteral("1,234.5000"), QStringLiteral("1.0000"), QStringLiteral("2.0000"),
                 QStringLiteral("9.0000"),     QStringLiteral("4.0000"), QStringLiteral("5.0000"),
                 QStringLiteral("6.0000")};
    v.dbjgbh = QStringLiteral("G-7");
    v.sfwy = QStringLiteral("1");
    v.fzrwyyy = QStringLiteral("到期未兑付");
    v.dbjgblyyy = QStringLiteral("无");
    v.bz = remark;
    v.sfztgz = QStringLiteral("1");
    v.cxwy = cxwy;
    v.zqnm = bond.zqnm;
    const std::int32_t status = ym::dovarn::AddAnnouncement(ym::dovarn::SaveDocument(v));
    EXPECT_GT(status, 0);
    const ym::Variant cxwyValue =
        cxwy.isEmpty() ? ym::Variant() : ym::Variant(ymStrToDateTime(cxwy, {}));
    return ym::Variant(
        ym::VariantArray{bond.isin.toStdString(), bond.sclb.toInt(), wyrq, cxwyValue, 1});
}

} // namespace ym::test
