// The standard material's descriptors (layouts, dumps, map and coordinate operations), the
// descriptor it makes from a geometry, its vertex needs and declaration, the pass split and the
// nine fallbacks, and a build through the fallbacks over a recording renderer.
#include "engine/materials/NiStandardMaterial.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShaderConstantNames.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiSceneLibrary.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowTechnique.h"
#include "engine/scene/NiSpecularProperty.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/RecordingFragmentShader.h"
#include "tests/support/TestGPUProgramCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Material = NiStandardMaterialDescriptor;
using Vertex = NiStandardVertexProgramDescriptor;
using Pixel = NiStandardPixelProgramDescriptor;

uint32_t CountLines(const char* text)
{
    uint32_t lines = 1;
    for (const char* c = text; *c != '\0'; ++c)
    {
        lines += *c == '\n' ? 1 : 0;
    }
    return lines;
}

// What a geometry is built with.
struct ShapeSpec
{
    bool normals = true;
    bool nbt = false;
    bool colors = false;
    uint16_t uvSets = 1;
};

NiTriShape* MakeShape(const ShapeSpec& spec)
{
    const uint16_t vertices = 3;
    std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};
    std::vector<NiPoint3> normals;
    if (spec.normals)
    {
        normals.assign(spec.nbt ? 9 : 3, NiPoint3(0, 0, 1));
    }
    std::vector<NiColorA> colors;
    if (spec.colors)
    {
        colors.assign(vertices, NiColorA(1, 1, 1, 1));
    }
    std::vector<NiPoint2> texture(static_cast<size_t>(vertices) * spec.uvSets, NiPoint2(0, 0));
    std::vector<uint16_t> triangles = {0, 1, 2};
    return new NiTriShape(vertices, geomtest::EngineArray(positions), geomtest::EngineArray(normals),
                          geomtest::EngineArray(colors), geomtest::EngineArray(texture), spec.uvSets,
                          spec.nbt ? 0x1000 : 0, 1, geomtest::EngineArray(triangles));
}

// A skin instance whose partition's first partition has (or lacks) a bone palette.
NiSkinInstance* MakeSkin(bool palette)
{
    auto* skin = new NiSkinInstance;
    auto* partition = new NiSkinPartition;
    auto* partitions = new NiSkinPartition::Partition[1];
    if (palette)
    {
        partitions[0].m_pucBonePalette = new uint8_t[4]();
    }
    partition->SetPartitions(1, partitions);
    skin->SetSkinPartition(partition);
    return skin;
}

// A counted map on a source texture, with a coordinate set and an optional transform.
NiTexturingProperty::Map* MakeMap(uint32_t set = 0, bool transformed = false)
{
    auto* map = new NiTexturingProperty::Map(new NiSourceTexture, set);
    if (transformed)
    {
        map->SetTextureTransform(new NiTextureTransform);
    }
    return map;
}

NiShadowMap* AnyShadowMap(NiShadowGenerator*, uint32_t)
{
    static int s_map = 0;
    return reinterpret_cast<NiShadowMap*>(&s_map);
}

uint32_t OneShadowMap(NiShadowGenerator*)
{
    return 1;
}

// The render state of one geometry, built up by a case.
struct Scene
{
    NiPointer<NiTriShape> shape;
    NiPointer<NiSkinInstance> skin;
    NiPropertyStatePtr properties = new NiPropertyState;
    NiDynamicEffectStatePtr effects = new NiDynamicEffectState;
    NiPointer<NiTexturingProperty> texturing;
    std::vector<NiPointer<NiDynamicEffect>> keep;
    std::vector<NiPointer<NiShadowGenerator>> generators;

    ~Scene()
    {
        // The stand-in map is no real shadow map: a released generator must not reach it.
        for (NiShadowGenerator* generator : generators)
        {
            generator->SetGetShadowMapByIndexFunction(nullptr);
            generator->SetGetShadowMapCountFunction(nullptr);
        }
    }

    void Shape(const ShapeSpec& spec) { shape = MakeShape(spec); }
    NiTexturingProperty* Texturing(uint32_t applyMode = NiTexturingProperty::APPLY_MODULATE)
    {
        if (texturing == nullptr)
        {
            texturing = new NiTexturingProperty;
            properties->SetProperty(texturing);
        }
        texturing->SetApplyMode(applyMode);
        return texturing;
    }
    template <class T> T* Light()
    {
        auto* light = new T;
        keep.push_back(light);
        effects->AddEffect(light);
        return light;
    }
    // A light whose generator has one map that applies, under the given technique slot.
    void Shadow(NiDynamicEffect* light, uint16_t slot)
    {
        effects->RemoveEffect(light);
        auto* generator = new NiShadowGenerator(light);
        generator->SetShadowTechnique(NiShadowManager::GetActiveShadowTechnique(slot));
        generator->SetGetShadowMapByIndexFunction(&AnyShadowMap);
        generator->SetGetShadowMapCountFunction(&OneShadowMap);
        light->SetShadowGenerator(generator);
        generators.push_back(generator);
        effects->AddEffect(light);
    }
    NiTextureEffect* Effect(uint32_t mode, uint32_t coords, bool clipped = false)
    {
        auto* effect = new NiTextureEffect;
        effect->SetTextureType(mode);
        effect->SetTextureCoordGen(coords);
        effect->SetClippingPlaneEnable(clipped);
        keep.push_back(effect);
        effects->AddEffect(effect);
        return effect;
    }
};

using Getter = uint32_t (Material::*)() const;
struct Expect
{
    Getter field;
    uint32_t value;
    const char* name;
};
#define FIELD(NAME, VALUE)                                                                                   \
    Expect                                                                                                   \
    {                                                                                                        \
        &Material::Get##NAME, VALUE, #NAME                                                                   \
    }

class StandardMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        m_renderer = std::make_unique<materialtest::FragmentShaderRenderer>();
        ASSERT_TRUE(NiShadowManager::Initialize());
        m_spMaterial = new NiStandardMaterial(new NiFragmentNodeLibrary);
    }
    void TearDown() override
    {
        m_spMaterial = nullptr;
        NiShadowManager::Shutdown();
        m_renderer.reset();
        NiShutdown();
    }

    Material Describe(Scene& scene)
    {
        Material descriptor;
        EXPECT_TRUE(m_spMaterial->GenerateDescriptor(scene.shape, scene.skin, scene.properties, scene.effects,
                                                     descriptor));
        return descriptor;
    }

    // A material descriptor as GenerateDescriptor names it, with the given words.
    Material Words(uint32_t w1, uint32_t w2, uint32_t w3 = 0, uint32_t w4 = 0)
    {
        Material m;
        m.m_kIdentifier = m_spMaterial->GetDescriptorIdentifier();
        m.m_auiWords[0] = w1;
        m.m_auiWords[1] = w2;
        m.m_auiWords[2] = w3;
        m.m_auiWords[3] = w4;
        return m;
    }

    std::unique_ptr<materialtest::FragmentShaderRenderer> m_renderer;
    NiStandardMaterialPtr m_spMaterial;
};

