// Path joining over the bounded formatter; existence and creation through the platform layer.
#include "render/world/FolderPaths.h"

#include "core/text/SafeString.h"
#include "platform/system/UserFolders.h"

void JoinSlashPath(const char* name, const char* folder, char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
    {
        return;
    }
    SafeFormat(buffer, bufferSize, "%s/%s", folder != nullptr ? folder : "", name != nullptr ? name : "");
}

std::u16string JoinFolderPath(const std::u16string& folder, const std::u16string& name)
{
    return folder + u'\\' + (name.empty() ? std::u16string(kMissingFolderName) : name);
}

bool PathExists(const std::u16string& path)
{
    return plat::PathExists(path);
}

bool CreateFolder(const std::u16string& path)
{
    return plat::CreateFolder(path);
}
