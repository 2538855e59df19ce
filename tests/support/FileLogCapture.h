// Collects the file layer's report lines for the lifetime of a test scope.
#pragma once

#include "files/fs/FileLog.h"

#include <mutex>
#include <string>
#include <vector>

class FileLogCapture
{
public:
    FileLogCapture()
    {
        Lines().clear();
        SetFileLogSink(&Collect);
    }
    ~FileLogCapture() { SetFileLogSink(nullptr); }
    FileLogCapture(const FileLogCapture&) = delete;
    FileLogCapture& operator=(const FileLogCapture&) = delete;

    size_t ErrorCount() const
    {
        std::lock_guard lock(Mutex());
        size_t n = 0;
        for (const auto& [level, line] : Lines())
            n += level == FileLogLevel::Error ? 1 : 0;
        return n;
    }
    std::vector<std::string> Texts() const
    {
        std::lock_guard lock(Mutex());
        std::vector<std::string> out;
        for (const auto& entry : Lines())
            out.push_back(entry.second);
        return out;
    }
    void Clear() const
    {
        std::lock_guard lock(Mutex());
        Lines().clear();
    }

private:
    static std::vector<std::pair<FileLogLevel, std::string>>& Lines()
    {
        static std::vector<std::pair<FileLogLevel, std::string>> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static void Collect(FileLogLevel level, const char* line)
    {
        std::lock_guard lock(Mutex());
        Lines().emplace_back(level, line);
    }
};
