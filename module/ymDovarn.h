#pragma once

// ymDovarn, the bond default announcement module (债券违约公告): the public header
// of its export boundary. A host loads the library by name (libymDovarn.so here,
// ymDovarn.dll on Windows), looks up the two exports and calls them on its
// user-interface thread. Host and module share one Qt: widgets and strings pass
// across as they are; wide text is UTF-16 (QString, char16_t).
//
// Before loading the module the host creates its QApplication and publishes its
// handle as the application object's dynamic property "ApplicationHandle" (an
// integer); the module opens the shared appearance block "GlobalMemoryVariantOf<handle>"
// under it (the process id when no handle is published).

#include <QString>

#include <cstdint>

class QWidget;

#ifdef _WIN32
#define YMDOVARN_CALL __stdcall
#else
#define YMDOVARN_CALL
#endif

// The parameter callback through which a host tells a list what to fetch: a
// function and the object it is called on. The list calls it with an emptied
// string before every load and before the add dialog; on true the string holds the
// parameter document (an XML text) and the list goes on, on false it stops.
using TParamCallbackFunc = bool (*)(void *object, QString &params);

struct TParamCallback
{
    TParamCallbackFunc Code = nullptr;
    void *Data = nullptr;

    explicit operator bool() const { return Code != nullptr; }
    bool operator()(QString &params) const { return Code(Data, params); }
};

// A list factory: the signature of SHOW_Showdovarn_List. The callback crosses as
// two pointer-sized arguments, the function first, then the object.
using TListFactory = QWidget *(YMDOVARN_CALL *)(QWidget *container, std::int32_t ywlb,
                                                TParamCallbackFunc callback, void *object);

extern "C" {

// The stand-alone window (toolbar, filter bar, list), created hidden and owned by
// the application object; the host shows it and decides its lifetime. `text` and
// `value` are accepted and ignored; when `result` is not null, 0 is written there.
// Null when the module could not start (the reason has been shown).
Q_DECL_EXPORT QWidget *YMDOVARN_CALL Showdovarn(const char16_t *text, std::int32_t value,
                                                std::int32_t *result);

// The announcement list alone, owned and parented by `container` and filling it,
// fed by the callback. It loads nothing until asked to refresh. Null when the
// module could not start (the reason has been shown).
Q_DECL_EXPORT QWidget *YMDOVARN_CALL SHOW_Showdovarn_List(QWidget *container, std::int32_t ywlb,
                                                          TParamCallbackFunc callback,
                                                          void *object);
}
