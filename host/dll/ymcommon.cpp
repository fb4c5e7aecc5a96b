/*
 * Answers dictionary and date queries through C exports by calling host methods and reading the
 * record sets they return. Both exports go through lookUp, which turns a failed call or an
 * unreadable answer into a warning and null. Exceptions stop at each export, which then gives its
 * plain fallback: 0 entries, or the time from ymNow().
 */
#include "host/dll/ymcommon.h"

#include "host/lib/dates.h"
#include "host/tb/dataservice.h"
#include "host/tb/recordsetxml.h"
#include "host/tb/xmloperator.h"

#include <QtGlobal>

#include <exception>

namespace {

// Runs a host look-up and answers its record set, or null after a warning (these
// exports have no way to report an error but their plain answer).
ym::ado::RecordSetPtr lookUp(const char *method, const std::string &params)
{
    ym::Variant result;
    std::string error;
    // A negative code means the call failed and error holds the text; otherwise result is parsed
    // as a record set.
    if (BussinessMethod(method, params, result, error) < 0) {
        qWarning("%s: %s", method, error.c_str());
        return nullptr;
    }
    std::string readError;
    ym::ado::RecordSetPtr records = XmlToRecordSet(result, &readError);
    if (!records)
        qWarning("%s: %s", method, readError.c_str());
    return records;
}

} // namespace

extern "C" int YM_HOSTCALL FillDictionaryToItems(const QString *name, QStringList *keys,
                                                 QStringList *captions)
{
    // Cleared before any early return, so a result of 0 always comes with empty lists.
    if (keys != nullptr)
        keys->clear();
    if (captions != nullptr)
        captions->clear();
    if (name == nullptr)
        return 0;
    try {
        const ym::ado::RecordSetPtr records =
            lookUp("Host_Dictionary", MakeParamDocument("param", {{"Name", name->toStdString()}}));
        if (!records)
            return 0;
        const int keyField = records->fieldIndex("KEY");
        const int captionField = records->fieldIndex("CAPTION");
        if (keyField < 0 || captionField < 0) {
            qWarning("Host_Dictionary: the answer has no KEY and CAPTION fields");
            return 0;
        }
        // Either list may be null. Rows are counted regardless, so a caller can ask for the count
        // alone.
        int count = 0;
        for (records->moveFirst(); !records->eof(); records->moveNext()) {
            if (keys != nullptr)
                keys->append(QString::fromStdString(records->value(keyField).toString()));
            if (captions != nullptr)
                captions->append(QString::fromStdString(records->value(captionField).toString()));
            ++count;
        }
        return count;
    } catch (const std::exception &e) {
        // Nothing may unwind through a C export.
        qWarning("FillDictionaryToItems: %s", e.what());
        // A throw part-way may leave some entries, or one list longer than the other; clearing
        // makes them match the 0 returned.
        if (keys != nullptr)
            keys->clear();
        if (captions != nullptr)
            captions->clear();
        return 0;
    }
}

// Uses NOW from the first row if there is a row, the field exists and its value converts to a
// date. Otherwise ymNow() answers, and the caller cannot tell the two apart by the value.
extern "C" double YM_HOSTCALL GetDatabaseDate()
{
    try {
        const ym::ado::RecordSetPtr records = lookUp("Host_DatabaseDate", "<param/>");
        if (records && records->recordCount() > 0 && records->fieldIndex("NOW") >= 0) {
            records->moveFirst();
            if (const auto now = records->value("NOW").toDate())
                return now->days;
        }
    } catch (const std::exception &e) {
        qWarning("GetDatabaseDate: %s", e.what());
    }
    return ymNow().days;
}
