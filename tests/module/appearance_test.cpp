#include "module/appearance.h"
#include "module/lifecycle.h"
#include "platform/os/sharedmemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stores the lowest byte first whatever the machine's byte order: 0x00D77800 becomes 00 78 D7 00.
// Going byte by byte also puts no alignment demand on the offset.
void writeColor(void *block, std::size_t offset, std::uint32_t color)
{
    unsigned char *bytes = static_cast<unsigned char *>(block) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(color >> (8 * i));
}

TEST(AppearanceBlock, NameAndHandle)
{
    EXPECT_EQ(AppearanceBlockName(1234), "GlobalMemoryVariantOf1234");
    EXPECT_EQ(AppearanceBlockName(-5), "GlobalMemoryVariantOf-5");
    EXPECT_EQ(ApplicationHandle(), 700000000 + QCoreApplication::applicationPid());
    const QVariant published = qApp->property("ApplicationHandle");
    qApp->setProperty("ApplicationHandle", QVariant());
    EXPECT_EQ(ApplicationHandle(), QCoreApplication::applicationPid()) << "the process id";
    // Later tests derive their block name from this property, so it has to be put back.
    qApp->setProperty("ApplicationHandle", published);
}

TEST(AppearanceBlock, ColoursComeFromTheHostsBlockAtEveryRead)
{
    // The test binary loaded the module before its QApplication existed: the
    // module starts at first use.
    ASSERT_TRUE(TryStartModule()) << ModuleStartError();
    ASSERT_TRUE(AppearanceBlockOpen());

    // Opens by name only, so this works because the module's start has already created or opened
    // the block.
    ym::os::SharedMemory host =
        ym::os::SharedMemory::openExisting(AppearanceBlockName(ApplicationHandle()));
    ASSERT_GE(host.size(), AppearanceBlockSize);
    writeColor(host.data(), 256, 0x00FFFFFF);
    writeColor(host.data(), 260, 0x00F8F0E8);
    writeColor(host.data(), 268, 0x00D77800);
    writeColor(host.data(), 308, 0x000000C0);
    EXPECT_EQ(RowColor(), 0x00FFFFFFu);
    EXPECT_EQ(EvenRowColor(), 0x00F8F0E8u);
    EXPECT_EQ(HighlightRowColor(), 0x00D77800u);
    EXPECT_EQ(StateTextColor(), 0x000000C0u);

    writeColor(host.data(), 256, 0x00123456);
    EXPECT_EQ(RowColor(), 0x00123456u) << "a colour the host changes shows at the next read";

    // A second open changes nothing: the same block stays.
    OpenAppearanceBlock(ApplicationHandle() + 1);
    EXPECT_EQ(RowColor(), 0x00123456u);

    // Red sits in the lowest byte: 0x00D77800 splits into red 00, green 78 and blue D7.
    EXPECT_EQ(ColorToQColor(0x00D77800), QColor(0x00, 0x78, 0xD7));
}

TEST(AppearanceBlock, ClosedReadsZeroAndATooSmallBlockIsRefused)
{
    ASSERT_TRUE(TryStartModule());
    CloseAppearanceBlock();
    EXPECT_FALSE(AppearanceBlockOpen());
    EXPECT_EQ(RowColor(), 0u);

#ifndef _WIN32
    // A Windows mapping spans whole pages: a block made with 16 bytes opens with 4096,
    // all of them mapped, so there a short block cannot be told (nor read past its end).
    const std::int64_t small = 800000000 + QCoreApplication::applicationPid();
    {
        ym::os::SharedMemory tiny =
            ym::os::SharedMemory::openOrCreate(AppearanceBlockName(small), 16);
        EXPECT_THROW(OpenAppearanceBlock(small), std::runtime_error);
        EXPECT_FALSE(AppearanceBlockOpen()) << "nothing stays open after a failure";
    }
    ym::os::SharedMemory::remove(AppearanceBlockName(small));
#endif

    OpenAppearanceBlock(ApplicationHandle());
    EXPECT_TRUE(AppearanceBlockOpen());
}

// Whether a block of that name is there, as a process that opens it sees it.
bool blockNameExists(std::int64_t handle)
{
    try {
        ym::os::SharedMemory::openExisting(AppearanceBlockName(handle));
        return true;
    } catch (const ym::os::SystemError &) {
        return false;
    }
}

TEST(AppearanceBlock, TheBlockTheModuleCreatedGoesWithItsProcess)
{
    // A process of its own that starts the module (after its application object,
    // as a linked module does) and simply ends.
    const std::int64_t handle = 900000000 + QCoreApplication::applicationPid();
    QProcess child;
    // Runs this same test binary again, with arguments that make it act as the child.
    child.start(QCoreApplication::applicationFilePath(),
                {"--child", "start", QString::number(handle)});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_FALSE(blockNameExists(handle));
    ym::os::SharedMemory::remove(AppearanceBlockName(handle));
}

TEST(AppearanceBlock, ClosingRemovesOnlyABlockTheModuleCreated)
{
    ASSERT_TRUE(TryStartModule());
    // Drops the block left open by the start, so that the next open is the one that creates it.
    CloseAppearanceBlock();
    const std::int64_t own = ApplicationHandle();
    OpenAppearanceBlock(own);
    ASSERT_TRUE(blockNameExists(own));
    CloseAppearanceBlock();
    EXPECT_FALSE(blockNameExists(own)) << "the module created it, the module removes it";

    const std::int64_t hosts = 910000000 + QCoreApplication::applicationPid();
    // Created before the module opens it, so the module finds an existing block and must leave its
    // name in place on closing.
    ym::os::SharedMemory host =
        ym::os::SharedMemory::openOrCreate(AppearanceBlockName(hosts), AppearanceBlockSize);
    OpenAppearanceBlock(hosts);
    ASSERT_TRUE(AppearanceBlockOpen());
    CloseAppearanceBlock();
    EXPECT_TRUE(blockNameExists(hosts)) << "the host's block is the host's to remove";
    ym::os::SharedMemory::remove(AppearanceBlockName(hosts));

    OpenAppearanceBlock(own);
    EXPECT_TRUE(AppearanceBlockOpen());
}

} // namespace
