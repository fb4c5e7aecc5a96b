#pragma once

// The namespaces of rowset XML and the reader's general path (internal to
// platform/ado).

#include "platform/ado/recordset.h"

#include <ymrt_export.h>

#include <string_view>

namespace ym::ado::detail {

inline constexpr std::string_view kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr std::string_view kDataTypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr std::string_view kRowsetNs = "urn:schemas-microsoft-com:rowset";
inline constexpr std::string_view kRowNs = "#RowsetSchema";

// The reader's general path alone (pugixml's DOM for the whole text), which
// readRowsetXml takes for whatever its row scanner does not handle; for tests that
// check both paths agree, hence exported.
YMRT_EXPORT RecordSetPtr readRowsetXmlWithDom(std::string_view xml);

} // namespace ym::ado::detail
