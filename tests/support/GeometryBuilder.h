// Builders of geometry for tests: engine-allocated arrays from literal values, small meshes, and
// the scene-file record of a triangle-list data object written field by field.
#pragma once

#include "engine/core/NiMemory.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "tests/support/NifBuilder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace geomtest
{
// A NiMalloc copy of the values, as geometry data adopts its arrays (null when empty).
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

// A unit square in the z = 0 plane, corners counter-clockwise from the origin, as two triangles.
inline std::vector<NiPoint3> SquarePositions()
{
    return {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(1, 1, 0), NiPoint3(0, 1, 0)};
}
inline std::vector<uint16_t> SquareTriangles()
{
    return {0, 1, 2, 0, 2, 3};
}

// Fields of one triangle-list data record as a scene file stores it; the writer emits the
// layout of the given file version.
struct TriShapeDataRecord
{
    uint32_t m_groupIndex = 0;
    std::vector<NiPoint3> m_positions;
    std::vector<NiPoint3> m_normals;
    std::vector<NiColorA> m_colors;
    std::vector<NiPoint2> m_textures;
    uint16_t m_vertexCount = 0;
    uint16_t m_dataFlags = 0;
    uint8_t m_keepFlags = 0;
    uint8_t m_compressFlags = 0;
    NiPoint3 m_boundCenter = NiPoint3(0, 0, 0);
    float m_boundRadius = 0.0f;
    uint16_t m_consistency = 0;
    uint32_t m_additionalLink = 0xFFFFFFFF;
    uint16_t m_triangles = 0;
    uint32_t m_listLength = 0;
    bool m_hasList = false;
    std::vector<uint16_t> m_list;
    std::vector<std::vector<uint16_t>> m_shared;

    void Write(niftest::NifBytes& bytes, uint32_t version) const
    {
        // Up to 10.1.0.113 the object part carries the group index, later the data part; one
        // word either way.
        (void)version;
        bytes.U32(m_groupIndex);
        bytes.U16(m_vertexCount).U8(m_keepFlags).U8(m_compressFlags);
        bytes.U8(m_positions.empty() ? 0 : 1);
        for (const NiPoint3& p : m_positions)
        {
            bytes.F32(p.x).F32(p.y).F32(p.z);
        }
        bytes.U16(m_dataFlags);
        bytes.U8(m_normals.empty() ? 0 : 1);
        for (const NiPoint3& n : m_normals)
        {
            bytes.F32(n.x).F32(n.y).F32(n.z);
        }
        bytes.F32(m_boundCenter.x).F32(m_boundCenter.y).F32(m_boundCenter.z).F32(m_boundRadius);
        bytes.U8(m_colors.empty() ? 0 : 1);
        for (const NiColorA& c : m_colors)
        {
            bytes.F32(c.r).F32(c.g).F32(c.b).F32(c.a);
        }
        for (const NiPoint2& t : m_textures)
        {
            bytes.F32(t.x).F32(t.y);
        }
        bytes.U16(m_consistency);
        if (version >= 0x0A030007)
        {
            bytes.U32(m_additionalLink);
        }
        bytes.U16(m_triangles);
        bytes.U32(m_listLength).U8(m_hasList ? 1 : 0);
        for (uint16_t index : m_list)
        {
            bytes.U16(index);
        }
        bytes.U16(static_cast<uint16_t>(m_shared.size()));
        for (const std::vector<uint16_t>& entry : m_shared)
        {
            bytes.U16(static_cast<uint16_t>(entry.size()));
            for (uint16_t index : entry)
            {
                bytes.U16(index);
            }
        }
    }
};

// A whole file of one top-level triangle-list data object: header, class table, sizes (from
// 20.2.0.5), no strings (from 20.1.0.1), the given group sizes, the record and the top-level link.
inline std::vector<uint8_t> TriShapeDataFile(const TriShapeDataRecord& record, uint32_t version,
                                             const std::vector<uint32_t>& groupSizes = {})
{
    niftest::NifBytes body;
    record.Write(body, version);
    niftest::NifBytes b;
    b.Header(version, 1).U16(1).Text("NiTriShapeData").U16(0);
    if (version >= 0x14020005)
    {
        b.U32(static_cast<uint32_t>(body.Size()));
    }
    if (version >= 0x14010001)
    {
        b.U32(0).U32(0);
    }
    b.U32(static_cast<uint32_t>(groupSizes.size()));
    for (uint32_t size : groupSizes)
    {
        b.U32(size);
    }
    b.Bytes(body.Get());
    b.U32(1).U32(0);
    return b.Get();
}
} // namespace geomtest
