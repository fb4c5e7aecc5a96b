#pragma once

// The calling convention of the host libraries' exports: the standard Windows one
// there, the platform's own elsewhere.

#ifdef _WIN32
#define YM_HOSTCALL __stdcall
#else
#define YM_HOSTCALL
#endif
