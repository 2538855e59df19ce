// Geometry fixtures for the buffer, group and declaration tests: data objects built from literal
// arrays, skin partitions, and reading a chip's bytes back from the recording device.
#pragma once

#include "engine/core/NiMemory.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <cstring>
#include <vector>

namespace dx9test
{
template <class T> T* EngineArray(const std::vector<T>& values)
{
    if (values.empty())
    {
        return nullptr;
    }
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * values.size()));
    std::memcpy(static_cast<void*>(array), values.data(), sizeof(T) * values.size());
    return array;
}

struct GeometrySpec
{
    std::vector<NiPoint3> positions;
    std::vector<NiPoint3> normals; // 1 or 3 blocks (with binormals and tangents)
    std::vector<NiColorA> colors;
    std::vector<NiPoint2> textures; // set after set
    uint16_t sets = 0;
    uint16_t nbtMethod = 0;
};

inline NiTriShapeData* MakeData(const GeometrySpec& spec)
{
    const auto count = static_cast<uint16_t>(spec.positions.size());
    return new NiTriShapeData(count, EngineArray(spec.positions), EngineArray(spec.normals),
                              EngineArray(spec.colors), EngineArray(spec.textures), spec.sets, spec.nbtMethod,
                              0, nullptr);
}

// Three vertices with normals, the colour (1, 0.5, 0, 1) and two texture sets.
inline GeometrySpec FixtureTriangle()
{
    GeometrySpec spec;
    spec.positions = {NiPoint3(1, 2, 3), NiPoint3(4, 5, 6), NiPoint3(7, 8, 9)};
    spec.normals = {NiPoint3(0, 0, 1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0)};
    spec.colors = {NiColorA(1.0f, 0.5f, 0.0f, 1.0f), NiColorA(1.0f, 0.5f, 0.0f, 1.0f),
                   NiColorA(1.0f, 0.5f, 0.0f, 1.0f)};
    spec.textures = {NiPoint2(0.1f, 0.2f), NiPoint2(0.3f, 0.4f), NiPoint2(0.5f, 0.6f),
                     NiPoint2(1.1f, 1.2f), NiPoint2(1.3f, 1.4f), NiPoint2(1.5f, 1.6f)};
    spec.sets = 2;
    return spec;
}

template <class T> T* NewArray(const std::vector<T>& values)
{
    T* array = new T[values.size()];
    std::copy(values.begin(), values.end(), array);
    return array;
}

// A partition over the given mesh vertices with `bones` weights and palette entries each.
inline void FillPartition(NiSkinPartition::Partition& partition, const std::vector<uint16_t>& vertexMap,
                          uint16_t bones, const std::vector<float>& weights,
                          const std::vector<uint8_t>& palette, uint16_t boneCount = 4)
{
    partition.m_usVertices = static_cast<uint16_t>(vertexMap.size());
    partition.m_pusVertexMap = NewArray(vertexMap);
    partition.m_usBonesPerVertex = bones;
    partition.m_pfWeights = weights.empty() ? nullptr : NewArray(weights);
    partition.m_pucBonePalette = palette.empty() ? nullptr : NewArray(palette);
    partition.m_usBones = boneCount;
    std::vector<uint16_t> boneList(boneCount);
    for (uint16_t b = 0; b < boneCount; ++b)
    {
        boneList[b] = b;
    }
    partition.m_pusBones = NewArray(boneList);
}

// The bytes of a chip as the device holds them.
inline std::vector<uint8_t> ReadChip(const NiVBChip* chip, uint32_t bytes)
{
    std::vector<uint8_t> out(bytes);
    void* data = nullptr;
    if (chip == nullptr || chip->m_pkVB == nullptr ||
        !d3d::Succeeded(chip->m_pkVB->Lock(chip->m_uiOffset, bytes, &data, d3d::LOCK_READONLY)))
    {
        return {};
    }
    std::memcpy(out.data(), data, bytes);
    chip->m_pkVB->Unlock();
    return out;
}

template <class T> T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
} // namespace dx9test