TEST_F(StandardMaterialTest, DumpsListEveryFieldInWordAndBitOrder)
{
    Vertex vertex;
    vertex.SetOUTPUTWORLDPOS(1);
    vertex.SetOUTPUTWORLDNBT(1);
    const NiString vertexDump = vertex.DescribeFields();
    EXPECT_EQ(CountLines(vertexDump), 46u);
    EXPECT_EQ(std::string(vertexDump).rfind("TRANSFORM = 0\nOUTPUTWORLDPOS = 1\nOUTPUTWORLDNBT = 1\n", 0),
              0u);
    EXPECT_NE(std::string(vertexDump).find("UVSET00TEXOUTPUT = 0\nUVSET01 = 0\nUVSET01TEXOUTPUT = 0"),
              std::string::npos);
    EXPECT_EQ(std::string(vertexDump).substr(std::string(vertexDump).size() - 13), "APPLYMODE = 0");

    Pixel pixel;
    pixel.SetSHADOWMAPFORLIGHT(5);
    const NiString pixelDump = pixel.DescribeFields();
    EXPECT_EQ(CountLines(pixelDump), 53u);
    EXPECT_NE(std::string(pixelDump).find("\nSHADOWMAPFORLIGHT = 5\n"), std::string::npos);
    EXPECT_EQ(std::string(pixelDump).substr(std::string(pixelDump).size() - 13), "ALPHATEST = 0");
}

TEST_F(StandardMaterialTest, FieldsSitAtTheirBits)
{
    struct Case
    {
        const char* name;
        std::function<void(NiFragmentDescriptor&)> set;
        uint32_t words[4];
    };
    const Case cases[] = {
        {"material INPUTUVCOUNT",
         [](NiFragmentDescriptor& d) { Material::Of(d).SetINPUTUVCOUNT(7); },
         {0x7000, 0, 0, 0}},
        {"material CUSTOMMAP04COUNT",
         [](NiFragmentDescriptor& d) { Material::Of(d).SetCUSTOMMAP04COUNT(1); },
         {0, 1, 0, 0}},
        {"material SHADOWMAPFORLIGHT",
         [](NiFragmentDescriptor& d) { Material::Of(d).SetSHADOWMAPFORLIGHT(0xFF); },
         {0, 0x00FF0000, 0, 0}},
        {"material map 5 usage",
         [](NiFragmentDescriptor& d) { Material::Of(d).SetTextureUsage(1, 6, 5); },
         {0, 0, 0xE0000000, 0}},
        {"material map 6 usage",
         [](NiFragmentDescriptor& d) { Material::Of(d).SetTextureUsage(1, 5, 6); },
         {0, 0, 0, 0xD}},
        {"material map 12 usage changes nothing",
         [](NiFragmentDescriptor& d) { Material::Of(d).SetTextureUsage(1, 5, 12); },
         {0, 0, 0, 0}},
        {"material SHADOWTECHNIQUE and ALPHATEST",
         [](NiFragmentDescriptor& d)
         {
             Material::Of(d).SetSHADOWTECHNIQUE(3);
             Material::Of(d).SetALPHATEST(1);
         },
         {0, 0, 0, 0x70000000}},
        {"a wide value stays in its field",
         [](NiFragmentDescriptor& d) { Material::Of(d).SetINPUTUVCOUNT(8); },
         {0, 0, 0, 0}},
        {"vertex UVSET00TEXOUTPUT",
         [](NiFragmentDescriptor& d) { Vertex::Of(d).SetOutputUVUsage(1, 2, 0); },
         {0xA0000000, 0, 0, 0}},
        {"vertex output 11",
         [](NiFragmentDescriptor& d) { Vertex::Of(d).SetOutputUVUsage(1, 7, 11); },
         {0, 0, 0xF00, 0}},
        {"vertex VERTEXLIGHTSONLY",
         [](NiFragmentDescriptor& d) { Vertex::Of(d).SetVERTEXLIGHTSONLY(1); },
         {0, 0, 0x02000000, 0}},
        {"pixel map 4 set",
         [](NiFragmentDescriptor& d) { Pixel::Of(d).SetUVSetForMap(9, 4); },
         {0, 0x90000000, 0, 0}},
        {"pixel map 5 set",
         [](NiFragmentDescriptor& d) { Pixel::Of(d).SetUVSetForMap(9, 5); },
         {0, 0, 0x9, 0}},
        {"pixel POINTLIGHTCOUNT",
         [](NiFragmentDescriptor& d) { Pixel::Of(d).SetPOINTLIGHTCOUNT(8); },
         {0, 0, 0x80000000, 0}},
        {"pixel ALPHATEST",
         [](NiFragmentDescriptor& d) { Pixel::Of(d).SetALPHATEST(1); },
         {0, 0, 0, 0x10000000}},
    };
    for (const Case& c : cases)
    {
        NiFragmentDescriptor d;
        c.set(d);
        for (uint32_t w = 0; w < 4; ++w)
        {
            EXPECT_EQ(d.m_auiWords[w], c.words[w]) << c.name << " word " << w + 1;
        }
    }
}

TEST_F(StandardMaterialTest, DescriptorIdentityNamesAndCopies)
{
    Material a;
    a.Reset();
    a.m_kIdentifier = "NiStandardMaterialDescriptor";
    char name[Material::kNameBufferSize];
    a.FormatName(name);
    EXPECT_STREQ(name, "00000000-00000000-00000000-00000000");

    Material b;
    b.CopyFrom(a);
    EXPECT_TRUE(b.Equals(a));
    b.SetUSERDEFINED02(1);
    EXPECT_FALSE(b.Equals(a));
    Material c;
    c.CopyFrom(a);
    c.m_kIdentifier = "OtherDescriptor";
    EXPECT_FALSE(c.Equals(a));
}

TEST_F(StandardMaterialTest, PixelMapPositionsAndInputSets)
{
    Pixel p;
    EXPECT_EQ(p.GetMapSamplerIndex(-1, MAP_BASE), -1);
    EXPECT_EQ(p.GetInputUVCount(), 0u);
    p.SetBASEMAPCOUNT(1);
    EXPECT_EQ(p.GetMapSamplerIndex(-1, MAP_BASE), 0);
    p.SetPARALLAXMAPCOUNT(1);
    EXPECT_EQ(p.GetMapSamplerIndex(-1, MAP_BASE), 1);

    p.SetDECALMAPCOUNT(2);
    EXPECT_EQ(p.GetMapSamplerIndex(-1, 15), 3);
    p.SetDECALMAPCOUNT(3);
    EXPECT_EQ(p.GetMapSamplerIndex(-1, 15), 4);
    EXPECT_EQ(p.GetMapSamplerIndex(-1, 14), 3);
    EXPECT_EQ(p.GetTextureMapCount(), 5u);

    p.SetUVSetForMap(0, 0);
    p.SetUVSetForMap(2, 1);
    p.SetUVSetForMap(1, 4);
    p.SetUVSetForMap(5, 7); // beyond the present maps
    EXPECT_EQ(p.GetInputUVCount(), 3u);
    EXPECT_EQ(p.GetUVSetForMap(12), -1);

    uint32_t floats = 0;
    uint32_t registers = 0;
    uint32_t floats0 = 0;
    uint32_t registers0 = 0;
    EXPECT_EQ(NiStandardMaps::GetObjectConstantInfo(30, floats, registers),
              NiStandardMaps::GetObjectConstantInfo(0, floats0, registers0));
    EXPECT_EQ(floats, floats0);
    EXPECT_EQ(registers, registers0);
    uint32_t diffuse = 0;
    ASSERT_TRUE(NiShaderConstantNames::LookupObject("Diffuse", diffuse));
    EXPECT_EQ(NiStandardMaps::GetObjectConstantInfo(diffuse, floats, registers), 7u);
}

