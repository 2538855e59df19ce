// Steps every Corvel program shader takes the same way, lit or not: skinning and view-projection
// constants, vertex declarations made at initialisation, the programs applied per pass and the
// geometry's declaration made current.
#pragma once

#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiSkinPartition.h"

#include <cstdint>
#include <functional>
#include <vector>

class NiDX9Renderer;
class NiDX9RenderState;
class NiGeometry;
class NiGeometryBufferData;
class NiSkinInstance;
class NiTransform;
class ShaderConstantBinding;
class ShaderProgramBindings;

struct StudioDeclarationEntry
{
    int32_t input;
    uint32_t type;
};

// The bone palette through the library's provider when the partition has one (at most a third of
// the palette's registers in bones); then the bones per vertex (1-4) is written and returned.
// Otherwise the bones per vertex is 0, the world transform is written and 0 returned.
uint32_t WriteSkinningConstants(NiDX9Renderer* renderer, NiGeometry* geometry, const NiSkinInstance* skin,
                                const NiSkinPartition::Partition* partition, const NiTransform& world,
                                ShaderConstantBinding* palette, ShaderConstantBinding* bonesPerVertex,
                                ShaderConstantBinding* worldTransform);
// The renderer's view x projection, transposed for the program.
void WriteViewProjection(NiDX9Renderer* renderer, ShaderConstantBinding* binding);
// Bones per vertex of a partition as declarations count them: 0 without one, 0 read as 1, at most 4.
uint32_t PartitionBonesPerVertex(const NiSkinPartition::Partition* partition);

// One declaration per index, all entries on stream 0; one the renderer cannot make stays empty.
void CreateStudioDeclarations(
    NiDX9Renderer* renderer, std::vector<NiShaderDeclarationPtr>& declarations,
    const std::function<void(uint32_t, std::vector<StudioDeclarationEntry>&)>& describe);
// Applies the pixel then the vertex program and turns software vertex processing off on a
// mixed-processing device.
void ApplyStudioPrograms(NiDX9RenderState* renderState, NiDX9Renderer* renderer, ShaderProgramBindings* pixel,
                         ShaderProgramBindings* vertex);
// Makes the buffer's declaration (or its FVF) current.
void UseGeometryDeclaration(NiDX9RenderState* renderState, NiGeometryBufferData* buffer);
