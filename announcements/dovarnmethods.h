#pragma once

// The announcements' business methods: for each, the parameter document it is sent
// and what its caller reads from the answer. A failing method (negative status) is
// reported with the host's message box under a caption naming the action, flags 48
// (warning) and only when the error text is not empty; the list always reports, with
// flags 16 (error). Nothing here throws for a failed call.
//
// Documents are built with the host's XML operator, so every value is escaped; the
// two look-up documents ("<Param ItemID=.../>", "<param ItemID=.../>") escape their
// value as well.

#include "platform/ado/recordset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ym::dovarn {

// Captions of the failure messages.
namespace Caption {
inline const QString List = QStringLiteral("获取债券违约公告列表错误");
inline const QString Item = QStringLiteral("获取债券违约公告记录");
inline const QString Add = QStringLiteral("新增数据");
inline const QString Edit = QStringLiteral("修改数据");
inline const QString Delete = QStringLiteral("删除数据");
inline const QString BondInfo = QStringLiteral("获取债券信息");
inline const QString SecurityInfo = QStringLiteral("获取证券信息");
} // namespace Caption

// What a call answered: its status and, on success, the record set built from the
// result (null when the XML did not convert).
struct Answer
{
    std::int32_t status = 0;
    ym::ado::RecordSetPtr records;

    bool failed() const { return status < 0; }
    // A successful call with at least one row; the cursor is on the first.
    bool hasRows() const { return !failed() && records && records->recordCount() > 0; }
};

// --- parameter documents

// ymDovarn_Item: "<Params/>" with VC_ISIN, l_SCLB, D_WYRQ and L_CLBZ: the whole key,
// since a hand-made and an automatic record may share the first three.
QString ItemDocument(const QString &isin, const QString &sclb, ym::DateTime wyrq,
                     const QString &clbz);
// ymDovarn_Del: "<Params/>" with VC_ISIN, l_SCLB, D_WYRQ, L_CLBZ from elements 0, 1,
// 2 and 4 of a row's node identifier.
QString DeleteDocument(const ym::Variant &nodeId);
// ymDovarnStock_Info_Item: <Param ItemID="..."/> with the security internal number.
std::string BondInfoDocument(const QString &itemId);
// Stockzt_Info_Item: <param ItemID="..."/> with the number in decimal.
std::string SecurityInfoDocument(int itemId);

// The entries of the save document (ymDovarn_Add and ymDovarn_Edit) as the edit
// dialog reads them off its boxes; SaveDocument trims the texts.
struct SaveValues
{
    QString isin; // the market code just looked up for the chosen security
    QString sclb;
    ym::DateTime ywrq;
    ym::DateTime fbrq;
    ym::DateTime wyrq;
    QString wyjd;
    // EN_YFBXJE, EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE, EN_BJJE, EN_EWBCJE: the
    // amount boxes' texts.
    std::array<QString, 7> amounts;
    QString dbjgbh;
    QString sfwy;
    QString fzrwyyy;
    QString dbjgblyyy;
    QString bz;
    QString sfztgz;
    QString cxwy; // the withdrawal date's text, empty when the default stands
    // The edited row's former key and processing flag; empty (and the zero date)
    // for a new record.
    QString origIsin;
    QString origSclb;
    ym::DateTime origWyrq;
    QString origClbz;
    QString zqnm; // the security internal number
    // The row version of the edited record as it was read (L_BBH); empty for a new
    // record or when the answer carried none.
    QString origVersion;
};

// The save document: 26 attributes of the root in four groups, in this order:
// VC_ISIN l_SCLB D_YWRQ D_FBRQ D_WYRQ VC_WYJD EN_YFBXJE | EN_YFLXJE EN_YFBJJE EN_SJJE
// EN_LXJE EN_BJJE EN_EWBCJE VC_DBJGBH | L_SFWY VC_FZRWYYY VC_DBJGBLYYY VC_BZ L_SFZTGZ
// D_CXWY | scdm sclb wyrq cfjy zqnm L_CLBZ, then L_BBH when the edited row's version is
// known, so that the server refuses an edit of a record changed since it was read.
// cfjy is "0" when the market code equals the former one exactly, else "1". `base` is the document
// to set them on ("<param/>" when empty); raises XmlDocumentError for a base that is not XML.
QString SaveDocument(const SaveValues &values, const QString &base = QString());

// --- the calls

// ymDovarn_List with the document the parameter callback supplied, sent unchanged.
Answer ListAnnouncements(const QString &params);
// ymDovarn_Item by the record's whole key, processing flag included.
Answer ReadAnnouncement(const QString &isin, const QString &sclb, ym::DateTime wyrq,
                        const QString &clbz);
// ymDovarn_Add / ymDovarn_Edit with a save document; only the status counts.
std::int32_t AddAnnouncement(const QString &saveDocument);
std::int32_t EditAnnouncement(const QString &saveDocument);
// ymDovarn_Del once per node identifier, each call carrying only that record's delete
// key; stops at the first failure. Answers how many were deleted.
std::size_t DeleteAnnouncements(std::span<const ym::Variant> nodeIds);
// ymDovarnStock_Info_Item: vc_zqjc, vc_jsbz, l_sclb and vc_zqdm of the bond.
Answer BondInfo(const QString &itemId);
// Stockzt_Info_Item: vc_isin of the security.
Answer SecurityInfo(int itemId);

} // namespace ym::dovarn
