// Skinned geometry block: one walk of the scene into a builder, then the block laid out from it.
#include "tools/assetdb/character/SkinnedGeometryBlock.h"

#include "tools/assetdb/character/CharacterNames.h"

#include "assetdb/database/Database.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiTriBasedGeomData.h"
#include "tools/assetdb/image/BoxDownsample.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tessmor
{

namespace
{
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix != 0; ++text, ++prefix)
    {
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
        {
            return false;
        }
    }
    return true;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
        {
            return false;
        }
    }
    return *a == *b;
}

// The digits after the last ':' when a digit follows it; -1 otherwise.
int32_t MeshId(const char* name)
{
    const char* colon = name != nullptr ? std::strrchr(name, ':') : nullptr;
    if (colon == nullptr || !std::isdigit(static_cast<unsigned char>(colon[1])))
    {
        return -1;
    }
    int64_t value = 0;
    for (const char* p = colon + 1; std::isdigit(static_cast<unsigned char>(*p)) && value <= INT32_MAX; ++p)
    {
        value = value * 10 + (*p - '0');
    }
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

struct SkinnedBone
{
    int32_t nameIndex = -1;
    NiTransform a;
    NiTransform b;
};

struct SkinnedWeightList
{
    int32_t bone = -1;
    std::vector<std::pair<uint32_t, float>> entries;
};

struct SkinnedMesh
{
    int32_t id = -1;
    uint32_t bitCount = 0;
    std::vector<float> vertices; // 8 floats each
    std::vector<uint16_t> indices;
    std::vector<SkinnedWeightList> weights;
    NiTransform world;
};

struct SkinnedBit
{
    int32_t bone = -1;
    NiNode* parent = nullptr;
    int32_t location = -1;
    int32_t index = -1;
    NiTransform local;
};

class SkinnedGeometryBuilder
{
public:
    explicit SkinnedGeometryBuilder(CorvAssets::Database* db) : m_db(db) {}

    void Walk(NiObject* object);
    std::unique_ptr<uint8_t[]> Write();

private:
    int32_t AddBone(NiAVObject* node);
    void AddMesh(NiTriBasedGeom* shape);

    CorvAssets::Database* m_db;
    std::vector<SkinnedBone> m_bones;
    std::map<const NiAVObject*, int32_t> m_boneIndex;
    std::vector<SkinnedMesh> m_meshes;
    std::vector<SkinnedBit> m_bits;
    NiTransform m_held;
    bool m_hasHeld = false;
};

int32_t SkinnedGeometryBuilder::AddBone(NiAVObject* node)
{
    if (node == nullptr || node->GetName() == nullptr || node->GetName()[0] == '\0')
    {
        return -1;
    }
    const auto found = m_boneIndex.find(node);
    if (found != m_boneIndex.end())
    {
        return found->second;
    }
    SkinnedBone bone;
    bone.nameIndex = m_db != nullptr ? m_db->InternString(node->GetName()) : -1;
    bone.a = node->GetWorldTransform();
    bone.b = bone.a.Invert();
    const auto index = static_cast<int32_t>(m_bones.size());
    m_bones.push_back(bone);
    m_boneIndex.emplace(node, index);
    return index;
}

void SkinnedGeometryBuilder::Walk(NiObject* object)
{
    auto* node = NiDynamicCast(NiAVObject, object);
    if (node == nullptr)
    {
        return;
    }
    const char* name = node->GetName();
    if (name != nullptr && (StartsWithNoCase(name, "bit_") || StartsWithNoCase(name, "abit_") ||
                            StartsWithNoCase(name, "pbit_")))
    {
        if (node->GetParent() == nullptr)
        {
            return;
        }
        const size_t length = std::strlen(name);
        size_t digits = length;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        {
            --digits;
        }
        int64_t number = 0;
        for (size_t i = digits; i < length && number <= INT32_MAX; ++i)
        {
            number = number * 10 + (name[i] - '0');
        }
        if (digits == length || number == 0)
        {
            return;
        }
        const std::string locationName(name, digits);
        const int location = locationName.size() > 4 ? GetAttachmentLocation(locationName.c_str() + 4) : -1;
        if (location < 0)
        {
            return;
        }
        SkinnedBit bit;
        bit.parent = node->GetParent();
        bit.location = location;
        bit.index = static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX) - 1);
        bit.local = node->GetLocalTransform();
        m_bits.push_back(bit);
    }
    if (name != nullptr && EqualsNoCase(name, "HELD"))
    {
        m_held = node->GetWorldTransform().Invert();
        m_hasHeld = true;
    }
    if (node->GetAppCulled())
    {
        return;
    }
    if (auto* parent = NiDynamicCast(NiNode, node))
    {
        for (uint32_t i = 0; i < parent->GetArrayCount(); ++i)
        {
            Walk(parent->GetAt(i));
        }
        return;
    }
    if (auto* shape = NiDynamicCast(NiTriBasedGeom, node))
    {
        AddMesh(shape);
    }
}

