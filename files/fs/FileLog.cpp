// The file layer's report sink.
#include "files/fs/FileLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
std::atomic<FileLogSink> s_sink{nullptr};
}

void SetFileLogSink(FileLogSink sink)
{
    s_sink.store(sink);
}

void FileLogPrintf(FileLogLevel level, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (FileLogSink sink = s_sink.load())
        sink(level, line);
    else if (level == FileLogLevel::Error)
        std::fputs(line, stderr);
}
