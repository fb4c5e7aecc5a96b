#pragma once

// A business-method backend for tests of the host libraries: it answers the host
// look-ups (dictionaries, database date, rights) and "Stock_List" from tables the
// test fills, as rowset XML written by the record-set writer, and records every
// call. It installs itself through SetBusinessBackend and uninstalls at its end.

#include "platform/ado/recordset.h"
#include "platform/rtl/variant.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct Call
{
    std::string method;
    std::string params;
};

// Rowset XML of the given fields and rows (values converted to the field types).
std::string rowsetXml(const std::vector<ym::ado::FieldDef> &fields,
                      const std::vector<std::vector<ym::Variant>> &rows);

class TestBackend final
{
public:
    TestBackend();
    ~TestBackend();
    TestBackend(const TestBackend &) = delete;
    TestBackend &operator=(const TestBackend &) = delete;

    void setDictionary(const std::string &name,
                       std::vector<std::pair<std::string, std::string>> entries);
    void setDatabaseDate(ym::DateTime now) { m_now = now; }
    void setRights(const std::string &module, int rights) { m_rights[module] = rights; }
    // Rows of l_zqnm, vc_isin, vc_zqdm, vc_zqmc, vc_scbm, l_sclb.
    void setStocks(std::vector<std::vector<ym::Variant>> rows) { m_stocks = std::move(rows); }
    // The method answers this failure from now on.
    void fail(const std::string &method, std::int32_t status, std::string error);

    const std::vector<Call> &calls() const { return m_calls; }

private:
    struct Failure
    {
        std::int32_t status;
        std::string error;
    };

    std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_dictionaries;
    ym::DateTime m_now{};
    std::map<std::string, int> m_rights;
    std::vector<std::vector<ym::Variant>> m_stocks;
    std::map<std::string, Failure> m_failures;
    std::vector<Call> m_calls;
};

} // namespace test
