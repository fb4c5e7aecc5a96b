#pragma once

// A named block of memory shared between processes (the host and its modules
// exchange data through such blocks). POSIX shared memory here, a file mapping on
// Windows. Move-only; the destructor unmaps and closes.

#include "platform/os/systemerror.h"

#include <ymrt_export.h>

#include <cstddef>
#include <string>

namespace ym::os {

class YMRT_EXPORT SharedMemory
{
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(SharedMemory &&other) noexcept;
    SharedMemory &operator=(SharedMemory &&other) noexcept;
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;

    // Opens the block of that name, or creates it with `size` bytes (zero-filled) when
    // there is none; created() tells which. An existing block keeps its own size (on
    // Windows, size() of an opened block is its view's size, whole pages). POSIX
    // blocks live until remove(); Windows ones until their last handle closes.
    // POSIX: a block of that name another user owns is refused, never adopted.
    // Throws SystemError.
    static SharedMemory openOrCreate(const std::string &name, std::size_t size);
    // Opens an existing block; throws SystemError when there is none (or, on POSIX,
    // when another user owns it).
    static SharedMemory openExisting(const std::string &name);
    // Removes the name (POSIX; open mappings stay valid). No-op on Windows, where
    // the block goes when the last handle closes. Answers false when there was none.
    static bool remove(const std::string &name);

    // "/name" with any further "/" replaced: POSIX wants one leading slash only.
    static std::string systemName(const std::string &name);

    bool isOpen() const { return m_data != nullptr; }
    bool created() const { return m_created; }
    void *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    const std::string &name() const { return m_name; }
    void close();

private:
    void *m_data = nullptr;
    std::size_t m_size = 0;
    bool m_created = false;
    std::string m_name;
#ifdef _WIN32
    void *m_handle = nullptr;
#endif
};

} // namespace ym::os
