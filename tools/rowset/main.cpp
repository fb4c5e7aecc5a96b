#include "tools/rowset/rowsettool.h"

#include <iostream>

#ifdef _WIN32
#include "platform/os/wintext.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <windows.h>
#endif

namespace {

// The arguments in UTF-8, the text of the data they filter. Windows hands main()
// its arguments in the system's code page (GBK on a Chinese system), so there the
// wide command line is read instead.
std::vector<std::string> arguments(int argc, char **argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(ym::os::detail::narrow(wide[i]));
    LocalFree(wide);
    return args;
#else
    return {argv + 1, argv + argc};
#endif
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // XML in and XML or TSV out are bytes: no CR added before each LF, no end of
    // input at a Ctrl-Z.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    return ym::tools::runRowsetTool(arguments(argc, argv), std::cin, std::cout, std::cerr);
}
