// The module loaded as a host loads it: by file name at run time. Two loads in one
// process, and a second process under the same application handle, must see one
// appearance block; a module that cannot open its block must refuse to come up
// with the system's error text.
//
// A host may unload the module and load it again: the library must leave the
// process (no symbol that pins it), its block must close with it, and a block that
// the module created itself must not outlive it.
//
// The binary is also its own child process: "--child read HANDLE" loads the
// module in a fresh process and prints the row colour it reads.

#include "host/lib/msgbox.h"
#include "module/appearance.h"
#include "platform/os/dynamiclibrary.h"
#include "platform/os/paths.h"
#include "platform/os/sharedmemory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using ColorRead = std::uint32_t (*)();
using StartCheck = bool (*)();
using ShowdovarnFunc = QWidget *(*)(const char16_t *, std::int32_t, std::int32_t *);
// The module's functions as the loader names them (C++ linkage).
constexpr const char *RowColorSymbol = "_Z8RowColorv";
constexpr const char *EnsureStartedSymbol = "_Z19EnsureModuleStartedv";
constexpr const char *BlockOpenSymbol = "_Z19AppearanceBlockOpenv";

std::string binDir()
{
    return ym::os::directoryOf(ym::os::executablePath());
}

std::string modulePath()
{
    return binDir() + "/" + ym::os::DynamicLibrary::fileName("ymDovarn");
}

// The host's name for the block (the module's own function is not linked here).
std::string blockName(std::int64_t handle)
{
    return "GlobalMemoryVariantOf" + std::to_string(handle);
}

void writeColor(void *block, std::size_t offset, std::uint32_t color)
{
    auto *bytes = static_cast<unsigned char *>(block) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(color >> (8 * i));
}

// A handle of this process's own, so that parallel test processes never share one.
std::int64_t testHandle(int n)
{
    return 600000000 + 1000 * (QCoreApplication::applicationPid() % 100000) + n;
}

struct BlockName
{
    std::string name;
    ~BlockName() { ym::os::SharedMemory::remove(name); }
};

TEST(ModuleLoad, TwoLoadsInOneProcessSeeOneBlock)
{
    const std::int64_t handle = testHandle(1);
    const BlockName cleanup{blockName(handle)};
    qApp->setProperty("ApplicationHandle", qint64(handle));

    QTemporaryDir dir;
    const QString copy = dir.filePath("libymDovarnCopy.so");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(modulePath()), copy));
    ym::os::DynamicLibrary first = ym::os::DynamicLibrary::open(modulePath());
    ASSERT_TRUE(first.isLoaded()) << first.errorText();
    ym::os::DynamicLibrary second = ym::os::DynamicLibrary::open(copy.toStdString());
    ASSERT_TRUE(second.isLoaded()) << second.errorText();
    const auto firstRead = first.function<ColorRead>(RowColorSymbol);
    const auto secondRead = second.function<ColorRead>(RowColorSymbol);
    ASSERT_NE(firstRead, nullptr);
    ASSERT_NE(secondRead, nullptr);
    ASSERT_NE(firstRead, secondRead) << "two loads, two copies of the module's state";

    // The host's side of the block.
    ym::os::SharedMemory host = ym::os::SharedMemory::openExisting(cleanup.name);
    writeColor(host.data(), 256, 0x00ABCDEF);
    EXPECT_EQ(firstRead(), 0x00ABCDEFu);
    EXPECT_EQ(secondRead(), 0x00ABCDEFu);
    writeColor(host.data(), 256, 0x00010203);
    EXPECT_EQ(firstRead(), 0x00010203u);
    EXPECT_EQ(secondRead(), 0x00010203u);
}

// The process's mappings: what is loaded and what shared memory is mapped.
QString processMaps()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

bool blockNameExists(const std::string &name)
{
    return QFile::exists(
        QString::fromStdString("/dev/shm" + ym::os::SharedMemory::systemName(name)));
}

// One load of the module: its window made and freed, the block open while loaded.
void loadUseAndUnload(const QString &module, const std::string &block)
{
    ym::os::DynamicLibrary library = ym::os::DynamicLibrary::open(module.toStdString());
    ASSERT_TRUE(library.isLoaded()) << library.errorText();
    const auto blockOpen = library.function<StartCheck>(BlockOpenSymbol);
    const auto show = library.function<ShowdovarnFunc>("Showdovarn");
    ASSERT_NE(blockOpen, nullptr);
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(blockOpen());
    EXPECT_TRUE(processMaps().contains(module));
    EXPECT_TRUE(processMaps().contains(QString::fromStdString(block)));
    EXPECT_TRUE(blockNameExists(block));

    // A window of the module, shown and painted (its list, its properties read by
    // name), then left for the module to free when it goes.
    QPointer<QWidget> window = show(u"", 0, nullptr);
    ASSERT_FALSE(window.isNull());
    window->show();
    QCoreApplication::processEvents();
    for (const QObject *child : window->findChildren<QObject *>()) {
        const QMetaObject *meta = child->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            (void)meta->property(i).read(child);
    }
    window->grab();
    library.close();
    EXPECT_TRUE(window.isNull()) << "the module's window went with the module";
}

