// The working-folder scope of the asset tests.
#include "tests/support/AssetTestData.h"

#include "files/assets/AssetManager.h"
#include "files/assets/AssetMap.h"
#include "files/fs/FileSystem.h"

#include <climits>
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