void SkinnedGeometryBuilder::AddMesh(NiTriBasedGeom* shape)
{
    auto* data = NiDynamicCast(NiTriBasedGeomData, shape->GetModelData());
    if (data == nullptr)
    {
        return;
    }
    SkinnedMesh mesh;
    mesh.id = MeshId(shape->GetName());
    const uint32_t vertexCount = data->GetActiveVertexCount();
    const NiPoint3* positions = data->GetVertices();
    const NiPoint3* normals = data->GetNormals();
    const NiPoint2* uv = data->GetTextureSets() > 0 ? data->GetTextures() : nullptr;
    mesh.vertices.assign(static_cast<size_t>(vertexCount) * 8, 0.0f);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float* out = &mesh.vertices[static_cast<size_t>(v) * 8];
        if (positions != nullptr)
        {
            out[0] = positions[v].x;
            out[1] = positions[v].y;
            out[2] = positions[v].z;
        }
        if (normals != nullptr)
        {
            out[3] = normals[v].x;
            out[4] = normals[v].y;
            out[5] = normals[v].z;
        }
        if (uv != nullptr)
        {
            out[6] = uv[v].x;
            out[7] = uv[v].y;
        }
    }
    for (uint16_t t = 0; t < data->GetActiveTriangleCount(); ++t)
    {
        uint16_t i0 = 0;
        uint16_t i1 = 0;
        uint16_t i2 = 0;
        data->GetTriangleIndices(t, i0, i1, i2);
        mesh.indices.insert(mesh.indices.end(), {i0, i1, i2});
    }
    NiSkinInstance* skin = shape->GetSkinInstance();
    NiSkinData* skinData = skin != nullptr ? skin->GetSkinData() : nullptr;
    if (skinData != nullptr)
    {
        const NiSkinData::BoneData* bones = skinData->GetBoneData();
        for (uint32_t b = 0; b < skinData->GetBoneCount() && bones != nullptr; ++b)
        {
            SkinnedWeightList list;
            for (uint32_t i = 0; bones[b].m_pkBoneVertData != nullptr && i < bones[b].m_usVerts; ++i)
            {
                const NiSkinData::BoneVertData& weight = bones[b].m_pkBoneVertData[i];
                if (weight.m_usVert < vertexCount && weight.m_fWeight > 0.0f)
                {
                    list.entries.emplace_back(weight.m_usVert, weight.m_fWeight);
                }
            }
            if (list.entries.empty())
            {
                continue;
            }
            NiAVObject* boneNode =
                skin->GetBones() != nullptr && b < skin->GetBoneCount() ? skin->GetBones()[b] : nullptr;
            list.bone = AddBone(boneNode);
            if (list.bone < 0)
            {
                continue;
            }
            SkinnedBone& bone = m_bones[static_cast<size_t>(list.bone)];
            bone.a = bones[b].m_kSkinToBone;
            bone.b = bone.a.Invert();
            mesh.weights.push_back(std::move(list));
        }
    }
    mesh.world = shape->GetWorldTransform();
    m_meshes.push_back(std::move(mesh));
}

class BlockWriter
{
public:
    explicit BlockWriter(uint8_t* block) : m_block(block) {}
    void U16(uint32_t at, uint32_t value)
    {
        m_block[at] = static_cast<uint8_t>(value);
        m_block[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    void U32(uint32_t at, uint32_t value)
    {
        U16(at, value & 0xFFFF);
        U16(at + 2, value >> 16);
    }
    void F32(uint32_t at, float value) { U32(at, std::bit_cast<uint32_t>(value)); }
    void Rel(uint32_t at, uint32_t record, uint32_t target) { U32(at, target - record); }
    void Transform(uint32_t at, const NiTransform& t)
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            for (uint32_t j = 0; j < 3; ++j)
            {
                F32(at + 4 * (3 * i + j), t.m_Rotate.GetEntry(i, j));
            }
        }
        F32(at + 36, t.m_Translate.x);
        F32(at + 40, t.m_Translate.y);
        F32(at + 44, t.m_Translate.z);
        F32(at + 48, t.m_fScale);
    }

private:
    uint8_t* m_block;
};

