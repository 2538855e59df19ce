// Log writer: every line is flushed before Write returns.
#include "files/fs/Log.h"

#include "core/threads/Clock.h"
#include "files/fs/CorvDiskOutputFile.h"
#include "files/fs/FileSystem.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

Log::Log() = default;

Log::~Log()
{
    Close();
}

bool Log::Open(const char* path, bool append, bool createFolders)
{
    if (m_file)
        m_file->Close();
    m_file.reset(FileSystem::CreateOutputFile(path, append, createFolders));
    return m_file != nullptr;
}

void Log::Close()
{
    if (m_file)
        m_file->Close();
}

void Log::Printf(const char* format, ...)
{
    if (!m_file || format == nullptr)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Write(text);
}

void Log::FormatPrefix(char (&buffer)[16], int hours, int minutes, int seconds, int milliseconds)
{
    const auto two = [](int v) { return static_cast<unsigned>(v < 0 ? 0 : v % 100); };
    const unsigned ms = static_cast<unsigned>(milliseconds < 0 ? 0 : milliseconds % 1000);
    buffer[0] = '[';
    const unsigned fields[3] = {two(hours), two(minutes), two(seconds)};
    for (int i = 0; i < 3; ++i)
    {
        buffer[1 + i * 3] = static_cast<char>('0' + fields[i] / 10);
        buffer[2 + i * 3] = static_cast<char>('0' + fields[i] % 10);
        buffer[3 + i * 3] = i < 2 ? ':' : '.';
    }
    buffer[10] = static_cast<char>('0' + ms / 100);
    buffer[11] = static_cast<char>('0' + ms / 10 % 10);
    buffer[12] = static_cast<char>('0' + ms % 10);
    buffer[13] = ']';
    buffer[14] = ':';
    buffer[15] = 0;
}

int Log::Write(const char* text)
{
    if (!m_file)
        return 0;
    char prefix[16] = {};
    if (m_timestamps)
    {
        const int64_t wallMs = GetService<IClock>().WallMs();
        const std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
        std::tm local{};
        localtime_r(&seconds, &local);
        FormatPrefix(prefix, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(wallMs % 1000));
    }
    m_file->Printf("%s%s", prefix, text != nullptr ? text : "");
    return m_file->Flush();
}
