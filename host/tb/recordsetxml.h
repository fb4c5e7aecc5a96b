#pragma once

// Record sets from business-method answers, and reading their fields.

#include <ymtblib_export.h>

#include "platform/ado/recordset.h"
#include "platform/rtl/variant.h"

#include <QString>

#include <string>
#include <string_view>

// The record set built from rowset XML; null when the text cannot be read (the
// reason in *error when given).
ym::ado::RecordSetPtr XmlToRecordSet(std::string_view xml, std::string *error = nullptr);
ym::ado::RecordSetPtr XmlToRecordSet(const std::string &xml, std::string *error = nullptr);
ym::ado::RecordSetPtr XmlToRecordSet(const QString &xml, std::string *error = nullptr);
// From a business method's result: its text; null for a result that holds none.
ym::ado::RecordSetPtr XmlToRecordSet(const ym::Variant &result, std::string *error = nullptr);

class YMTBLIB_EXPORT TpsADOData final
{
public:
    // The field's value at the record set's current record; Null when the field is
    // Null or there is no current record (an empty record set, BOF or EOF). An
    // unknown field raises std::out_of_range.
    static ym::Variant GetFieldValue(const ym::ado::RecordSet &records, int field);
    static ym::Variant GetFieldValue(const ym::ado::RecordSet &records, std::string_view name);
};
