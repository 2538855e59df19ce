// A skin's weights split for hardware skinning: partitions that each draw with a small palette of
// bone matrices, with a few weights and palette indices per vertex.
#pragma once

#include "engine/core/NiObject.h"

class NiSkinData;
class NiTriBasedGeomData;

class NiSkinPartition : public NiObject
{
    NiDeclareRTTI;

public:
    class Partition
    {
    public:
        Partition() = default;
        virtual ~Partition();
        Partition(const Partition&) = delete;
        Partition& operator=(const Partition&) = delete;

        // Index count of the triangle arrays: the strip lengths' sum, else three per triangle.
        uint32_t GetIndexCount() const;
        // Whether every array entry lies inside the table it indexes.
        bool IsConsistent(uint32_t skinBones, uint32_t meshVertices) const;

        uint16_t* m_pusBones = nullptr;
        float* m_pfWeights = nullptr;
        uint16_t* m_pusVertexMap = nullptr;
        uint8_t* m_pucBonePalette = nullptr;
        uint16_t* m_pusTriList = nullptr;
        uint16_t* m_pusStripLengths = nullptr;
        uint16_t m_usVertices = 0;
        uint16_t m_usTriangles = 0;
        uint16_t m_usBones = 0;
        uint16_t m_usStrips = 0;
        uint16_t m_usBonesPerVertex = 0;
        void* m_pvRendererData = nullptr;
    };

    NiSkinPartition() = default;
    ~NiSkinPartition() override;

    uint32_t GetPartitionCount() const { return m_uiPartitions; }
    Partition* GetPartitions() const { return m_pkPartitions; }
    // Replaces the partition array (array new; the old one is deleted).
    void SetPartitions(uint32_t count, Partition* partitions);

    bool MakePartitions(NiTriBasedGeomData* meshData, NiSkinData* skinData, uint16_t bonesPerPartition,
                        bool needPalette);
    bool MergePartitions(uint16_t maxBones, uint16_t bonesPerVertex);
    // Whether every partition's arrays fit the skin's bones and the mesh's vertices.
    bool IsConsistent(uint32_t skinBones, uint32_t meshVertices) const;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

private:
    bool MakeWholeMeshPartition(NiTriBasedGeomData* meshData, NiSkinData* skinData);

    Partition* m_pkPartitions = nullptr;
    uint32_t m_uiPartitions = 0;
};

NiSmartPointer(NiSkinPartition);
