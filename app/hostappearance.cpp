/*
 * Stores four display colours at fixed offsets in a named shared memory block. publish sets the
 * process id as a property of the application object, then creates the block from the same number
 * and fills it. The returned object must live as long as the name is needed, since its destructor
 * may remove it.
 */
#include "app/hostappearance.h"

#include <QCoreApplication>
#include <QVariant>

#include <stdexcept>

namespace ym::app {

namespace {

constexpr std::uint32_t bgr(int r, int g, int b)
{
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16;
}

} // namespace

HostAppearanceBlock::HostAppearanceBlock(std::int64_t applicationHandle)
    : m_memory(os::SharedMemory::openOrCreate(nameFor(applicationHandle), Size))
    , m_ownsName(m_memory.created())
{
    // An existing block opened under this name can be shorter than Size, and setColor checks no
    // bounds.
    if (m_memory.size() < Size)
        throw std::runtime_error("the appearance block " + m_memory.name() + " is too small");
}

HostAppearanceBlock::~HostAppearanceBlock()
{
    const std::string name = m_memory.name();
    m_memory.close();
    // A block that already existed when it was opened keeps its name.
    if (m_ownsName)
        os::SharedMemory::remove(name);
}

std::string HostAppearanceBlock::nameFor(std::int64_t applicationHandle)
{
    return "GlobalMemoryVariantOf" + std::to_string(applicationHandle);
}

// offset must not exceed 348, so that four bytes fit. The lowest byte goes first on any machine:
// bgr(0, 84, 166) is 0x00A65400, stored as 00 54 A6 00.
void HostAppearanceBlock::setColor(std::size_t offset, std::uint32_t color)
{
    auto *bytes = static_cast<unsigned char *>(m_memory.data()) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(color >> (8 * i));
}

std::uint32_t HostAppearanceBlock::color(std::size_t offset) const
{
    const auto *bytes = static_cast<const unsigned char *>(m_memory.data()) + offset;
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

void HostAppearanceBlock::writeLightScheme()
{
    setColor(RowColor, bgr(255, 255, 255));
    setColor(EvenRowColor, bgr(244, 247, 251));
    setColor(HighlightRowColor, bgr(204, 228, 247));
    setColor(StateTextColor, bgr(0, 84, 166));
}

std::unique_ptr<HostAppearanceBlock> HostAppearanceBlock::publish(QString *error)
{
    // The modules name the block after the application object's handle.
    const qint64 handle = QCoreApplication::applicationPid();
    qApp->setProperty("ApplicationHandle", handle);
    try {
        auto block = std::make_unique<HostAppearanceBlock>(handle);
        block->writeLightScheme();
        return block;
    } catch (const std::exception &e) {
        *error = QStringLiteral("无法创建共享外观块：%1").arg(QString::fromUtf8(e.what()));
        return nullptr;
    }
}

} // namespace ym::app
