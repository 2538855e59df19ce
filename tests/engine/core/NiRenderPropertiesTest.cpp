// The alpha, depth-buffer, stencil, vertex-colour and material properties: defaults, bit
// fields, old file layouts, round trips, cloning, comparison and the class defaults.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/NiZBufferProperty.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace
{
using RenderPropertiesTest = EngineTest;

// One property object in a file of a version before the string table: the class name, the
// NiObjectNET part (empty name, no extra data, no controller), then the caller's fields.
std::vector<uint8_t> OldFile(uint32_t version, const char* className,
                             const std::function<void(niftest::NifBytes&)>& fields)
{
    niftest::NifBytes nif;
    nif.Header(version, 1).U16(1).Text(className).U16(0).U32(0);
    nif.U32(0).U32(0).U32(0xFFFFFFFF);
    fields(nif);
    nif.U32(1).U32(0);
    return nif.Get();
}

// The same at 20.1.0.2: a string table (empty) and a string index for the name.
std::vector<uint8_t> PackedFile(const char* className, const std::function<void(niftest::NifBytes&)>& fields)
{
    niftest::NifBytes nif;
    nif.Header(0x14010002, 1).U16(1).Text(className).U16(0).U32(0).U32(0).U32(0);
    nif.U32(0xFFFFFFFF).U32(0).U32(0xFFFFFFFF);
    fields(nif);
    nif.U32(1).U32(0);
    return nif.Get();
}

NiObject* Load(const std::vector<uint8_t>& bytes, NiStream& stream)
{
    if (!stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())))
    {
        return nullptr;
    }
    return stream.GetObjectAt(0);
}

NiObjectPtr RoundTrip(NiObject* object)
{
    const auto bytes = niftest::SaveScene({object});
    NiStream stream;
    return Load(bytes, stream);
}

NiObjectPtr Clone(NiObject* object)
{
    NiCloningProcess cloning;
    cloning.SetCopyType(NiCloningProcess::COPY_EXACT);
    return object->CreateClone(cloning);
}

