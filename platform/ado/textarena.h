#pragma once

// Storage for the texts of a record set: one growing run of large blocks whose bytes
// never move, so a stored text can be handed out as a std::string_view for as long
// as the arena lives.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace ym::ado::detail {

class TextArena final
{
public:
    // A copy of `text` inside the arena (no terminating zero).
    const char *store(std::string_view text);

private:
    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    std::size_t m_left = 0;
};

} // namespace ym::ado::detail
