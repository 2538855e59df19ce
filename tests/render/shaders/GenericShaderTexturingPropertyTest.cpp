// The generic shader texturing property: its scene-file block (round trip, links, bad counts),
// clone, equality, overlay order, blend summaries, shared override holders and the tint reset.
#include "render/shaders/GenericShaderTexturingProperty.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/render/shaders/GenericShaderTestScope.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <gtest/gtest.h>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;
using Property = GenericShaderTexturingProperty;

class GenericPropertyTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        NiSourceTexture::SetUsePreloading(false);
        NiStream::RegisterLoader("GenericShaderTexturingProperty", &Property::Create);
    }
    void TearDown() override
    {
        NiStream::UnregisterLoader("GenericShaderTexturingProperty");
        NiSourceTexture::SetUsePreloading(true);
        EngineTest::TearDown();
    }
    static NiPointer<NiSourceTexture> Named(const char* file)
    {
        return NiSourceTexture::Create(file, NiTexture::FormatPrefs(), false);
    }
    static NiPointer<Property> Clone(Property* property)
    {
        NiCloningProcess cloning;
        cloning.SetCopyType(NiCloningProcess::COPY_EXACT);
        return static_cast<Property*>(property->CreateClone(cloning));
    }
    static Property::BlendOverrideInfo* Override(uint32_t mode, float factor, NTP::ShaderMap* map = nullptr)
    {
        auto* info = new Property::BlendOverrideInfo;
        info->m_uiBlendMode = mode;
        info->m_fAlphaFactor = factor;
        info->m_pkMap = map;
        return info;
    }
    static Property::TextureOverlayInfo* Overlay(uint32_t key, float window = 0.5f)
    {
        auto* info = new Property::TextureOverlayInfo;
        info->m_uiOrderKey = key;
        info->m_fAlphaWindow = window;
        info->m_uiFirst = 11;
        info->m_uiGeneratedCoordinates = 1;
        info->m_iPushAmount = 3;
        return info;
    }
    // Every streamed field away from its default, every map present.
    NiPointer<Property> Populated()
    {
        NiPointer<Property> p = new Property;
        p->SetMap(NTP::BASE_INDEX, new NTP::Map(Named("base.dds"), 0));
        int i = 0;
        auto map = [&i](uint32_t set)
        { return ShaderMapOf(Named(("m" + std::to_string(i++) + ".dds").c_str()), set); };
        p->SetSelectedVariation(3);
        p->SetBaseBlendMap(map(1));
        p->SetGlowBlendMap(map(0));
        p->SetTintSource(2);
        p->GetTintChannel(0).m_afValue[0] = 0.1f;
        p->GetTintChannel(1).m_akColors[2] = NiColor(0.3f, 0.4f, 0.5f);
        p->SetTintDirty(true);
        p->SetTintMaskMap(map(1));
        p->SetTintMaskBlendMap(map(0));
        p->SetGenericNormalMap(map(1));
        p->SetGenericParallaxMap(map(0));
        p->SetParallaxOffset(0.25f);
        p->SetParallaxScale(2.0f);
        p->SetHasBlendMaps(true);
        p->SetFresnelEnabled(true);
        p->SetFresnelGlancing(NiColor(0.9f, 0.8f, 0.7f));
        p->SetFresnelFacing(NiColor(0.1f, 0.2f, 0.3f));
        p->SetEnvironmentSource(1);
        p->SetEnvironmentMap(map(0));
        p->SetReflectMap(map(1));
        p->SetReflectBlendMap(map(0));
        p->SetSpecularEnabled(true);
        p->SetShininess(12.0f);
        p->SetSpecularMaskMap(map(1));
        p->SetSpecularMaskBlendMap(map(0));
        p->SetShininessSource(2);
        p->SetDarkMapLightingScale(NiColor(2, 2, 2));
        p->SetDepthPrePassDistance(7.5f);
        p->AddBlendOverride(Override(2, 0.5f, map(1)));
        p->AddBlendOverride(Override(1, 0.25f));
        p->AddTextureOverlay(Overlay(0));
        p->AddTextureOverlay(Overlay(4, -1.0f));
        p->SetDistanceFade(3.0f, 9.0f);
        p->SetAdditionalShaderMap(map(1));
        return p;
    }
};

