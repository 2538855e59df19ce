// Vertex declarations over the recording device: elements, offsets and strides, stream packing
// with its conversions, and the table of packing functions.
#include "engine/dx9/resources/NiDX9VertexDeclaration.h"
#include "engine/core/NiAdditionalGeometryData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "tests/engine/dx9/resources/DX9ResourceTestScope.h"

#include <gtest/gtest.h>

namespace dx9test
{
namespace
{
using Decl = NiDX9VertexDeclaration;
constexpr uint32_t FLOAT1 = 0, FLOAT2 = 1, FLOAT3 = 2, FLOAT4 = 3, COLOR = 4, UBYTE4 = 5, SHORT2 = 6,
                   SHORT4 = 7, UBYTE4N = 8, NONE = 17;

class NiDX9VertexDeclarationTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
    }
    NiPointer<Decl> MakeDeclaration(uint32_t entries, uint32_t streams)
    {
        return static_cast<Decl*>(m_spRenderer->CreateShaderDeclaration(entries, streams));
    }
};

TEST_F(NiDX9VertexDeclarationTest, ElementsOffsetsAndStride)
{
    NiPointer<Decl> declaration = MakeDeclaration(4, 1);
    ASSERT_NE(declaration, nullptr);
    declaration->SetEntry(0, NiShaderDeclaration::SHADERPARAM_POSITION, FLOAT3);
    declaration->SetEntry(1, NiShaderDeclaration::SHADERPARAM_NORMAL, FLOAT3);
    declaration->SetEntry(2, NiShaderDeclaration::SHADERPARAM_TEXCOORD0, FLOAT2);
    Log().Clear();
    EXPECT_EQ(declaration->GetVertexStride(0), 32u);
    ASSERT_EQ(Calls("CreateVertexDeclaration").size(), 1u);
    EXPECT_NE(Calls("CreateVertexDeclaration")[0].find("{0 0 2 0 0 0}{0 12 2 0 3 0}{0 24 1 0 5 0}"),
              std::string::npos);
    EXPECT_EQ(declaration->GetElements().size(), 4u);
    EXPECT_EQ(declaration->GetEntry(2, 0)->m_uiPackedOffset, 24u);
    // Built once until an entry changes.
    declaration->GetD3DDeclaration();
    EXPECT_EQ(Calls("CreateVertexDeclaration").size(), 1u);
    declaration->SetEntry(3, NiShaderDeclaration::SHADERPARAM_COLOR, COLOR);
    EXPECT_EQ(declaration->GetVertexStride(0), 36u);
    EXPECT_EQ(Calls("CreateVertexDeclaration").size(), 2u);
}

TEST_F(NiDX9VertexDeclarationTest, EntriesOnlyInStreamOneStartAtOffsetZero)
{
    NiPointer<Decl> declaration = MakeDeclaration(2, 2);
    declaration->SetEntry(0, NiShaderDeclaration::SHADERPARAM_COLOR, COLOR, 1);
    declaration->SetEntry(1, NiShaderDeclaration::SHADERPARAM_NORMAL, FLOAT3, 1);
    ASSERT_NE(declaration->GetD3DDeclaration(), nullptr);
    const auto& elements = declaration->GetElements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].stream, 1u);
    EXPECT_EQ(elements[0].offset, 0u);
    EXPECT_EQ(elements[0].usage, NiShaderDeclaration::USAGE_COLOR);
    EXPECT_EQ(elements[1].offset, 4u);
    EXPECT_EQ(declaration->GetVertexStride(0), 0u);
    EXPECT_EQ(declaration->GetVertexStride(1), 16u);
}

TEST_F(NiDX9VertexDeclarationTest, CreationRefusesMoreStreamsThanTheDeviceAndStrideOutOfRangeBuildsNothing)
{
    EXPECT_EQ(MakeDeclaration(4, m_spRenderer->GetMaxStreams() + 1), nullptr);
    NiPointer<Decl> declaration = MakeDeclaration(4, 1);
    declaration->SetEntry(0, NiShaderDeclaration::SHADERPARAM_POSITION, FLOAT3);
    Log().Clear();
    EXPECT_EQ(declaration->GetVertexStride(1), 0u);
    EXPECT_TRUE(Calls("CreateVertexDeclaration").empty());
    NiPointer<Decl> empty = MakeDeclaration(4, 1);
    EXPECT_EQ(empty->GetD3DDeclaration(), nullptr);
}

