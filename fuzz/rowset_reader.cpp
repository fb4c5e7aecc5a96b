// Fuzzes the rowset XML reader. Any input either reads or fails with an error; the
// row scanner and the DOM path agree; what reads writes back, and that text reads
// again and writes the very same text.

#include "platform/ado/rowsetnames.h"
#include "platform/ado/rowsetxml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view xml(reinterpret_cast<const char *>(data), size);
    std::string error;
    const ym::ado::RecordSetPtr rs = ym::ado::tryReadRowsetXml(xml, &error);
    if (!rs) {
        if (error.empty())
            std::abort(); // a failure must say why
        return 0;
    }
    const ym::ado::RecordSetPtr dom = ym::ado::detail::readRowsetXmlWithDom(xml); // must read
    if (ym::ado::writeRowsetXml(*dom) != ym::ado::writeRowsetXml(*rs))
        std::abort();
    // Filters and sorts on whatever fields came out must not crash either.
    if (rs->fieldCount() > 0) {
        try {
            rs->setSort("[" + rs->field(0).name + "] DESC");
        } catch (const ym::ado::Error &) {
            // a name holding ']' cannot be written in brackets
        }
    }
    const std::string first = ym::ado::writeRowsetXml(*rs);
    const ym::ado::RecordSetPtr again = ym::ado::readRowsetXml(first);
    if (again->recordCount() != rs->recordCount() || again->fieldCount() != rs->fieldCount())
        std::abort();
    if (ym::ado::writeRowsetXml(*again) != first)
        std::abort();
    return 0;
}
