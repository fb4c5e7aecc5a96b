#pragma once

// The host library's event type: a callback told which object raised it. An empty
// one does nothing.

#include <functional>

class QObject;

using TymNotifyEvent = std::function<void(QObject *sender)>;