uint32_t PaddedIndexBytes(size_t indices)
{
    return static_cast<uint32_t>((indices * 2 + 3) & ~size_t{3});
}

std::unique_ptr<uint8_t[]> SkinnedGeometryBuilder::Write()
{
    for (SkinnedMesh& mesh : m_meshes)
    {
        mesh.bitCount = 0;
        for (SkinnedBit& bit : m_bits)
        {
            if (bit.location == mesh.id)
            {
                ++mesh.bitCount;
                bit.bone = AddBone(bit.parent);
            }
        }
    }
    std::vector<std::string> names;
    for (const SkinnedBone& bone : m_bones)
    {
        const char* text = m_db != nullptr && bone.nameIndex >= 0 ? m_db->GetString(bone.nameIndex) : nullptr;
        std::string name = text != nullptr ? text : "";
        for (char& c : name)
        {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        names.push_back(std::move(name));
    }
    const auto boneCount = static_cast<uint32_t>(m_bones.size());
    const auto meshCount = static_cast<uint32_t>(m_meshes.size());
    const uint32_t boneTable = kSkinnedHeaderSize;
    const uint32_t meshTable = boneTable + kSkinnedBoneSize * boneCount;
    const uint32_t weightHeaders = meshTable + kSkinnedMeshSize * meshCount;
    uint32_t listCount = 0;
    uint32_t bitRecords = 0;
    uint32_t dataSize = 0;
    for (const SkinnedMesh& mesh : m_meshes)
    {
        listCount += static_cast<uint32_t>(mesh.weights.size());
        bitRecords += mesh.bitCount;
        dataSize += kSkinnedVertexSize * static_cast<uint32_t>(mesh.vertices.size() / 8) +
                    PaddedIndexBytes(mesh.indices.size());
        for (const SkinnedWeightList& list : mesh.weights)
        {
            dataSize += kSkinnedWeightEntrySize * static_cast<uint32_t>(list.entries.size());
        }
    }
    const uint32_t bitArea = weightHeaders + kSkinnedWeightListSize * listCount;
    const uint32_t dataArea = bitArea + kSkinnedBitSize * bitRecords;
    const uint32_t stringArea = dataArea + dataSize;
    uint32_t total = stringArea;
    for (const std::string& name : names)
    {
        total += static_cast<uint32_t>(name.size()) + 1;
    }

    auto block = std::make_unique<uint8_t[]>(total); // zero-filled
    BlockWriter out(block.get());
    out.U32(0, kSkinnedGeometryMagic);
    out.U32(4, kSkinnedGeometryVersion);
    out.U32(8, total);
    out.U32(16, boneCount);
    out.U32(20, boneTable);
    out.U32(24, meshCount);
    out.U32(28, meshTable);

    uint32_t stringAt = stringArea;
    for (uint32_t b = 0; b < boneCount; ++b)
    {
        const uint32_t record = boneTable + kSkinnedBoneSize * b;
        out.Rel(record, record, stringAt);
        out.Transform(record + 4, m_bones[b].a);
        out.Transform(record + 56, m_bones[b].b);
        std::memcpy(block.get() + stringAt, names[b].c_str(), names[b].size() + 1);
        stringAt += static_cast<uint32_t>(names[b].size()) + 1;
    }

    uint32_t headerAt = weightHeaders;
    uint32_t bitAt = bitArea;
    uint32_t dataAt = dataArea;
    for (uint32_t m = 0; m < meshCount; ++m)
    {
        const SkinnedMesh& mesh = m_meshes[m];
        const uint32_t record = meshTable + kSkinnedMeshSize * m;
        const auto vertexCount = static_cast<uint32_t>(mesh.vertices.size() / 8);
        out.U16(record, static_cast<uint32_t>(mesh.id) & 0xFFFF);
        out.U16(record + 2, vertexCount);
        out.Rel(record + 4, record, dataAt);
        out.U32(record + 8, static_cast<uint32_t>(mesh.indices.size() / 3));
        out.U32(record + 16, static_cast<uint32_t>(mesh.weights.size()));
        out.Rel(record + 20, record, headerAt);
        out.U16(record + 24, mesh.bitCount);
        out.Rel(record + 28, record, bitAt);

        // Unskinned meshes are moved into the held node's space when there is one.
        const bool moveToHeld = mesh.weights.empty() && m_hasHeld;
        const NiTransform toHeld = m_held * mesh.world;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const float* in = &mesh.vertices[static_cast<size_t>(v) * 8];
            NiPoint3 p(in[0], in[1], in[2]);
            if (moveToHeld)
            {
                p = toHeld.m_Translate + toHeld.m_Rotate * p * toHeld.m_fScale;
            }
            out.F32(dataAt, p.x);
            out.F32(dataAt + 4, p.y);
            out.F32(dataAt + 8, p.z);
            for (uint32_t k = 3; k < 8; ++k)
            {
                out.F32(dataAt + 4 * k, in[k]);
            }
            dataAt += kSkinnedVertexSize;
        }
        out.Rel(record + 12, record, dataAt);
        for (size_t i = 0; i < mesh.indices.size(); ++i)
        {
            out.U16(dataAt + static_cast<uint32_t>(2 * i), mesh.indices[i]);
        }
        dataAt += PaddedIndexBytes(mesh.indices.size());
        for (const SkinnedWeightList& list : mesh.weights)
        {
            out.U16(headerAt, static_cast<uint32_t>(list.bone) & 0xFFFF);
            out.U16(headerAt + 2, static_cast<uint32_t>(list.entries.size()));
            out.Rel(headerAt + 4, headerAt, dataAt);
            for (const auto& [vertex, weight] : list.entries)
            {
                out.U32(dataAt, vertex);
                out.F32(dataAt + 4, weight);
                dataAt += kSkinnedWeightEntrySize;
            }
            headerAt += kSkinnedWeightListSize;
        }
        for (const SkinnedBit& bit : m_bits)
        {
            if (bit.location != mesh.id)
            {
                continue;
            }
            out.U16(bitAt, static_cast<uint32_t>(bit.index) & 0xFFFF);
            out.U16(bitAt + 2, static_cast<uint32_t>(bit.bone) & 0xFFFF);
            out.Transform(bitAt + 4, bit.local);
            bitAt += kSkinnedBitSize;
        }
    }
    out.U32(12, Adler32(block.get(), static_cast<int>(total)));
    return block;
}

