/*
 * Installs a lambda as the business backend that looks for a chosen failure first, then answers
 * the stock list from the rows held at that moment, and refuses other methods with status -1.
 */
#include "tests/support/testbackend.h"

#include "platform/ado/rowsetxml.h"

#include <pugixml.hpp>

#include <stdexcept>

namespace ym::test {

using ym::ado::FieldDef;
using ym::ado::FieldType;

std::string rowsetXml(const std::vector<FieldDef> &fields,
                      const std::vector<std::vector<ym::Variant>> &rows)
{
    ym::ado::RecordSetBuilder builder(fields);
    for (const auto &row : rows) {
        builder.appendRow();
        // A row shorter than the field list leaves its last fields without a setValue call.
        for (std::size_t i = 0; i < row.size(); ++i)
            builder.setValue(static_cast<int>(i), row[i]);
    }
    return ym::ado::writeRowsetXml(*builder.finish());
}

namespace {

// Throws for a parameter document that is not well-formed, as a server would
// refuse it.
void requireWellFormed(std::string_view params)
{
    pugi::xml_document document;
    if (!document.load_buffer(params.data(), params.size()))
        throw std::runtime_error("malformed parameter document: " + std::string(params));
}

} // namespace

TestBackend::TestBackend()
{
    // The lambda captures `this`, so setStocks and fail take effect on the next call, and the
    // object must stay where it is.
    m_installed.emplace([this](std::string_view method, std::string_view params) -> BusinessAnswer {
        // Comes ahead of the parameter check, so a method set to fail does so even for a malformed
        // document.
        if (auto it = m_failures.find(std::string(method)); it != m_failures.end())
            return {it->second.status, {}, it->second.error};
        if (method == "Stock_List") {
            requireWellFormed(params);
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

void TestBackend::fail(const std::string &method, std::int32_t status, std::string error)
{
    // A second failure for the same method replaces the first.
    m_failures[method] = {status, std::move(error)};
}

} // namespace ym::test
