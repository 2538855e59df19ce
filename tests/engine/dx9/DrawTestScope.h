// Builders of drawable objects for the renderer's drawing tests: shapes, strips, a skinned shape,
// particles, lines and screen elements, each with a property state of its own, and a material
// that has no shader.
#pragma once

#include "engine/core/NiLines.h"
#include "engine/core/NiLinesData.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiTriStrips.h"
#include "engine/core/NiTriStripsData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/scene/NiParticles.h"
#include "engine/scene/NiParticlesData.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace drawtest
{
template <class T> T* Copy(const std::vector<T>& values)
{
    if (values.empty())
    {
        return nullptr;
    }
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * values.size()));
    std::memcpy(static_cast<void*>(array), values.data(), sizeof(T) * values.size());
    return array;
}

inline std::vector<NiColorA> Colors(size_t count, const NiColorA& color)
{
    return std::vector<NiColorA>(count, color);
}

// Unlit: the vertex colours are the emissive colour.
template <class G> G* WithState(G* geometry)
{
    auto* state = new NiPropertyState;
    auto* vertexColors = new NiVertexColorProperty;
    vertexColors->SetFlags(0x10);
    state->SetProperty(vertexColors);
    geometry->SetPropertyState(state);
    return geometry;
}

inline NiTriShape* Shape(const std::vector<NiPoint3>& positions, const std::vector<NiColorA>& colors,
                         const std::vector<uint16_t>& triangles)
{
    auto* data =
        new NiTriShapeData(static_cast<uint16_t>(positions.size()), Copy(positions), nullptr, Copy(colors),
                           nullptr, 0, 0, static_cast<uint16_t>(triangles.size() / 3), Copy(triangles));
    return WithState(new NiTriShape(data));
}

// A strip shape: `lengths` strips over the concatenated `indices`.
inline NiTriStrips* Strips(const std::vector<NiPoint3>& positions, const std::vector<NiColorA>& colors,
                           const std::vector<uint16_t>& lengths, const std::vector<uint16_t>& indices)
{
    uint16_t triangles = 0;
    for (uint16_t length : lengths)
    {
        triangles = static_cast<uint16_t>(triangles + (length >= 2 ? length - 2 : 0));
    }
    auto* data = new NiTriStripsData(static_cast<uint16_t>(positions.size()), Copy(positions), nullptr,
                                     Copy(colors), nullptr, 0, 0, triangles,
                                     static_cast<uint16_t>(lengths.size()), Copy(lengths), Copy(indices));
    return WithState(new NiTriStrips(data));
}

// n points on a line at x = 0, 1, 2 ... with radius 1 and size 1.
inline NiParticles* Points(uint16_t count, const NiColorA& color)
{
    std::vector<NiPoint3> centres;
    for (uint16_t i = 0; i < count; ++i)
    {
        centres.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    }
    auto* data = new NiParticlesData(count, Copy(centres), nullptr, Copy(Colors(count, color)), nullptr,
                                     nullptr, nullptr);
    return WithState(new NiParticles(data));
}

inline NiLines* Lines(const std::vector<NiPoint3>& positions, const std::vector<NiColorA>& colors,
                      const std::vector<uint8_t>& connect)
{
    return WithState(
        new NiLines(static_cast<uint16_t>(positions.size()), Copy(positions), Copy(colors), Copy(connect)));
}

// A material that never has a shader.
class NoShaderMaterial : public NiMaterial
{
public:
    explicit NoShaderMaterial(const char* name) : NiMaterial(NiFixedString(name)) {}
    bool IsShaderCurrent(NiShader*, NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                         uint32_t) override
    {
        return false;
    }
    NiShader* GetCurrentShader(NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                               uint32_t) override
    {
        return nullptr;
    }
    void UnloadShaders() override {}
};

// A skin over `bones` bones (identity bind poses, bone nodes under `root`) with one partition per
// entry of `partitionBones`: partition p covers the whole mesh with that many bones, one bone per
// vertex.
struct SkinnedShape
{
    NiPointer<NiTriShape> m_spShape;
    NiPointer<NiNode> m_spRoot;
    std::vector<NiPointer<NiNode>> m_kBones;
};

inline SkinnedShape Skinned(const std::vector<NiPoint3>& positions, const std::vector<uint16_t>& triangles,
                            uint32_t bones, const std::vector<uint16_t>& partitionBones)
{
    SkinnedShape result;
    result.m_spShape = Shape(positions, Colors(positions.size(), NiColorA(1, 1, 1, 1)), triangles);
    result.m_spRoot = new NiNode;
    result.m_spRoot->AttachChild(result.m_spShape);
    std::vector<NiAVObject*> boneObjects;
    auto* boneData = new NiSkinData::BoneData[bones];
    // Every bone bounds the whole mesh, so that culling sees the skinned shape where it is.
    NiPoint3 centre(0.0f, 0.0f, 0.0f);
    for (const NiPoint3& p : positions)
    {
        centre = centre + p * (1.0f / static_cast<float>(positions.size()));
    }
    float radius = 0.0f;
    for (const NiPoint3& p : positions)
    {
        radius = std::max(radius, (p - centre).Length());
    }
    for (uint32_t b = 0; b < bones; ++b)
    {
        NiPointer<NiNode> bone = new NiNode;
        result.m_spRoot->AttachChild(bone);
        result.m_kBones.push_back(bone);
        boneObjects.push_back(bone);
    }
    NiSkinData* skinData = new NiSkinData(bones, boneData, NiTransform(), nullptr);
    for (uint32_t b = 0; b < bones; ++b)
    {
        skinData->GetBoneData()[b].m_kBound.SetCenterAndRadius(centre, radius);
    }
    auto* instance = new NiSkinInstance(skinData, result.m_spRoot, boneObjects.data());
    const auto vertices = static_cast<uint16_t>(positions.size());
    auto* partitions = new NiSkinPartition::Partition[partitionBones.size()];
    for (size_t p = 0; p < partitionBones.size(); ++p)
    {
        NiSkinPartition::Partition& part = partitions[p];
        part.m_usVertices = vertices;
        part.m_usTriangles = static_cast<uint16_t>(triangles.size() / 3);
        part.m_usBones = partitionBones[p];
        part.m_usBonesPerVertex = 1;
        part.m_pusVertexMap = new uint16_t[vertices];
        part.m_pfWeights = new float[vertices];
        part.m_pucBonePalette = new uint8_t[vertices];
        for (uint16_t v = 0; v < vertices; ++v)
        {
            part.m_pusVertexMap[v] = v;
            part.m_pfWeights[v] = 1.0f;
            part.m_pucBonePalette[v] = 0;
        }
        part.m_pusBones = new uint16_t[part.m_usBones];
        for (uint16_t b = 0; b < part.m_usBones; ++b)
        {
            part.m_pusBones[b] = b;
        }
        part.m_pusTriList = new uint16_t[triangles.size()];
        std::copy(triangles.begin(), triangles.end(), part.m_pusTriList);
    }
    auto* skinPartition = new NiSkinPartition;
    skinPartition->SetPartitions(static_cast<uint32_t>(partitionBones.size()), partitions);
    instance->SetSkinPartition(skinPartition);
    result.m_spShape->SetSkinInstance(instance);
    result.m_spRoot->Update(0.0f);
    return result;
}
} // namespace drawtest
