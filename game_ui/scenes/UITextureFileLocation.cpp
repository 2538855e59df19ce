// Paths of the managed textures and the gump art.
#include "game_ui/scenes/UITextureFileLocation.h"

#include "game_ui/scenes/ManagedTextures.h"
#include "world/objects/IQMObject.h"

#include <cstdio>
#include <string>

namespace qm_scenes
{
namespace
{
std::string ManagedTexturePath(uint32_t id)
{
    const std::string file = FindManagedTextureFile(id);
    if (!file.empty())
        return kManagedTextureFolder + file;
    return kManagedTextureFolder + std::string("missingFile_ID") + std::to_string(id);
}

uint32_t PortraitNumber(const IQMObject& object)
{
    const uint32_t type = object.GetType();
    return type >= kBodyTypeOffset ? type - kBodyTypeOffset : type;
}

std::string GumpArtPath(uint32_t id)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%08d.tga", static_cast<int32_t>(id));
    return kGumpArtFolder + std::string(name);
}
} // namespace

ManagedTextureFileLocation::ManagedTextureFileLocation(uint32_t id)
    : SimpleTextureFileLocation(ManagedTexturePath(id).c_str())
{
}

ManagedTextureFileLocation::ManagedTextureFileLocation(const IQMObject& object)
    : ManagedTextureFileLocation(PortraitNumber(object))
{
}

GumpTextureFileLocation::GumpTextureFileLocation(uint32_t id)
    : SimpleTextureFileLocation(GumpArtPath(id).c_str())
{
}
} // namespace qm_scenes
