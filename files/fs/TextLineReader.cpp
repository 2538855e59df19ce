// Line and field reader over a TextBuffer; every copy is bounded by its destination.
#include "files/fs/TextLineReader.h"

#include "files/fs/TextBuffer.h"

#include <charconv>
#include <cstring>

namespace
{
// Pops the first field off `line` into `field` (cut to capacity - 1); false when nothing was
// consumed or a quoted field is not closed.
bool PopField(char* line, char* field, size_t capacity)
{
    field[0] = 0;
    if (line[0] == 0)
        return false;
    size_t kept = 0;
    auto keep = [&](char c)
    {
        if (kept + 1 < capacity)
            field[kept++] = c;
    };
    for (size_t i = 0;; ++i)
    {
        const char c = line[i];
        if (c == ',')
        {
            field[kept] = 0;
            std::memmove(line, line + i + 1, std::strlen(line + i + 1) + 1);
            return true;
        }
        if (c == 0 || c == '\n')
        {
            field[kept] = 0;
            line[0] = 0;
            return true;
        }
        if (c == '"')
        {
            const char* close = std::strchr(line + i + 1, '"');
            if (close == nullptr)
            {
                field[0] = 0;
                return false;
            }
            kept = 0;
            for (const char* p = line + i + 1; p < close; ++p)
                keep(*p);
            field[kept] = 0;
            const char* rest = close + 1;
            if (*rest == ',')
                ++rest;
            std::memmove(line, rest, std::strlen(rest) + 1);
            return true;
        }
        keep(c);
    }
}

const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    return text;
}
} // namespace

bool ParseInt32Text(const char* text, int32_t* out)
{
    if (text == nullptr)
        return false;
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        if (value <= int64_t{INT32_MAX} + 1)
            value = value * 10 + (*p - '0');
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    *out = static_cast<int32_t>(value);
    return true;
}

bool ParseFloatText(const char* text, float* out)
{
    if (text == nullptr)
        return false;
    const char* p = SkipBlanks(text);
    if (*p == '+' && ((p[1] >= '0' && p[1] <= '9') || p[1] == '.'))
        ++p;
    float value = 0.0f;
    const auto result = std::from_chars(p, p + std::strlen(p), value);
    if (result.ec == std::errc::invalid_argument || result.ptr == p)
        return false;
    *out = value;
    return true;
}

TextLineReader::TextLineReader(TextBuffer* buffer, int linesToSkip) : m_buffer(buffer)
{
    if (m_buffer != nullptr && m_buffer->HasData())
    {
        for (int i = 0; i < linesToSkip; ++i)
            m_buffer->ReadLine(m_line, sizeof(m_line));
    }
    m_line[0] = 0;
}

TextLineReader::~TextLineReader()
{
    Close();
}

bool TextLineReader::NextLine()
{
    if (m_buffer != nullptr && m_buffer->HasData() && !m_buffer->IsAtEnd())
    {
        m_buffer->ReadLine(m_line, sizeof(m_line));
        if (!m_buffer->EndFlag())
        {
            const size_t length = std::strlen(m_line);
            if (length > 0 && (m_line[length - 1] == '\r' || m_line[length - 1] == '\n'))
                m_line[length - 1] = 0;
            return true;
        }
    }
    m_line[0] = 0;
    return false;
}

bool TextLineReader::CanRead() const
{
    return m_buffer != nullptr && m_buffer->HasData() && !m_buffer->EndFlag();
}

bool TextLineReader::ReadField(char* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return false;
    destination[0] = 0;
    if (!CanRead())
        return false;
    return PopField(m_line, destination, capacity);
}

int32_t TextLineReader::ReadInt(int32_t defaultValue)
{
    int32_t value = defaultValue;
    TryReadInt(&value, defaultValue);
    return value;
}

float TextLineReader::ReadFloat(float defaultValue)
{
    float value = defaultValue;
    TryReadFloat(&value, defaultValue);
    return value;
}

bool TextLineReader::TryReadInt(int32_t* out, int32_t defaultValue)
{
    char field[256];
    int32_t value = 0;
    const bool ok = ReadField(field, sizeof(field)) && ParseInt32Text(field, &value);
    if (out != nullptr)
        *out = ok ? value : defaultValue;
    return ok;
}

bool TextLineReader::TryReadFloat(float* out, float defaultValue)
{
    char field[256];
    float value = 0.0f;
    const bool ok = ReadField(field, sizeof(field)) && ParseFloatText(field, &value);
    if (out != nullptr)
        *out = ok ? value : defaultValue;
    return ok;
}

bool TextLineReader::ReadBool()
{
    int32_t value = 0;
    return TryReadInt(&value, 0) && value != 0;
}

void TextLineReader::SkipField()
{
    char scratch[512];
    ReadField(scratch, sizeof(scratch));
}

bool TextLineReader::IsValid() const
{
    return m_buffer != nullptr && m_buffer->HasData();
}

void TextLineReader::Close()
{
    if (m_ownsBuffer)
        delete m_buffer;
    m_buffer = nullptr;
}

void TextLineReader::Release()
{
    Close();
}
