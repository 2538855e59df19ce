// Whole-file reading, parsing and writing shared by the settings files.
#include "app/settings/SettingsXmlFile.h"

#include "files/fs/FileLog.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{
// A settings file is a few kilobytes; anything near this size is not one.
constexpr uintmax_t kMaxFileBytes = 16u << 20;
// TinyXML parses nested elements recursively; deeper documents are refused before parsing.
constexpr int kMaxElementDepth = 256;
constexpr size_t kTerminatorPadding = 8;

// Tags opened without being closed, at the deepest point; comments, declarations, CDATA and
// quoted attribute values are passed over. Stops counting once past the limit.
int MaxElementDepth(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    const auto skipTo = [&](std::string_view end)
    {
        const size_t found = text.find(end, i);
        i = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while (i < text.size() && deepest <= kMaxElementDepth)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--"))
        {
            skipTo("-->");
        }
        else if (rest.starts_with("<![CDATA["))
        {
            skipTo("]]>");
        }
        else if (rest.starts_with("<?"))
        {
            skipTo("?>");
        }
        else if (rest.starts_with("<!"))
        {
            skipTo(">");
        }
        else if (rest.starts_with("</"))
        {
            depth = std::max(0, depth - 1);
            skipTo(">");
        }
        else
        {
            char quote = 0;
            bool selfClosed = false;
            for (++i; i < text.size(); ++i)
            {
                const char c = text[i];
                if (quote != 0)
                {
                    quote = c == quote ? 0 : quote;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    selfClosed = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (!selfClosed)
            {
                deepest = std::max(deepest, ++depth);
            }
        }
    }
    return deepest;
}

} // namespace

bool ReadSettingsFile(const std::string& path, std::string& contents)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes)
    {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        return false;
    }
    contents.assign(static_cast<size_t>(size), '\0');
    file.read(contents.data(), static_cast<std::streamsize>(size));
    contents.resize(static_cast<size_t>(file.gcount()));
    return true;
}
void KeepDamagedSettingsFile(const std::string& path)
{
    std::error_code error;
    const std::string copy = path + ".bad";
    // Only a regular file is copied: opening anything else could block or read without end.
    if (std::filesystem::is_regular_file(path, error) &&
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error))
    {
        FileLogPrintf(FileLogLevel::Error,
                      "Settings file %s could not be read; using defaults, the damaged file is kept as %s\n",
                      path.c_str(), copy.c_str());
        return;
    }
    FileLogPrintf(FileLogLevel::Error,
                  "Settings file %s could not be read; using defaults (no copy kept: %s)\n", path.c_str(),
                  error ? error.message().c_str() : "not a regular file");
}

bool CanParseSettingsText(std::string_view text)
{
    TiXmlDocument document;
    return ParseSettingsDocument(text, document);
}

bool ParseSettingsDocument(std::string_view text, TiXmlDocument& document)
{
    // TinyXML reads up to the first 0, as it would from a terminated buffer.
    std::string terminated(text.substr(0, text.find('\0')));
    if (MaxElementDepth(terminated) > kMaxElementDepth)
    {
        return false;
    }
    // After a multi-byte character cut by the end of the text TinyXML steps up to three bytes past
    // the terminator; the padding keeps it inside the buffer, reading zeros.
    terminated.append(kTerminatorPadding, '\0');
    document.Parse(terminated.c_str());
    return !document.Error() && document.RootElement() != nullptr;
}

bool WriteSettingsFile(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (!written || !closed)
    {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

std::string PrintSettingsDocument(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    return printer.Str();
}
