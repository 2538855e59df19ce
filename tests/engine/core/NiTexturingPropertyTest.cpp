// The texturing property: defaults, map bookkeeping, texture transforms, old file layouts with
// their decal relocation, round trips, cloning and the map names.
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"

#include <cmath>
#include <cstring>

namespace
{
using TP = NiTexturingProperty;
using TexturingPropertyTest = EngineTest;

TEST_F(TexturingPropertyTest, NewPropertyAndTheClassDefault)
{
    NiPointer<TP> property = new TP;
    EXPECT_EQ(property->Type(), NiProperty::TEXTURING);
    EXPECT_EQ(property->GetApplyMode(), TP::APPLY_MODULATE);
    EXPECT_EQ(property->GetDecalMapCount(), 0u);
    EXPECT_FALSE(property->IsMultiTexture());
    EXPECT_EQ(property->GetFlags(), 0x0004);
    EXPECT_EQ(property->GetMaps().GetSize(), 9u);
    EXPECT_EQ(property->GetMaps().GetEffectiveSize(), 0u);
    EXPECT_EQ(property->GetShaderMapCount(), 0u);
    auto* defaults = NiDynamicCast(TP, NiPropertyState::GetDefaultProperty(NiProperty::TEXTURING));
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->GetMaps().GetEffectiveSize(), 0u);
    TP::Map map;
    EXPECT_EQ(map.GetFlags(), 0x3100);
}

TEST_F(TexturingPropertyTest, MultiTextureFollowsTheMapsPastTheBase)
{
    NiPointer<TP> property = new TP;
    property->SetBaseTexture(new NiSourceTexture);
    EXPECT_FALSE(property->IsMultiTexture());
    auto* dark = new TP::Map(nullptr, 1);
    property->SetMap(TP::DARK_INDEX, dark);
    EXPECT_TRUE(property->IsMultiTexture());
    property->SetMap(TP::DARK_INDEX, nullptr);
    EXPECT_FALSE(property->IsMultiTexture());
    delete dark;
    property->SetBaseClampMode(TP::CLAMP_S_WRAP_T);
    property->SetBaseFilterMode(TP::FILTER_TRILERP);
    EXPECT_EQ(property->GetBaseMap()->GetClampMode(), TP::CLAMP_S_WRAP_T);
    EXPECT_EQ(property->GetBaseMap()->GetFilterMode(), TP::FILTER_TRILERP);
}

TEST_F(TexturingPropertyTest, DecalMapsCountedAddedAndDeleted)
{
    NiPointer<TP> property = new TP;
    property->SetDecalMap(0, new TP::Map);
    EXPECT_EQ(property->GetDecalMapCount(), 1u);
    EXPECT_TRUE(property->IsMultiTexture());
    property->SetDecalMap(0, nullptr);
    EXPECT_EQ(property->GetDecalMapCount(), 0u);
    EXPECT_EQ(property->GetDecalMap(0), nullptr);
    property->SetDecalMap(2, new TP::Map);
    EXPECT_EQ(property->GetMaps().GetSize(), 11u);
    EXPECT_EQ(property->GetDecalMapCount(), 1u);
    property->SetDecalMap(300, new TP::Map(nullptr, 0)); // beyond the count's eight bits: refused
    EXPECT_EQ(property->GetDecalMapCount(), 1u);
}

TEST_F(TexturingPropertyTest, ShaderMapsGrowOnlyForMaps)
{
    NiPointer<TP> property = new TP;
    property->SetShaderMap(3, nullptr);
    EXPECT_EQ(property->GetShaderMapCount(), 0u);
    property->SetShaderMap(2, new TP::ShaderMap(5));
    EXPECT_EQ(property->GetShaderMapCount(), 3u);
    EXPECT_EQ(property->GetShaderMap(2)->m_uiID, 5u);
    EXPECT_EQ(property->GetShaderMap(0), nullptr);
    EXPECT_EQ(property->GetShaderMap(9), nullptr);
    property->SetShaderMap(2, new TP::ShaderMap(6));
    EXPECT_EQ(property->GetShaderMap(2)->m_uiID, 6u);
}

