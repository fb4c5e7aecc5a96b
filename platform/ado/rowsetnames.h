#pragma once

// The namespaces of rowset XML (internal to platform/ado).

#include <string_view>

namespace ym::ado::detail {

inline constexpr std::string_view kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr std::string_view kDataTypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr std::string_view kRowsetNs = "urn:schemas-microsoft-com:rowset";
inline constexpr std::string_view kRowNs = "#RowsetSchema";

} // namespace ym::ado::detail
