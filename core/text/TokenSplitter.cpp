// Token splitting over a separator predicate, with optional '"' grouping.
#include "core/text/TokenSplitter.h"

const char16_t* FindTokenEnd(const char16_t** outStart, const char16_t* text, IsSeparatorFn isSeparator,
                             bool grouping)
{
    if (!text || !isSeparator)
        return nullptr;
    const char16_t* p = text;
    while (*p && isSeparator(*p))
        ++p;
    if (outStart)
        *outStart = p;
    if (!*p)
        return nullptr;
    if (grouping && *p == u'"')
    {
        const char16_t* close = p + 1;
        while (*close && *close != u'"')
            ++close;
        if (*close == u'"' && (close[1] == 0 || isSeparator(close[1])))
            return close + 1;
    }
    while (*p && !isSeparator(*p))
        ++p;
    return p;
}

namespace
{
// The token as returned to callers: a grouped token loses its enclosing quotes.
std::u16string TokenText(const char16_t* start, const char16_t* end, bool grouping)
{
    const size_t length = static_cast<size_t>(end - start);
    if (grouping && length >= 2 && start[0] == u'"' && end[-1] == u'"')
        return std::u16string(start + 1, length - 2);
    return std::u16string(start, length);
}
} // namespace

std::u16string GetToken(const std::u16string& source, IsSeparatorFn isSeparator, bool grouping)
{
    const char16_t* start = nullptr;
    const char16_t* end = FindTokenEnd(&start, source.c_str(), isSeparator, grouping);
    return end ? TokenText(start, end, grouping) : std::u16string();
}

std::u16string PopToken(std::u16string& source, IsSeparatorFn isSeparator, bool grouping)
{
    const char16_t* start = nullptr;
    const char16_t* end = FindTokenEnd(&start, source.c_str(), isSeparator, grouping);
    if (!end)
        return std::u16string();
    std::u16string token = TokenText(start, end, grouping);
    if (!*end)
        source.clear();
    else
        source.erase(0, static_cast<size_t>(end - source.c_str()) + 1);
    return token;
}

int CountTokens(const char16_t* text, IsSeparatorFn isSeparator, bool grouping)
{
    int count = 0;
    const char16_t* p = text;
    while (p)
    {
        const char16_t* end = FindTokenEnd(nullptr, p, isSeparator, grouping);
        if (!end)
            break;
        ++count;
        if (!*end)
            break;
        p = end + 1;
    }
    return count;
}
