#include "module/lifecycle.h"

#include "host/lib/msgbox.h"
#include "module/appearance.h"

#include <QCoreApplication>
#include <QString>

#include <exception>

namespace {

enum class State { Pending, Started, Failed };

struct Lifecycle
{
    State state = State::Pending;
    std::string error;
};

Lifecycle &lifecycle()
{
    static Lifecycle instance;
    return instance;
}

void start()
{
    Lifecycle &l = lifecycle();
    try {
        OpenAppearanceBlock(ApplicationHandle());
        l.state = State::Started;
        l.error.clear();
    } catch (const std::exception &e) {
        l.state = State::Failed;
        l.error = e.what();
    }
}

// The library's start block: constructed when the library is loaded, destroyed
// when it is unloaded (or at process exit).
class StartBlock final
{
public:
    StartBlock()
    {
        // The state the destructor uses is made first, so that it outlives this
        // block also when the module starts only later, at its first export call.
        lifecycle();
        (void)AppearanceBlockOpen();
        if (QCoreApplication::instance() != nullptr)
            start();
    }
    ~StartBlock() { CloseAppearanceBlock(); }
    StartBlock(const StartBlock &) = delete;
    StartBlock &operator=(const StartBlock &) = delete;
};

// Made after the state it uses (see the constructor), so it is destroyed first.
const StartBlock startBlock;

} // namespace

bool TryStartModule()
{
    if (lifecycle().state == State::Pending)
        start();
    return lifecycle().state == State::Started;
}

bool EnsureModuleStarted()
{
    if (TryStartModule())
        return true;
    ymMsgBox(QStringLiteral("债券违约公告模块无法启动：") +
                 QString::fromStdString(lifecycle().error),
             QStringLiteral("ymDovarn"), MsgBoxFlags::Error);
    return false;
}

std::string ModuleStartError()
{
    return lifecycle().state == State::Failed ? lifecycle().error : std::string();
}
