// The terrain layers of a chunk: the layer class a terrain type's shader name asks for, its order
// key, its 32 x 32 blend mask made from the chunk's cells, and its texture maps from the world
// art folder.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiTexturingProperty.h"
#include "render/gameshaders/TextureFileLocation.h"

#include <cstdint>
#include <memory>

class IQMShaderDefinition;
class IQMTerrainLayer;
class NiSourceTexture;
class QMTerrainDefinitionBase;
struct QMShaderTexture;
struct WorldChunk;

// "Data\WorldArt\" followed by the name, with the sprite locations' rules.
class WorldArtTextureFileLocation final : public SpriteTextureFileLocation
{
public:
    explicit WorldArtTextureFileLocation(const char* name);
};

// The layer class by the exact shader name; the default layer for any other name.
std::shared_ptr<IQMTerrainLayer> CreateTerrainLayerByShaderName(const char* shaderName);

// The order key of a terrain type: types 2001-2190 whose offset from 2000 is one of the listed
// base types order like that base type; every other type orders by itself.
int32_t TerrainLayerOrderKey(int32_t terrainType);

// A filled layer: class, order key, mask (first map), the description's maps, its integer and
// float parameters. Null only without a description.
std::shared_ptr<IQMTerrainLayer> CreateTerrainLayer(const IQMShaderDefinition* description,
                                                    const WorldChunk& chunk,
                                                    const QMTerrainDefinitionBase& definition);

// The 32 x 32 mask of the cells of the terrain type; a softness above 0 feathers its edges into
// neighbouring cells. Null when the chunk holds fewer than 32 x 32 cells.
NiPointer<NiSourceTexture> BuildTerrainLayerMask(uint32_t terrainType, const WorldChunk& chunk,
                                                 float softness);

// The value of each mask texel, row by row: what BuildTerrainLayerMask writes into the texture.
// False when the chunk holds fewer than 32 x 32 cells.
bool ComputeTerrainLayerMask(uint32_t terrainType, const WorldChunk& chunk, float softness,
                             uint8_t (&texels)[32 * 32]);

// A wrapped, filtered map on coordinate set 0 of the description's world-art texture, the
// missing texture when there is no description, it is of another kind, its name leaves the
// game's data or it does not load. Its transform scales by 1 / tiling size.
NiTexturingProperty::Map* CreateTerrainLayerTextureMap(const QMShaderTexture* description);