TEST_F(StandardMaterialTest, MapNamesAndTextureTransforms)
{
    const struct
    {
        uint32_t number;
        const char* name;
        uint32_t index;
    } names[] = {{0, "Parallax", 0}, {1, "Base", 0},       {7, "Glow", 0},         {9, "Shader", 1},
                 {14, "Decal", 1},   {24, "DirShadow", 1}, {31, "PointShadow", 0}, {46, "SpotShadow", 7}};
    for (const auto& n : names)
    {
        NiFixedString name;
        uint32_t index = 99;
        ASSERT_TRUE(NiStandardMaps::GetMapName(n.number, name, index)) << n.number;
        EXPECT_STREQ(name, n.name);
        EXPECT_EQ(index, n.index);
    }
    NiFixedString none;
    uint32_t index = 0;
    EXPECT_FALSE(NiStandardMaps::GetMapName(16, none, index));
    EXPECT_FALSE(NiStandardMaps::GetMapName(22, none, index));

    const struct
    {
        uint32_t kind;
        const char* mapping;
        uint32_t index;
    } transforms[] = {
        {1, "TexTransformBase", 0}, {10, "TexTransformShader", 2}, {15, "TexTransformDecal", 2}};
    for (const auto& t : transforms)
    {
        uint32_t mapping = 0;
        uint32_t instance = 9;
        ASSERT_TRUE(NiStandardMaps::GetTextureTransformMapping(t.kind, instance, mapping)) << t.kind;
        NiFixedString name;
        ASSERT_TRUE(NiShaderConstantNames::GetPredefinedName(mapping, name));
        EXPECT_STREQ(name, t.mapping);
        EXPECT_EQ(instance, t.index);
    }
    uint32_t mapping = 0;
    EXPECT_FALSE(NiStandardMaps::GetTextureTransformMapping(16, index, mapping));
}

