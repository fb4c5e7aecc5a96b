#pragma once

// Storage for the texts of a record set's column: one growing run of blocks whose
// bytes never move, so a stored text can be handed out as a std::string_view for as
// long as the arena lives. Blocks start small and double, so that the many small
// record sets of a form cost little.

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
    static constexpr std::size_t kFirstBlock = 1 << 10;
    static constexpr std::size_t kLargestBlock = 1 << 20;
    std::size_t m_blockSize = kFirstBlock;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    std::size_t m_left = 0;
};

} // namespace ym::ado::detail
