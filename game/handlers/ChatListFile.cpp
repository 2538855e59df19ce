// Reading and writing the chat list files.
#include "game/handlers/ChatListFile.h"

#include "core/text/StringCompare.h"
#include "files/fs/DiskFileOpen.h"

#include <fstream>

namespace
{

void AppendUnit(std::string& out, char16_t unit)
{
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

void AppendText(std::string& out, std::u16string_view text)
{
    for (char16_t unit : text)
    {
        AppendUnit(out, unit);
    }
}

void Trim(std::u16string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWideSpace(text[begin]))
        ++begin;
    while (end > begin && IsWideSpace(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
}

bool ParseUnsigned64(const std::u16string& text, uint64_t& value)
{
    if (text.empty())
    {
        return false;
    }
    value = 0;
    for (char16_t unit : text)
    {
        if (unit < u'0' || unit > u'9')
        {
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(unit - u'0');
        if (value > (UINT64_MAX - digit) / 10)
        {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

} // namespace

std::vector<std::u16string> SplitChatListLines(const std::string& bytes)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        const char16_t unit =
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        line.push_back(unit);
        if (unit == u'\n' || line.size() == kChatListLineChars)
        {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    if (!line.empty())
    {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::u16string> ParseBadWordLines(const std::string& bytes)
{
    std::vector<std::u16string> words;
    for (std::u16string& line : SplitChatListLines(bytes))
    {
        Trim(line);
        if (!line.empty())
        {
            words.push_back(std::move(line));
        }
    }
    return words;
}

ChatIgnoreMap ParseIgnoreLines(const std::string& bytes)
{
    ChatIgnoreMap entries;
    for (const std::u16string& line : SplitChatListLines(bytes))
    {
        const size_t split = line.find_first_of(u",\t");
        if (split == std::u16string::npos)
        {
            continue;
        }
        std::u16string idText = line.substr(0, split);
        std::u16string name = line.substr(split + 1);
        name = name.substr(0, name.find_first_of(u"\n\f\r"));
        Trim(idText);
        Trim(name);
        uint64_t id = 0;
        if (name.empty() || !ParseUnsigned64(idText, id))
        {
            continue;
        }
        entries[id] = std::move(name);
    }
    return entries;
}

std::string FormatBadWordLines(const std::vector<std::u16string>& words)
{
    std::string out;
    for (const std::u16string& word : words)
    {
        AppendText(out, word);
        AppendUnit(out, u'\n');
    }
    return out;
}

std::string FormatIgnoreLines(const ChatIgnoreMap& entries)
{
    std::string out;
    for (const auto& [id, name] : entries)
    {
        const std::string digits = std::to_string(id);
        AppendText(out, std::u16string(digits.begin(), digits.end()));
        AppendText(out, u", ");
        AppendText(out, name);
        AppendUnit(out, u'\n');
    }
    return out;
}

bool ReadChatListFile(const std::filesystem::path& path, std::string& bytes)
{
    std::string contents;
    if (!ReadDiskFile(path.c_str(), contents, SIZE_MAX))
    {
        return false;
    }
    bytes = std::move(contents);
    return true;
}

bool WriteChatListFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        return false;
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