TEST_F(StandardMaterialTest, DescriptorFromGeometry)
{
    struct Case
    {
        const char* name;
        std::function<void(Scene&)> build;
        std::vector<Expect> expect;
    };
    const Case cases[] = {
        {"nine point lights keep eight",
         [](Scene& s)
         {
             s.Shape({});
             s.Texturing();
             for (int i = 0; i < 9; ++i)
             {
                 s.Light<NiPointLight>();
             }
         },
         {FIELD(POINTLIGHTCOUNT, 8), FIELD(APPLYMODE, 1), FIELD(NORMAL, 1), FIELD(PERVERTEXFORLIGHTS, 1)}},
        {"a spot light counts as a spot light",
         [](Scene& s)
         {
             s.Shape({});
             s.Texturing();
             s.Light<NiSpotLight>();
             s.Light<NiDirectionalLight>();
         },
         {FIELD(SPOTLIGHTCOUNT, 1), FIELD(POINTLIGHTCOUNT, 0), FIELD(DIRLIGHTCOUNT, 1)}},
        {"a directional light listed first still follows the point light",
         [](Scene& s)
         {
             s.Shape({});
             s.Texturing();
             NiDirectionalLight* directional = s.Light<NiDirectionalLight>();
             s.Light<NiPointLight>();
             s.Shadow(directional, 2);
         },
         {FIELD(SHADOWMAPFORLIGHT, 2), FIELD(SHADOWTECHNIQUE, 2), FIELD(PERVERTEXFORLIGHTS, 0)}},
        {"replace mode: no lighting at all",
         [](Scene& s)
         {
             s.Shape({});
             s.Texturing(NiTexturingProperty::APPLY_REPLACE)
                 ->SetMap(NiTexturingProperty::BASE_INDEX, MakeMap());
             s.Light<NiPointLight>();
         },
         {FIELD(APPLYMODE, 0), FIELD(POINTLIGHTCOUNT, 0), FIELD(BASEMAPCOUNT, 1), FIELD(INPUTUVCOUNT, 1)}},
        {"no texture coordinates: no maps, lights still counted",
         [](Scene& s)
         {
             s.Shape({true, false, false, 0});
             s.Texturing()->SetMap(NiTexturingProperty::BASE_INDEX, MakeMap());
             s.Light<NiPointLight>();
         },
         {FIELD(BASEMAPCOUNT, 0), FIELD(INPUTUVCOUNT, 0), FIELD(POINTLIGHTCOUNT, 1), FIELD(MAP00, 0)}},
        {"four decals record three",
         [](Scene& s)
         {
             s.Shape({});
             NiTexturingProperty* t = s.Texturing();
             for (uint32_t i = 0; i < 4; ++i)
             {
                 t->SetDecalMap(i, MakeMap());
             }
         },
         {FIELD(DECALMAPCOUNT, 3)}},
        {"a decal after a gap takes the first decal kind",
         [](Scene& s)
         {
             s.Shape({true, false, false, 2});
             NiTexturingProperty* t = s.Texturing();
             t->SetDecalMap(0, new NiTexturingProperty::Map);
             t->SetDecalMap(1, MakeMap(1));
         },
         {FIELD(DECALMAPCOUNT, 1), FIELD(MAP00, 1)}},
        {"a coordinate index past the sets reads the last set",
         [](Scene& s)
         {
             s.Shape({true, false, false, 2});
             s.Texturing()->SetMap(NiTexturingProperty::BASE_INDEX, MakeMap(3, true));
         },
         {FIELD(MAP00, 1), FIELD(MAP00TEXOUTPUT, 1), FIELD(INPUTUVCOUNT, 2)}},
        {"eight coordinate sets are described as seven",
         [](Scene& s) {
             s.Shape({true, false, false, 8});
         },
         {FIELD(INPUTUVCOUNT, 7), FIELD(PARALLAXMAPCOUNT, 0)}},
        {"sphere map without normals is dropped",
         [](Scene& s)
         {
             s.Shape({false, false, false, 1});
             s.Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::SPHERE_MAP);
         },
         {FIELD(ENVMAPTYPE, 0), FIELD(NORMAL, 0)}},
        {"world-parallel environment without normals stays",
         [](Scene& s)
         {
             s.Shape({false, false, false, 1});
             s.Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::WORLD_PARALLEL);
         },
         {FIELD(ENVMAPTYPE, 1)}},
        {"specular cube environment",
         [](Scene& s)
         {
             s.Shape({});
             s.Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::SPECULAR_CUBE_MAP);
         },
         {FIELD(ENVMAPTYPE, 5)}},
        {"gloss without specular or environment is ignored, bump without environment too",
         [](Scene& s)
         {
             s.Shape({});
             NiTexturingProperty* t = s.Texturing();
             t->SetMap(NiTexturingProperty::GLOSS_INDEX, MakeMap());
             t->SetMap(NiTexturingProperty::BUMP_INDEX, MakeMap());
         },
         {FIELD(GLOSSMAPCOUNT, 0), FIELD(BUMPMAPCOUNT, 0)}},
        {"gloss and bump with an environment map",
         [](Scene& s)
         {
             s.Shape({});
             NiTexturingProperty* t = s.Texturing();
             t->SetMap(NiTexturingProperty::GLOSS_INDEX, MakeMap());
             t->SetMap(NiTexturingProperty::BUMP_INDEX, MakeMap());
             s.Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::WORLD_PERSPECTIVE);
         },
         {FIELD(GLOSSMAPCOUNT, 1), FIELD(BUMPMAPCOUNT, 1), FIELD(ENVMAPTYPE, 2)}},
        {"gloss with specular",
         [](Scene& s)
         {
             s.Shape({});
             s.Texturing()->SetMap(NiTexturingProperty::GLOSS_INDEX, MakeMap());
             auto* specular = new NiSpecularProperty;
             specular->SetSpecular(true);
             s.properties->SetProperty(specular);
         },
         {FIELD(GLOSSMAPCOUNT, 1), FIELD(SPECULAR, 1)}},
        {"a normal map without binormals and tangents is dropped",
         [](Scene& s)
         {
             s.Shape({});
             s.Texturing()->SetMap(NiTexturingProperty::NORMAL_INDEX, MakeMap());
             s.Light<NiPointLight>();
         },
         {FIELD(NORMALMAPCOUNT, 0), FIELD(NORMAL, 1), FIELD(PERVERTEXFORLIGHTS, 1)}},
        {"a normal map with binormals and tangents lights per pixel",
         [](Scene& s)
         {
             s.Shape({true, true, false, 1});
             s.Texturing()->SetMap(NiTexturingProperty::NORMAL_INDEX, MakeMap());
             s.Light<NiPointLight>();
         },
         {FIELD(NORMALMAPCOUNT, 1), FIELD(NORMAL, 2), FIELD(PERVERTEXFORLIGHTS, 0)}},
        {"a shadowed light without normals clears the lights but stays per pixel",
         [](Scene& s)
         {
             s.Shape({false, false, false, 1});
             s.Texturing();
             NiPointLight* light = s.Light<NiPointLight>();
             s.Shadow(light, 1);
         },
         {FIELD(POINTLIGHTCOUNT, 0), FIELD(SHADOWMAPFORLIGHT, 1), FIELD(PERVERTEXFORLIGHTS, 0)}},
        {"thirteen maps keep twelve",
         [](Scene& s)
         {
             s.Shape({true, true, false, 1});
             NiTexturingProperty* t = s.Texturing();
             for (uint32_t slot = 0; slot < 8; ++slot)
             {
                 t->SetMap(slot, MakeMap());
             }
             for (uint32_t j = 0; j < 5; ++j)
             {
                 t->SetShaderMap(j, new NiTexturingProperty::ShaderMap(j));
                 t->GetShaderMap(j)->SetTexture(new NiSourceTexture);
             }
             t->SetDecalMap(0, MakeMap());
             s.Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::WORLD_PARALLEL);
         },
         {FIELD(PARALLAXMAPCOUNT, 1), FIELD(GLOWMAPCOUNT, 1), FIELD(CUSTOMMAP03COUNT, 1),
          FIELD(CUSTOMMAP04COUNT, 0), FIELD(DECALMAPCOUNT, 0)}},
        {"projected lights: sphere maps are passed over",
         [](Scene& s)
         {
             s.Shape({});
             s.Effect(NiTextureEffect::PROJECTED_LIGHT, NiTextureEffect::SPHERE_MAP);
             s.Effect(NiTextureEffect::PROJECTED_LIGHT, NiTextureEffect::WORLD_PARALLEL, true);
             s.Effect(NiTextureEffect::PROJECTED_LIGHT, NiTextureEffect::WORLD_PERSPECTIVE);
             s.Effect(NiTextureEffect::PROJECTED_SHADOW, NiTextureEffect::WORLD_PERSPECTIVE, true);
         },
         {FIELD(PROJLIGHTMAPCOUNT, 2), FIELD(PROJLIGHTMAPTYPES, 2), FIELD(PROJLIGHTMAPCLIPPED, 1),
          FIELD(PROJSHADOWMAPCOUNT, 1), FIELD(PROJSHADOWMAPTYPES, 1), FIELD(PROJSHADOWMAPCLIPPED, 1)}},
        {"fog, alpha test and vertex colours",
         [](Scene& s)
         {
             s.Shape({true, false, true, 1});
             auto* fog = new NiFogProperty;
             fog->SetFog(true);
             fog->SetFogFunction(1);
             s.properties->SetProperty(fog);
             auto* alpha = new NiAlphaProperty;
             alpha->SetAlphaTesting(true);
             alpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
             s.properties->SetProperty(alpha);
             auto* colors = new NiVertexColorProperty;
             colors->SetSourceMode(2);
             colors->SetLightingMode(1);
             s.properties->SetProperty(colors);
         },
         {FIELD(FOGTYPE, 2), FIELD(ALPHATEST, 1), FIELD(VERTEXCOLORS, 1), FIELD(AMBDIFFEMISSIVE, 2),
          FIELD(LIGHTINGMODE, 1)}},
        {"vertex-alpha fog and an always-passing test count as none",
         [](Scene& s)
         {
             s.Shape({});
             auto* fog = new NiFogProperty;
             fog->SetFog(true);
             fog->SetFogFunction(2);
             s.properties->SetProperty(fog);
             auto* alpha = new NiAlphaProperty;
             alpha->SetAlphaTesting(true);
             alpha->SetTestMode(NiAlphaProperty::TEST_ALWAYS);
             s.properties->SetProperty(alpha);
             auto* colors = new NiVertexColorProperty;
             colors->SetSourceMode(1);
             s.properties->SetProperty(colors);
         },
         {FIELD(FOGTYPE, 0), FIELD(ALPHATEST, 0), FIELD(AMBDIFFEMISSIVE, 0)}},
        {"skin with bone indices",
         [](Scene& s)
         {
             s.Shape({});
             s.skin = MakeSkin(true);
         },
         {FIELD(TRANSFORM, 1)}},
        {"skin without bone indices",
         [](Scene& s)
         {
             s.Shape({});
             s.skin = MakeSkin(false);
         },
         {FIELD(TRANSFORM, 2)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.build(scene);
        const Material d = Describe(scene);
        EXPECT_EQ(d.m_kIdentifier, m_spMaterial->GetDescriptorIdentifier());
        for (const Expect& e : c.expect)
        {
            EXPECT_EQ((d.*e.field)(), e.value) << e.name;
        }
    }
}

TEST_F(StandardMaterialTest, AbsentPropertyStateLeavesTheDescriptor)
{
    Scene scene;
    scene.Shape({});
    Material d = Words(1, 2, 3, 4);
    EXPECT_FALSE(m_spMaterial->GenerateDescriptor(scene.shape, nullptr, nullptr, scene.effects, d));
    EXPECT_EQ(d.m_auiWords[0], 1u);
    EXPECT_EQ(d.m_auiWords[3], 4u);
}