TEST_F(TexturingPropertyTest, AnEmptyShaderMapArrayIsNotNoArray)
{
    NiPointer<TP> none = new TP;
    NiPointer<TP> empty = new TP;
    empty->SetShaderMap(3, nullptr);
    EXPECT_EQ(empty->GetShaderMapCount(), 0u);
    EXPECT_FALSE(empty->IsEqual(none));
    EXPECT_FALSE(none->IsEqual(empty));
    NiPointer<TP> clone = static_cast<TP*>(empty->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsEqual(empty));
    EXPECT_FALSE(clone->IsEqual(none));

    // Maps set, replaced and emptied read back at once, and the array keeps its slots.
    empty->SetShaderMap(1, new TP::ShaderMap(7));
    EXPECT_EQ(empty->GetShaderMapCount(), 2u);
    EXPECT_EQ(empty->GetShaderMap(1)->m_uiID, 7u);
    empty->SetShaderMap(1, new TP::ShaderMap(8));
    EXPECT_EQ(empty->GetShaderMap(1)->m_uiID, 8u);
    empty->SetShaderMap(1, nullptr);
    EXPECT_EQ(empty->GetShaderMap(1), nullptr);
    EXPECT_EQ(empty->GetShaderMapCount(), 2u);

    // A clone holds copies of every shader map, in their slots.
    NiPointer<TP> other = new TP;
    other->SetShaderMap(0, new TP::ShaderMap(9));
    other->SetShaderMap(4, new TP::ShaderMap(10));
    NiPointer<TP> copy = static_cast<TP*>(other->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetShaderMapCount(), 5u);
    EXPECT_EQ(copy->GetShaderMap(4)->m_uiID, 10u);
    EXPECT_NE(copy->GetShaderMap(4), other->GetShaderMap(4));
    EXPECT_TRUE(copy->IsEqual(other));
}

TEST_F(TexturingPropertyTest, TransformMatricesOfTheThreeMethods)
{
    const float pi2 = 1.5707964f;
    struct Case
    {
        uint32_t method;
        float expected[6];
    };
    // translation (0.1, 0.2), rotation 90 degrees, scale (2, 3), centre (0.5, 0.5)
    const Case cases[] = {
        {0, {0, -3, 0.8f, 2, 0, 0.1f}},
        {1, {0, 2, -0.1f, -3, 0, 2.3f}},
        {2, {0, -3, 0.8f, -2, 0, 0.9f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        NiTextureTransform transform(NiPoint2(0.1f, 0.2f), pi2, NiPoint2(2, 3), NiPoint2(0.5f, 0.5f),
                                     c.method);
        const float* m = transform.GetMatrix();
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_NEAR(m[i], c.expected[i], 1e-5f) << i;
        }
        EXPECT_EQ(m[8], 1.0f);
        EXPECT_FALSE(transform.GetMatrixDirty());
    }
    NiTextureTransform other(NiPoint2(0, 0), 0, NiPoint2(1, 1), NiPoint2(0, 0), 9);
    other.UpdateMatrix();
    EXPECT_EQ(other.GetMatrix()[0], 1.0f);
}

// A 20.0.0.5 file with one texturing property (names are length-prefixed, maps use the u32
// fields). Each present map is tagged with its slot as the texture-coordinate set.
std::vector<uint8_t> OldPropertyFile(uint32_t version, uint32_t applyMode, const std::vector<bool>& present)
{
    niftest::NifBytes nif;
    nif.Header(version, 1).U16(1).Text("NiTexturingProperty").U16(0).U32(0);
    nif.U32(0).U32(0).U32(0xFFFFFFFF);
    nif.U32(applyMode).U32(static_cast<uint32_t>(present.size()));
    for (size_t i = 0; i < present.size(); ++i)
    {
        nif.U8(present[i] ? 1 : 0);
        if (present[i])
        {
            nif.U32(0xFFFFFFFF).U32(2).U32(1).U32(static_cast<uint32_t>(i)).U8(0);
            if (i == 5)
            {
                for (int k = 0; k < 6; ++k)
                    nif.F32(0.25f);
            }
        }
    }
    nif.U32(0);
    nif.U32(1).U32(0);
    return nif.Get();
}

NiPointer<TP> LoadProperty(const std::vector<uint8_t>& bytes, NiStream& stream)
{
    if (!stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())))
    {
        return nullptr;
    }
    return NiDynamicCast(TP, stream.GetObjectAt(0));
}

