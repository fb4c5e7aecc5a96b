#include "module/exportedwindows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

void applicationGoing();

// Qt holds nothing of this library's code for the registry but the post routine,
// which the registry removes when the library is unloaded.
class Registry final
{
public:
    Registry() = default;
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;
    ~Registry()
    {
        freeWindows();
        if (m_postRoutineAdded)
            qRemovePostRoutine(applicationGoing);
    }

    void adopt(QWidget *window)
    {
        std::erase_if(m_windows, [](const QPointer<QWidget> &w) { return w.isNull(); });
        m_windows.emplace_back(window);
        if (!m_postRoutineAdded && QCoreApplication::instance()) {
            // Runs first thing in the application object's destructor, while
            // widgets can still be deleted.
            qAddPostRoutine(applicationGoing);
            m_postRoutineAdded = true;
        }
    }

    // The application object's destructor runs its post routines once and forgets
    // them: a later application object needs the routine again.
    void goingWithTheApplication()
    {
        m_postRoutineAdded = false;
        freeWindows();
    }

private:
    void freeWindows()
    {
        // Taken out first: a window's destructor may free another one of the list.
        std::vector<QPointer<QWidget>> alive;
        alive.swap(m_windows);
        for (QPointer<QWidget> &window : alive)
            delete window.data();
    }

    std::vector<QPointer<QWidget>> m_windows;
    bool m_postRoutineAdded = false;
};

// Destroyed when the library is unloaded (or at process exit).
Registry registry;

void applicationGoing()
{
    registry.goingWithTheApplication();
}

} // namespace

void AdoptExportedWindow(QWidget *window)
{
    registry.adopt(window);
}
