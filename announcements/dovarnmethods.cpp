/*
 * Builds the parameter documents for the announcement methods, sends them to the server and hands
 * back an answer, a status or a count. Values pass through small helpers that trim texts and
 * format dates before they are set as attributes of the document's root. Most calls then go
 * through run, which shows a failure itself and converts the result only on success, so callers
 * need not report again. The list call stands apart because it reports failures differently.
 */
#include "announcements/dovarnmethods.h"

#include "announcements/dovarnrecord.h"

#include "host/lib/dates.h"
#include "host/lib/msgbox.h"
#include "host/tb/dataservice.h"
#include "host/tb/recordsetxml.h"
#include "host/tb/xmloperator.h"

#include <QStringList>

#include <vector>

namespace ym::dovarn {

namespace {

// Blanks around a value never reach the server, and a text of blanks alone is sent as an empty
// string.
ym::Variant text(const QString &value)
{
    return ym::Variant(value.trimmed().toStdString());
}

// Key and save documents both format dates here, so a date saved and the same date used as a key
// are spelled alike.
ym::Variant dateText(ym::DateTime value)
{
    return ym::Variant(ymDateToStr(value).toStdString());
}

// The warning that every method but the list shows, only when there is a text.
void reportFailure(const QString &error, const QString &caption)
{
    if (!error.isEmpty())
        ymMsgBox(error, caption, MsgBoxFlags::Warning);
}

// The message box appears before this returns. A result that does not convert leaves records null
// while failed() is false, so a caller that needs rows should test hasRows().
Answer run(const QString &method, const QString &params, const QString &caption)
{
    ym::Variant result;
    QString error;
    Answer answer;
    answer.status = BussinessMethod(method, params, result, error);
    if (answer.failed())
        reportFailure(error, caption);
    else
        answer.records = XmlToRecordSet(result);
    return answer;
}

// Twin for the std::string form of BussinessMethod. The argument types choose between the two,
// which is why the look-up calls wrap their method name in std::string.
Answer run(const std::string &method, const std::string &params, const QString &caption)
{
    ym::Variant result;
    std::string error;
    Answer answer;
    answer.status = BussinessMethod(method, params, result, error);
    if (answer.failed())
        reportFailure(QString::fromStdString(error), caption);
    else
        answer.records = XmlToRecordSet(result);
    return answer;
}

// The delete key of one node identifier set on the document's root.
void setDeleteKey(TXMLOperator &document, const ym::Variant &nodeId)
{
    const RowKey key = RowKey::FromNodeId(nodeId);
    // Names and values match by position, so both lists must change together. The withdrawal date,
    // also part of the identifier, is left out.
    document.SetElement({}, {"VC_ISIN", "l_SCLB", "D_WYRQ", "L_CLBZ"},
                        {text(key.isin), text(key.sclb), dateText(key.wyrq), text(key.clbz)});
}

} // namespace

QString ItemDocument(const QString &isin, const QString &sclb, ym::DateTime wyrq,
                     const QString &clbz)
{
    TXMLOperator document(QStringLiteral("<Params/>"));
    document.SetElement({}, {"VC_ISIN", "l_SCLB", "D_WYRQ", "L_CLBZ"},
                        {text(isin), text(sclb), dateText(wyrq), text(clbz)});
    return document.Xml();
}

QString DeleteDocument(const ym::Variant &nodeId)
{
    TXMLOperator document(QStringLiteral("<Params/>"));
    setDeleteKey(document, nodeId);
    return document.Xml();
}

std::string BondInfoDocument(const QString &itemId)
{
    // The root is "Param" here but "param" in the security look-up; XML names are case-sensitive,
    // so the two are not interchangeable.
    return MakeParamDocument(std::string("Param"), {{"ItemID", itemId.toStdString()}});
}

std::string SecurityInfoDocument(int itemId)
{
    return MakeParamDocument(std::string("param"), {{"ItemID", std::to_string(itemId)}});
}

QString SaveDocument(const SaveValues &v, const QString &base)
{
    // Attributes already on a given base stay unless one of the calls below sets the same name.
    TXMLOperator document(base.isEmpty() ? QStringLiteral("<param/>") : base);
    // Compared before trimming, so a trailing blank alone gives "1". For a new record the former
    // code is empty, and any non-empty code gives "1" as well.
    const QString cfjy = v.isin == v.origIsin ? QStringLiteral("0") : QStringLiteral("1");
    document.SetElement({},
                        {"VC_ISIN", "l_SCLB", "D_YWRQ", "D_FBRQ", "D_WYRQ", "VC_WYJD", "EN_YFBXJE"},
                        {text(v.isin), text(v.sclb), dateText(v.ywrq), dateText(v.fbrq),
                         dateText(v.wyrq), text(v.wyjd), text(v.amounts[0])});
    // amounts[0] went out with the first group, so this one starts at index 1; the order must
    // follow the array's in SaveValues.
    document.SetElement(
        {}, {"EN_YFLXJE", "EN_YFBJJE", "EN_SJJE", "EN_LXJE", "EN_BJJE", "EN_EWBCJE", "VC_DBJGBH"},
        {text(v.amounts[1]), text(v.amounts[2]), text(v.amounts[3]), text(v.amounts[4]),
         text(v.amounts[5]), text(v.amounts[6]), text(v.dbjgbh)});
    document.SetElement({}, {"L_SFWY", "VC_FZRWYYY", "VC_DBJGBLYYY", "VC_BZ", "L_SFZTGZ", "D_CXWY"},
                        {text(v.sfwy), text(v.fzrwyyy), text(v.dbjgblyyy), text(v.bz),
                         text(v.sfztgz), text(v.cxwy)});
    // The former key travels beside the new one. If an edit moves the default date, D_WYRQ above
    // holds the new date and wyrq the old one. L_CLBZ is the former flag too.
    document.SetElement({}, {"scdm", "sclb", "wyrq", "cfjy", "zqnm", "L_CLBZ"},
                        {text(v.origIsin), text(v.origSclb), dateText(v.origWyrq), text(cfjy),
                         text(v.zqnm), text(v.origClbz)});
    // Without a version the attribute is not set at all, rather than sent empty.
    if (!v.origVersion.isEmpty())
        document.SetElement({}, {"L_BBH"}, {text(v.origVersion)});
    return document.Xml();
}

Answer ListAnnouncements(const QString &params)
{
    ym::Variant result;
    QString error;
    Answer answer;
    answer.status = BussinessMethod(QStringLiteral("ymDovarn_List"), params, result, error);
    if (answer.failed())
        ymMsgBox(error, Caption::List, MsgBoxFlags::Error); // also without a text
    else
        answer.records = XmlToRecordSet(result);
    return answer;
}

Answer ReadAnnouncement(const QString &isin, const QString &sclb, ym::DateTime wyrq,
                        const QString &clbz)
{
    return run(QStringLiteral("ymDovarn_Item"), ItemDocument(isin, sclb, wyrq, clbz),
               Caption::Item);
}

std::int32_t AddAnnouncement(const QString &saveDocument)
{
    // The records are dropped; a negative status means that run has already handled the error
    // text.
    return run(QStringLiteral("ymDovarn_Add"), saveDocument, Caption::Add).status;
}

std::int32_t EditAnnouncement(const QString &saveDocument)
{
    return run(QStringLiteral("ymDovarn_Edit"), saveDocument, Caption::Edit).status;
}

std::size_t DeleteAnnouncements(std::span<const ym::Variant> nodeIds)
{
    // One document for the batch; each call first overwrites the four key attributes.
    TXMLOperator document(QStringLiteral("<Params/>"));
    // Counts the calls that succeeded before the first failure. With three identifiers and the
    // second failing, the answer is 1: the third is never sent, and nothing here restores the
    // first.
    std::size_t deleted = 0;
    for (const ym::Variant &nodeId : nodeIds) {
        setDeleteKey(document, nodeId);
        if (run(QStringLiteral("ymDovarn_Del"), document.Xml(), Caption::Delete).failed())
            break;
        ++deleted;
    }
    return deleted;
}

Answer BondInfo(const QString &itemId)
{
    return run(std::string("ymDovarnStock_Info_Item"), BondInfoDocument(itemId), Caption::BondInfo);
}

Answer SecurityInfo(int itemId)
{
    return run(std::string("Stockzt_Info_Item"), SecurityInfoDocument(itemId),
               Caption::SecurityInfo);
}

} // namespace ym::dovarn
