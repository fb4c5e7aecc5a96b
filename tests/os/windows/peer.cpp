// The module side of the shared-block tests: opens the block named on the command
// line as a module does, checks what the host wrote and answers in the block's second
// half. The exit code tells the test what it saw.

#include "platform/os/sharedmemory.h"

#include <cstring>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 10;
    try {
        ym::os::SharedMemory block = ym::os::SharedMemory::openOrCreate(argv[1], 16);
        if (block.created())
            return 2; // a block of its own instead of the host's
        if (block.size() < 352)
            return 3;
        char *data = static_cast<char *>(block.data());
        if (std::strcmp(data, "from host") != 0)
            return 4;
        std::strcpy(data + 176, "from module");
        // A second open of the same name sees the answer at once.
        const ym::os::SharedMemory again = ym::os::SharedMemory::openExisting(argv[1]);
        if (std::strcmp(static_cast<const char *>(again.data()) + 176, "from module") != 0)
            return 5;
        return 0;
    } catch (const std::exception &) {
        return 6;
    }
}
