// The light sprite's texture location.
#include "render/components/LightingTextureFileLocation.h"

#include "world/definitions/IQMObjectDefinition.h"

namespace
{
const char* LightTexturePathOf(const IQMObjectDefinition& definition)
{
    const char* path = definition.GetLightShaderName();
    return path != nullptr ? path : kMissingLightingTexturePath;
}
} // namespace

LightingTextureFileLocation::LightingTextureFileLocation(const void* /*owner*/,
                                                         const IQMObjectDefinition& definition)
    : SimpleTextureFileLocation(LightTexturePathOf(definition))
{
}

LightingTextureFileLocation::LightingTextureFileLocation(const void* /*owner*/,
                                                         const IQMObjectDefinition* definition)
    : SimpleTextureFileLocation(definition != nullptr ? LightTexturePathOf(*definition)
                                                      : kMissingLightingTexturePath)
{
}
