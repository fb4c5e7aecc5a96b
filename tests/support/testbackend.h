#pragma once

// A business-method backend of fixed answers, for the cases the real server
// (serverfixture.h) cannot give: records its schema never holds (a Null text) and
// failures it never reports (one without an error text). It answers "Stock_List"
// from rows the test sets, as rowset XML written by the record-set writer, and any
// method with the failure the test chose for it. It is the data service's backend
// from its start to its end, when the backend before it comes back.

#include "platform/ado/recordset.h"
#include "platform/rtl/variant.h"
#include "tests/support/scopedbackend.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ym::test {

// Rowset XML of the given fields and rows (values converted to the field types).
std::string rowsetXml(const std::vector<ym::ado::FieldDef> &fields,
                      const std::vector<std::vector<ym::Variant>> &rows);

class TestBackend final
{
public:
    TestBackend();
    TestBackend(const TestBackend &) = delete;
    TestBackend &operator=(const TestBackend &) = delete;

    // Rows of l_zqnm, vc_isin, vc_zqdm, vc_zqmc, vc_scbm, l_sclb.
    void setStocks(std::vector<std::vector<ym::Variant>> rows) { m_stocks = std::move(rows); }
    // The method answers this failure from now on.
    void fail(const std::string &method, std::int32_t status, std::string error);

private:
    struct Failure
    {
        std::int32_t status;
        std::string error;
    };

    std::vector<std::vector<ym::Variant>> m_stocks;
    std::map<std::string, Failure> m_failures;
    std::optional<ScopedBusinessBackend> m_installed; // last: goes first
};

} // namespace ym::test
