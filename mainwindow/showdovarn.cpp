// The export Showdovarn: the stand-alone window.

#include "mainwindow/frmdovarn.h"
#include "module/lifecycle.h"
#include "module/ymDovarn.h"

#include <QCoreApplication>
#include <QPointer>

#include <vector>

namespace {

// The application object owns the windows it was handed: whatever the host has not
// freed by then goes when the application's loop ends.
class WindowOwner final : public QObject
{
public:
    static void adopt(QWidget *window)
    {
        static const QString name = QStringLiteral("ymDovarnWindows");
        QCoreApplication *app = QCoreApplication::instance();
        auto *owner = app->findChild<WindowOwner *>(name, Qt::FindDirectChildrenOnly);
        if (!owner) {
            owner = new WindowOwner(app);
            owner->setObjectName(name);
            connect(app, &QCoreApplication::aboutToQuit, owner, &WindowOwner::freeWindows);
        }
        owner->m_windows.emplace_back(window);
    }

private:
    using QObject::QObject;

    void freeWindows()
    {
        for (const QPointer<QWidget> &window : m_windows)
            delete window.data();
        m_windows.clear();
    }

    std::vector<QPointer<QWidget>> m_windows;
};

} // namespace

extern "C" QWidget *YMDOVARN_CALL Showdovarn(const char16_t *, std::int32_t, std::int32_t *result)
{
    if (result)
        *result = 0;
    if (!EnsureModuleStarted())
        return nullptr;
    auto *window = new ym::mainwindow::TfrmDovarn();
    WindowOwner::adopt(window);
    return window;
}