TEST_F(StandardMaterialTest, VertexInputsAndDeclarations)
{
    struct Case
    {
        const char* name;
        ShapeSpec spec;
        bool skinned;
        bool palette;
        std::vector<std::string> inputs;      // usage index source type
        std::vector<std::string> declaration; // register, source, type, stream
    };
    const Case cases[] = {
        {"rigid with everything",
         {true, true, true, 2},
         false,
         false,
         {"POSITION 0 0 2", "NORMAL 0 3 2", "COLOR 0 4 4", "TEXCOORD 0 5 1", "TEXCOORD 1 6 1",
          "BINORMAL 0 14 2", "TANGENT 0 13 2"},
         {"0 0 2 0", "1 3 2 0", "2 4 4 0", "3 5 1 0", "4 6 1 0", "5 14 2 0", "6 13 2 0"}},
        {"skinned with indices",
         {true, false, false, 1},
         true,
         true,
         {"POSITION 0 0 2", "BLENDWEIGHT 0 1 2", "BLENDINDICES 0 2 5", "NORMAL 0 3 2", "TEXCOORD 0 5 1"},
         {"0 0 2 0", "1 1 3 0", "2 2 5 0", "3 3 2 0", "4 5 1 0"}},
        {"skinned without indices, no normals",
         {false, false, false, 0},
         true,
         false,
         {"POSITION 0 0 2", "BLENDWEIGHT 0 1 2"},
         {"0 0 2 0", "1 1 3 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.Shape(c.spec);
        if (c.skinned)
        {
            scene.skin = MakeSkin(c.palette);
            scene.shape->SetSkinInstance(scene.skin);
        }
        NiShaderDeclaration::SemanticDesc semantics[NiShaderDeclaration::kMaxSemantics];
        ASSERT_TRUE(m_spMaterial->GetVertexInputSemantics(scene.shape, 0, semantics));
        std::vector<std::string> inputs;
        for (uint32_t i = 0; i < NiShaderDeclaration::kMaxSemantics &&
                             semantics[i].m_uiUsageIndex != NiShaderDeclaration::kEndOfList;
             ++i)
        {
            inputs.push_back(
                std::string(semantics[i].m_kUsage) + " " + std::to_string(semantics[i].m_uiUsageIndex) + " " +
                std::to_string(semantics[i].m_eInput) + " " + std::to_string(semantics[i].m_eType));
        }
        EXPECT_EQ(inputs, c.inputs);

        Material d;
        scene.Texturing();
        ASSERT_TRUE(m_spMaterial->GenerateDescriptor(scene.shape, scene.skin, scene.properties, nullptr, d));
        NiPointer<materialtest::RecordingFragmentShader> shader =
            new materialtest::RecordingFragmentShader(d);
        ASSERT_TRUE(m_spMaterial->SetupShaderDeclaration(shader, d, nullptr, 0));
        ASSERT_NE(shader->m_spDeclaration, nullptr);
        EXPECT_EQ(shader->m_spDeclaration->GetMaximumEntriesPerStream(), 15u);
        EXPECT_EQ(shader->m_spDeclaration->GetStreamCount(), 1u);
        EXPECT_EQ(shader->m_spDeclaration->m_requests, c.declaration);
    }

    NiPointer<materialtest::RecordingFragmentShader> refusing =
        new materialtest::RecordingFragmentShader(Words(0, 0));
    refusing->m_makeDeclaration = false;
    EXPECT_FALSE(m_spMaterial->SetupShaderDeclaration(refusing, Words(0, 0), nullptr, 0));
}

class StandardPassTest : public StandardMaterialTest
{
protected:
    void TearDown() override
    {
        // The passes' identifiers are interned texts: they go before the engine shuts down.
        for (NiFragmentPassDescriptor& pass : m_passes)
        {
            pass = NiFragmentPassDescriptor();
        }
        StandardMaterialTest::TearDown();
    }
    // One pass from a material descriptor.
    void Generate(const Material& m)
    {
        m_passCount = 0;
        ASSERT_EQ(m_spMaterial->GenerateRenderPasses(m, m_passes, kMax, m_passCount), 0u);
        ASSERT_EQ(m_passCount, 1u);
    }
    Vertex& V(uint32_t pass) { return Vertex::Of(m_passes[pass].m_kVertexDesc); }
    Pixel& P(uint32_t pass) { return Pixel::Of(m_passes[pass].m_kPixelDesc); }

    static constexpr uint32_t kMax = 10;
    NiFragmentPassDescriptor m_passes[kMax];
    uint32_t m_passCount = 0;
    uint32_t m_userWord = 0;
};

TEST_F(StandardPassTest, ForeignDescriptorMakesNoPass)
{
    NiFragmentDescriptor foreign;
    foreign.m_kIdentifier = "NiOtherDescriptor";
    uint32_t count = 7;
    EXPECT_EQ(m_spMaterial->GenerateRenderPasses(foreign, m_passes, kMax, count), 8u);
    EXPECT_EQ(count, 0u);
}

TEST_F(StandardPassTest, VertexLitPassLightsInTheVertexProgram)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(1);
    m.SetSPECULAR(1);
    m.SetPERVERTEXFORLIGHTS(1);
    m.SetPOINTLIGHTCOUNT(2);
    m.SetDIRLIGHTCOUNT(1);
    m.SetFOGTYPE(1);
    m.SetTRANSFORM(2);
    m.SetLIGHTINGMODE(1);
    Generate(m);
    EXPECT_EQ(m_passes[0].m_kVertexDesc.m_kIdentifier, m_spMaterial->GetVertexDescriptorIdentifier());
    EXPECT_EQ(m_passes[0].m_kPixelDesc.m_kIdentifier, m_spMaterial->GetPixelDescriptorIdentifier());
    EXPECT_EQ(m_passes[0].m_bSetsModelTransform, 1);
    EXPECT_EQ(m_passes[0].m_bStartsPassGroup, 1);
    EXPECT_EQ(V(0).GetPOINTLIGHTCOUNT(), 2u);
    EXPECT_EQ(V(0).GetDIRLIGHTCOUNT(), 1u);
    EXPECT_EQ(V(0).GetSPECULAR(), 1u);
    EXPECT_EQ(V(0).GetVERTEXLIGHTSONLY(), 1u);
    EXPECT_EQ(V(0).GetTRANSFORM(), 2u);
    EXPECT_EQ(V(0).GetFOGTYPE(), 1u);
    EXPECT_EQ(V(0).GetLIGHTINGMODE(), 1u);
    EXPECT_EQ(P(0).GetPOINTLIGHTCOUNT(), 0u);
    EXPECT_EQ(P(0).GetAPPLYAMBIENT(), 0u);
    EXPECT_EQ(P(0).GetPERVERTEXLIGHTING(), 1u);
    EXPECT_EQ(P(0).GetFOGENABLED(), 1u);
}

TEST_F(StandardPassTest, PixelLitPassWithNormalMapAndEnvironment)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(2);
    m.SetSPECULAR(1);
    m.SetPOINTLIGHTCOUNT(1);
    m.SetSPOTLIGHTCOUNT(1);
    m.SetNORMALMAPCOUNT(1);
    m.SetBASEMAPCOUNT(1);
    m.SetENVMAPTYPE(3);
    m.SetINPUTUVCOUNT(1);
    m.SetSHADOWMAPFORLIGHT(2);
    m.SetSHADOWTECHNIQUE(1);
    Generate(m);
    EXPECT_EQ(P(0).GetPOINTLIGHTCOUNT(), 1u);
    EXPECT_EQ(P(0).GetSPOTLIGHTCOUNT(), 1u);
    EXPECT_EQ(P(0).GetAPPLYAMBIENT(), 1u);
    EXPECT_EQ(P(0).GetAPPLYEMISSIVE(), 1u);
    EXPECT_EQ(P(0).GetWORLDPOSITION(), 1u);
    EXPECT_EQ(P(0).GetWORLDNORMAL(), 1u);
    EXPECT_EQ(P(0).GetWORLDNBT(), 1u);
    EXPECT_EQ(P(0).GetWORLDVIEW(), 1u);
    EXPECT_EQ(P(0).GetENVMAPTYPE(), 3u);
    EXPECT_EQ(V(0).GetENVMAPTYPE(), 0u);
    EXPECT_EQ(V(0).GetOUTPUTWORLDVIEW(), 1u);
    EXPECT_EQ(V(0).GetVERTEXLIGHTSONLY(), 0u);
    EXPECT_EQ(V(0).GetPOINTLIGHTCOUNT(), 0u);
    EXPECT_EQ(P(0).GetSHADOWMAPFORLIGHT(), 2u);
    EXPECT_EQ(P(0).GetSHADOWTECHNIQUE(), 1u); // the technique in slot 1 has id 1
    EXPECT_EQ(V(0).GetOUTPUTUVCOUNT(), 1u);

    // Without a normal map both programs carry the environment map.
    m.SetNORMALMAPCOUNT(0);
    Generate(m);
    EXPECT_EQ(P(0).GetENVMAPTYPE(), 3u);
    EXPECT_EQ(V(0).GetENVMAPTYPE(), 3u);

    // Without an active shadow manager no shadows reach the pixel program.
    NiShadowManager::Deactivate();
    Generate(m);
    EXPECT_EQ(P(0).GetSHADOWMAPFORLIGHT(), 0u);
    EXPECT_EQ(P(0).GetSHADOWTECHNIQUE(), 0u);
}

