/*
 * Turns an exception that escaped a handler into an error message box, or into a line on standard
 * error when the box itself throws, so that the caller simply carries on.
 */
#include "host/lib/eventguard.h"

#include "host/lib/msgbox.h"

#include <QString>

#include <cstdio>
#include <stdexcept>

void ShowEventException(std::exception_ptr error) noexcept
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("未知错误");
    }
    try {
        ymMsgBox(text, QStringLiteral("错误"), MsgBoxFlags::Error);
    } catch (...) {
        // Even the message box failed: the text must not be lost.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}