TEST_F(NiDX9VertexDeclarationTest, PackStreamConvertsAndZeroFillsWhatHasNoData)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    ASSERT_TRUE(m_spRenderer->GetGeometryGroupManager()->AddObjectToGroup(
        m_spRenderer->GetStaticGeometryGroup(), data));
    NiPointer<Decl> declaration = MakeDeclaration(8, 1);
    declaration->SetEntry(0, NiShaderDeclaration::SHADERPARAM_POSITION, FLOAT3);      // 0
    declaration->SetEntry(1, NiShaderDeclaration::SHADERPARAM_TEXCOORD0 + 1, FLOAT4); // 12
    declaration->SetEntry(2, NiShaderDeclaration::SHADERPARAM_COLOR, FLOAT4);         // 28
    declaration->SetEntry(3, NiShaderDeclaration::SHADERPARAM_COLOR, COLOR);          // 44
    declaration->SetEntry(4, NiShaderDeclaration::SHADERPARAM_TANGENT, FLOAT3);       // 48
    declaration->SetEntry(5, NiShaderDeclaration::SHADERPARAM_BINORMAL, FLOAT3);      // 60
    declaration->SetEntry(6, NiShaderDeclaration::SHADERPARAM_POSITION, UBYTE4N);     // 72, no packer
    ASSERT_EQ(declaration->GetVertexStride(0), 76u);

    std::vector<uint8_t> out(3 * 76, 0xCD);
    EXPECT_EQ(declaration->PackStream(data, nullptr, nullptr, 0xFFF, nullptr, 0, out.data()), nullptr);
    const size_t v = 76; // the second vertex
    EXPECT_EQ(At<float>(out, v + 0), 4.0f);
    EXPECT_EQ(At<float>(out, v + 12), 1.3f);
    EXPECT_EQ(At<float>(out, v + 16), 1.4f);
    EXPECT_EQ(At<float>(out, v + 20), 0.0f);
    EXPECT_EQ(At<float>(out, v + 24), 0.0f);
    EXPECT_EQ(At<float>(out, v + 28), 1.0f);
    EXPECT_EQ(At<float>(out, v + 32), 0.5f);
    EXPECT_EQ(At<float>(out, v + 40), 1.0f);
    EXPECT_EQ(At<uint32_t>(out, v + 44), 0xFFFF8000u);
    for (size_t k = 48; k < 76; ++k)
    {
        EXPECT_EQ(out[v + k], 0u) << k;
    }
    auto* buffer = static_cast<NiGeometryBufferData*>(data->GetRendererData());
    EXPECT_EQ(buffer->GetFVF(), 0u);
    EXPECT_EQ(buffer->GetVertexDeclaration(), declaration->GetD3DDeclaration());
    EXPECT_EQ(buffer->GetVertexStride(0), 76u);

    // Through the data's group and the vertex-buffer manager's lock.
    NiVBChip* chip = declaration->PackStream(data, nullptr, nullptr, 0xFFF, nullptr, 0, nullptr);
    ASSERT_NE(chip, nullptr);
    const auto bytes = ReadChip(chip, 3 * 76);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 76),
              std::vector<uint8_t>(out.begin(), out.begin() + 76));
    m_spRenderer->PurgeGeometryData(data);
}

