#include "platform/os/sharedmemory.h"

#include <utility>

#ifdef _WIN32
#include "platform/os/wintext.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ym::os {

namespace {

#ifndef _WIN32
// Closes a descriptor on every way out; the mapping outlives it.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A block of the expected name that another user made is not ours to read or write:
// it could be theirs by chance, or set up to be read or fed. Ours are made 0600.
void requireOwnBlock(int fd, const std::string &name)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        throw SystemError::fromLastError("Cannot query shared memory \"" + name + "\"");
    if (info.st_uid != ::geteuid())
        throw SystemError("Shared memory \"" + name + "\" belongs to another user", EACCES);
}

// Maps the whole object behind fd; an empty object cannot be mapped.
void *mapWhole(int fd, std::size_t &size, const std::string &name)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        throw SystemError::fromLastError("Cannot query shared memory \"" + name + "\"");
    if (info.st_size <= 0)
        throw SystemError("Shared memory \"" + name + "\" is empty", EINVAL);
    size = static_cast<std::size_t>(info.st_size);
    // MAP_SHARED lets the other processes see writes. Failure is MAP_FAILED, not null, so it is
    // turned into an exception here and isOpen() can go by a null test.
    void *data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        throw SystemError::fromLastError("Cannot map shared memory \"" + name + "\"");
    return data;
}
#else
std::size_t viewSize(void *data)
{
    // For the base address of a view, RegionSize reaches to the end of its pages: a 100-byte
    // mapping shows as 4096 with 4 KiB pages.
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(data, &info, sizeof info);
    return info.RegionSize;
}

// Maps the whole of a mapping; on failure the handle is closed and the error thrown.
void *mapView(HANDLE handle, const std::string &name)
{
    void *data = MapViewOfFile(handle, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!data) {
        // Taken before CloseHandle, which may overwrite the thread's last error.
        const SystemError error =
            SystemError::fromLastError("Cannot map shared memory \"" + name + "\"");
        CloseHandle(handle);
        throw error;
    }
    return data;
}
#endif

} // namespace

std::string SharedMemory::systemName(const std::string &name)
{
#ifdef _WIN32
    return name;
#else
    // "a/b" becomes "/a_b", so it names the same block as "a_b".
    std::string out = "/";
    for (const char c : name)
        out += c == '/' ? '_' : c;
    return out;
#endif
}

SharedMemory::~SharedMemory()
{
    close();
}

// The source is left closed, so its destructor releases nothing and the mapping has one owner.
SharedMemory::SharedMemory(SharedMemory &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_created(std::exchange(other.m_created, false))
    , m_name(std::move(other.m_name))
#ifdef _WIN32
    , m_handle(std::exchange(other.m_handle, nullptr))
#endif
{}

SharedMemory &SharedMemory::operator=(SharedMemory &&other) noexcept
{
    // Without this test a self-move would unmap the block it is meant to keep.
    if (this != &other) {
        close();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_created = std::exchange(other.m_created, false);
        m_name = std::move(other.m_name);
#ifdef _WIN32
        m_handle = std::exchange(other.m_handle, nullptr);
#endif
    }
    return *this;
}

// Harmless on a closed block. munmap needs m_size, so the fields are reset last; the name stays,
// and name() still answers afterwards.
void SharedMemory::close()
{
#ifdef _WIN32
    if (m_data)
        UnmapViewOfFile(m_data);
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = nullptr;
#else
    if (m_data)
        ::munmap(m_data, m_size);
#endif
    m_data = nullptr;
    m_size = 0;
    m_created = false;
}

#ifndef _WIN32

SharedMemory SharedMemory::openOrCreate(const std::string &name, std::size_t size)
{
    if (size == 0)
        throw SystemError("Cannot create shared memory \"" + name + "\" of size 0", EINVAL);
    const std::string sysName = systemName(name);
    SharedMemory block;
    block.m_name = name;
    // Create exclusively, else open; retried because the other side may remove the
    // block between our two attempts. Only the owner may use it (mode 0600).
    for (int attempt = 0; attempt < 8; ++attempt) {
        Descriptor created{::shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600)};
        if (created.fd >= 0) {
            if (::ftruncate(created.fd, static_cast<off_t>(size)) != 0) {
                const SystemError error =
                    SystemError::fromLastError("Cannot size shared memory \"" + name + "\"");
                ::shm_unlink(sysName.c_str());
                throw error;
            }
            block.m_data = mapWhole(created.fd, block.m_size, name);
            block.m_created = true;
            return block;
        }
        if (errno != EEXIST)
            throw SystemError::fromLastError("Cannot create shared memory \"" + name + "\"");
        Descriptor existing{::shm_open(sysName.c_str(), O_RDWR, 0)};
        if (existing.fd >= 0) {
            requireOwnBlock(existing.fd, name);
            // A creator that has not sized the block yet leaves it empty; sizing
            // it here to the same size is what the creator is about to do.
            struct stat info
            {
            };
            if (::fstat(existing.fd, &info) == 0 && info.st_size == 0 &&
                ::ftruncate(existing.fd, static_cast<off_t>(size)) != 0)
                throw SystemError::fromLastError("Cannot size shared memory \"" + name + "\"");
            block.m_data = mapWhole(existing.fd, block.m_size, name);
            return block;
        }
        if (errno != ENOENT)
            break;
    }
    throw SystemError::fromLastError("Cannot open shared memory \"" + name + "\"");
}

SharedMemory SharedMemory::openExisting(const std::string &name)
{
    Descriptor existing{::shm_open(systemName(name).c_str(), O_RDWR, 0)};
    if (existing.fd < 0)
        throw SystemError::fromLastError("Cannot open shared memory \"" + name + "\"");
    requireOwnBlock(existing.fd, name);
    SharedMemory block;
    block.m_name = name;
    block.m_data = mapWhole(existing.fd, block.m_size, name);
    return block;
}

bool SharedMemory::remove(const std::string &name)
{
    return ::shm_unlink(systemName(name).c_str()) == 0;
}

#else // _WIN32: a mapping backed by the paging file, gone with its last handle.

SharedMemory SharedMemory::openOrCreate(const std::string &name, std::size_t size)
{
    // The size goes in as two 32-bit halves: 0x100000010 gives high 1 and low 0x10.
    const auto large = static_cast<unsigned long long>(size);
    HANDLE handle = CreateFileMappingW(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(large >> 32),
        static_cast<DWORD>(large & 0xFFFFFFFFu), detail::wide(systemName(name)).c_str());
    if (!handle)
        throw SystemError::fromLastError("Cannot create shared memory \"" + name + "\"");
    // An existing name also yields a valid handle, told apart by the last error, so that is read
    // before mapView makes further calls.
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    // The handle goes into a SharedMemory after this succeeds: mapView closes it on failure, and
    // an owning block would then close it a second time.
    void *data = mapView(handle, name);
    SharedMemory block;
    block.m_name = name;
    block.m_handle = handle;
    block.m_data = data;
    block.m_size = created ? size : viewSize(data);
    block.m_created = created;
    return block;
}

SharedMemory SharedMemory::openExisting(const std::string &name)
{
    HANDLE handle =
        OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, detail::wide(systemName(name)).c_str());
    if (!handle)
        throw SystemError::fromLastError("Cannot open shared memory \"" + name + "\"");
    void *data = mapView(handle, name);
    SharedMemory block;
    block.m_name = name;
    block.m_handle = handle;
    block.m_data = data;
    block.m_size = viewSize(data);
    return block;
}

bool SharedMemory::remove(const std::string &)
{
    return false;
}

#endif

} // namespace ym::os
