/*
 * Looks up exported functions by library and function name, and checks that a failed look-up gives
 * null. The list of folders searched is shared by the process, so the last test sets it back.
 */
#include "host/dll/ymcommon.h"
#include "host/tb/libproc.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(GetLibProcAddress, FindsTheHostLibrariesBesideTheModule)
{
    EXPECT_NE(GetLibProcAddress("ymCommon", "FillDictionaryToItems"), nullptr);
    // The ending is optional and its case does not matter.
    EXPECT_EQ(GetLibProcAddress("ymCommon.dll", "GetDatabaseDate"),
              GetLibProcAddress("ymCommon", "GetDatabaseDate"));
    EXPECT_NE(GetLibProcAddress("ymSkin.DLL", "SkinDialogForm"), nullptr);
}

TEST(GetLibProcAddress, MissingLibraryOrExportIsNull)
{
    EXPECT_EQ(GetLibProcAddress("ymCommon", "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLibProcAddress("ymNoSuchLibrary", "FillDictionaryToItems"), nullptr);
    EXPECT_EQ(GetLibProcAddress("", "x"), nullptr);
    EXPECT_EQ(GetLibProcAddress("../bin/ymCommon", "GetDatabaseDate"), nullptr)
        << "a base name, never a path";
}

TEST(GetLibProcAddress, HostNamedFolders)
{
    const std::vector<std::string> defaults = HostLibraryDirs();
    ASSERT_FALSE(defaults.empty());
    QTemporaryDir empty;
    // The list replaces the default folders, so a library found before is now out of reach.
    SetHostLibraryDirs({empty.path().toStdString()});
    EXPECT_EQ(GetLibProcAddress("ymCommon", "GetDatabaseDate"), nullptr);
    // An empty folder in front does not stop the search; the next one is tried.
    SetHostLibraryDirs({empty.path().toStdString(), defaults.front()});
    EXPECT_NE(GetLibProcAddress("ymCommon", "GetDatabaseDate"), nullptr);
    SetHostLibraryDirs({});
    EXPECT_EQ(HostLibraryDirs(), defaults);
}

} // namespace
