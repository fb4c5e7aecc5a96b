#pragma once

// The main window as a host gets it: the module library loaded by name from the
// build's folder, its export Showdovarn called, the window shown, against the real
// server on a temporary SQLite database with its sample, as a chosen user.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include "host/lib/combobox.h"
#include "host/lib/datetimepicker.h"
#include "listframe/baselistframe.h"
#include "mainwindow/frmdovarn.h"
#include "module/ymDovarn.h"
#include "platform/os/dynamiclibrary.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/adodataset.h"
#include "platform/ui/datasource.h"
#include "tests/support/msgboxrecorder.h"
#include "tests/support/serverfixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace windowtest {

using ShowdovarnFunc = QWidget *(YMDOVARN_CALL *)(const char16_t *, std::int32_t, std::int32_t *);

// The module as the host loads it: by its file name, beside the executable.
inline const ym::os::DynamicLibrary &moduleLibrary()
{
    static const ym::os::DynamicLibrary library = ym::os::DynamicLibrary::open(
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QString::fromStdString(ym::os::DynamicLibrary::fileName("ymDovarn")))
            .toStdString());
    return library;
}

inline ShowdovarnFunc showdovarn()
{
#ifdef _WIN32
    // The Windows DLL exports its two entry points only, and the tests reach into the
    // window's classes: there they link the module's code, and a loaded DLL would be a
    // second copy of it. The window comes from the linked entry point.
    return &Showdovarn;
#else
    return moduleLibrary().function<ShowdovarnFunc>("Showdovarn");
#endif
}

class WindowTest : public testing::Test
{
protected:
    // Creates the window as `user`; `configure` runs before it is shown.
    void open(const QString &user = QStringLiteral("admin"), bool show = true)
    {
        window.reset();
        server.reset(); // the old fixture disconnects the service as it goes
        server = std::make_unique<ym::test::ServerFixture>(user);
#ifndef _WIN32
        ASSERT_TRUE(moduleLibrary().isLoaded()) << moduleLibrary().errorText();
#endif
        ASSERT_NE(showdovarn(), nullptr);
        window.reset(static_cast<ym::mainwindow::TfrmDovarn *>(showdovarn()(u"", 0, nullptr)));
        ASSERT_NE(window, nullptr);
        // Every default of the sample: the whole range of default dates.
        window->dtpBegin->SetDateTime(*ym::makeDate(2000, 1, 1));
        window->dtpEnd->SetDateTime(*ym::makeDate(2100, 12, 31));
        if (show)
            showWindow();
    }

    void showWindow()
    {
        window->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        window.reset();
        for (const auto &shown : boxes.shown)
            if (!expectBoxes)
                ADD_FAILURE() << "unexpected message " << shown.caption.toStdString() << ": "
                              << shown.text.toStdString();
    }
    bool expectBoxes = false;

    ym::listframe::TBaseListFrame *frame() const
    {
        return window->CurrentFrame();
    }
    ym::ui::TADODataSet &data() const
    {
        return *frame()->dsData->DataSet();
    }

    // Runs the idle-time update handlers now.
    void updateActions() const
    {
        if (frame())
            frame()->ActionList1->UpdateActions();
    }

    int listCalls() const
    {
        return int(server->callsOf("ymDovarn_List").size());
    }

    // A message box must never wait for a hand in a test: every box is answered OK
    // and recorded; tests that expect none check this list.
    ym::test::MsgBoxRecorder boxes;
    // Declared first, so the window goes before the server.
    std::unique_ptr<ym::test::ServerFixture> server;
    std::unique_ptr<ym::mainwindow::TfrmDovarn> window;
};

} // namespace windowtest
