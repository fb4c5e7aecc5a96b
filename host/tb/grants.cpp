#include "host/tb/grants.h"

#include "host/tb/callwait.h"
#include "host/tb/dataservice.h"
#include "host/tb/recordsetxml.h"
#include "host/tb/xmloperator.h"

#include <QVariant>
#include <QWidget>

#include <map>

namespace {

const char *const DefaultModule = "ymDovarn";

} // namespace

int GetFormGrantFunc(QWidget *window)
{
    return GetFormGrant(window).rights;
}

FormGrant GetFormGrant(QWidget *window)
{
    std::string module = DefaultModule;
    if (window != nullptr) {
        const QString named = window->property("ModuleName").toString();
        if (!named.isEmpty())
            module = named.toStdString();
    }

    ym::Variant result;
    std::string error;
    const std::int32_t status = BussinessMethod(
        "Host_UserRights", MakeParamDocument("param", {{"Module", module}}), result, error);
    // Rights are asked on every idle update of the actions, also while a call waits
    // for the server; then the service is busy and the rights last answered stand.
    static std::map<std::string, FormGrant> lastAnswered;
    if (status == BusinessServiceBusy) {
        const auto known = lastAnswered.find(module);
        return known != lastAnswered.end() ? known->second : FormGrant{};
    }
    // Any other failure shows no message here: it means no rights rather than a guess.
    if (status < 0)
        return lastAnswered[module] = {};
    const ym::ado::RecordSetPtr records = XmlToRecordSet(result);
    if (!records || records->recordCount() == 0 || records->fieldIndex("RIGHTS") < 0)
        return lastAnswered[module] = {};
    records->moveFirst();
    FormGrant grant;
    grant.rights =
        static_cast<int>(TpsADOData::GetFieldValue(*records, "RIGHTS").toInt().value_or(0));
    if (records->fieldIndex("READONLY") >= 0)
        grant.readOnly = TpsADOData::GetFieldValue(*records, "READONLY").toInt().value_or(0) != 0;
    return lastAnswered[module] = grant;
}
