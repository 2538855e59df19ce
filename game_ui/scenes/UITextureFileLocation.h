// The texture locations of the UI's art requests: a managed texture, found by id in the list of
// "ManagedTextures.xml" (an id without a file names a path that does not exist, so its load
// fails), and a gump-art image by id. Both are plain path locations.
#pragma once

#include "render/gameshaders/TextureFileLocation.h"

#include <cstdint>

class IQMObject;

namespace qm_scenes
{
constexpr const char* kManagedTextureFolder = "Data/Interface/InterfaceCore/Textures/";
constexpr const char* kGumpArtFolder = "Data/Interface/Default/Textures/GumpArt/";
// Types of body definitions carry this offset; a portrait shows the body's own number.
constexpr uint32_t kBodyTypeOffset = 10000000;

class ManagedTextureFileLocation final : public SimpleTextureFileLocation
{
public:
    explicit ManagedTextureFileLocation(uint32_t id);
    // The object's type number, a body's without the body offset.
    explicit ManagedTextureFileLocation(const IQMObject& object);
};

class GumpTextureFileLocation final : public SimpleTextureFileLocation
{
public:
    // ".../GumpArt/" and the id as "%08d.tga".
    explicit GumpTextureFileLocation(uint32_t id);
};
} // namespace qm_scenes
