// Trimming and line handling, shared by the narrow and wide forms through small templates.
#include "core/text/StringEdit.h"

#include "core/text/SafeString.h"
#include "core/text/StringCompare.h"

namespace
{
inline bool IsBlank(unsigned c)
{
    return c == ' ' || c == '\t';
}

template <typename T, typename Pred> void Trim(T* text, Pred isSpace)
{
    if (!text || !*text)
        return;
    size_t last = 0;
    while (text[last + 1])
        ++last;
    size_t start = 0;
    while (start < last && isSpace(text[start]))
        ++start;
    size_t end = last;
    while (end > 0 && isSpace(text[end]))
        --end;
    size_t n = 0;
    if (!isSpace(text[start]))
    {
        for (size_t i = start; i <= end; ++i)
            text[n++] = text[i];
    }
    text[n] = 0;
}

template <typename T> void StripNewlines(T* text)
{
    if (!text || !*text)
        return;
    size_t i = 0;
    while (text[i + 1])
        ++i;
    for (; i >= 1 && text[i] == '\n'; --i)
        text[i] = 0;
}

template <typename T> void Flatten(T* text)
{
    if (!text)
        return;
    StripNewlines(text);
    for (; *text; ++text)
    {
        if (*text == '\n')
            *text = ' ';
    }
}

template <typename T> int ChangeCase(T* text, size_t size, bool upper)
{
    if (!text || size == 0)
        return kSafeStrInvalid;
    size_t n = 0;
    while (n < size && text[n])
        ++n;
    if (n == size)
    {
        text[0] = 0;
        return kSafeStrInvalid;
    }
    for (size_t i = 0; i < n; ++i)
    {
        const T c = text[i];
        if (upper && c >= 'a' && c <= 'z')
            text[i] = static_cast<T>(c - ('a' - 'A'));
        else if (!upper && c >= 'A' && c <= 'Z')
            text[i] = static_cast<T>(c + ('a' - 'A'));
    }
    return kSafeStrOk;
}
} // namespace

void TrimString(char* text)
{
    Trim(text, [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
}

char16_t* TrimWString(char16_t* text)
{
    Trim(text, [](char16_t c) { return IsWideSpace(c); });
    return text;
}

void TrimWStringInPlace(std::u16string& text, bool trimLeading, bool trimTrailing)
{
    size_t begin = 0;
    size_t end = text.size();
    if (trimLeading)
    {
        while (begin < end && IsBlank(text[begin]))
            ++begin;
    }
    if (trimTrailing)
    {
        while (end > begin && IsBlank(text[end - 1]))
            --end;
    }
    if (begin == 0 && end == text.size())
        return;
    text = text.substr(begin, end - begin);
}

void TrimWPointer(char16_t** text, bool trimLeading, bool trimTrailing)
{
    if (!text || !*text)
        return;
    char16_t* p = *text;
    if (trimLeading)
    {
        while (IsBlank(*p))
            ++p;
    }
    if (trimTrailing && *p)
    {
        char16_t* end = p;
        while (end[1])
            ++end;
        while (end > p && IsBlank(*end))
            *end-- = 0;
        if (IsBlank(*end))
            *end = 0;
    }
    *text = p;
}

void StripTrailingNewlines(char* text)
{
    StripNewlines(text);
}

void StripTrailingNewlinesW(char16_t* text)
{
    StripNewlines(text);
}

void FlattenLines(char* text)
{
    Flatten(text);
}

void FlattenLinesW(char16_t* text)
{
    Flatten(text);
}

int SafeStrLower(char* text, size_t size)
{
    return ChangeCase(text, size, false);
}

int SafeStrUpper(char* text, size_t size)
{
    return ChangeCase(text, size, true);
}

int SafeWcsLower(char16_t* text, size_t size)
{
    return ChangeCase(text, size, false);
}

int SafeWcsUpper(char16_t* text, size_t size)
{
    return ChangeCase(text, size, true);
}

void CapitalizeWords(std::u16string& text)
{
    bool wordStart = true;
    for (char16_t& c : text)
    {
        if (c == 0)
            break;
        const bool latinLower = (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
        if (wordStart && latinLower)
            c = static_cast<char16_t>(c - 0x20);
        wordStart = c == u' ' || c == u'-' || c == u'\n' || c == u'[' || c == u'>';
    }
}
