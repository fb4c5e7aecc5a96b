#pragma once

// Waiting for a business method that runs on another thread (the thread that owns
// the server's connection), so that a call that waits on the network never freezes
// the window. The caller keeps its synchronous contract: WaitForCall returns the
// answer. A call that takes longer than a short delay shows the wait form,
// application-modal, and the user-interface thread's event loop goes on meanwhile:
// the windows repaint and timers run, input reaches only the wait form, and a window
// asked to close closes once the call is over. Its 取消 button cancels the call (on
// the server), repeating the request until the call ends.
// On any other thread, or without a QApplication, the call simply blocks.
//
// A call made from the event loop while another waits there (an idle-time update of
// the actions asking for rights) is not stacked on it: it answers
// BusinessServiceBusy at once.

#include "host/tb/dataservice.h"

#include <functional>

class QObject;
class QWidget;

// How long a call runs before the wait form shows.
inline constexpr int kCallWaitFormDelayMs = 400;

// The status of a call refused because another one is still waiting.
inline constexpr std::int32_t BusinessServiceBusy = -9;

// Runs `work` in `worker`'s thread and waits for its answer; `cancel` is called from
// the waiting thread (never on the worker's) when the user cancels.
BusinessAnswer WaitForCall(QObject *worker, std::function<BusinessAnswer()> work,
                           std::function<void()> cancel);

// The wait form while it shows, else null.
QWidget *CallWaitForm();