TEST_F(GenericPropertyTest, DefaultsOfANewProperty)
{
    NiPointer<Property> p = new Property;
    EXPECT_EQ(p->GetSelectedVariation(), 0);
    EXPECT_FLOAT_EQ(p->GetParallaxScale(), 0.05f);
    EXPECT_FLOAT_EQ(p->GetShininess(), 40.0f);
    EXPECT_FLOAT_EQ(p->GetDepthPrePassDistance(), -1.0f);
    EXPECT_FLOAT_EQ(p->GetDistanceFadeStart(), -1.0f);
    EXPECT_FLOAT_EQ(p->GetTintChannel(0).m_afValue[0], 0.75f);
    EXPECT_FLOAT_EQ(p->GetTintChannel(1).m_afValue[2], 0.75f);
    EXPECT_EQ(p->GetTintChannel(0).m_akColors[1], NiColor(1, 1, 1));
    EXPECT_EQ(p->GetFresnelGlancing(), NiColor(1, 1, 1));
    int16_t set = 0;
    int16_t page = 0;
    p->GetLightmapSettings(set, page);
    EXPECT_EQ(set, -1);
    EXPECT_EQ(p->GetColorSpace(), GetOutputColorSpace());
    EXPECT_EQ(p->GetBlendMode(), 0u);
    EXPECT_FLOAT_EQ(p->GetBlendAlphaFactor(), 1.0f);
}

TEST_F(GenericPropertyTest, OverlaysRunInKeyOrderWithUnkeyedOnesLast)
{
    NiPointer<Property> p = new Property;
    Property::TextureOverlayInfoPtr three = Overlay(3);
    Property::TextureOverlayInfoPtr zero = Overlay(0);
    Property::TextureOverlayInfoPtr one = Overlay(1);
    Property::TextureOverlayInfoPtr laterThree = Overlay(3);
    for (Property::TextureOverlayInfo* info :
         {three.operator->(), zero.operator->(), one.operator->(), laterThree.operator->()})
    {
        p->AddTextureOverlay(info);
    }
    const auto& overlays = p->GetTextureOverlays();
    ASSERT_EQ(overlays.size(), 4u);
    EXPECT_EQ(overlays[0], one);
    EXPECT_EQ(overlays[1], three);
    EXPECT_EQ(overlays[2], laterThree);
    EXPECT_EQ(overlays[3], zero);
    EXPECT_EQ(three->m_kHolders, std::vector<Property*>{p.operator->()});
    p->RemoveTextureOverlay(three);
    EXPECT_EQ(overlays.size(), 3u);
    EXPECT_TRUE(three->m_kHolders.empty());
}

TEST_F(GenericPropertyTest, BlendSummariesAndSharedHolders)
{
    NiPointer<Property> first = new Property;
    NiPointer<Property> second = new Property;
    Property::BlendOverrideInfoPtr half = Override(3, 0.5f);
    Property::BlendOverrideInfoPtr otherHalf = Override(1, 0.5f);
    first->AddBlendOverride(half);
    first->AddBlendOverride(otherHalf);
    second->AddBlendOverride(half);
    EXPECT_EQ(first->GetBlendMode(), 3u);
    EXPECT_FLOAT_EQ(first->GetBlendAlphaFactor(), 0.25f);
    EXPECT_EQ(half->m_kHolders, (std::vector<Property*>{first.operator->(), second.operator->()}));

    NiPointer<Property> third = new Property;
    Property::TransferOverrides(first, third);
    EXPECT_EQ(first->GetBlendOverrides().size(), 2u) << "the first keeps its lists";
    EXPECT_EQ(third->GetBlendOverrides().size(), 2u);
    EXPECT_EQ(half->m_kHolders, (std::vector<Property*>{second.operator->(), third.operator->()}));

    second->RemoveBlendOverride(half);
    EXPECT_TRUE(second->GetBlendOverrides().empty());
    EXPECT_EQ(half->m_kHolders, std::vector<Property*>{third.operator->()});
    // A destroyed property leaves every holder list.
    third = nullptr;
    EXPECT_TRUE(half->m_kHolders.empty());
    EXPECT_TRUE(otherHalf->m_kHolders.empty());
}

TEST_F(GenericPropertyTest, EqualityComparesMapsByPresenceAndContent)
{
    NiPointer<NiSourceTexture> texture = Named("same.dds");
    NiPointer<Property> a = new Property;
    NiPointer<Property> b = new Property;
    a->SetBaseBlendMap(ShaderMapOf(texture, 1));
    b->SetBaseBlendMap(ShaderMapOf(texture, 1));
    EXPECT_TRUE(a->IsEqual(b));
    NiPointer<Property> none = new Property;
    EXPECT_FALSE(a->IsEqual(none));
    EXPECT_FALSE(none->IsEqual(a));
    b->SetBaseBlendMap(ShaderMapOf(texture, 2));
    EXPECT_FALSE(a->IsEqual(b));
    NiPointer<NTP> plain = new NTP;
    EXPECT_FALSE(none->IsEqual(plain));
}

