/*
 * Answers business-method calls in process from tables held in the object. The constructor
 * installs a handler that records the call, then looks for a configured failure, and only then
 * picks a table by method name and writes it as rowset XML. The tables are read at the time of the
 * call, so a test may change them between calls. The handler captures the object's address, so the
 * object must outlive the calls made through it.
 */
#include "tests/host/testbackend.h"

#include "host/tb/dataservice.h"
#include "platform/ado/rowsetxml.h"

#include <pugixml.hpp>

namespace test {

using ym::ado::FieldDef;
using ym::ado::FieldType;

std::string rowsetXml(const std::vector<FieldDef> &fields,
                      const std::vector<std::vector<ym::Variant>> &rows)
{
    ym::ado::RecordSetBuilder builder(fields);
    for (const auto &row : rows) {
        builder.appendRow();
        // Values go to fields by position; a row shorter than the field list sets fewer cells.
        for (std::size_t i = 0; i < row.size(); ++i)
            builder.setValue(static_cast<int>(i), row[i]);
    }
    return ym::ado::writeRowsetXml(*builder.finish());
}

namespace {

// The attribute of the parameter document's root; throws for a document that is
// not well-formed, as a server would refuse it.
std::string parameter(std::string_view params, const char *name)
{
    pugi::xml_document document;
    if (!document.load_buffer(params.data(), params.size()))
        throw std::runtime_error("malformed parameter document: " + std::string(params));
    // A missing attribute reads as an empty string in pugixml, so only a malformed document
    // throws.
    return document.document_element().attribute(name).value();
}

} // namespace

TestBackend::TestBackend()
{
    SetBusinessBackend([this](std::string_view method, std::string_view params) -> BusinessAnswer {
        // Recorded before anything can return, so failed and unknown calls are listed too.
        m_calls.push_back({std::string(method), std::string(params)});
        // A configured failure goes before the tables and stays in force, since nothing removes
        // it.
        if (auto it = m_failures.find(std::string(method)); it != m_failures.end())
            return {it->second.status, {}, it->second.error};
        if (method == "Host_Dictionary") {
            std::vector<std::vector<ym::Variant>> rows;
            // The index operator adds an empty entry for an unknown name, so such a dictionary
            // answers with no rows and status 0.
            for (const auto &[key, caption] : m_dictionaries[parameter(params, "Name")])
                rows.push_back({key, caption});
            return {
                0, rowsetXml({{"KEY", FieldType::Text}, {"CAPTION", FieldType::Text}}, rows), {}};
        }
        if (method == "Host_DatabaseDate")
            return {0, rowsetXml({{"NOW", FieldType::DateTime}}, {{m_now}}), {}};
        if (method == "Host_UserRights") {
            const std::string module = parameter(params, "Module");
            const auto it = m_rights.find(module);
            // A module without an entry still gets one row, holding 0.
            return {0,
                    rowsetXml({{"RIGHTS", FieldType::Int32}},
                              {{it == m_rights.end() ? 0 : it->second}}),
                    {}};
        }
        if (method == "Stock_List") {
            // Called only for its check of the document; the value does not filter the stocks.
            parameter(params, "ZQLB");
            return {0,
                    rowsetXml({{"l_zqnm", FieldType::Int32},
                               {"vc_isin", FieldType::Text},
                               {"vc_zqdm", FieldType::Text},
                               {"vc_zqmc", FieldType::Text},
                               {"vc_scbm", FieldType::Text},
                               {"l_sclb", FieldType::Int32}},
                              m_stocks),
                    {}};
        }
        return {-1, {}, "未知的业务方法 " + std::string(method)};
    });
}

TestBackend::~TestBackend()
{
    // Without this, a later call would reach a destroyed object through the captured pointer.
    SetBusinessBackend({});
}

void TestBackend::setDictionary(const std::string &name,
                                std::vector<std::pair<std::string, std::string>> entries)
{
    m_dictionaries[name] = std::move(entries);
}

void TestBackend::fail(const std::string &method, std::int32_t status, std::string error)
{
    m_failures[method] = {status, std::move(error)};
}

} // namespace test
