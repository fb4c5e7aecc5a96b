#pragma once

// IModuleWindow: the host's interface on a module's stand-alone window. After the
// three operations of the reference-counted base interface come ModuleState and
// ModuleReload. A host asks a window for it by its identifier:
//
//     auto *w = qobject_cast<IModuleWindow *>(window);            // Qt's way
//     void *p = nullptr; host->QueryInterface(IID_IModuleWindow, &p); // COM's way
//
// Reference counting has no effect on a window's lifetime.

#include <QObject>
#include <QUuid>

#include <cstdint>

// The platform's reference-counted base interface.
class IUnknownInterface
{
public:
    // 0 and the interface in *object when the window has it; E_NOINTERFACE otherwise.
    virtual std::int32_t QueryInterface(const QUuid &iid, void **object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknownInterface() = default;
};

inline constexpr std::int32_t E_NOINTERFACE_RESULT = std::int32_t(0x80004002u);

class IModuleWindow : public IUnknownInterface
{
public:
    // Answers 0.
    virtual std::int32_t ModuleState() = 0;
    // Rebuilds the window's navigation.
    virtual void ModuleReload() = 0;

protected:
    ~IModuleWindow() = default;
};

#define IModuleWindow_iid "{49ABFB68-728E-467A-95FF-FA0C042DD4B4}"
inline const QUuid IID_IModuleWindow{QStringLiteral(IModuleWindow_iid)};

Q_DECLARE_INTERFACE(IModuleWindow, IModuleWindow_iid)
