// Asset loader test files and the working-folder scope.
#include "tests/support/AssetTestData.h"

#include "files/assets/AssetManager.h"
#include "files/assets/AssetMap.h"
#include "files/fs/FileSystem.h"

#include <climits>
#include <unistd.h>

namespace
{
void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
} // namespace

std::vector<uint8_t> MakeStringDictionary(const std::vector<std::string>& strings, uint16_t maximumLength,
                                          int64_t countOverride)
{
    std::vector<uint8_t> out;
    PutLe(out, 0x0102030405060708ull, 8);
    PutLe(out, countOverride >= 0 ? static_cast<uint64_t>(countOverride) : strings.size(), 4);
    PutLe(out, maximumLength, 2);
    for (const std::string& s : strings)
    {
        PutLe(out, s.size(), 2);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

std::vector<uint8_t> MakeKeyList(const std::vector<AssetKey>& keys)
{
    std::vector<uint8_t> out;
    for (const AssetKey& key : keys)
    {
        PutLe(out, key.number, 4);
        PutLe(out, key.typeWord, 4);
    }
    return out;
}

std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

ScopedWorkingFolder::ScopedWorkingFolder()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof(buffer)) != nullptr)
        m_previous = buffer;
    [[maybe_unused]] const int changed = ::chdir(m_folder.Path().c_str());
}

ScopedWorkingFolder::~ScopedWorkingFolder()
{
    DestroyAssetManager();
    AssetMap::Destroy();
    FileSystem::UnmountAllArchives();
    if (!m_previous.empty())
    {
        [[maybe_unused]] const int changed = ::chdir(m_previous.c_str());
    }
}
