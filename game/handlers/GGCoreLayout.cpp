// The script-drawn gumps' layout parser: a small tag table matched by prefix.
#include "game/handlers/GGCoreLayout.h"

#include "files/strings/LanguageSettings.h"

#include <algorithm>
#include <limits>

namespace
{

enum class LayoutTag
{
    HtmlGumpColor,
    HtmlGump,
    HtmlTok,
    ButtonTileArt,
    Button,
    Radio,
    Checkbox,
    GumpPicTiled,
    GumpPic,
    TilePic,
    Tooltip,
    CroppedText,
    TextEntry,
    Text,
    Page,
    None
};

struct LayoutTagWord
{
    const char* word;
    LayoutTag tag;
};

// Longer words stand before the shorter words they begin with: the first prefix match wins.
constexpr LayoutTagWord kLayoutTags[] = {
    {"xmfhtmlgumpcolor", LayoutTag::HtmlGumpColor},
    {"xmfhtmlgump", LayoutTag::HtmlGump},
    {"xmfhtmltok", LayoutTag::HtmlTok},
    {"buttontileart", LayoutTag::ButtonTileArt},
    {"button", LayoutTag::Button},
    {"radio", LayoutTag::Radio},
    {"checkbox", LayoutTag::Checkbox},
    {"gumppictiled", LayoutTag::GumpPicTiled},
    {"gumppic", LayoutTag::GumpPic},
    {"tilepic", LayoutTag::TilePic},
    {"tooltip", LayoutTag::Tooltip},
    {"croppedtext", LayoutTag::CroppedText},
    {"textentry", LayoutTag::TextEntry},
    {"text", LayoutTag::Text},
    {"page", LayoutTag::Page},
};

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool LayoutStartsWith(const std::string& text, size_t offset, const char* word)
{
    size_t i = 0;
    for (; word[i] != '\0'; ++i)
    {
        if (offset + i >= text.size() || LowerAscii(text[offset + i]) != word[i])
        {
            return false;
        }
    }
    return true;
}

LayoutTag FindLayoutTag(const std::string& command)
{
    const bool prefixed = LayoutStartsWith(command, 0, "vz_");
    for (const LayoutTagWord& entry : kLayoutTags)
    {
        if (LayoutStartsWith(command, 0, entry.word) ||
            (prefixed && entry.tag != LayoutTag::CroppedText && LayoutStartsWith(command, 3, entry.word)))
        {
            return entry.tag;
        }
    }
    return LayoutTag::None;
}

bool IsLayoutSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string TrimLayoutCommand(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsLayoutSpace(text[begin]))
    {
        ++begin;
    }
    while (end > begin && IsLayoutSpace(text[end - 1]))
    {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::u16string LocalizeGumpText(uint32_t textId, const std::vector<std::u16string>& arguments)
{
    LanguageSettings* language = GetLanguageSettings();
    if (language == nullptr)
    {
        return {};
    }
    std::u16string text = language->GetCurrentLanguageString(textId);
    language->ReplaceTokens(text, arguments);
    return text;
}

class GGCoreLayoutParser
{
public:
    GGCoreLayoutParser(GGCoreLayout& out, const GumpTextLocalizer& localizer)
        : m_out(out), m_localizer(localizer)
    {
        m_counters.fill(1);
    }

    void Apply(const std::string& command)
    {
        switch (FindLayoutTag(command))
        {
        case LayoutTag::HtmlGumpColor:
        case LayoutTag::HtmlGump:
            m_out.descriptionIds.push_back(GetLayoutToken(command, 6));
            ++m_counters[kPageDescription];
            break;
        case LayoutTag::HtmlTok:
        {
            std::vector<std::u16string> arguments;
            SplitTokenArguments(command, arguments);
            const auto id = static_cast<uint32_t>(Number(command, 9));
            m_out.localizedTexts.push_back(m_localizer ? m_localizer(id, arguments) : std::u16string());
            ++m_counters[kPageToken];
            break;
        }
        case LayoutTag::ButtonTileArt:
            Append(m_out.tileArtIds, kPageTile, Number(command, 9));
            Append(m_out.textHues, kPageHue, Number(command, 10));
            break;
        case LayoutTag::Button:
            Append(m_out.buttonIds, kPageButton, Number(command, 8));
            break;
        case LayoutTag::Radio:
        case LayoutTag::TextEntry:
            Append(m_out.buttonIds, kPageButton, Number(command, 7));
            break;
        case LayoutTag::Checkbox:
            Append(m_out.gumpArtIds, kPageGumpArt, Number(command, 4));
            Append(m_out.gumpArtIds, kPageGumpArt, Number(command, 5));
            Append(m_out.buttonIds, kPageButton, Number(command, 7));
            break;
        case LayoutTag::GumpPicTiled:
            Append(m_out.gumpArtIds, kPageGumpArt, Number(command, 6));
            break;
        case LayoutTag::GumpPic:
            Append(m_out.gumpArtIds, kPageGumpArt, Number(command, 4));
            break;
        case LayoutTag::TilePic:
        {
            const std::string token = GetLayoutToken(command, 4);
            const size_t comma = token.find(',');
            Append(m_out.tileArtIds, kPageTile, ReadLayoutNumber(token));
            Append(m_out.textHues, kPageHue,
                   comma == std::string::npos ? 0 : ReadLayoutNumber(token.substr(comma + 1)));
            break;
        }
        case LayoutTag::Tooltip:
            Append(m_out.tooltipIds, kPageTooltip, Number(command, 2));
            break;
        case LayoutTag::CroppedText:
            Append(m_out.textHues, kPageHue, Number(command, 6));
            break;
        case LayoutTag::Text:
            ++m_counters[kPageText];
            break;
        case LayoutTag::Page:
            for (size_t list = 0; list < kPageListCount; ++list)
            {
                m_out.pageIndexes[list].push_back(m_counters[list]);
            }
            m_pageSeen = true;
            break;
        case LayoutTag::None:
            break;
        }
    }

    void Finish()
    {
        if (!m_pageSeen)
        {
            for (std::vector<int32_t>& list : m_out.pageIndexes)
            {
                list.push_back(1);
            }
        }
    }

private:
    static int32_t Number(const std::string& command, int n)
    {
        return ReadLayoutNumber(GetLayoutToken(command, n));
    }

    void Append(std::vector<int32_t>& list, GGCorePageList counter, int32_t value)
    {
        list.push_back(value);
        // The counters only ever reach the list sizes plus one, which the input bounds.
        ++m_counters[counter];
    }

    GGCoreLayout& m_out;
    const GumpTextLocalizer& m_localizer;
    std::array<int32_t, kPageListCount> m_counters{};
    bool m_pageSeen = false;
};

} // namespace

bool ParseGGCoreLayout(const std::vector<uint8_t>& layout, GGCoreLayout& out)
{
    return ParseGGCoreLayout(layout, out, GumpTextLocalizer(&LocalizeGumpText));
}

bool ParseGGCoreLayout(const std::vector<uint8_t>& layout, GGCoreLayout& out,
                       const GumpTextLocalizer& localizer)
{
    out = GGCoreLayout{};
    GGCoreLayoutParser parser(out, localizer);
    std::string command;
    for (const uint8_t byte : layout)
    {
        if (byte == '{')
        {
            command.clear();
        }
        else if (byte == '}')
        {
            parser.Apply(TrimLayoutCommand(command));
            command.clear();
        }
        else if (command.size() < kMaxLayoutCommand)
        {
            command.push_back(static_cast<char>(byte));
        }
    }
    parser.Finish();
    return true;
}

std::string GetLayoutToken(const std::string& command, int n)
{
    const std::string copy = command.substr(0, std::min(command.size(), kMaxLayoutCommand));
    int index = 0;
    size_t position = 0;
    while (position < copy.size())
    {
        while (position < copy.size() && copy[position] == ' ')
        {
            ++position;
        }
        if (position >= copy.size())
        {
            break;
        }
        const size_t end = std::min(copy.find(' ', position), copy.size());
        if (++index == n)
        {
            return copy.substr(position, end - position);
        }
        position = end;
    }
    return {};
}

void SplitTokenArguments(std::string_view command, std::vector<std::u16string>& out)
{
    size_t position = command.find('@');
    while (position != std::string_view::npos)
    {
        const size_t next = command.find('@', position + 1);
        const size_t end = next == std::string_view::npos ? command.size() : next;
        if (end > position + 1)
        {
            const size_t length = std::min(end - position - 1, kMaxTokenArgument);
            std::u16string argument(length, u'\0');
            for (size_t i = 0; i < length; ++i)
            {
                argument[i] = static_cast<char16_t>(static_cast<uint8_t>(command[position + 1 + i]));
            }
            out.push_back(std::move(argument));
        }
        position = next;
    }
}

int32_t ReadLayoutNumber(std::string_view token)
{
    size_t position = 0;
    while (position < token.size() && IsLayoutSpace(token[position]))
    {
        ++position;
    }
    bool negative = false;
    if (position < token.size() && (token[position] == '+' || token[position] == '-'))
    {
        negative = token[position] == '-';
        ++position;
    }
    // Saturates as a 32-bit strtol does.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    while (position < token.size() && token[position] >= '0' && token[position] <= '9')
    {
        value = std::min(value * 10 + (token[position] - '0'), kLimit);
        ++position;
    }
    if (negative)
    {
        return static_cast<int32_t>(-value);
    }
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}
