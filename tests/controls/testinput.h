#pragma once

// Input for the controls' tests, delivered the way the platform delivers it: to the
// keyboard grabber, the open list (a popup takes the keyboard) or the focus widget.
// Qt values print readably in failure messages.

#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>

namespace controls_test {

inline void press(Qt::Key key, const QString &text = {},
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::sendKeyEvent(QTest::Click, static_cast<QWidget *>(nullptr), key, text, modifiers);
}

// One key press per character, each carrying its text.
inline void typeText(const QString &text)
{
    for (QChar c : text)
        press(Qt::Key_unknown, QString(c));
}

// An input method's commit into the focus widget.
inline void commit(const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

} // namespace controls_test