TEST_F(StandardPassTest, TextureCoordinatesAreSharedUnlessTransformed)
{
    // Base and detail on set 0, glow on set 1, a decal on set 0 with a transform.
    const int32_t sets[] = {0, 0, 1, 0};
    const uint32_t transformed[] = {0, 0, 0, 1};
    Vertex v;
    Pixel p;
    NiStandardMaterial::AssignTextureCoordinates(sets, transformed, 4, v, p);
    EXPECT_EQ(v.GetOUTPUTUVCOUNT(), 3u);
    EXPECT_EQ(p.GetUVSetForMap(0), 0);
    EXPECT_EQ(p.GetUVSetForMap(1), 0);
    EXPECT_EQ(p.GetUVSetForMap(2), 1);
    EXPECT_EQ(p.GetUVSetForMap(3), 2);
    uint32_t flag = 9;
    uint32_t set = 9;
    v.GetOutputUVUsage(flag, 2, set);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(set, 0u);
    v.GetOutputUVUsage(flag, 1, set);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(set, 1u);

    // Two transformed maps on one set get two outputs.
    const int32_t same[] = {2, 2};
    const uint32_t both[] = {1, 1};
    Vertex v2;
    Pixel p2;
    NiStandardMaterial::AssignTextureCoordinates(same, both, 2, v2, p2);
    EXPECT_EQ(v2.GetOUTPUTUVCOUNT(), 2u);
    EXPECT_NE(p2.GetUVSetForMap(0), p2.GetUVSetForMap(1));
}

TEST_F(StandardPassTest, SplitPixelLightsMovesTheLargerHalfWithItsShadows)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(1);
    m.SetPOINTLIGHTCOUNT(3);
    m.SetSPOTLIGHTCOUNT(2);
    m.SetSHADOWMAPFORLIGHT(0b01100); // old lights 2 (point) and 3 (spot)
    Generate(m);
    ASSERT_EQ(P(0).GetSHADOWMAPFORLIGHT(), 0b01100u);
    ASSERT_TRUE(NiStandardMaterial::SplitPixelLights(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));
    ASSERT_EQ(m_passCount, 2u);
    EXPECT_EQ(P(0).GetPOINTLIGHTCOUNT(), 1u);
    EXPECT_EQ(P(0).GetSPOTLIGHTCOUNT(), 1u);
    EXPECT_EQ(P(0).GetAPPLYAMBIENT(), 1u);
    EXPECT_EQ(P(0).GetSHADOWMAPFORLIGHT(), 0b10u); // old light 3, now the pass's light 1
    EXPECT_EQ(P(1).GetPOINTLIGHTCOUNT(), 2u);
    EXPECT_EQ(P(1).GetSPOTLIGHTCOUNT(), 1u);
    EXPECT_EQ(P(1).GetAPPLYAMBIENT(), 0u);
    EXPECT_EQ(P(1).GetAPPLYEMISSIVE(), 0u);
    EXPECT_EQ(P(1).GetSHADOWMAPFORLIGHT(), 0b010u); // old light 2, now the pass's light 1

    const NiFragmentPassDescriptor& added = m_passes[1];
    EXPECT_EQ(added.m_bAlphaOverride, 1);
    EXPECT_EQ(added.m_bAlphaBlend, 1);
    EXPECT_EQ(added.m_bKeepSrcBlend, 1);
    EXPECT_EQ(added.m_bKeepDestBlend, 0);
    EXPECT_EQ(added.m_uiSrcBlend, 0u);
    EXPECT_EQ(added.m_uiDestBlend, 0u);
    EXPECT_EQ(added.m_bStartsPassGroup, 0);
    ASSERT_EQ(added.m_kObjectOffsets.size(), 2u);
    EXPECT_EQ(added.m_kObjectOffsets[0].m_uiObjectType, NiMaterialResource::OT_SPOTLIGHT);
    EXPECT_EQ(added.m_kObjectOffsets[0].m_uiFirstIndex, 1u);
    EXPECT_EQ(added.m_kObjectOffsets[0].m_uiProgramKind, 1u);
    EXPECT_EQ(added.m_kObjectOffsets[1].m_uiObjectType, NiMaterialResource::OT_POINTLIGHT);
    EXPECT_EQ(added.m_kObjectOffsets[1].m_uiFirstIndex, 1u);

    // Errors of the vertex program are not this fallback's.
    EXPECT_FALSE(NiStandardMaterial::SplitPixelLights(m, 4, 0, m_passes, kMax, m_passCount, m_userWord));
}

TEST_F(StandardPassTest, OnePixelLightSplitsOnlyFromTheAmbientPass)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(1);
    m.SetDIRLIGHTCOUNT(1);
    Generate(m);
    ASSERT_TRUE(NiStandardMaterial::SplitPixelLights(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));
    EXPECT_EQ(P(0).GetLightCount(), 0u);
    EXPECT_EQ(P(0).GetAPPLYAMBIENT(), 1u);
    EXPECT_EQ(P(1).GetDIRLIGHTCOUNT(), 1u);
    // The added pass no longer adds ambient light: its one light stays.
    EXPECT_FALSE(NiStandardMaterial::SplitPixelLights(m, 1, 1, m_passes, kMax, m_passCount, m_userWord));
    // A full array refuses.
    m_passCount = kMax - 1;
    P(0).SetPOINTLIGHTCOUNT(4);
    EXPECT_FALSE(NiStandardMaterial::SplitPixelLights(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));
}

