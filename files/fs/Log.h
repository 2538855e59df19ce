// A text sink over an output file that can put the local time of day in front of each line.
#pragma once

#include <memory>

class CorvOutputFile;

class Log
{
public:
    Log();
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Replaces the attached file by a new output file; answers whether one is attached now.
    bool Open(const char* path, bool append, bool createFolders);
    void Close();
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes prefix and text, then flushes; answers the flush result, 0 without a file.
    int Write(const char* text);

    void SetTimestamps(bool on) { m_timestamps = on; }
    bool GetTimestamps() const { return m_timestamps; }
    bool HasFile() const { return m_file != nullptr; }

    // The "[hh:mm:ss.mmm]:" prefix for a local time of day; exposed for tests.
    static void FormatPrefix(char (&buffer)[16], int hours, int minutes, int seconds, int milliseconds);

private:
    std::unique_ptr<CorvOutputFile> m_file;
    bool m_timestamps = false;
};