TEST_F(NiDX9VertexDeclarationTest, BlendDataComesFromThePartitionAndInconsistentOnesAreSkipped)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    NiSkinPartition::Partition partition;
    FillPartition(partition, {2, 1}, 4, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.25f, 0.125f, 0.125f},
                  {0, 1, 2, 3, 3, 2, 1, 0});
    NiShaderDeclaration::Entry weights;
    weights.m_eInput = NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT;
    weights.m_eType = FLOAT4;
    std::vector<uint8_t> out(2 * 16, 0xCD);
    Decl::PackEntry(weights, data, &partition, 2, out.data(), 16);
    EXPECT_EQ(At<float>(out, 16), 0.5f);
    EXPECT_EQ(At<float>(out, 24), 0.125f);
    EXPECT_EQ(At<float>(out, 28), 0.0f);

    NiShaderDeclaration::Entry indices;
    indices.m_eInput = NiShaderDeclaration::SHADERPARAM_BLENDINDICES;
    indices.m_eType = COLOR; // packed as UBYTE4
    std::vector<uint8_t> bytes(8, 0xCD);
    Decl::PackEntry(indices, data, &partition, 2, bytes.data(), 4);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));

    NiShaderDeclaration::Entry position;
    position.m_eInput = NiShaderDeclaration::SHADERPARAM_POSITION;
    position.m_eType = FLOAT3;
    std::vector<uint8_t> positions(24, 0);
    Decl::PackEntry(position, data, &partition, 2, positions.data(), 12);
    EXPECT_EQ(At<float>(positions, 0), 7.0f);

    NiPointer<Decl> declaration = MakeDeclaration(2, 1);
    declaration->SetEntry(0, NiShaderDeclaration::SHADERPARAM_POSITION, FLOAT3);
    partition.m_pusVertexMap[1] = 7;
    std::vector<uint8_t> untouched(64, 0xCD);
    EXPECT_EQ(declaration->PackStream(data, nullptr, &partition, 0xFFF, nullptr, 0, untouched.data()),
              nullptr);
    EXPECT_EQ(untouched, std::vector<uint8_t>(64, 0xCD));
}

TEST_F(NiDX9VertexDeclarationTest, ExtraDataPacksAtMostTheElementsItHolds)
{
    NiGeometryDataPtr data = MakeData(FixtureTriangle());
    NiPointer<NiAdditionalGeometryData> extra = new NiAdditionalGeometryData;
    extra->SetVertexCount(2);
    extra->SetDataBlockCount(1);
    float values[2] = {2.5f, -3.0f};
    ASSERT_TRUE(extra->SetDataBlock(0, reinterpret_cast<unsigned char*>(values), sizeof(values), true));
    extra->SetDataStreamCount(1);
    ASSERT_TRUE(extra->SetDataStream(0, 0, 0, NiAdditionalGeometryData::AGD_NITYPE_FLOAT1, 2, 4, 4));
    data->SetAdditionalGeometryData(extra);
    NiShaderDeclaration::Entry entry;
    entry.m_eInput = static_cast<int32_t>(NiShaderDeclaration::kExtraDataStreamBit);
    entry.m_eType = FLOAT2;
    std::vector<uint8_t> out(3 * 8, 0xCD);
    Decl::PackEntry(entry, data, nullptr, 3, out.data(), 8);
    EXPECT_EQ(At<float>(out, 0), 2.5f);
    EXPECT_EQ(At<float>(out, 4), 0.0f);
    EXPECT_EQ(At<float>(out, 8), -3.0f);
    EXPECT_EQ(At<float>(out, 16), 0.0f); // the third vertex has no element
    entry.m_eInput = static_cast<int32_t>(NiShaderDeclaration::kExtraDataStreamBit | 5);
    Decl::PackEntry(entry, data, nullptr, 3, out.data(), 8);
    EXPECT_EQ(out, std::vector<uint8_t>(24, 0));
}

// Which (destination type, source kind) pairs have a packing function.
bool Registered(uint32_t type, uint32_t kind)
{
    if (kind == 0)
    {
        return false;
    }
    if (type <= FLOAT4)
    {
        return true;
    }
    if (type == COLOR)
    {
        return kind == 3 || kind == 4 || kind == 5 || kind == 9 || kind == 16 || kind == 20 ||
               (kind >= 21 && kind <= 32);
    }
    if (type == UBYTE4 || type == SHORT2 || type == SHORT4)
    {
        return kind <= 28;
    }
    return false;
}