void SwapBlockField16(uint8_t* p)
{
    std::swap(p[0], p[1]);
}

void SwapBlockField32(uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

void SwapBlockFields32(uint8_t* p, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        SwapBlockField32(p + 4 * i);
    }
}
} // namespace

std::unique_ptr<uint8_t[]> BuildSkinnedGeometry(CorvAssets::Database* db, NiAVObject* root)
{
    SkinnedGeometryBuilder builder(db);
    builder.Walk(root);
    return builder.Write();
}

void SwapSkinnedHeader(uint8_t* header)
{
    SwapBlockFields32(header, 8);
}

void SwapSkinnedBone(uint8_t* bone)
{
    SwapBlockFields32(bone, 27);
}

void SwapSkinnedMesh(uint8_t* mesh)
{
    SwapBlockField16(mesh);
    SwapBlockField16(mesh + 2);
    SwapBlockFields32(mesh + 4, 5);
    SwapBlockField16(mesh + 24);
    SwapBlockField32(mesh + 28);
}

void SwapSkinnedWeightList(uint8_t* list)
{
    SwapBlockField16(list);
    SwapBlockField16(list + 2);
    SwapBlockField32(list + 4);
}

void SwapSkinnedWeightEntry(uint8_t* entry)
{
    SwapBlockFields32(entry, 2);
}

void SwapSkinnedVertex(uint8_t* vertex)
{
    SwapBlockFields32(vertex, 8);
}

void SwapSkinnedBit(uint8_t* bit)
{
    SwapBlockField16(bit);
    SwapBlockField16(bit + 2);
    SwapBlockFields32(bit + 4, 13);
}

} // namespace tessmor