std::vector<std::string> ViewerLines(NiObject* object)
{
    NiViewerStringsArray lines;
    object->GetViewerStrings(&lines);
    std::vector<std::string> out;
    for (uint32_t i = 0; i < lines.GetSize(); ++i)
    {
        out.emplace_back(lines.GetAt(i));
        NiFree(lines.GetAt(i));
    }
    return out;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(RenderPropertiesTest, DefaultsAndClassDefaults)
{
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    EXPECT_EQ(alpha->GetFlags(), 236);
    EXPECT_FALSE(alpha->GetAlphaBlending());
    EXPECT_FALSE(alpha->GetAlphaTesting());
    EXPECT_EQ(alpha->GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCALPHA);
    EXPECT_EQ(alpha->GetDestBlendMode(), NiAlphaProperty::ALPHA_INVSRCALPHA);
    EXPECT_EQ(alpha->GetTestMode(), NiAlphaProperty::TEST_ALWAYS);
    EXPECT_FALSE(alpha->GetNoSorter());
    EXPECT_EQ(alpha->GetTestRef(), 0);

    NiPointer<NiZBufferProperty> depth = new NiZBufferProperty;
    EXPECT_TRUE(depth->GetZBufferTest());
    EXPECT_TRUE(depth->GetZBufferWrite());
    EXPECT_EQ(depth->GetTestFunction(), 3u);

    NiPointer<NiStencilProperty> stencil = new NiStencilProperty;
    EXPECT_EQ(stencil->GetFlags(), 0x4180);
    EXPECT_FALSE(stencil->GetStencilOn());
    EXPECT_EQ(stencil->GetStencilPassAction(), NiStencilProperty::ACTION_INCREMENT);
    EXPECT_EQ(stencil->GetStencilFunction(), NiStencilProperty::TEST_GREATER);
    EXPECT_EQ(stencil->GetStencilMask(), 0xFFFFFFFFu);

    NiPointer<NiVertexColorProperty> vertex = new NiVertexColorProperty;
    EXPECT_EQ(vertex->GetLightingMode(), NiVertexColorProperty::LIGHTING_E_A_D);
    EXPECT_EQ(vertex->GetSourceMode(), NiVertexColorProperty::SOURCE_IGNORE);

    NiPointer<NiMaterialProperty> material = new NiMaterialProperty;
    EXPECT_EQ(material->GetAmbientColor(), NiColor(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(material->GetDiffuseColor(), NiColor(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(material->GetSpecularColor(), NiColor(0, 0, 0));
    EXPECT_EQ(material->GetEmittance(), NiColor(0, 0, 0));
    EXPECT_EQ(material->GetShineness(), 4.0f);
    EXPECT_EQ(material->GetAlpha(), 1.0f);
    EXPECT_EQ(material->GetRevisionID(), 1u);
    EXPECT_EQ(material->GetRendererData(), nullptr);

    const struct
    {
        int32_t type;
        const NiRTTI* rtti;
    } defaults[] = {
        {NiProperty::ALPHA, &NiAlphaProperty::ms_RTTI},
        {NiProperty::ZBUFFER, &NiZBufferProperty::ms_RTTI},
        {NiProperty::STENCIL, &NiStencilProperty::ms_RTTI},
        {NiProperty::VERTEX_COLOR, &NiVertexColorProperty::ms_RTTI},
        {NiProperty::MATERIAL, &NiMaterialProperty::ms_RTTI},
    };
    for (const auto& entry : defaults)
    {
        NiProperty* property = NiPropertyState::GetDefaultProperty(entry.type);
        ASSERT_NE(property, nullptr) << entry.type;
        EXPECT_EQ(property->GetRTTI(), entry.rtti);
        EXPECT_EQ(property->Type(), entry.type);
    }
    NiPointer<NiPropertyState> state = new NiPropertyState;
    EXPECT_EQ(state->GetProperty(NiProperty::ALPHA)->GetRTTI(), &NiAlphaProperty::ms_RTTI);
}

TEST_F(RenderPropertiesTest, SettersTouchOnlyTheirField)
{
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    alpha->SetNoSorter(true);
    EXPECT_EQ(alpha->GetFlags(), 236 | 0x2000);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHASAT);
    alpha->SetTestMode(NiAlphaProperty::TEST_NEVER);
    EXPECT_EQ(alpha->GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCALPHASAT);
    EXPECT_EQ(alpha->GetDestBlendMode(), NiAlphaProperty::ALPHA_INVSRCALPHA);
    EXPECT_EQ(alpha->GetTestMode(), NiAlphaProperty::TEST_NEVER);
    EXPECT_TRUE(alpha->GetNoSorter());

    NiPointer<NiStencilProperty> stencil = new NiStencilProperty;
    stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
    EXPECT_EQ(stencil->GetFlags(), 0x4180 | 0x0C00);
    stencil->SetStencilFailAction(9); // wider than three bits: only the field's bits change
    EXPECT_EQ(stencil->GetStencilFailAction(), 1u);
    EXPECT_EQ(stencil->GetStencilPassZFailAction(), 0u);
}

TEST_F(RenderPropertiesTest, OldDepthBufferLayoutFoldsTheTestFunction)
{
    NiStream stream;
    auto* depth = NiDynamicCast(
        NiZBufferProperty,
        Load(OldFile(0x14000005, "NiZBufferProperty", [](niftest::NifBytes& n) { n.U16(3).U32(1); }),
             stream));
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetFlags(), 7);
    EXPECT_EQ(depth->GetTestFunction(), 1u);
}

TEST_F(RenderPropertiesTest, OldStencilLayoutBuildsTheFlags)
{
    NiStream stream;
    auto* stencil = NiDynamicCast(
        NiStencilProperty, Load(OldFile(0x14000005, "NiStencilProperty",
                                        [](niftest::NifBytes& n)
                                        { n.U8(1).U32(7).U32(5).U32(255).U32(0).U32(0).U32(2).U32(3); }),
                                stream));
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->GetFlags(), 0x7D01);
    EXPECT_EQ(stencil->GetStencilReference(), 5u);
    EXPECT_EQ(stencil->GetStencilMask(), 255u);
}

TEST_F(RenderPropertiesTest, VertexColourLayoutsByVersion)
{
    {
        NiStream stream;
        auto* vertex = NiDynamicCast(NiVertexColorProperty,
                                     Load(OldFile(0x14000005, "NiVertexColorProperty",
                                                  [](niftest::NifBytes& n) { n.U16(0x0001).U32(2).U32(0); }),
                                          stream));
        ASSERT_NE(vertex, nullptr);
        EXPECT_EQ(vertex->GetFlags(), 0x0021);
    }
    {
        // From 20.1.0.2 only the flags are read: the file ends right after them.
        NiStream stream;
        auto* vertex = NiDynamicCast(
            NiVertexColorProperty,
            Load(PackedFile("NiVertexColorProperty", [](niftest::NifBytes& n) { n.U16(0x0018); }), stream));
        ASSERT_NE(vertex, nullptr);
        EXPECT_EQ(vertex->GetSourceMode(), NiVertexColorProperty::SOURCE_EMISSIVE);
        EXPECT_EQ(vertex->GetLightingMode(), NiVertexColorProperty::LIGHTING_E_A_D);
    }
}

TEST_F(RenderPropertiesTest, RoundTripsAndClonesCompareEqual)
{
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetTestRef(128);
    NiPointer<NiZBufferProperty> depth = new NiZBufferProperty;
    depth->SetZBufferWrite(false);
    NiPointer<NiStencilProperty> stencil = new NiStencilProperty;
    stencil->SetStencilOn(true);
    stencil->SetStencilReference(9);
    stencil->SetStencilMask(0xF0);
    NiPointer<NiVertexColorProperty> vertex = new NiVertexColorProperty;
    vertex->SetSourceMode(NiVertexColorProperty::SOURCE_AMB_DIFF);
    NiPointer<NiMaterialProperty> material = new NiMaterialProperty;
    material->SetDiffuseColor(NiColor(0.1f, 0.2f, 0.3f));
    material->SetShineness(12.0f);
    material->SetAlpha(0.5f);
    material->SetName("metal");
    NiProperty* properties[] = {alpha, depth, stencil, vertex, material};
    for (NiProperty* property : properties)
    {
        SCOPED_TRACE(property->GetRTTI()->GetName());
        NiObjectPtr loaded = RoundTrip(property);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetRTTI(), property->GetRTTI());
        EXPECT_TRUE(loaded->IsEqual(property));
        NiObjectPtr clone = Clone(property);
        EXPECT_TRUE(clone->IsEqual(property));
        // A fresh default differs from each changed property.
        NiStream::CreateFunction create = nullptr;
        ASSERT_TRUE(NiStream::GetCreateFunction(property->GetRTTI()->GetName(), create));
        NiObjectPtr fresh = create();
        EXPECT_FALSE(fresh->IsEqual(property));
    }
}

TEST_F(RenderPropertiesTest, EqualityIgnoresBitsThatCarryNothing)
{
    NiPointer<NiAlphaProperty> a = new NiAlphaProperty;
    NiPointer<NiAlphaProperty> b = new NiAlphaProperty;
    b->SetFlags(static_cast<uint16_t>(b->GetFlags() | 0xC000));
    EXPECT_TRUE(a->IsEqual(b));
    NiPointer<NiZBufferProperty> c = new NiZBufferProperty;
    NiPointer<NiZBufferProperty> d = new NiZBufferProperty;
    d->SetFlags(static_cast<uint16_t>(d->GetFlags() | 0x0100));
    EXPECT_TRUE(c->IsEqual(d));
    d->SetTestFunction(5);
    EXPECT_FALSE(c->IsEqual(d));
    NiPointer<NiStencilProperty> e = new NiStencilProperty;
    NiPointer<NiStencilProperty> f = new NiStencilProperty;
    f->SetStencilMask(1);
    EXPECT_FALSE(e->IsEqual(f));
}

TEST_F(RenderPropertiesTest, MaterialIndicesAreUniqueAndCloneGetsItsOwn)
{
    NiPointer<NiMaterialProperty> first = new NiMaterialProperty;
    NiPointer<NiMaterialProperty> second = new NiMaterialProperty;
    EXPECT_EQ(second->GetIndex(), first->GetIndex() + 1);
    first->SetRendererData(static_cast<NiMaterialProperty*>(first));
    NiObjectPtr clone = Clone(first);
    auto* copy = NiDynamicCast(NiMaterialProperty, static_cast<NiObject*>(clone));
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(copy->GetIndex(), second->GetIndex());
    EXPECT_EQ(copy->GetRendererData(), nullptr);
    EXPECT_TRUE(copy->IsEqual(first));
    first->SetRendererData(nullptr);
}

NiMaterialProperty* s_purged = nullptr;

TEST_F(RenderPropertiesTest, DestroyedMaterialIsReportedForPurging)
{
    NiMaterialProperty::SetPurgeCallback([](NiMaterialProperty* material) { s_purged = material; });
    NiMaterialProperty* raw = new NiMaterialProperty;
    NiPointer<NiMaterialProperty> held = raw;
    held = nullptr;
    EXPECT_EQ(s_purged, raw);
    NiMaterialProperty::SetPurgeCallback(nullptr);
}

TEST_F(RenderPropertiesTest, ViewerLinesNameTheEnumerations)
{
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    alpha->SetSrcBlendMode(static_cast<NiAlphaProperty::AlphaFunction>(12));
    auto lines = ViewerLines(alpha);
    EXPECT_TRUE(HasLine(lines, "--- NiAlphaProperty ---"));
    EXPECT_TRUE(HasLine(lines, "m_eSrcBlend = UNKNOWN!!!"));
    EXPECT_TRUE(HasLine(lines, "m_eDestBlend = ALPHA_INVSRCALPHA"));
    EXPECT_TRUE(HasLine(lines, "m_ucTestRef = 0"));

    NiPointer<NiZBufferProperty> depth = new NiZBufferProperty;
    depth->SetTestFunction(9);
    lines = ViewerLines(depth);
    EXPECT_TRUE(HasLine(lines, "Test Function = UNKNOWN!!!"));

    NiPointer<NiStencilProperty> stencil = new NiStencilProperty;
    lines = ViewerLines(stencil);
    EXPECT_TRUE(HasLine(lines, "Test Funtion = TEST_GREATER"));
    EXPECT_TRUE(HasLine(lines, "Test Pass Action = ACTION_INCREMENT"));
    EXPECT_TRUE(HasLine(lines, "Draw Mode = DRAW_CCW_OR_BOTH"));

    NiPointer<NiMaterialProperty> material = new NiMaterialProperty;
    lines = ViewerLines(material);
    EXPECT_TRUE(HasLine(lines, "m_amb = (0.500,0.500,0.500)"));
    EXPECT_TRUE(HasLine(lines, "m_fShine = 4"));
}
} // namespace
