// The texture of a light sprite: the path the object definition gives for its light, or, without
// one, a path that loads nothing, so that the missing texture is shown.
#pragma once

#include "render/gameshaders/TextureFileLocation.h"

class IQMObjectDefinition;

constexpr const char* kMissingLightingTexturePath = "missing_lighting_texture";

class LightingTextureFileLocation final : public SimpleTextureFileLocation
{
public:
    // The owner is the lighting component; the location keeps nothing of it.
    LightingTextureFileLocation(const void* owner, const IQMObjectDefinition& definition);
    // Without a definition: the path that loads nothing.
    LightingTextureFileLocation(const void* owner, const IQMObjectDefinition* definition);
};
