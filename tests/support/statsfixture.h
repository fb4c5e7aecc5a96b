#pragma once

// A small register whose statistics are worked out by hand, for the statistics tests
// of the server and of the window: the sample's announcements are removed and seven
// of the test's own written in their place, on four bonds of two issuers and two
// markets.
//
//   row  bond  market  default date  progress  是否违约  withdrawn    flag
//   1    A     1       2024-01-10    201 利息  是        -            手工
//   2    A     1       2024-02-20    202 本金  是        -            手工
//   3    B     2       2024-02-05    203 本息  是        2024-06-01   手工
//   4    C     1       2024-07-01    801 其他  是        -            手工
//   5    C     1       2024-07-01    801 其他  是        -            自动
//   6    D     2       2024-05-15    901 撤销  否        2024-05-30   手工
//   7    A     1       2023-12-31    201 利息  是        -            手工
//
// Bonds A and C are 甲公司's, B is 乙公司's, D has no issuer in the master.
// Amounts (应付利息额, 应付本金额, 涉及金额, 利息金额, 本金金额, 额外补偿金额; 应付本息额
// is their first two summed):
//   1  100.1234, 0, 100.1234, 100.1234, 0, 0.0001
//   2  0, 1000, 1000, 0, 1000, 0
//   3  50.5, 500, 550.5, 50.5, 500, 1.25
//   4, 5  10, 20, 30, 10, 20, 0 each
//   6  7, 7, 14, 7, 7, 0
//   7  3, 0, 3, 3, 0, 0

#include "tests/support/serverfixture.h"

#include <array>

namespace ym::test {

inline std::vector<Statement> statisticsFixture()
{
    std::vector<Statement> statements{{QStringLiteral("DELETE FROM dovarn_announcement"), {}}};
    struct Bond
    {
        int zqnm;
        const char *isin, *code, *name, *issuer;
        int sclb;
    };
    const std::array<Bond, 4> bonds{{{990001, "CN9900000A01", "990001", "测试A债", "甲公司", 1},
                                     {990002, "CN9900000B02", "990002", "测试B债", "乙公司", 2},
                                     {990003, "CN9900000C03", "990003", "测试C债", "甲公司", 1},
                                     {990004, "CN9900000D04", "990004", "测试D债", nullptr, 2}}};
    for (const Bond &b : bonds)
        statements.push_back(
            {QStringLiteral("INSERT INTO securities (l_zqnm, vc_zqdm, vc_isin, vc_zqmc, vc_zqjc, "
                            "l_sclb, vc_scbm, zqlb, vc_jsbz, vc_fxr) "
                            "VALUES (?, ?, ?, ?, ?, ?, NULL, 2, '元', ?)"),
             {b.zqnm, QString::fromUtf8(b.code), QString::fromUtf8(b.isin),
              QString::fromUtf8(b.name), QString::fromUtf8(b.name), b.sclb,
              b.issuer ? QVariant(QString::fromUtf8(b.issuer))
                       : QVariant(QMetaType(QMetaType::QString))}});
    struct Row
    {
        int bond;
        const char *wyrq, *wyjd;
        int sfwy;
        const char *cxwy;
        int clbz;
        std::array<const char *, 6> amounts;
    };
    const std::array<Row, 7> rows{{
        {0,
         "2024-01-10",
         "201",
         0,
         nullptr,
         1,
         {"100.1234", "0", "100.1234", "100.1234", "0", "0.0001"}},
        {0, "2024-02-20", "202", 0, nullptr, 1, {"0", "1000", "1000", "0", "1000", "0"}},
        {1,
         "2024-02-05",
         "203",
         0,
         "2024-06-01",
         1,
         {"50.5", "500", "550.5", "50.5", "500", "1.25"}},
        {2, "2024-07-01", "801", 0, nullptr, 1, {"10", "20", "30", "10", "20", "0"}},
        {2, "2024-07-01", "801", 0, nullptr, 2, {"10", "20", "30", "10", "20", "0"}},
        {3, "2024-05-15", "901", 1, "2024-05-30", 1, {"7", "7", "14", "7", "7", "0"}},
        {0, "2023-12-31", "201", 0, nullptr, 1, {"3", "0", "3", "3", "0", "0"}},
    }};
    for (const Row &r : rows) {
        const Bond &b = bonds[std::size_t(r.bond)];
        const QString total = QString::number(QString::fromLatin1(r.amounts[0]).toDouble() +
                                                  QString::fromLatin1(r.amounts[1]).toDouble(),
                                              'f', 4);
        QVariantList values{QString::fromUtf8(b.isin),
                            QString::fromUtf8(b.code),
                            QString::fromUtf8(b.name),
                            b.sclb,
                            QString::fromLatin1(r.wyrq),
                            QString::fromLatin1(r.wyrq),
                            QString::fromLatin1(r.wyrq),
                            r.cxwy ? QVariant(QString::fromLatin1(r.cxwy))
                                   : QVariant(QMetaType(QMetaType::QString)),
                            QString::fromLatin1(r.wyjd),
                            total};
        for (const char *amount : r.amounts)
            values << QString::fromLatin1(amount);
        values << r.sfwy << r.clbz;
        statements.push_back(
            {QStringLiteral(
                 "INSERT INTO dovarn_announcement (VC_ISIN, VC_ZQDM, VC_ZQJC, L_SCLB, "
                 "D_YWRQ, D_FBRQ, D_WYRQ, D_CXWY, VC_WYJD, EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, "
                 "EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE, VC_FZRWYYY, VC_DBJGBH, VC_DBJGBLYYY, "
                 "L_SFWY, L_SFZTGZ, VC_BZ, L_CLBZ, VC_LLR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, '', '', '', ?, 0, '', ?, 'admin')"),
             values});
    }
    return statements;
}

} // namespace ym::test