TEST(ModuleLoad, UnloadLeavesTheProcessAndClosesTheBlockItCreated)
{
    const std::int64_t handle = testHandle(5);
    const BlockName cleanup{blockName(handle)};
    qApp->setProperty("ApplicationHandle", qint64(handle));
    const QString module = QFileInfo(QString::fromStdString(modulePath())).canonicalFilePath();
    const ScopedMsgBoxPresenter quiet(
        [](const QString &, const QString &, int) { return MsgBoxAnswer::Ok; });

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        loadUseAndUnload(module, cleanup.name);
        const QString maps = processMaps();
        EXPECT_FALSE(maps.contains(module)) << "the module is still mapped";
        EXPECT_FALSE(maps.contains(QString::fromStdString(cleanup.name)))
            << "the block is still mapped";
        EXPECT_FALSE(blockNameExists(cleanup.name)) << "the module's own block outlives it";
    }
}

TEST(ModuleLoad, AHostsBlockIsLeftToTheHost)
{
    const std::int64_t handle = testHandle(6);
    const BlockName cleanup{blockName(handle)};
    qApp->setProperty("ApplicationHandle", qint64(handle));
    ym::os::SharedMemory host =
        ym::os::SharedMemory::openOrCreate(cleanup.name, AppearanceBlockSize);
    writeColor(host.data(), 256, 0x00123456);
    const QString module = QFileInfo(QString::fromStdString(modulePath())).canonicalFilePath();
    {
        ym::os::DynamicLibrary library = ym::os::DynamicLibrary::open(module.toStdString());
        ASSERT_TRUE(library.isLoaded()) << library.errorText();
        EXPECT_EQ(library.function<ColorRead>(RowColorSymbol)(), 0x00123456u);
    }
    EXPECT_FALSE(processMaps().contains(module));
    EXPECT_TRUE(blockNameExists(cleanup.name));
    EXPECT_EQ(ym::os::SharedMemory::openExisting(cleanup.name).size(), host.size());
}

QString runChild(const QString &mode, std::int64_t handle)
{
    QProcess child;
    child.start(QString::fromStdString(ym::os::executablePath()),
                {"--child", mode, QString::number(handle)});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

TEST(ModuleLoad, TwoProcessesWithOneHandleSeeOneBlock)
{
    const std::int64_t handle = testHandle(2);
    const BlockName cleanup{blockName(handle)};
    ym::os::SharedMemory host =
        ym::os::SharedMemory::openOrCreate(cleanup.name, AppearanceBlockSize);
    writeColor(host.data(), 256, 0x00C0FFEE);
    EXPECT_EQ(runChild("read", handle), "c0ffee");
    writeColor(host.data(), 256, 0x00BEEF00);
    EXPECT_EQ(runChild("read", handle), "beef00");
}

TEST(ModuleLoad, ABlockThatCannotBeOpenedKeepsTheModuleDown)
{
    // A directory where the block's shared memory object would be: neither opening
    // nor creating it can work, whoever runs the test.
    const std::int64_t handle = testHandle(3);
    const QString occupied =
        QString::fromStdString("/dev/shm" + ym::os::SharedMemory::systemName(blockName(handle)));
    ASSERT_TRUE(QDir().mkpath(occupied));
    struct RemoveDir
    {
        QString path;
        ~RemoveDir() { QDir().rmdir(path); }
    } cleanup{occupied};

    // The module itself first, under a good handle: it brings in the libraries the
    // copy needs (a copy elsewhere finds none beside itself).
    const std::int64_t good = testHandle(4);
    const BlockName goodBlock{blockName(good)};
    qApp->setProperty("ApplicationHandle", qint64(good));
    ym::os::DynamicLibrary original = ym::os::DynamicLibrary::open(modulePath());
    ASSERT_TRUE(original.isLoaded()) << original.errorText();
    qApp->setProperty("ApplicationHandle", qint64(handle));

    QTemporaryDir dir;
    const QString copy = dir.filePath("libymDovarnDown.so");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(modulePath()), copy));
    ym::os::DynamicLibrary module = ym::os::DynamicLibrary::open(copy.toStdString());
    ASSERT_TRUE(module.isLoaded()) << module.errorText();
    const auto ensure = module.function<StartCheck>(EnsureStartedSymbol);
    const auto read = module.function<ColorRead>(RowColorSymbol);
    ASSERT_NE(ensure, nullptr);

    std::vector<std::pair<QString, int>> shown;
    const ScopedMsgBoxPresenter presenter([&](const QString &text, const QString &, int flags) {
        shown.emplace_back(text, flags);
        return MsgBoxAnswer::Ok;
    });
    EXPECT_FALSE(ensure());
    EXPECT_FALSE(ensure()) << "the module stays down";
    ASSERT_EQ(shown.size(), 2u) << "every export call shows why";
    EXPECT_EQ(shown[0].second, MsgBoxFlags::Error);
    // The system refuses a directory as a memory object (EINVAL here, EISDIR on
    // some systems); its own text is shown with the block's name.
    const QString &text = shown[0].first;
    EXPECT_TRUE(text.contains(QString::fromStdString(blockName(handle)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(EINVAL))) ||
                text.contains(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << "the system's error text: " << text.toStdString();
    EXPECT_EQ(read(), 0u);
}

// The child's side. "read": load the module under the handle and print the row
// colour.
int child(const QString &mode, std::int64_t handle, int argc, char **argv)
{
    if (mode == "read") {
        QApplication app(argc, argv);
        app.setProperty("ApplicationHandle", qint64(handle));
        ym::os::DynamicLibrary module = ym::os::DynamicLibrary::open(modulePath());
        const auto read = module.function<ColorRead>(RowColorSymbol);
        if (read == nullptr)
            return 2;
        std::printf("%x\n", read());
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return child(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]).toLongLong(), 1, argv);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
