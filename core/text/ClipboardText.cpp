// Clipboard text conversions: the platform clipboard speaks UTF-8, the UI speaks UTF-16.
#include "core/text/ClipboardText.h"

#include "core/text/TextConvert.h"
#include "platform/Clipboard.h"

#include <cstring>
#include <string>

namespace
{
bool ReadWide(std::u16string& text)
{
    std::string utf8;
    if (!GetService<IClipboard>().GetText(utf8))
        return false;
    text = Utf8ToUtf16String(utf8);
    return true;
}
} // namespace

bool GetClipboardTextW(char16_t* dst)
{
    std::u16string text;
    if (!dst || !ReadWide(text))
        return false;
    // Units past an embedded terminator are copied too, as the clipboard block holds them.
    const size_t n = text.size() < kClipboardTextCapacity - 1 ? text.size() : kClipboardTextCapacity - 1;
    std::memcpy(dst, text.data(), n * sizeof(char16_t));
    dst[n] = 0;
    return true;
}

bool GetClipboardTextLengthW(uint32_t* count)
{
    std::u16string text;
    if (!count || !ReadWide(text))
        return false;
    *count = static_cast<uint32_t>(text.size() + 1);
    return true;
}

bool SetClipboardTextW(const char16_t* text)
{
    if (!text)
        return false;
    return GetService<IClipboard>().SetText(Utf16ToUtf8String(text));
}

bool GetClipboardText(char* dst, size_t size)
{
    std::string text;
    if (!dst || size == 0 || !GetService<IClipboard>().GetText(text))
        return false;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
    return true;
}

bool GetClipboardTextLength(uint32_t* count)
{
    std::string text;
    if (!count || !GetService<IClipboard>().GetText(text))
        return false;
    *count = static_cast<uint32_t>(text.size() + 1);
    return true;
}

bool SetClipboardText(const char* text)
{
    if (!text)
        return false;
    return GetService<IClipboard>().SetText(text);
}