TEST_F(TexturingPropertyTest, OldApplyModesThreeAndFourReadAsModulate)
{
    for (uint32_t mode : {0u, 1u, 3u, 4u})
    {
        NiStream stream;
        NiPointer<TP> property = LoadProperty(OldPropertyFile(0x14000005, mode, {true}), stream);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->GetApplyMode(), mode >= 3 ? 2u : mode);
        EXPECT_EQ(property->GetBaseMap()->GetClampMode(), 2u);
        EXPECT_EQ(property->GetBaseMap()->GetFilterMode(), 1u);
    }
}

TEST_F(TexturingPropertyTest, OldDecalMapsMoveToTheDecalSlots)
{
    NiStream stream;
    NiPointer<TP> property =
        LoadProperty(OldPropertyFile(0x14000005, 2, {true, true, true, true, true, true, true}), stream);
    ASSERT_NE(property, nullptr);
    ASSERT_NE(property->GetDecalMap(0), nullptr);
    EXPECT_EQ(property->GetDecalMap(0)->GetTextureIndex(), 6u);
    EXPECT_EQ(property->GetNormalMap(), nullptr);
    EXPECT_EQ(property->GetMap(TP::PARALLAX_INDEX), nullptr);
    EXPECT_EQ(property->GetDecalMapCount(), 1u);
    EXPECT_NE(property->GetBumpMap(), nullptr);
    EXPECT_EQ(property->GetBumpMap()->m_fLumaScale, 0.25f);
}

TEST_F(TexturingPropertyTest, OldSlotSevenWithLaterDecalsKeepsEveryMap)
{
    NiStream stream;
    NiPointer<TP> property = LoadProperty(
        OldPropertyFile(0x14000005, 2, {true, false, false, false, false, false, false, true, true}), stream);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetDecalMapCount(), 2u);
    ASSERT_NE(property->GetDecalMap(0), nullptr);
    ASSERT_NE(property->GetDecalMap(1), nullptr);
    EXPECT_EQ(property->GetDecalMap(0)->GetTextureIndex(), 7u);
    EXPECT_EQ(property->GetDecalMap(1)->GetTextureIndex(), 8u);

    NiStream both;
    property = LoadProperty(
        OldPropertyFile(0x14000005, 2, {true, false, false, false, false, false, true, true, true}), both);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetDecalMapCount(), 3u);
    EXPECT_EQ(property->GetDecalMap(0)->GetTextureIndex(), 6u);
    EXPECT_EQ(property->GetDecalMap(1)->GetTextureIndex(), 7u);
    EXPECT_EQ(property->GetDecalMap(2)->GetTextureIndex(), 8u);
}

TEST_F(TexturingPropertyTest, MapCountsBeyondTheDecalFieldAreRefused)
{
    NiStream stream;
    EXPECT_EQ(LoadProperty(OldPropertyFile(0x14000005, 2, std::vector<bool>(262, false)), stream), nullptr);
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
}

