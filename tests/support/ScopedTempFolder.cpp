// Temporary test folders.
#include "tests/support/ScopedTempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

ScopedTempFolder::ScopedTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qmtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

ScopedTempFolder::~ScopedTempFolder()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

bool ScopedTempFolder::WriteFile(const std::string& relative, const std::vector<unsigned char>& bytes) const
{
    const std::filesystem::path path = std::filesystem::path(m_path) / relative;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool ScopedTempFolder::WriteFile(const std::string& relative, const std::string& text) const
{
    return WriteFile(relative, std::vector<unsigned char>(text.begin(), text.end()));
}