TEST_F(GenericPropertyTest, AClonesListsAreItsOwnAndItHasNoLightMap)
{
    NiPointer<Property> p = Populated();
    p->SetLightmapSettings(2, 5);
    p->SetLightmapTexture(Named("light.dds"));
    Property::TextureOverlayInfo* overlay = p->GetTextureOverlays()[0];
    overlay->m_spPropertyState = new NiPropertyState;
    NiPointer<Property> clone = Clone(p);
    EXPECT_TRUE(clone->IsEqual(p));
    int16_t set = 0;
    int16_t page = 0;
    clone->GetLightmapSettings(set, page);
    EXPECT_EQ(set, -1);
    EXPECT_EQ(clone->GetLightmapTexture(), nullptr);
    ASSERT_EQ(clone->GetBlendOverrides().size(), 2u);
    EXPECT_NE(clone->GetBlendOverrides()[0], p->GetBlendOverrides()[0]);
    EXPECT_NE(clone->GetBlendOverrides()[0]->m_pkMap, p->GetBlendOverrides()[0]->m_pkMap);
    EXPECT_EQ(clone->GetBlendOverrides()[0]->m_kHolders, std::vector<Property*>{clone.operator->()});
    EXPECT_EQ(clone->GetTextureOverlays()[0]->m_spPropertyState, overlay->m_spPropertyState);
    EXPECT_NE(clone->GetGenericNormalMap(), p->GetGenericNormalMap());
}

TEST_F(GenericPropertyTest, AFullyPopulatedPropertyRoundTripsThroughTheStream)
{
    NiPointer<Property> p = Populated();
    const std::vector<uint8_t> bytes = niftest::SaveScene({p});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast(Property, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(p));
    EXPECT_TRUE(p->IsEqual(loaded));
    // Links resolve to the textures in the block's order.
    auto file = [](const NTP::Map* map)
    { return std::string(static_cast<NiSourceTexture*>(map->GetTexture())->GetFilename()); };
    EXPECT_EQ(file(loaded->GetBaseBlendMap()), "m0.dds");
    EXPECT_EQ(file(loaded->GetGlowBlendMap()), "m1.dds");
    EXPECT_EQ(file(loaded->GetBlendOverrides()[0]->m_pkMap), "m11.dds");
    EXPECT_EQ(file(loaded->GetAdditionalShaderMap()), "m12.dds");
    EXPECT_EQ(loaded->GetBlendOverrides()[0]->m_kHolders, std::vector<Property*>{loaded});
    // The overlays come back in key order whatever their order in the block.
    EXPECT_EQ(loaded->GetTextureOverlays()[0]->m_uiOrderKey, 4u);
}

TEST_F(GenericPropertyTest, CountsBeyondTheBytesFailTheLoad)
{
    NiPointer<Property> p = new Property;
    p->AddBlendOverride(Override(1, 0.5f));
    std::vector<uint8_t> bytes = niftest::SaveScene({p});
    // The override count sits after the fixed part of the block: find the count 1 followed by
    // mode 1 and factor 0.5, and make it huge.
    const uint8_t pattern[] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x3F};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, bytes.end());
    at[3] = 0x7F;
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, bytes));
    EXPECT_EQ(stream.GetObjectCount(), 0u);
}

TEST_F(GenericPropertyTest, ResolvingTheTint)
{
    NiPointer<Property> p = new Property;
    p->GetTintChannel(0).m_akColors[0] = NiColor(0.5f, 0.5f, 0.5f);
    p->GetTintChannel(1).m_akColors[1] = NiColor(0.5f, 0.5f, 0.5f);
    p->GetTintChannel(1).m_akColors[2] = NiColor(0.25f, 0.25f, 0.25f);
    p->SetTintDirty(true);
    const NiColor* colours = p->GetTintChannelColors(1);
    EXPECT_FALSE(p->GetTintDirty());
    EXPECT_EQ(colours[0], NiColor(0, 0, 0));
    EXPECT_EQ(colours[1], NiColor(1, 1, 1));
    EXPECT_EQ(colours[2], NiColor(0.25f, 0.25f, 0.25f)) << "C is left";
    EXPECT_EQ(p->GetTintChannelColors(0)[0], NiColor(0, 0, 0));

    // A tint source keeps the channel colours as they are.
    p->SetTintSource(1);
    p->GetTintChannel(0).m_akColors[0] = NiColor(0.5f, 0.5f, 0.5f);
    p->SetMap(NTP::BASE_INDEX, new NTP::Map(Named("Art\\bark.dds"), 0));
    p->SetTintMaskMap(ShaderMapOf(Named("bark_mask.dds")));
    p->SetTintDirty(true);
    EXPECT_EQ(p->GetTintChannelColors(0)[0], NiColor(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(p->GetTintDirty());
}

TEST_F(GenericPropertyTest, ClearingTheNormalMap)
{
    NiPointer<Property> p = new Property;
    p->SetGenericNormalMap(ShaderMapOf(Named("n.dds")));
    p->ClearNormalMap();
    EXPECT_EQ(p->GetGenericNormalMap(), nullptr);
}
} // namespace
} // namespace genericshadertest
