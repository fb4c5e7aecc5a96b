/*
 * Maps the host's shared block once per module and reads display colours from it at fixed byte
 * offsets. OpenAppearanceBlock fills the single ModuleBlock that the colour getters share through
 * readColor, and CloseAppearanceBlock empties it. Getters may be called before opening or after
 * closing and then give 0, which ColorToQColor turns into black.
 */
#include "module/appearance.h"

#include "platform/os/sharedmemory.h"

#include <QCoreApplication>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace {

constexpr std::size_t RowColorOffset = 256;
constexpr std::size_t EvenRowColorOffset = 260;
constexpr std::size_t HighlightRowColorOffset = 268;
constexpr std::size_t StateTextColorOffset = 308;

// The module's mapping of the block. A block the module had to create itself (no
// host published one) is the module's to remove when it closes it, also when the
// mapping goes with the library; one the host created is left to the host.
class ModuleBlock final
{
public:
    ModuleBlock() = default;
    ModuleBlock(const ModuleBlock &) = delete;
    ModuleBlock &operator=(const ModuleBlock &) = delete;
    ~ModuleBlock() { close(); }

    bool isOpen() const { return m_memory && m_memory->isOpen(); }
    const void *data() const { return m_memory->data(); }
    void open(ym::os::SharedMemory memory) { m_memory = std::move(memory); }
    void close()
    {
        if (!m_memory)
            return;
        // Both values are copied out first because reset destroys the object that holds them; the
        // name is removed only after the mapping is gone.
        const bool created = m_memory->created();
        const std::string name = m_memory->name();
        m_memory.reset();
        if (created)
            ym::os::SharedMemory::remove(name);
    }

private:
    std::optional<ym::os::SharedMemory> m_memory;
};

ModuleBlock &block()
{
    // Built on first use; its destructor closes a block that is still open when the library's
    // statics are destroyed.
    static ModuleBlock instance;
    return instance;
}

std::uint32_t readColor(std::size_t offset)
{
    const ModuleBlock &b = block();
    if (!b.isOpen())
        return 0;
    // Read through a volatile pointer: the host may change the bytes at any time.
    const volatile unsigned char *bytes = static_cast<const volatile unsigned char *>(b.data());
    // The lowest byte comes first whatever the machine's byte order: bytes FF 80 00 00 give
    // 0x000080FF.
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

} // namespace

std::string AppearanceBlockName(std::int64_t applicationHandle)
{
    return "GlobalMemoryVariantOf" + std::to_string(applicationHandle);
}

std::int64_t ApplicationHandle()
{
    if (const QCoreApplication *app = QCoreApplication::instance()) {
        bool ok = false;
        const qlonglong handle = app->property("ApplicationHandle").toLongLong(&ok);
        // A missing or non-numeric property leaves ok false and falls through to the process id,
        // while a published 0 counts as a handle.
        if (ok)
            return handle;
    }
    return QCoreApplication::applicationPid();
}

void OpenAppearanceBlock(std::int64_t applicationHandle)
{
    ModuleBlock &b = block();
    // A second call keeps the first block, even when it names another handle.
    if (b.isOpen())
        return;
    ym::os::SharedMemory memory = ym::os::SharedMemory::openOrCreate(
        AppearanceBlockName(applicationHandle), AppearanceBlockSize);
    // The last colour read ends at byte 308 + 4 = 312, so a block of 312 bytes passes although 352
    // are requested. Throwing before b.open leaves the shared state closed.
    if (memory.size() < StateTextColorOffset + 4)
        throw std::runtime_error("共享内存块 " + AppearanceBlockName(applicationHandle) + " 只有 " +
                                 std::to_string(memory.size()) + " 字节，容不下显示颜色");
    b.open(std::move(memory));
}

void CloseAppearanceBlock()
{
    block().close();
}

bool AppearanceBlockOpen()
{
    return block().isOpen();
}

std::uint32_t RowColor()
{
    return readColor(RowColorOffset);
}

std::uint32_t EvenRowColor()
{
    return readColor(EvenRowColorOffset);
}

std::uint32_t HighlightRowColor()
{
    return readColor(HighlightRowColorOffset);
}

std::uint32_t StateTextColor()
{
    return readColor(StateTextColorOffset);
}

QColor ColorToQColor(std::uint32_t color)
{
    // Red sits in the lowest byte: 0x000080FF becomes red 255, green 128, blue 0. The top byte is
    // ignored.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}
