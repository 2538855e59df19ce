// Command-line splitting. The parser writes terminators into its own copy of the text.
#include "app/shell/CommandLineArgs.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsSwitchCharacter(char c)
{
    return c == '-' || c == '/' || c == '\\';
}

} // namespace

CommandLineArgs::CommandLineArgs(const char* text, bool stripSwitchCharacters)
{
    if (text == nullptr || text[0] == '\0')
    {
        return;
    }
    const size_t length = std::strlen(text);
    m_buffer = std::make_unique<char[]>(length + 2);
    std::memcpy(m_buffer.get(), text, length);
    m_buffer[length] = '\0';
    m_buffer[length + 1] = '\0';
    Parse(stripSwitchCharacters);
}

CommandLineArgs::~CommandLineArgs() = default;

void CommandLineArgs::Parse(bool stripSwitchCharacters)
{
    char* p = m_buffer.get();
    while (*p != '\0')
    {
        if (stripSwitchCharacters)
        {
            while (IsSwitchCharacter(*p))
            {
                ++p;
            }
        }
        if (IsBlank(*p))
        {
            while (IsBlank(*p))
            {
                ++p;
            }
        }
        const bool enclosed = *p == '"';
        if (enclosed)
        {
            ++p;
        }
        m_arguments.push_back(p);
        if (enclosed)
        {
            // The closing quote is one followed by a blank or by the end of the text.
            char* close = p;
            while (*close != '\0' && !(*close == '"' && (close[1] == '\0' || IsBlank(close[1]))))
            {
                ++close;
            }
            if (*close == '\0')
            {
                return;
            }
            *close = '\0';
            if (close[1] == '\0')
            {
                return;
            }
            p = close + 2;
        }
        else
        {
            if (*p == '\0')
            {
                return;
            }
            char* end = p;
            while (*end != '\0' && !IsBlank(*end))
            {
                ++end;
            }
            if (*end == '\0')
            {
                return;
            }
            *end = '\0';
            p = end + 1;
        }
    }
}

bool CommandLineArgs::Contains(const char* text) const
{
    for (const char* argument : m_arguments)
    {
        if (strcasecmp(argument, text) == 0)
        {
            return true;
        }
    }
    return false;
}