TEST_F(NiDX9VertexDeclarationTest, ThePackingTableCoversExactlyTheConvertiblePairs)
{
    for (uint32_t type = 0; type < Decl::kTypeCount; ++type)
    {
        for (uint32_t kind = 0; kind < Decl::kSourceKinds; ++kind)
        {
            EXPECT_EQ(Decl::GetPackFunction(type, kind) != nullptr, Registered(type, kind))
                << "type " << type << " kind " << kind;
        }
    }
    EXPECT_EQ(Decl::GetPackFunction(NONE, 3), nullptr);
    EXPECT_EQ(Decl::GetPackFunction(UBYTE4N, 1), nullptr);
}

TEST_F(NiDX9VertexDeclarationTest, PackingFunctionConversions)
{
    struct Case
    {
        uint32_t type;
        uint32_t kind;
        std::vector<uint8_t> source; // one element
        std::vector<uint8_t> expected;
    };
    const auto f = [](std::initializer_list<float> values)
    {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    const auto i16 = [](std::initializer_list<int16_t> values)
    {
        std::vector<uint8_t> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    const auto u32 = [](uint32_t value)
    {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    const Case cases[] = {
        {FLOAT2, 3, f({1, 2, 3}), f({1, 2})},
        {FLOAT4, 2, f({1, 2}), f({1, 2, 0, 0})},
        {FLOAT4, 30, f({5, 6}), f({5, 6, 0, 0})},
        {FLOAT2, 14, i16({32767, -32767}), f({1.0f, -1.0f})},
        {FLOAT1, 21, {0x81}, f({-1.0f})},
        {FLOAT1, 25, {255}, f({1.0f})},
        {FLOAT1, 17, {0xFF, 0xFF}, f({1.0f})},
        {COLOR, 4, f({1.0f, 0.5f, 0.0f, 1.0f}), u32(0xFFFF8000u)},
        {COLOR, 3, f({0.0f, 0.0f, 1.0f}), u32(0xFF0000FFu)},
        {COLOR, 9, u32(0x12345678u), u32(0x12345678u)},
        {COLOR, 20, {0x00, 0x11, 0x00, 0x22, 0x00, 0x33, 0x00, 0x44}, u32(0x44112233u)},
        {COLOR, 27, {0x11, 0x22, 0x33}, u32(0xFF112233u)},
        {UBYTE4, 3, f({1.9f, 2.2f, 300.0f}), {1, 2, 44, 0}},
        {UBYTE4, 26, {7, 8}, {7, 8, 0, 0}},
        {SHORT2, 2, f({-1.5f, 2.7f}), i16({-1, 2})},
        {SHORT4, 22, {0xFF, 0x05}, i16({-1, 5, 0, 0})},
        {SHORT4, 26, {0xFF, 0x05}, i16({255, 5, 0, 0})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind);
        const Decl::PackFunction function = Decl::GetPackFunction(c.type, c.kind);
        ASSERT_NE(function, nullptr);
        std::vector<uint8_t> out(c.expected.size(), 0xCD);
        Decl::PackContext context;
        context.m_uiDestType = c.type;
        context.m_uiSourceKind = c.kind;
        context.m_uiCount = 1;
        context.m_pucSource = c.source.data();
        context.m_uiSourceCount = 1;
        context.m_uiSourceSize = context.m_uiSourceStride = static_cast<uint32_t>(c.source.size());
        context.m_uiDestSize = context.m_uiDestStride = static_cast<uint32_t>(out.size());
        context.m_pucDest = out.data();
        EXPECT_EQ(function(context), out.size());
        EXPECT_EQ(out, c.expected);
    }
    // Colours without a source: white from float and wide sources, zeros from bytes.
    std::vector<uint8_t> out(4, 0xCD);
    Decl::PackContext context;
    context.m_uiDestType = COLOR;
    context.m_uiSourceKind = 4;
    context.m_uiCount = 1;
    context.m_uiDestStride = 4;
    context.m_pucDest = out.data();
    Decl::GetPackFunction(COLOR, 4)(context);
    EXPECT_EQ(At<uint32_t>(out, 0), 0xFFFFFFFFu);
    context.m_uiSourceKind = 28;
    Decl::GetPackFunction(COLOR, 28)(context);
    EXPECT_EQ(At<uint32_t>(out, 0), 0u);
}
} // namespace
} // namespace dx9test
