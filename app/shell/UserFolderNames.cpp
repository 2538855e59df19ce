// English stand-in texts of the folder-name strings.
#include "app/shell/UserFolderNames.h"

std::string GetFolderNameText(uint32_t stringId)
{
    switch (stringId)
    {
    case kFolderNameProduct:
        return "QM";
    case kFolderNameClient:
        return "Client";
    case kFolderNameSettings:
        return "Settings";
    case kFolderNameShaderCache:
        return "Shader Cache";
    case kFolderNameScreenshots:
        return "Screenshots";
    case kFolderNameSharedFirst:
        return "Classic";
    case kFolderNameSharedSecond:
        return "Client";
    default:
        return std::string();
    }
}
