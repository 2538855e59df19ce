// The working-folder scope of the asset tests.
#include "tests/support/AssetTestData.h"

#include "files/assets/AssetManager.h"
#include "files/assets/AssetMap.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"

#include <climits>
#include <memory>
#include <unistd.h>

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

std::string ReadArchivedText(const char* name)
{
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(name, FileSystem::kLookupArchives);
    if (!file)
        return "<none>";
    std::string text(file->GetSize(), '\0');
    file->Read(text.data(), 1, text.size());
    return text;
}