TEST_F(StandardPassTest, SplitVertexLightsMovesOneOfTwoDirectionalLights)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(1);
    m.SetPERVERTEXFORLIGHTS(1);
    m.SetDIRLIGHTCOUNT(2);
    Generate(m);
    EXPECT_FALSE(NiStandardMaterial::SplitVertexLights(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));
    ASSERT_TRUE(NiStandardMaterial::SplitVertexLights(m, 4, 0, m_passes, kMax, m_passCount, m_userWord));
    EXPECT_EQ(V(0).GetDIRLIGHTCOUNT(), 1u);
    EXPECT_EQ(V(1).GetDIRLIGHTCOUNT(), 1u);
    ASSERT_EQ(m_passes[1].m_kObjectOffsets.size(), 1u);
    EXPECT_EQ(m_passes[1].m_kObjectOffsets[0].m_uiProgramKind, 0u);
    EXPECT_EQ(m_passes[1].m_kObjectOffsets[0].m_uiObjectType, NiMaterialResource::OT_DIRECTIONALLIGHT);
    EXPECT_EQ(m_passes[1].m_kObjectOffsets[0].m_uiFirstIndex, 1u);
}

TEST_F(StandardPassTest, ShadowAndParallaxDrops)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(2);
    m.SetPOINTLIGHTCOUNT(1);
    m.SetSHADOWMAPFORLIGHT(1);
    m.SetPARALLAXMAPCOUNT(1);
    m.SetBASEMAPCOUNT(1);
    m.SetINPUTUVCOUNT(2);
    m.SetTextureUsage(0, 1, 0); // parallax on set 1
    m.SetTextureUsage(0, 0, 1); // base on set 0
    Generate(m);
    ASSERT_EQ(V(0).GetOUTPUTUVCOUNT(), 2u);
    EXPECT_FALSE(NiStandardMaterial::DropShadowMaps(m, 4, 0, m_passes, kMax, m_passCount, m_userWord));
    ASSERT_TRUE(NiStandardMaterial::DropShadowMaps(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));
    EXPECT_EQ(P(0).GetSHADOWMAPFORLIGHT(), 0u);
    EXPECT_FALSE(NiStandardMaterial::DropShadowMaps(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));

    ASSERT_TRUE(NiStandardMaterial::DropParallaxMap(m, 4, 0, m_passes, kMax, m_passCount, m_userWord));
    EXPECT_EQ(m_passCount, 1u);
    EXPECT_EQ(P(0).GetPARALLAXMAPCOUNT(), 0u);
    EXPECT_EQ(V(0).GetOUTPUTTANGENTVIEW(), 0u);
    // A pixel light keeps the world normal.
    EXPECT_EQ(V(0).GetOUTPUTWORLDNBT(), 1u);
    EXPECT_EQ(P(0).GetWORLDNORMAL(), 1u);
    // The base map is now map 0, on set 0, and one output remains.
    EXPECT_EQ(V(0).GetOUTPUTUVCOUNT(), 1u);
    EXPECT_EQ(P(0).GetUVSetForMap(0), 0);
    EXPECT_EQ(P(0).GetMapSamplerIndex(-1, MAP_BASE), 0);
    EXPECT_FALSE(NiStandardMaterial::DropParallaxMap(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));
}

TEST_F(StandardPassTest, MoveMapsPutsGlowAndEnvironmentInAnExtraPass)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(1);
    m.SetPERVERTEXFORLIGHTS(1);
    m.SetPOINTLIGHTCOUNT(1);
    m.SetBASEMAPCOUNT(1);
    m.SetDARKMAPCOUNT(1);
    m.SetGLOWMAPCOUNT(1);
    m.SetENVMAPTYPE(1);
    m.SetINPUTUVCOUNT(2);
    m.SetTextureUsage(0, 0, 0); // base
    m.SetTextureUsage(0, 1, 1); // dark
    m.SetTextureUsage(1, 1, 2); // glow, transformed
    Generate(m);
    ASSERT_TRUE(NiStandardMaterial::MoveMapsToExtraPass(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));
    ASSERT_EQ(m_passCount, 2u);
    // The failing pass: base and dark, no glow, no environment.
    EXPECT_EQ(P(0).GetBASEMAPCOUNT(), 1u);
    EXPECT_EQ(P(0).GetDARKMAPCOUNT(), 1u);
    EXPECT_EQ(P(0).GetGLOWMAPCOUNT(), 0u);
    EXPECT_EQ(P(0).GetENVMAPTYPE(), 0u);
    EXPECT_EQ(V(0).GetENVMAPTYPE(), 0u);
    EXPECT_EQ(V(0).GetOUTPUTUVCOUNT(), 2u);
    EXPECT_EQ(P(0).GetUVSetForMap(1), 1);
    // The new pass: base (alpha only) and glow with the environment, no lights or dark map.
    EXPECT_EQ(P(1).GetBASEMAPCOUNT(), 1u);
    EXPECT_EQ(P(1).GetBASEMAPALPHAONLY(), 1u);
    EXPECT_EQ(P(1).GetGLOWMAPCOUNT(), 1u);
    EXPECT_EQ(P(1).GetDARKMAPCOUNT(), 0u);
    EXPECT_EQ(P(1).GetENVMAPTYPE(), 1u);
    EXPECT_EQ(P(1).GetLightCount(), 0u);
    EXPECT_EQ(P(1).GetAPPLYAMBIENT(), 0u);
    EXPECT_EQ(V(1).GetOUTPUTUVCOUNT(), 2u); // base on set 0, glow transformed
    EXPECT_EQ(P(1).GetUVSetForMap(1), 1);
    uint32_t flag = 0;
    uint32_t set = 9;
    V(1).GetOutputUVUsage(flag, 1, set);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(set, 1u);
    EXPECT_EQ(m_passes[1].m_bAlphaOverride, 1);
}

TEST_F(StandardPassTest, CombinedFallbacksStepThroughTheirUserWord)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(2);
    m.SetPOINTLIGHTCOUNT(2);
    m.SetSHADOWMAPFORLIGHT(1);
    m.SetPARALLAXMAPCOUNT(1);
    m.SetINPUTUVCOUNT(1);
    Generate(m);
    uint32_t word = 0;
    ASSERT_TRUE(NiStandardMaterial::DropShadowsParallaxThenSplitPixelLights(m, 1, 0, m_passes, kMax,
                                                                            m_passCount, word));
    EXPECT_EQ(word, 1u);
    EXPECT_EQ(P(0).GetSHADOWMAPFORLIGHT(), 0u);
    ASSERT_TRUE(NiStandardMaterial::DropShadowsParallaxThenSplitPixelLights(m, 1, 0, m_passes, kMax,
                                                                            m_passCount, word));
    EXPECT_EQ(word, 2u);
    EXPECT_EQ(P(0).GetPARALLAXMAPCOUNT(), 0u);
    ASSERT_TRUE(NiStandardMaterial::DropShadowsParallaxThenSplitPixelLights(m, 1, 0, m_passes, kMax,
                                                                            m_passCount, word));
    EXPECT_EQ(m_passCount, 2u);

    // The first step advances the word even when it has nothing to drop.
    word = 0;
    EXPECT_FALSE(NiStandardMaterial::DropShadowMapsThenMoveMaps(m, 1, 0, m_passes, kMax, m_passCount, word));
    EXPECT_EQ(word, 1u);
}

