// CSV field splitting and popping with the runtime's number rules kept at 32 bits.
#include "core/text/CsvField.h"

#include "core/text/StringParse.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

uint32_t CsvSplitField(const char* text, char* buffer, uint32_t size)
{
    if (!text || !buffer || size == 0 || !*text)
        return 0;
    size_t n = std::strlen(text);
    if (n > size - 1)
        n = size - 1;
    if (n == 0)
        return 0;
    bool enclosed = false;
    uint32_t consumed = 0;
    size_t out = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const char c = text[i];
        if (c == ',' && !enclosed)
        {
            ++consumed;
            break;
        }
        if (c == 0 || c == '\n')
            break;
        ++consumed;
        if (c == '"')
            enclosed = !enclosed;
        else
            buffer[out++] = c;
    }
    buffer[out] = 0;
    buffer[n] = 0;
    return consumed;
}

namespace
{
void Keep(char* field, size_t fieldSize, size_t& out, char c)
{
    if (out + 1 < fieldSize)
        field[out++] = c;
}

void MoveToFront(char* line, const char* rest)
{
    std::memmove(line, rest, std::strlen(rest) + 1);
}
} // namespace

bool CsvPopField(char* line, char* field, size_t fieldSize)
{
    if (!line || !field || fieldSize == 0 || !*line)
        return false;
    size_t out = 0;
    for (size_t i = 0;; ++i)
    {
        const char c = line[i];
        if (c == ',')
        {
            field[out] = 0;
            MoveToFront(line, line + i + 1);
            return true;
        }
        if (c == 0 || c == '\n')
        {
            field[out] = 0;
            line[0] = 0;
            return true;
        }
        if (c == '"')
        {
            const char* close = std::strchr(line + i + 1, '"');
            if (!close)
            {
                field[0] = 0;
                return false;
            }
            out = 0;
            for (const char* p = line + i + 1; p < close; ++p)
                Keep(field, fieldSize, out, *p);
            field[out] = 0;
            const char* rest = close + 1;
            if (*rest == ',')
                ++rest;
            MoveToFront(line, rest);
            return true;
        }
        Keep(field, fieldSize, out, c);
    }
}

namespace
{
// atoi as the 32-bit runtime has it: overflow clamps to the int range.
bool PopInt(char* line, int32_t& value)
{
    char field[kCsvFieldSize];
    if (!CsvPopField(line, field, sizeof field))
        return false;
    value = ParseInt(field);
    return true;
}
} // namespace

bool CsvParseIntField(int32_t* out, char* line)
{
    int32_t v;
    if (!out || !PopInt(line, v))
        return false;
    *out = v;
    return true;
}

bool CsvParseUIntField(uint32_t* out, char* line)
{
    int32_t v;
    if (!out || !PopInt(line, v))
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool CsvParseShortField(int16_t* out, char* line)
{
    int32_t v;
    if (!out || !PopInt(line, v))
        return false;
    *out = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
    return true;
}

bool CsvParseUShortField(uint16_t* out, char* line)
{
    int32_t v;
    if (!out || !PopInt(line, v))
        return false;
    *out = static_cast<uint16_t>(v & 0xFFFF);
    return true;
}

bool CsvParseUnsignedField(uint32_t* out, char* line, int base)
{
    char field[kCsvFieldSize];
    if (!out || !CsvPopField(line, field, sizeof field))
        return false;
    // strtoul with a 32-bit unsigned long: out-of-range magnitudes give all bits set, and a
    // leading '-' negates in 32 bits.
    const char* p = field;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (negative && (p[1] == '-' || p[1] == '+'))
    {
        *out = 0; // a doubled sign has no digits
        return true;
    }
    errno = 0;
    const unsigned long long magnitude = std::strtoull(negative ? p + 1 : p, nullptr, base);
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull)
        *out = 0xFFFFFFFFu;
    else
        *out = negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
    return true;
}

bool CsvParseFloatField(float* out, char* line)
{
    char field[kCsvFieldSize];
    if (!out || !CsvPopField(line, field, sizeof field))
        return false;
    *out = static_cast<float>(ParseDoubleC(field, nullptr));
    return true;
}
