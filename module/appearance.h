#pragma once

// The shared appearance block: a 352-byte named block of shared memory through
// which the host hands its display colours to every module of its process. Its
// name is "GlobalMemoryVariantOf" followed by the application object's handle in
// signed decimal, so every module of one host finds the same block. The module
// only reads it; every read goes to the mapped bytes, so a colour the host
// changes shows at the next paint.

#include <QColor>

#include <cstdint>
#include <string>

inline constexpr std::size_t AppearanceBlockSize = 352;

// The block's name for an application handle.
std::string AppearanceBlockName(std::int64_t applicationHandle);

// The application object's handle: the QCoreApplication's dynamic property
// "ApplicationHandle" when the host publishes one, else the process id.
std::int64_t ApplicationHandle();

// Opens the block of that handle, creating it zero-filled when no module of the
// process has yet. Does nothing while a block is open. Raises ym::os::SystemError
// with the system's text when the block can be neither opened nor created or not
// mapped, and std::runtime_error for a block too small to hold the colours;
// nothing stays open then.
void OpenAppearanceBlock(std::int64_t applicationHandle);
// Unmaps the block; when the module created it (no host did), removes its name too.
void CloseAppearanceBlock();
bool AppearanceBlockOpen();

// The colour fields, as the platform's colour values 0x00BBGGRR (little-endian in
// the block). 0 while no block is open.
std::uint32_t RowColor();          // offset 256: background of ordinary rows
std::uint32_t EvenRowColor();      // offset 260: background of even records
std::uint32_t HighlightRowColor(); // offset 268: background of highlighted rows
std::uint32_t StateTextColor();    // offset 308: text of rows in a checked state

// 0x00BBGGRR to a Qt colour (opaque).
QColor ColorToQColor(std::uint32_t color);
