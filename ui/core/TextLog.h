// A named log of text entries kept in memory (oldest dropped beyond the limit) and, when asked,
// written to a file one line per entry: "[yy/mm/dd][hh:mm:ss] " + the filter's prefix + text.
// The UI log ("UiLog") and the chat log are text logs.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace CorvUi
{
// A local date and time as the log lines show it.
struct UiWallTime
{
    int32_t year = 1970;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};
using UiWallClock = std::function<UiWallTime()>;
// The local time now.
UiWallTime LocalWallTime();

struct TextLogEntry
{
    UiWallTime time;
    int32_t filter = 0;
    std::u16string text;
    std::u16string source;
    // Increases with every entry of any log, so that a display of several logs keeps their order.
    uint64_t sequence = 0;
};

class TextLog
{
public:
    static constexpr size_t kMaxFileNameLength = 256;
    // Limit value for a log that keeps every entry.
    static constexpr int32_t kNoLimit = -1;

    TextLog(std::string name, int32_t entryLimit, UiWallClock clock = {});
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;

    const std::string& GetName() const { return m_name; }
    int32_t GetEntryLimit() const { return m_limit; }

    void AddEntry(int32_t filter, std::u16string_view text, std::u16string_view source = {});
    void Clear();
    size_t GetEntryCount() const { return m_entries.size(); }
    // 0 is the oldest entry.
    const TextLogEntry& GetEntry(size_t index) const { return m_entries[index]; }
    // Bumped by every add and clear, so displays can tell they are behind.
    uint64_t GetChangeCount() const { return m_changes; }
    // Entries ever added and clears done: a display that remembers both finds the entries that are
    // new to it (the newest added - remembered ones) and whether the log was emptied.
    uint64_t GetAddedCount() const { return m_added; }
    uint64_t GetClearCount() const { return m_clears; }

    void SetFilterPrefix(int32_t filter, std::u16string_view prefix);
    std::u16string GetFilterPrefix(int32_t filter) const;

    // File output. Backslashes in the name are folder separators; the name is cut at 256
    // characters. A relative name is taken under the file root (the working folder by default).
    void SetFileName(std::string_view name);
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileRoot(std::filesystem::path root);
    void SetFileOutput(bool enabled);
    bool GetFileOutput() const { return m_fileOutput; }
    // Set by a change of the file name or output flag until the owner clears it.
    bool GetFileSettingsChanged() const { return m_fileSettingsChanged; }
    void ClearFileSettingsChanged() { m_fileSettingsChanged = false; }
    // A file only its owner may read or write (0600), for logs of private text.
    void SetFileOwnerOnly(bool ownerOnly) { m_fileOwnerOnly = ownerOnly; }
    bool IsFileOwnerOnly() const { return m_fileOwnerOnly; }
    // The path the lines go to.
    std::filesystem::path GetFilePath() const;
    // False once opening the file failed (the entries are still kept in memory).
    bool IsFileUsable() const { return !m_fileFailed; }

    // The line for an entry as it goes to the file, "\r\n" included (UTF-8).
    std::string FormatFileLine(const TextLogEntry& entry) const;

private:
    void WriteLine(const TextLogEntry& entry);

    std::string m_name;
    int32_t m_limit;
    UiWallClock m_clock;
    std::deque<TextLogEntry> m_entries;
    std::map<int32_t, std::u16string> m_prefixes;
    uint64_t m_changes = 0;
    uint64_t m_added = 0;
    uint64_t m_clears = 0;

    std::string m_fileName;
    std::filesystem::path m_fileRoot;
    bool m_fileOutput = false;
    bool m_fileSettingsChanged = false;
    std::ofstream m_file;
    std::filesystem::path m_openPath;
    bool m_fileFailed = false;
    bool m_fileOwnerOnly = false;
};

// The UI log: "UiLog", 2048 entries, the eight filter prefixes, written to "logs/ui.log"
// (started afresh each run).
constexpr const char* kUiLogName = "UiLog";
constexpr int32_t kUiLogEntryLimit = 2048;
constexpr const char* kUiLogFileName = "logs/ui.log";
void ConfigureUiLog(TextLog& log);
} // namespace CorvUi
