/*
 * Builds record sets from rowset XML and reads single fields from them. The XmlToRecordSet
 * overloads all end in the string_view one, and the name form of GetFieldValue ends in the index
 * form.
 */
#include "host/tb/recordsetxml.h"

#include "platform/ado/rowsetxml.h"

#include <stdexcept>

ym::ado::RecordSetPtr XmlToRecordSet(std::string_view xml, std::string *error)
{
    return ym::ado::tryReadRowsetXml(xml, error);
}

ym::ado::RecordSetPtr XmlToRecordSet(const std::string &xml, std::string *error)
{
    // The explicit string_view picks the overload above; passing xml itself would call this
    // function again without end.
    return XmlToRecordSet(std::string_view(xml), error);
}

ym::ado::RecordSetPtr XmlToRecordSet(const QString &xml, std::string *error)
{
    return XmlToRecordSet(xml.toStdString(), error);
}

ym::ado::RecordSetPtr XmlToRecordSet(const ym::Variant &result, std::string *error)
{
    // The result of a failed call is Null, so it ends here with a null record set.
    if (result.type() != ym::Variant::Type::Text) {
        if (error != nullptr)
            *error = "业务方法没有返回记录集";
        return nullptr;
    }
    return XmlToRecordSet(std::string_view(result.text()), error);
}

ym::Variant TpsADOData::GetFieldValue(const ym::ado::RecordSet &records, int field)
{
    // Checked before the position, so a wrong field throws even on an empty record set.
    if (field < 0 || field >= records.fieldCount())
        throw std::out_of_range("field index " + std::to_string(field) + " out of range");
    if (records.bof() || records.eof())
        return {};
    return records.value(field);
}

ym::Variant TpsADOData::GetFieldValue(const ym::ado::RecordSet &records, std::string_view name)
{
    const int field = records.fieldIndex(name);
    if (field < 0)
        throw std::out_of_range("no field named " + std::string(name));
    return GetFieldValue(records, field);
}
