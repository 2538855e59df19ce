// The dither, fog, renderer-specific, shade, specular and wireframe properties: defaults, the
// class defaults, round trips, cloning and the bits that comparisons look at.
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/scene/NiDitherProperty.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiRendererSpecificProperty.h"
#include "engine/scene/NiShadeProperty.h"
#include "engine/scene/NiSpecularProperty.h"
#include "engine/scene/NiWireframeProperty.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using SwitchPropertiesTest = EngineTest;

NiObjectPtr RoundTrip(NiObject* object, NiStream& stream)
{
    const auto bytes = niftest::SaveScene({object});
    if (!stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())))
    {
        return nullptr;
    }
    return stream.GetObjectAt(0);
}

TEST_F(SwitchPropertiesTest, DefaultsAndClassDefaults)
{
    NiPointer<NiShadeProperty> shade = new NiShadeProperty;
    EXPECT_TRUE(shade->GetSmooth());
    NiPointer<NiFogProperty> fog = new NiFogProperty;
    EXPECT_FALSE(fog->GetFog());
    EXPECT_EQ(fog->GetFogFunction(), NiFogProperty::FOG_Z_LINEAR);
    EXPECT_EQ(fog->GetDepth(), 1.0f);
    EXPECT_EQ(fog->GetFogColor(), NiColor(0, 0, 0));
    EXPECT_FALSE(NiPointer<NiDitherProperty>(new NiDitherProperty)->GetDithering());
    EXPECT_FALSE(NiPointer<NiSpecularProperty>(new NiSpecularProperty)->GetSpecular());
    EXPECT_FALSE(NiPointer<NiWireframeProperty>(new NiWireframeProperty)->GetWireframe());

    const struct
    {
        int32_t type;
        const NiRTTI* rtti;
    } defaults[] = {
        {NiProperty::DITHER, &NiDitherProperty::ms_RTTI},
        {NiProperty::FOG, &NiFogProperty::ms_RTTI},
        {NiProperty::REND_SPEC, &NiRendererSpecificProperty::ms_RTTI},
        {NiProperty::SHADE, &NiShadeProperty::ms_RTTI},
        {NiProperty::SPECULAR, &NiSpecularProperty::ms_RTTI},
        {NiProperty::WIREFRAME, &NiWireframeProperty::ms_RTTI},
    };
    for (const auto& entry : defaults)
    {
        NiProperty* property = NiPropertyState::GetDefaultProperty(entry.type);
        ASSERT_NE(property, nullptr) << entry.type;
        EXPECT_EQ(property->GetRTTI(), entry.rtti);
        EXPECT_EQ(property->Type(), entry.type);
    }
}

TEST_F(SwitchPropertiesTest, RoundTripsKeepEveryFlagBitAndClonesCompareEqual)
{
    NiPointer<NiDitherProperty> dither = new NiDitherProperty;
    dither->SetFlags(0x8001);
    NiPointer<NiShadeProperty> shade = new NiShadeProperty;
    shade->SetSmooth(false);
    NiPointer<NiSpecularProperty> specular = new NiSpecularProperty;
    specular->SetSpecular(true);
    NiPointer<NiWireframeProperty> wire = new NiWireframeProperty;
    wire->SetWireframe(true);
    NiPointer<NiFogProperty> fog = new NiFogProperty;
    fog->SetFog(true);
    fog->SetFogFunction(NiFogProperty::FOG_VERTEX_ALPHA);
    fog->SetDepth(0.25f);
    fog->SetFogColor(NiColor(0.2f, 0.4f, 0.6f));
    NiPointer<NiRendererSpecificProperty> special = new NiRendererSpecificProperty;
    NiProperty* properties[] = {dither, shade, specular, wire, fog, special};
    for (NiProperty* property : properties)
    {
        SCOPED_TRACE(property->GetRTTI()->GetName());
        NiStream stream;
        NiObjectPtr loaded = RoundTrip(property, stream);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetRTTI(), property->GetRTTI());
        EXPECT_TRUE(loaded->IsEqual(property));
        NiCloningProcess cloning;
        NiObjectPtr clone = property->CreateClone(cloning);
        EXPECT_TRUE(clone->IsEqual(property));
    }
    NiStream stream;
    auto* loadedDither = NiDynamicCast(NiDitherProperty, static_cast<NiObject*>(RoundTrip(dither, stream)));
    ASSERT_NE(loadedDither, nullptr);
    EXPECT_EQ(loadedDither->GetFlags(), 0x8001);
}

TEST_F(SwitchPropertiesTest, ComparisonsLookOnlyAtMeaningfulBits)
{
    NiPointer<NiFogProperty> a = new NiFogProperty;
    NiPointer<NiFogProperty> b = new NiFogProperty;
    b->SetFlags(0x0008);
    EXPECT_TRUE(a->IsEqual(b));
    b->SetFogFunction(NiFogProperty::FOG_RANGE_SQ);
    EXPECT_FALSE(a->IsEqual(b));
    NiPointer<NiShadeProperty> c = new NiShadeProperty;
    NiPointer<NiShadeProperty> d = new NiShadeProperty;
    d->SetFlags(0x00F1);
    EXPECT_TRUE(c->IsEqual(d));
    d->SetSmooth(false);
    EXPECT_FALSE(c->IsEqual(d));
}

TEST_F(SwitchPropertiesTest, RendererSpecificStreamsNothingOfItsOwn)
{
    NiPointer<NiRendererSpecificProperty> special = new NiRendererSpecificProperty;
    NiPointer<NiShadeProperty> shade = new NiShadeProperty;
    const auto specialBytes = niftest::SaveScene({special});
    const auto shadeBytes = niftest::SaveScene({shade});
    // Same NiObjectNET part; the class names differ in length and the shade adds its flags.
    const size_t specialName = std::strlen("NiRendererSpecificProperty");
    const size_t shadeName = std::strlen("NiShadeProperty");
    EXPECT_EQ(specialBytes.size() - specialName, shadeBytes.size() - shadeName - sizeof(uint16_t));
}

TEST_F(SwitchPropertiesTest, FogViewerLines)
{
    NiPointer<NiFogProperty> fog = new NiFogProperty;
    fog->SetFogFunction(3);
    NiViewerStringsArray lines;
    fog->GetViewerStrings(&lines);
    std::vector<std::string> text;
    for (uint32_t i = 0; i < lines.GetSize(); ++i)
    {
        text.emplace_back(lines.GetAt(i));
        NiFree(lines.GetAt(i));
    }
    EXPECT_NE(std::find(text.begin(), text.end(), "--- NiFogProperty ---"), text.end());
    EXPECT_NE(std::find(text.begin(), text.end(), "Function = UNKNOWN!!!"), text.end());
    EXPECT_NE(std::find(text.begin(), text.end(), "Depth = 1"), text.end());
    EXPECT_NE(std::find(text.begin(), text.end(), "Color = (0.000,0.000,0.000)"), text.end());
}
} // namespace
