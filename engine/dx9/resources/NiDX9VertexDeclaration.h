// The Direct3D 9 shader declaration: element array and device declaration built from the
// entries, per-stream strides, and stream packing through the table of packing functions that
// convert each source array to its element type.
#pragma once

#include "engine/dx9/resources/NiD3DVertexDeclarationBase.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class NiDX9VertexDeclaration : public NiD3DVertexDeclarationBase
{
public:
    // Element types 0-16 of the device; 17 is the empty type.
    static constexpr uint32_t kTypeCount = 18;
    // Source kinds 0-32: none, then float, int32, uint32, int16, uint16, int8, uint8 with 1-4
    // components each, then a further float group of 1-4 components.
    static constexpr uint32_t kSourceKinds = 33;

    // What a packing function reads and writes; `sourceCount` bounds the vertex map.
    struct PackContext
    {
        uint32_t m_uiDestType = 0;
        uint32_t m_uiSourceKind = 0;
        uint32_t m_uiCount = 0;
        const uint16_t* m_pusVertexMap = nullptr;
        const uint8_t* m_pucSource = nullptr;
        uint32_t m_uiSourceCount = 0;
        uint32_t m_uiSourceSize = 0;
        uint32_t m_uiSourceStride = 0;
        uint32_t m_uiDestSize = 0;
        uint32_t m_uiDestStride = 0;
        uint8_t* m_pucDest = nullptr;
    };
    // Answers the bytes written.
    using PackFunction = uint32_t (*)(const PackContext& context);

    // Null when the streams exceed the renderer's maximum.
    static NiDX9VertexDeclaration* Create(uint32_t streamCount, NiDX9Renderer* renderer,
                                          uint32_t entriesPerStream);
    ~NiDX9VertexDeclaration() override;

    void MarkAsModified() override;
    uint32_t GetVertexStride(uint32_t stream) override;
    void SetSoftwareVertexProcessing(bool software) override { m_bSoftwareVP = software; }
    bool GetSoftwareVertexProcessing() const override { return m_bSoftwareVP; }
    NiVBChip* PackStream(NiGeometryData* data, NiSkinInstance* skin, NiSkinPartition::Partition* partition,
                         uint16_t mask, NiVBChip* chip, uint32_t stream, uint8_t* destination) override;
    bool GetDeclaration(plat::d3d9::VertexDeclaration*& declaration, uint32_t& streamCount) override;
    plat::d3d9::VertexDeclaration* GetD3DDeclaration() override;

    // Packs one entry for `count` vertices at `destination`, `stride` apart; elements without
    // data or without a packing function are zero-filled. Answers the bytes written.
    static uint32_t PackEntry(const Entry& entry, NiGeometryData* data, NiSkinPartition::Partition* partition,
                              uint32_t count, uint8_t* destination, uint32_t stride);

    // The elements of the last build, end mark included.
    const std::vector<plat::d3d9::VertexElement>& GetElements() const { return m_kElements; }

    // The packing table, made by the library's start-up and dropped at its shutdown.
    static void InitPackers();
    static void ShutdownPackers();
    static PackFunction GetPackFunction(uint32_t destType, uint32_t sourceKind);
    static uint32_t GetTypeSize(uint32_t type);

private:
    NiDX9VertexDeclaration() = default;

    std::vector<plat::d3d9::VertexElement> m_kElements;
    plat::d3d9::VertexDeclaration* m_pkDeclaration = nullptr;
    bool m_bSoftwareVP = false;
};
