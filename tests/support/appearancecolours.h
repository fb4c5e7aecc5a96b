#pragma once

// Display colours written into this application's appearance block the way a host
// writes them (0x00BBGGRR, little-endian at the block's colour offsets), for the
// tests, galleries and benchmarks that paint rows.

#include "module/appearance.h"
#include "platform/os/sharedmemory.h"

#include <cstdint>
#include <cstring>

namespace ym::test {

struct AppearanceColours
{
    std::uint32_t row;
    std::uint32_t evenRow;
    std::uint32_t highlight;
    std::uint32_t stateText;
};

// Opens the block (as the module does when it starts) and writes the colours into it.
inline void writeAppearanceColours(const AppearanceColours &colours)
{
    OpenAppearanceBlock(ApplicationHandle());
    ym::os::SharedMemory block = ym::os::SharedMemory::openOrCreate(
        AppearanceBlockName(ApplicationHandle()), AppearanceBlockSize);
    auto *bytes = static_cast<unsigned char *>(block.data());
    const auto put = [&](std::size_t offset, std::uint32_t colour) {
        std::memcpy(bytes + offset, &colour, sizeof colour);
    };
    put(256, colours.row);
    put(260, colours.evenRow);
    put(268, colours.highlight);
    put(308, colours.stateText);
}

} // namespace ym::test
