// Loose-file access for string tables when no package file system is attached.
#include "core/text/StringTableFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

LooseStringTableFiles::LooseStringTableFiles(std::string root) : m_root(std::move(root)) {}

std::string LooseStringTableFiles::PathOf(const std::string& name) const
{
    std::string path = name;
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    return (fs::path(m_root) / path).string();
}

bool LooseStringTableFiles::FileExists(const std::string& name, int mode)
{
    if (mode == 0 || mode == 2)
        return false;
    std::error_code ec;
    return fs::exists(PathOf(name), ec);
}

uint32_t LooseStringTableFiles::GetArchivedStamp(const std::string&)
{
    return 0;
}

bool LooseStringTableFiles::ReadWholeFile(const std::string& name, int mode, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (mode == 0 || mode == 2)
        return false;
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (in.gcount() != size)
    {
        bytes.clear();
        return false;
    }
    return true;
}

bool LooseStringTableFiles::WriteLooseFile(const std::string& name, const void* bytes, size_t size)
{
    const fs::path path = PathOf(name);
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    if (size)
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    return !out.fail();
}