TEST_F(StandardPassTest, DefaultFallbacksInTheirOrder)
{
    m_spMaterial->AddDefaultFallbacks();
    const NiFragmentFallbackFunc expected[] = {&NiStandardMaterial::SplitPixelLights,
                                               &NiStandardMaterial::DropShadowMaps,
                                               &NiStandardMaterial::DropShadowMapsThenSplitPixelLights,
                                               &NiStandardMaterial::SplitVertexLights,
                                               &NiStandardMaterial::MoveMapsToExtraPass,
                                               &NiStandardMaterial::DropShadowMapsThenMoveMaps,
                                               &NiStandardMaterial::DropParallaxMap,
                                               &NiStandardMaterial::DropParallaxThenSplitPixelLights,
                                               &NiStandardMaterial::DropShadowsParallaxThenSplitPixelLights};
    ASSERT_EQ(m_spMaterial->GetFallbackCount(), 9u);
    for (uint32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(m_spMaterial->GetFallbackAt(i), expected[i]) << i;
    }
}

// Builds through the renderer: programs exist only for the names the expected passes have.
class StandardBuildTest : public StandardPassTest
{
protected:
    void SetUp() override
    {
        StandardPassTest::SetUp();
        m_spVertexCache = new gpucachetest::TestGPUProgramCache("");
        m_spPixelCache = new gpucachetest::TestGPUProgramCache("", 1, false, false, "ps_test");
        m_spMaterial->SetProgramCache(m_spVertexCache, NiFragmentMaterial::PROGRAM_VERTEX);
        m_spMaterial->SetProgramCache(m_spPixelCache, NiFragmentMaterial::PROGRAM_PIXEL);
        m_spMaterial->AddDefaultFallbacks();
    }
    void TearDown() override
    {
        m_spVertexCache = nullptr;
        m_spPixelCache = nullptr;
        StandardPassTest::TearDown();
    }
    static void Store(NiGPUProgramCache* cache, const NiFragmentDescriptor& descriptor,
                      const char* source = "main")
    {
        char name[NiFragmentDescriptor::kProgramNameSize];
        descriptor.GetProgramName(name);
        NiMaterialResourceArray uniforms;
        cache->GenerateProgram(NiFixedString(name), source, uniforms);
    }

    NiPointer<gpucachetest::TestGPUProgramCache> m_spVertexCache;
    NiPointer<gpucachetest::TestGPUProgramCache> m_spPixelCache;
};

TEST_F(StandardBuildTest, ShadowsAreDroppedOnlyAfterTheSplitGaveUp)
{
    // One shadowed pixel light on a pass that also adds ambient light: SplitPixelLights moves it
    // out first; when the moved pass fails too, it gives up on that one light, and DropShadowMaps
    // gets fresh passes.
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(1);
    m.SetPOINTLIGHTCOUNT(1);
    m.SetSHADOWMAPFORLIGHT(1);
    Generate(m);
    Store(m_spVertexCache, m_passes[0].m_kVertexDesc);
    Pixel unshadowed = P(0);
    unshadowed.SetSHADOWMAPFORLIGHT(0);
    Store(m_spPixelCache, unshadowed);

    NiShader* shader = m_spMaterial->GetShaderForDescriptor(m);
    ASSERT_NE(shader, nullptr);
    auto* recording = static_cast<materialtest::RecordingFragmentShader*>(shader);
    ASSERT_EQ(recording->m_passes.size(), 1u);
    EXPECT_FALSE(recording->m_passes[0].m_alphaOverride);
    EXPECT_TRUE(recording->m_setsModelTransform);
    EXPECT_EQ(m_spMaterial->GetFailedDescriptorCount(), 0u);
}

TEST_F(StandardBuildTest, ThreePointAndTwoSpotLightsSplitIntoTwoPasses)
{
    Material m = Words(0, 0);
    m.SetAPPLYMODE(1);
    m.SetNORMAL(1);
    m.SetPOINTLIGHTCOUNT(3);
    m.SetSPOTLIGHTCOUNT(2);
    Generate(m);
    Store(m_spVertexCache, m_passes[0].m_kVertexDesc);
    ASSERT_TRUE(NiStandardMaterial::SplitPixelLights(m, 1, 0, m_passes, kMax, m_passCount, m_userWord));
    Store(m_spPixelCache, m_passes[0].m_kPixelDesc);
    Store(m_spPixelCache, m_passes[1].m_kPixelDesc);

    NiShader* shader = m_spMaterial->GetShaderForDescriptor(m);
    ASSERT_NE(shader, nullptr);
    auto* recording = static_cast<materialtest::RecordingFragmentShader*>(shader);
    ASSERT_EQ(recording->m_passes.size(), 2u);
    EXPECT_TRUE(recording->m_passes[1].m_alphaOverride);
    EXPECT_EQ(recording->m_passes[1].m_blend, "1 1 0 0 0");
    EXPECT_EQ(m_spMaterial->GetShaderForDescriptor(m), shader);
}

TEST_F(StandardBuildTest, TextureTransformsBindToTheMapReadingTheSet)
{
    NiPointer<materialtest::RecordingFragmentShader> shader =
        new materialtest::RecordingFragmentShader(Words(0, 0));
    uint32_t pass = 0;
    ASSERT_TRUE(shader->AppendRenderPass(pass));
    NiPointer<materialtest::RecordingShaderConstantMap> map = new materialtest::RecordingShaderConstantMap(0);
    Pixel p;
    p.m_kIdentifier = m_spMaterial->GetPixelDescriptorIdentifier();
    p.SetBASEMAPCOUNT(1);
    p.SetGLOWMAPCOUNT(1);
    p.SetUVSetForMap(0, 0);
    p.SetUVSetForMap(1, 1);
    NiMaterialResourcePtr resource = new NiMaterialResource;
    resource->SetSource(NiMaterialResource::SOURCE_PREDEFINED);
    resource->SetType("float4x4");
    resource->SetSemantic("TexTransform");
    resource->SetVariable("UVSet1_TexTransform");
    resource->SetObjectIndex(1);
    const NiFragmentDescriptor empty;
    EXPECT_TRUE(m_spMaterial->AddResourceToConstantMap(shader, map, resource, empty, empty, p, {}, 0, 0));
    ASSERT_EQ(map->m_entries.size(), 1u);
    EXPECT_EQ(map->m_entries[0], "predefined TexTransformGlow 0 UVSet1_TexTransform");

    resource->SetObjectIndex(4); // no map reads set 4
    EXPECT_FALSE(m_spMaterial->AddResourceToConstantMap(shader, map, resource, empty, empty, p, {}, 0, 0));
    Pixel foreign = p;
    foreign.m_kIdentifier = "NiOtherDescriptor";
    resource->SetObjectIndex(0);
    EXPECT_FALSE(
        m_spMaterial->AddResourceToConstantMap(shader, map, resource, empty, empty, foreign, {}, 0, 0));
    EXPECT_EQ(map->m_entries.size(), 1u);
}
} // namespace
