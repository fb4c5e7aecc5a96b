#pragma once

// Answers every ymMsgBox of a test and records what was shown.

#include "host/lib/msgbox.h"

#include <QString>

#include <vector>

namespace ym::test {

struct ShownMessage
{
    QString text;
    QString caption;
    int flags = 0;
};

class MsgBoxRecorder final
{
public:
    explicit MsgBoxRecorder(int answer = MsgBoxAnswer::Ok)
        : m_scope([this, answer](const QString &text, const QString &caption, int flags) {
            shown.push_back({text, caption, flags});
            return answer;
        })
    {}

    std::vector<ShownMessage> shown;

private:
    ScopedMsgBoxPresenter m_scope;
};

} // namespace ym::test
