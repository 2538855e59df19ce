// Disk output file over stdio; wide text is written as UTF-8.
#include "files/fs/CorvDiskOutputFile.h"

#include "files/fs/CorvInputFile.h"
#include "files/fs/WideFormat.h"

#include <cstdarg>
#include <string>

CorvDiskOutputFile::CorvDiskOutputFile(const char* path, bool append)
{
    if (path == nullptr)
        return;
    m_stream = std::fopen(path, append ? "ab" : "wb");
    if (m_stream != nullptr && append)
        std::fseek(m_stream, 0, SEEK_END);
}

CorvDiskOutputFile::~CorvDiskOutputFile()
{
    CorvDiskOutputFile::Close();
}

int CorvDiskOutputFile::Close()
{
    if (m_stream == nullptr)
        return 0;
    const int result = std::fclose(m_stream);
    m_stream = nullptr;
    return result;
}

bool CorvDiskOutputFile::Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor)
{
    if (m_stream == nullptr)
        return false;
    const off_t offset = static_cast<off_t>((uint64_t{offsetHigh} << 32) | offsetLow);
    const int whence = anchor == kSeekEnd ? SEEK_END : anchor == kSeekStart ? SEEK_SET : SEEK_CUR;
    return ::fseeko(m_stream, offset, whence) == 0;
}

int64_t CorvDiskOutputFile::Tell64() const
{
    return m_stream != nullptr ? static_cast<int64_t>(::ftello(m_stream)) : 0;
}

size_t CorvDiskOutputFile::Write(const void* buffer, size_t elementSize, size_t elementCount)
{
    if (m_stream == nullptr || buffer == nullptr)
        return 0;
    return std::fwrite(buffer, elementSize, elementCount, m_stream);
}

int CorvDiskOutputFile::Flush()
{
    return m_stream != nullptr ? std::fflush(m_stream) : EOF;
}

void CorvDiskOutputFile::Printf(const char* format, ...)
{
    if (m_stream == nullptr || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_stream, format, args);
    va_end(args);
}

void CorvDiskOutputFile::WPrintf(const char16_t* format, ...)
{
    if (m_stream == nullptr || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatWideToUtf8(format, args, 1 << 20);
    va_end(args);
    std::fwrite(text.data(), 1, text.size(), m_stream);
}
