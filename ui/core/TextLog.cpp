// Text logs: entries kept in memory, filter prefixes, and the dated lines written to the log's file.
#include "ui/core/TextLog.h"

#include "script/LuaTextConvert.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CorvUi
{
UiWallTime LocalWallTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return UiWallTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
}

TextLog::TextLog(std::string name, int32_t entryLimit, UiWallClock clock)
    : m_name(std::move(name)), m_limit(entryLimit < 0 ? kNoLimit : entryLimit),
      m_clock(clock ? std::move(clock) : UiWallClock(&LocalWallTime))
{
}

void TextLog::AddEntry(int32_t filter, std::u16string_view text, std::u16string_view source)
{
    if (m_limit == 0)
        return;
    static std::atomic<uint64_t> s_sequence{0};
    TextLogEntry entry{m_clock(), filter, std::u16string(text), std::u16string(source), ++s_sequence};
    if (m_fileOutput)
        WriteLine(entry);
    m_entries.push_back(std::move(entry));
    while (m_limit != kNoLimit && m_entries.size() > static_cast<size_t>(m_limit))
        m_entries.pop_front();
    ++m_changes;
    ++m_added;
}

void TextLog::Clear()
{
    m_entries.clear();
    ++m_changes;
    ++m_clears;
}

void TextLog::SetFilterPrefix(int32_t filter, std::u16string_view prefix)
{
    m_prefixes[filter] = std::u16string(prefix);
}

std::u16string TextLog::GetFilterPrefix(int32_t filter) const
{
    const auto found = m_prefixes.find(filter);
    return found == m_prefixes.end() ? std::u16string() : found->second;
}

void TextLog::SetFileName(std::string_view name)
{
    std::string cut(name.substr(0, kMaxFileNameLength));
    for (char& c : cut)
    {
        if (c == '\\')
            c = '/';
    }
    if (cut != m_fileName)
    {
        m_fileName = std::move(cut);
        m_fileSettingsChanged = true;
    }
}

void TextLog::SetFileRoot(std::filesystem::path root)
{
    m_fileRoot = std::move(root);
}

void TextLog::SetFileOutput(bool enabled)
{
    if (enabled != m_fileOutput)
    {
        m_fileOutput = enabled;
        m_fileSettingsChanged = true;
        if (!enabled)
            m_file.close();
    }
}

std::filesystem::path TextLog::GetFilePath() const
{
    const std::filesystem::path name(m_fileName);
    if (name.is_absolute() || m_fileRoot.empty())
        return name;
    return m_fileRoot / name;
}

std::string TextLog::FormatFileLine(const TextLogEntry& entry) const
{
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "[%02d/%02d/%02d][%02d:%02d:%02d] ", entry.time.year % 100,
                  entry.time.month, entry.time.day, entry.time.hour, entry.time.minute, entry.time.second);
    std::string line = stamp;
    line += LuaWideToUtf8(GetFilterPrefix(entry.filter));
    line += LuaWideToUtf8(entry.text);
    line += "\r\n";
    return line;
}

void TextLog::WriteLine(const TextLogEntry& entry)
{
    if (m_fileName.empty())
        return;
    const std::filesystem::path path = GetFilePath();
    if (!m_file.is_open() || path != m_openPath)
    {
        m_file.close();
        std::error_code ignored;
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path(), ignored);
        // A path this log has not written before starts empty; a reopened one continues.
        const bool fresh = path != m_openPath;
        if (m_fileOwnerOnly)
        {
            // Made (or narrowed) to the owner's rights before any line reaches it.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
            {
                ::fchmod(fd, 0600);
                ::close(fd);
            }
        }
        m_file.open(path, std::ios::binary | (fresh ? std::ios::trunc : std::ios::app));
        m_openPath = path;
        m_fileFailed = !m_file.is_open();
        if (m_fileFailed)
            return;
    }
    const std::string line = FormatFileLine(entry);
    m_file.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_file.flush();
}

void ConfigureUiLog(TextLog& log)
{
    static constexpr const char16_t* kPrefixes[] = {u"[System]: ",      u"[Warning]: ",        u"[Error]: ",
                                                    u"[Debug]: ",       u"[Function]: ",       u"[Loading]: ",
                                                    u"[Update Spam]: ", u"[Mouse Move Spam]: "};
    for (int32_t filter = 1; filter <= 8; ++filter)
        log.SetFilterPrefix(filter, kPrefixes[filter - 1]);
    log.SetFileName(kUiLogFileName);
    log.SetFileOutput(true);
    log.ClearFileSettingsChanged();
}
} // namespace CorvUi
