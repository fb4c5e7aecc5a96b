#pragma once

// Entries from Qt's event loop into the host library's controls (their change
// events) run user handlers. No exception may cross back into the event loop, so
// each entry goes through GuardEvent: an escaping exception is shown the way the
// host application shows one (an error message box with its text) and the entry
// returns normally.

#include <exception>
#include <utility>

// Shows the exception in flight (called from a catch block).
void ShowEventException(std::exception_ptr error) noexcept;

template<typename Function> void GuardEvent(Function &&function) noexcept
{
    try {
        std::forward<Function>(function)();
    } catch (...) {
        ShowEventException(std::current_exception());
    }
}
