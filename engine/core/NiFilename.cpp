// Splitting and composing paths; both separators are accepted, composition adds backslashes.
#include "engine/core/NiFilename.h"

#include <cstring>
#include <string>

namespace
{
void CopyPart(char* dest, size_t size, const char* source, size_t length)
{
    if (source == nullptr)
    {
        length = 0;
    }
    if (length > size - 1)
    {
        length = size - 1;
    }
    if (length != 0)
    {
        std::memcpy(dest, source, length);
    }
    dest[length] = '\0';
}

void CopyPart(char* dest, size_t size, const char* source)
{
    CopyPart(dest, size, source, source != nullptr ? std::strlen(source) : 0);
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

void AppendFolder(std::string& out, const char* folder)
{
    if (folder[0] == '\0')
    {
        return;
    }
    out += folder;
    if (!IsSeparator(out.back()))
    {
        out += '\\';
    }
}
} // namespace

NiFilename::NiFilename(const char* path)
{
    if (path == nullptr)
    {
        return;
    }
    const char* rest = path;
    if (rest[0] != '\0' && rest[1] == ':')
    {
        CopyPart(m_drive, sizeof(m_drive), rest, 2);
        rest += 2;
    }
    // The folder runs up to and including the last separator.
    const char* nameStart = rest;
    for (const char* c = rest; *c != '\0'; ++c)
    {
        if (IsSeparator(*c))
        {
            nameStart = c + 1;
        }
    }
    CopyPart(m_dir, sizeof(m_dir), rest, static_cast<size_t>(nameStart - rest));
    // The extension is the last dot of the name and what follows it.
    const char* dot = std::strrchr(nameStart, '.');
    if (dot == nullptr)
    {
        CopyPart(m_filename, sizeof(m_filename), nameStart);
        return;
    }
    CopyPart(m_filename, sizeof(m_filename), nameStart, static_cast<size_t>(dot - nameStart));
    CopyPart(m_ext, sizeof(m_ext), dot);
}

void NiFilename::SetDrive(const char* drive)
{
    CopyPart(m_drive, sizeof(m_drive), drive);
}

void NiFilename::SetDir(const char* dir)
{
    CopyPart(m_dir, sizeof(m_dir), dir);
}

void NiFilename::SetSubDir(const char* subDir)
{
    CopyPart(m_subDir, sizeof(m_subDir), subDir);
}

void NiFilename::SetFilename(const char* filename)
{
    CopyPart(m_filename, sizeof(m_filename), filename);
}

void NiFilename::SetExt(const char* ext)
{
    CopyPart(m_ext, sizeof(m_ext), ext);
}

bool NiFilename::GetFullPath(char* buffer, size_t size) const
{
    std::string out;
    if (m_drive[0] != '\0')
    {
        out += m_drive[0];
        out += ':';
    }
    AppendFolder(out, m_dir);
    AppendFolder(out, m_subDir);
    out += m_filename;
    // A name without extension gets no dot of its own.
    if (m_ext[0] != '\0')
    {
        if (m_ext[0] != '.')
        {
            out += '.';
        }
        out += m_ext;
    }
    if (buffer == nullptr || out.size() + 1 > size)
    {
        return false;
    }
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}
