#pragma once

// The parameter document of an add or an edit of an announcement (the `<param …/>`
// the entry form sends), on a bond of the sample, for the benchmarks of the writing
// methods.

#include "host/server/connection.h"

#include <QSqlQuery>
#include <QVariant>

#include <string>

namespace ym::bench {

struct SampleBond
{
    std::string isin;
    int zqnm = 0;
    int sclb = 0;
};

// The sample's first bond (by internal number).
inline SampleBond firstBond(server::Connection &connection)
{
    QSqlQuery query = connection.prepare(
        "SELECT vc_isin, l_zqnm, l_sclb FROM securities WHERE zqlb = 2 ORDER BY l_zqnm");
    server::exec(query);
    query.next();
    return {query.value(0).toString().toStdString(), query.value(1).toInt(),
            query.value(2).toInt()};
}

// An add of the record on `defaultDate` when `formerDate` is empty, otherwise an edit
// of the record once on `formerDate` to that date; `amount` is EN_YFBXJE as the form
// writes it ("1,000.0000").
inline std::string saveDocument(const SampleBond &bond, const std::string &defaultDate,
                                const std::string &formerDate, const std::string &amount)
{
    const bool edit = !formerDate.empty();
    const std::string sclb = std::to_string(bond.sclb);
    return "<param VC_ISIN=\"" + bond.isin + "\" l_SCLB=\"" + sclb +
           "\" D_YWRQ=\"2000-01-05\" D_FBRQ=\"2000-01-04\" D_WYRQ=\"" + defaultDate +
           "\" VC_WYJD=\"203\" EN_YFBXJE=\"" + amount +
           "\" EN_YFLXJE=\"1,000.0000\" EN_YFBJJE=\"0.0000\" EN_SJJE=\"1,000.0000\" "
           "EN_LXJE=\"1,000.0000\" EN_BJJE=\"0.0000\" EN_EWBCJE=\"0.0000\" VC_DBJGBH=\"\" "
           "L_SFWY=\"0\" VC_FZRWYYY=\"资金周转困难\" VC_DBJGBLYYY=\"\" VC_BZ=\"\" L_SFZTGZ=\"0\" "
           "D_CXWY=\"\" scdm=\"" +
           (edit ? bond.isin : "") + "\" sclb=\"" + (edit ? sclb : "") + "\" wyrq=\"" +
           (edit ? formerDate : "1899-12-30") + "\" cfjy=\"" + (edit ? "0" : "1") + "\" zqnm=\"" +
           std::to_string(bond.zqnm) + "\" L_CLBZ=\"" + (edit ? "1" : "") + "\"/>";
}

} // namespace ym::bench