TEST_F(TexturingPropertyTest, RoundTripKeepsMapsTransformsShaderMapsAndTextures)
{
    NiPointer<TP> property = new TP;
    NiSourceTexturePtr texture = NiSourceTexture::Create("stone.dds");
    property->SetBaseTexture(texture);
    auto* bump = new TP::BumpMap;
    bump->m_fBumpMat01 = 0.75f;
    bump->SetTexture(texture);
    property->SetMap(TP::BUMP_INDEX, bump);
    auto* parallax = new TP::ParallaxMap;
    parallax->m_fOffset = 0.125f;
    parallax->SetTextureTransform(new NiTextureTransform(
        NiPoint2(1, 2), 0.5f, NiPoint2(3, 4), NiPoint2(0.25f, 0.75f), NiTextureTransform::MAX_TRANSFORM));
    property->SetMap(TP::PARALLAX_INDEX, parallax);
    property->SetDecalMap(0, new TP::Map(texture, 2, TP::CLAMP_S_CLAMP_T, TP::FILTER_NEAREST));
    property->SetShaderMap(1, new TP::ShaderMap(42));
    property->SetApplyMode(TP::APPLY_DECAL);
    const auto bytes = niftest::SaveScene({property});
    NiStream stream;
    NiPointer<TP> loaded = LoadProperty(bytes, stream);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(property));
    EXPECT_EQ(loaded->GetDecalMapCount(), 1u);
    EXPECT_EQ(loaded->GetApplyMode(), TP::APPLY_DECAL);
    ASSERT_NE(loaded->GetParallaxMap(), nullptr);
    ASSERT_NE(loaded->GetParallaxMap()->GetTextureTransform(), nullptr);
    EXPECT_TRUE(loaded->GetParallaxMap()->GetTextureTransform()->GetMatrixDirty());
    EXPECT_EQ(loaded->GetParallaxMap()->GetTextureTransform()->GetCenter(), NiPoint2(0.25f, 0.75f));
    EXPECT_EQ(loaded->GetBaseMap()->GetTexture(), loaded->GetBumpMap()->GetTexture());
    EXPECT_EQ(loaded->GetBaseMap()->GetTextureTransform(), nullptr);
    EXPECT_EQ(loaded->GetShaderMap(1)->m_uiID, 42u);
    EXPECT_EQ(loaded->GetShaderMap(0), nullptr);

    loaded->GetBumpMap()->m_fBumpMat11 = 0.0f;
    EXPECT_FALSE(loaded->IsEqual(property));
}

TEST_F(TexturingPropertyTest, ClonesCopyMapsAndShareTextures)
{
    NiPointer<TP> property = new TP;
    NiSourceTexturePtr texture = NiSourceTexture::Create("a.dds");
    property->SetBaseTexture(texture);
    property->GetBaseMap()->SetTextureTransform(new NiTextureTransform);
    property->SetMap(TP::BUMP_INDEX, new TP::BumpMap);
    property->SetShaderMap(0, new TP::ShaderMap(3));
    NiPointer<TP> clone = static_cast<TP*>(property->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsEqual(property));
    EXPECT_NE(clone->GetBaseMap(), property->GetBaseMap());
    EXPECT_EQ(clone->GetBaseMap()->GetTexture(), texture);
    EXPECT_NE(clone->GetBaseMap()->GetTextureTransform(), property->GetBaseMap()->GetTextureTransform());
    EXPECT_NE(clone->GetBumpMap(), nullptr);
    EXPECT_EQ(clone->GetShaderMap(0)->m_uiID, 3u);
}

TEST_F(TexturingPropertyTest, MapNamesAndIds)
{
    EXPECT_STREQ(TP::GetMapNameFromID(7), "Parallax");
    EXPECT_FALSE(TP::GetMapNameFromID(10).Exists());
    uint32_t id = 0;
    ASSERT_TRUE(TP::GetMapIDFromName(NiFixedString("decal"), id));
    EXPECT_EQ(id, 8u);
    ASSERT_TRUE(TP::GetMapIDFromName(TP::GetMapNameFromID(9), id));
    EXPECT_EQ(id, 9u);
    EXPECT_FALSE(TP::GetMapIDFromName(NiFixedString("Diffuse"), id));
}

TEST_F(TexturingPropertyTest, ViewerLinesNameTheModes)
{
    NiPointer<TP> property = new TP;
    property->SetBaseClampMode(TP::CLAMP_S_WRAP_T);
    NiViewerStringsArray strings;
    property->GetViewerStrings(&strings);
    bool clamp = false;
    bool base = false;
    for (uint32_t i = 0; i < strings.GetSize(); ++i)
    {
        clamp = clamp || std::strcmp(strings.GetAt(i), "Clamp Mode  = CLAMP_S_WRAP_T") == 0;
        base = base || std::strcmp(strings.GetAt(i), "MultiTexture Base Map = 0") == 0;
        NiFree(strings.GetAt(i));
    }
    EXPECT_TRUE(clamp);
    EXPECT_TRUE(base);
}
} // namespace
