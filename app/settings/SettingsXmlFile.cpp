// Whole-file reading, parsing and writing shared by the settings files.
#include "app/settings/SettingsXmlFile.h"

#include "core/text/XmlParse.h"
#include "files/fs/FileLog.h"
#include "platform/system/RegularFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

bool ReadSettingsFile(const std::string& path, std::string& contents)
{
    return plat::ReadRegularFile(path.c_str(), kMaxSettingsFileBytes, contents);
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
    XmlParseLimits limits;
    limits.detectEncoding = true;
    return ParseXmlText(text, document, limits) == XmlParseStatus::kOk;
}

bool WriteSettingsFile(const std::string& path, const std::string& text)
{
    // A file the reader would refuse would reset every setting at the next read: the old file
    // stays instead.
    if (text.size() > kMaxSettingsFileBytes)
    {
        FileLogPrintf(FileLogLevel::Error,
                      "Settings file %s was not written: its %zu bytes are more than the %zu it may have\n",
                      path.c_str(), text.size(), kMaxSettingsFileBytes);
        return false;
    }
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
