// Clipboard text for the UI's edit boxes: wide (UTF-16) and narrow (UTF-8) forms over the
// platform clipboard.
#pragma once

#include <cstddef>
#include <cstdint>

// The capacity GetClipboardTextW expects: at most kClipboardTextCapacity - 1 units are copied.
constexpr size_t kClipboardTextCapacity = 1024;

// False when the clipboard holds no text; else copies up to 1023 units and terminates.
bool GetClipboardTextW(char16_t* dst);
// The text's size in UTF-16 units, the terminator included.
bool GetClipboardTextLengthW(uint32_t* count);
bool SetClipboardTextW(const char16_t* text);
// Narrow forms: copies up to size - 1 bytes; the length is in bytes with the terminator.
bool GetClipboardText(char* dst, size_t size);
bool GetClipboardTextLength(uint32_t* count);
bool SetClipboardText(const char* text);
