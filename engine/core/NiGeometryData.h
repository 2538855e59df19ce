// Shared vertex data of renderable geometry: positions, normals (with binormals and tangents when a
// method asks for them), colours and texture-coordinate sets, the model bound, the consistency
// word that tells the renderer how the data changes, and the keep flags that say which arrays
// survive the renderer's buffer build. Several geometry objects may share one data object.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiAdditionalGeometryData;
class NiObjectGroup;

class NiGeometryData : public NiObject
{
    NiDeclareRTTI;

public:
    // Consistency, bits 12-15 of the consistency word; bits 0-11 are dirty flags.
    static constexpr uint16_t MUTABLE = 0x0000;
    static constexpr uint16_t STATIC = 0x4000;
    static constexpr uint16_t VOLATILE = 0x8000;
    static constexpr uint16_t CONSISTENCY_MASK = 0xF000;
    static constexpr uint16_t DIRTY_MASK = 0x0FFF;
    static constexpr uint16_t VERTEX_MASK = 0x0001;
    static constexpr uint16_t NORMAL_MASK = 0x0002;
    static constexpr uint16_t COLOR_MASK = 0x0004;
    static constexpr uint16_t TEXTURE_MASK = 0x0008;

    // Keep flags: arrays the renderer keeps for static data after building its buffers.
    static constexpr uint8_t KEEP_XYZ = 0x01;
    static constexpr uint8_t KEEP_NORM = 0x02;
    static constexpr uint8_t KEEP_COLOR = 0x04;
    static constexpr uint8_t KEEP_UV = 0x08;
    static constexpr uint8_t KEEP_INDICES = 0x10;
    static constexpr uint8_t KEEP_BONEDATA = 0x20;

    // Data flags: texture-set count in bits 0-5, normal-binormal-tangent method in bits 12-15.
    static constexpr uint16_t TEXTURE_SET_MASK = 0x003F;
    static constexpr uint16_t NBT_METHOD_MASK = 0xF000;

    // Vertex semantics asked of ContainsVertexData.
    enum Semantic : uint32_t
    {
        SEMANTIC_POSITION = 0,
        SEMANTIC_NORMAL = 3,
        SEMANTIC_COLOR = 4,
        SEMANTIC_TEXCOORD0 = 5,
        SEMANTIC_TEXCOORD7 = 12,
        SEMANTIC_BINORMAL = 13,
        SEMANTIC_TANGENT = 14,
    };

    // Component masks of BuildVertexOrder.
    static constexpr uint32_t ORDER_POSITION = 0x1;
    static constexpr uint32_t ORDER_NORMAL = 0x2;
    static constexpr uint32_t ORDER_COLOR = 0x4;
    static constexpr uint32_t ORDER_TEXTURE = 0x8;

