#pragma once

// The host's shared appearance block: the 352-byte named block
// "GlobalMemoryVariantOf<handle>" through which the host hands its display colours
// to every module of its process. The host creates it before it loads a module,
// writes its colours (0x00BBGGRR, little-endian) and removes the name when it ends.

#include "platform/os/sharedmemory.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ym::app {

class HostAppearanceBlock final
{
public:
    static constexpr std::size_t Size = 352;
    static constexpr std::size_t RowColor = 256;          // ordinary rows
    static constexpr std::size_t EvenRowColor = 260;      // even records
    static constexpr std::size_t HighlightRowColor = 268; // highlighted rows
    static constexpr std::size_t StateTextColor = 308;    // text of checked rows

    // Creates (or opens) the block of the handle; throws ym::os::SystemError.
    explicit HostAppearanceBlock(std::int64_t applicationHandle);
    ~HostAppearanceBlock();
    HostAppearanceBlock(const HostAppearanceBlock &) = delete;
    HostAppearanceBlock &operator=(const HostAppearanceBlock &) = delete;

    static std::string nameFor(std::int64_t applicationHandle);

    // What a host does before it loads a module: publishes the process id as the
    // application object's handle and creates its block in the light scheme. Null,
    // with the reason in *error, when the block cannot be made.
    static std::unique_ptr<HostAppearanceBlock> publish(QString *error);

    void setColor(std::size_t offset, std::uint32_t color);
    std::uint32_t color(std::size_t offset) const;
    // The host's light scheme: white rows, a pale blue-grey for even records, a soft
    // blue highlight and a deep blue for checked rows' text.
    void writeLightScheme();

private:
    os::SharedMemory m_memory;
    bool m_ownsName;
};

} // namespace ym::app
