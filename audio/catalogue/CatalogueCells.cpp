// Parsing of the catalogue's range, pan and member-list cells.
#include "audio/catalogue/CatalogueCells.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace CorvAudio
{
namespace
{

std::string Trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])) != 0)
    {
        ++first;
    }
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])) != 0)
    {
        --last;
    }
    return text.substr(first, last - first);
}

bool AllDigits(const std::string& text)
{
    if (text.empty())
    {
        return false;
    }
    for (const char c : text)
    {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
        {
            return false;
        }
    }
    return true;
}

std::string Blanked(std::string text, const char* blanks)
{
    for (char& c : text)
    {
        for (const char* b = blanks; *b != '\0'; ++b)
        {
            if (c == *b)
            {
                c = ' ';
            }
        }
    }
    return text;
}

// A plain number: an optional leading '-', digits and at most one '.'.
bool IsPlainNumber(const std::string& word)
{
    size_t i = (!word.empty() && word[0] == '-') ? 1 : 0;
    int dots = 0;
    bool digit = false;
    for (; i < word.size(); ++i)
    {
        if (word[i] == '.')
        {
            ++dots;
        }
        else if (std::isdigit(static_cast<unsigned char>(word[i])) != 0)
        {
            digit = true;
        }
        else
        {
            return false;
        }
    }
    return digit && dots <= 1;
}

float NumberWithout(const std::string& word, size_t letter)
{
    std::string rest = word;
    rest.erase(letter, 1);
    return static_cast<float>(std::atof(rest.c_str()));
}

// Adds the members of "text:end" to `out`; nothing when the end or the start digits are not
// numbers.
void AddRange(const std::string& text, const std::string& end, std::vector<std::string>& out)
{
    const size_t width = end.size();
    if (!AllDigits(end) || text.size() < width)
    {
        return;
    }
    const std::string startDigits = text.substr(text.size() - width);
    if (!AllDigits(startDigits))
    {
        return;
    }
    const std::string stem = text.substr(0, text.size() - width);
    const long first = std::atol(startDigits.c_str());
    const long last = std::atol(end.c_str());
    int32_t added = 0;
    for (long n = first; n <= last && added < kMaxRangeMembers; ++n, ++added)
    {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%0*ld", static_cast<int>(width), n);
        out.push_back(stem + digits);
    }
}

} // namespace

std::string WithoutSpace(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        if (std::isspace(static_cast<unsigned char>(c)) == 0)
        {
            out += c;
        }
    }
    return out;
}

int32_t MakeCatalogueHandle(int32_t kind, int32_t id)
{
    return static_cast<int32_t>((static_cast<uint32_t>(1u << kind) << 16) |
                                (static_cast<uint32_t>(id) & 0xFFFFu));
}

int32_t CatalogueHandleKind(int32_t handle)
{
    const uint32_t high = static_cast<uint32_t>(handle) >> 16;
    for (int32_t kind = 0; kind < 8; ++kind)
    {
        if (high == (1u << kind))
        {
            return kind;
        }
    }
    return kCatalogueNone;
}

int32_t CatalogueHandleId(int32_t handle)
{
    return static_cast<int32_t>(static_cast<uint32_t>(handle) & 0xFFFFu);
}

CellRange ParseRangeCell(const std::string& cell)
{
    const std::string text = Blanked(WithoutSpace(cell), "%-*");
    CellRange range;
    float first = 0.0f;
    float second = 0.0f;
    const int read = std::sscanf(text.c_str(), "%f %f", &first, &second);
    if (read == 2)
    {
        range.minimum = first;
        range.maximum = second;
    }
    else if (read == 1)
    {
        range.minimum = first;
        range.maximum = first;
    }
    return range;
}

float ParsePanValue(const std::string& word)
{
    const size_t centre = word.find_first_of("Cc");
    if (centre != std::string::npos)
    {
        return 0.5f;
    }
    const size_t left = word.find_first_of("Ll");
    if (left != std::string::npos)
    {
        return (1.0f - NumberWithout(word, left)) * 0.5f;
    }
    const size_t right = word.find_first_of("Rr");
    if (right != std::string::npos)
    {
        return 0.5f + NumberWithout(word, right) * 0.5f;
    }
    if (IsPlainNumber(word))
    {
        const float value = static_cast<float>(std::atof(word.c_str()));
        return (value >= 0.0f && value <= 1.0f) ? value : 0.5f;
    }
    return 0.0f;
}

CellRange ParsePanCell(const std::string& cell)
{
    const std::string text = Blanked(WithoutSpace(cell), "-*");
    char first[80] = {};
    char second[80] = {};
    const int read = std::sscanf(text.c_str(), "%79s %79s", first, second);
    CellRange range;
    if (read == 2)
    {
        range.minimum = ParsePanValue(first);
        range.maximum = ParsePanValue(second);
    }
    else if (read == 1)
    {
        range.minimum = ParsePanValue(first);
        range.maximum = range.minimum;
    }
    return range;
}

std::vector<std::string> ExpandMemberList(const std::string& list, bool allowRanges)
{
    std::vector<std::string> out;
    std::string lastFull;
    size_t start = 0;
    while (start <= list.size())
    {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
        {
            comma = list.size();
        }
        std::string member = Trimmed(list.substr(start, comma - start));
        start = comma + 1;
        if (member.empty())
        {
            continue;
        }
        std::string text = member;
        std::string end;
        const size_t colon = member.find(':');
        const bool ranged = allowRanges && colon != std::string::npos;
        if (ranged)
        {
            text = member.substr(0, colon);
            end = member.substr(colon + 1);
        }
        if (text[0] == '*')
        {
            const std::string tail = text.substr(1);
            if (lastFull.size() < tail.size())
            {
                continue;
            }
            text = lastFull.substr(0, lastFull.size() - tail.size()) + tail;
        }
        else
        {
            lastFull = text;
        }
        if (ranged)
        {
            AddRange(text, end, out);
        }
        else
        {
            out.push_back(text);
        }
    }
    return out;
}

bool MatchesNumberedMember(const std::string& name, const std::string& stem)
{
    if (stem.size() < 4 && name.compare(0, stem.size(), stem) != 0)
    {
        return false;
    }
    if (name.compare(0, 4, stem, 0, 4) != 0)
    {
        return false;
    }
    for (size_t at = name.find(stem); at != std::string::npos; at = name.find(stem, at + 1))
    {
        if (AllDigits(name.substr(at + stem.size())))
        {
            return true;
        }
    }
    return false;
}

} // namespace CorvAudio