    NiGeometryData();
    // Adopts the arrays (NiMalloc blocks, or null) and computes the bound from the positions.
    NiGeometryData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color, NiPoint2* texture,
                   uint16_t textureSets, uint16_t nbtMethod);
    ~NiGeometryData() override;

    virtual void SetActiveVertexCount(uint16_t active);
    virtual bool ContainsVertexData(uint32_t semantic) const;
    virtual void CalculateNormals() = 0;
    virtual void SetVertexCount(uint16_t vertices);

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    uint32_t GetBlockAllocationSize() const override;
    NiObjectGroup* GetGroup() const override;
    void SetGroup(NiObjectGroup* group) override;

    uint16_t GetVertexCount() const { return m_usVertices; }
    uint16_t GetActiveVertexCount() const { return m_usActiveVertices; }
    uint16_t GetID() const { return m_usID; }
    NiPoint3* GetVertices() const { return m_pkVertex; }
    NiPoint3* GetNormals() const { return m_pkNormal; }
    NiColorA* GetColors() const { return m_pkColor; }
    NiPoint2* GetTextures() const { return m_pkTexture; }
    // The set's first coordinate; null without coordinates or for a set beyond the count.
    NiPoint2* GetTextureSet(uint16_t set) const;
    uint16_t GetTextureSets() const { return m_usDataFlags & TEXTURE_SET_MASK; }
    uint16_t GetNormalBinormalTangentMethod() const { return m_usDataFlags & NBT_METHOD_MASK; }
    uint16_t GetDataFlags() const { return m_usDataFlags; }
    // Vectors in the normal array: one block, or three with binormals and tangents.
    uint32_t GetNormalVectorCount() const;
    const NiBound& GetBound() const { return m_kBound; }
    void SetBound(const NiBound& bound) { m_kBound = bound; }
    uint8_t GetKeepFlags() const { return m_ucKeepFlags; }
    void SetKeepFlags(uint8_t flags) { m_ucKeepFlags = flags; }
    uint8_t GetCompressFlags() const { return m_ucCompressFlags; }
    void SetCompressFlags(uint8_t flags) { m_ucCompressFlags = flags; }
    uint16_t GetConsistency() const { return m_usDirtyFlags & CONSISTENCY_MASK; }
    void SetConsistency(uint16_t consistency);
    uint16_t GetConsistencyWord() const { return m_usDirtyFlags; }
    uint16_t GetDirtyFlags() const { return m_usDirtyFlags & DIRTY_MASK; }
    void MarkAsChanged(uint16_t dirtyFlags)
    {
        m_usDirtyFlags = static_cast<uint16_t>(m_usDirtyFlags | (dirtyFlags & DIRTY_MASK));
    }
    void ClearDirtyFlags() { m_usDirtyFlags = static_cast<uint16_t>(m_usDirtyFlags & CONSISTENCY_MASK); }
    NiAdditionalGeometryData* GetAdditionalGeometryData() const;
    void SetAdditionalGeometryData(NiAdditionalGeometryData* data);
    // The renderer's per-data object; the renderer owns it.
    void* GetRendererData() const { return m_pvRendererData; }
    void SetRendererData(void* data) { m_pvRendererData = data; }

    // Each allocates its array when absent (normals sized by the method); with the flag set,
    // positions, normals and coordinates are zeroed and colours set to (0, 0, 0, 1).
    void CreateVertices(bool zero);
    void CreateNormals(bool zero);
    void CreateColors(bool initialize);
    void CreateTextures(bool zero, uint16_t sets);
    // Adds one set copied from vertex-count coordinates after the present sets.
    void AppendTextureSet(const NiPoint2* coordinates);
    void SetNormalBinormalTangentMethod(uint16_t method);
    // Frees the arrays that the new ones replace and adopts the new ones.
    void Replace(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color, NiPoint2* texture,
                 uint16_t textureSets, uint16_t nbtMethod);
    // Vertex indices sorted by the masked components, and the inverse permutation; both are
    // NiMalloc blocks the caller frees (null when there are no vertices).
    void BuildVertexOrder(uint32_t componentMask, uint16_t*& order, uint16_t*& inverse) const;

    // The bound of the active positions.
    void ComputeBoundFromVertices();

protected:
    // Arrays carved from the object group, one bit each.
    enum GroupArray : uint8_t
    {
        GROUP_VERTEX = 0x01,
        GROUP_NORMAL = 0x02,
        GROUP_COLOR = 0x04,
        GROUP_TEXTURE = 0x08,
        GROUP_EXTRA0 = 0x10,
        GROUP_EXTRA1 = 0x20,
    };
    // Storage for an array read from a file: from the object group when one is set and the
    // block has room, else from the heap. Null (and the load marked corrupt) when the file has
    // fewer bytes left than the array needs.
    void* AllocateStreamArray(NiStream& stream, uint32_t bytes, uint8_t groupBit, uint32_t alignment = 4);
    // Gives an array back to the group or the heap.
    void FreeArray(void* array, uint8_t groupBit);

    NiObjectGroup* m_pkGroup = nullptr;
    uint16_t m_usVertices = 0;
    uint16_t m_usID = 0;
    NiBound m_kBound;
    NiPoint3* m_pkVertex = nullptr;
    NiPoint3* m_pkNormal = nullptr;
    NiColorA* m_pkColor = nullptr;
    NiPoint2* m_pkTexture = nullptr;
    uint16_t m_usActiveVertices = 0;
    uint16_t m_usDataFlags = 0;
    uint16_t m_usDirtyFlags = 0;
    uint8_t m_ucKeepFlags = 0;
    uint8_t m_ucCompressFlags = 0;
    uint16_t m_usTextureSets = 0;
    NiPointer<NiAdditionalGeometryData> m_spAdditionalGeomData;
    void* m_pvRendererData = nullptr;
    uint8_t m_ucGroupArrays = 0;

private:
    void TakeID();
};

NiSmartPointer(NiGeometryData);
