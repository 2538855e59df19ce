// The files' wide formatting over the core UTF-16 printf engine.
#include "files/fs/WideFormat.h"

#include "core/text/TextConvert.h"
#include "core/text/WideFormat.h"

#include <vector>

std::u16string FormatWide(const char16_t* format, va_list args, size_t maxUnits)
{
    if (format == nullptr)
        return {};
    std::vector<char16_t> buffer(maxUnits + 1);
    const int length = VFormatUtf16(buffer.data(), buffer.size(), format, args);
    if (length < 0)
        return {};
    return std::u16string(buffer.data());
}

std::string FormatWideToUtf8(const char16_t* format, va_list args, size_t maxUnits)
{
    return Utf16ToUtf8String(FormatWide(format, args, maxUnits));
}
