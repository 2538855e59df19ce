// Material variations: the "BinVariation" record packed from named extra data, finding and
// converting it, the variation choice, the generic property's build and checks, the plain path,
// and the subtree operations.
#include "render/shaders/MaterialVariations.h"
#include "engine/animation/NiExtraDataControllers.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiPropertyControllers.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/scene/NiBinaryExtraData.h"
#include "engine/scene/NiBooleanExtraData.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "engine/scene/NiStringExtraData.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

#include <cstring>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;

template <class T> T At(const uint8_t* record, uint32_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof(T));
    return value;
}

constexpr uint32_t kEntry = BinVariation::kHeaderSize;

class MaterialVariationsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        NiSourceTexture::SetUsePreloading(false);
    }
    void TearDown() override
    {
        m_kKeep.clear();
        NiSourceTexture::SetUsePreloading(true);
        EngineTest::TearDown();
    }

    NiTriShape* Geometry(const char* name = nullptr)
    {
        NiTriShape* shape = LitQuad(0, 1, 1, 0, 0, 2);
        if (name != nullptr)
        {
            shape->SetName(NiFixedString(name));
        }
        m_kKeep.emplace_back(shape);
        return shape;
    }
    static void Int(NiObjectNET* object, const char* key, int32_t value)
    {
        object->AddExtraData(NiFixedString(key), new NiIntegerExtraData(value));
    }
    static void Float(NiObjectNET* object, const char* key, float value)
    {
        object->AddExtraData(NiFixedString(key), new NiFloatExtraData(value));
    }
    static void Bool(NiObjectNET* object, const char* key, bool value)
    {
        object->AddExtraData(NiFixedString(key), new NiBooleanExtraData(value));
    }
    static void Text(NiObjectNET* object, const char* key, const char* value)
    {
        object->AddExtraData(NiFixedString(key), new NiStringExtraData(NiFixedString(value)));
    }
    // A texture read from a named file (never loaded: preloading is off).
    static NiPointer<NiSourceTexture> Named(const char* file)
    {
        return NiSourceTexture::Create(file, NiTexture::FormatPrefs(), false);
    }
    // A plain property with `count` shader maps, each its own named texture "map<i>.dds".
    static NiTexturingProperty* WithShaderMaps(uint32_t count)
    {
        auto* property = new NiTexturingProperty;
        for (uint32_t i = 0; i < count; ++i)
        {
            const std::string name = "map" + std::to_string(i) + ".dds";
            property->SetShaderMap(i, ShaderMapOf(Named(name.c_str()), i % 2));
        }
        return property;
    }
    static std::string FileOf(const NTP::Map* map)
    {
        auto* source = map != nullptr ? NiDynamicCast(NiSourceTexture, map->GetTexture()) : nullptr;
        return source != nullptr && source->GetFilename().Exists() ? std::string(source->GetFilename()) : "";
    }
    // Three variations (names "Oak", "Birch", "Ash"), the default the second.
    NiTriShape* ThreeVariations()
    {
        NiTriShape* shape = Geometry();
        Int(shape, "SelectedVarIndex", 2);
        const char* names[] = {"Oak", "Birch", "Ash"};
        for (int n = 1; n <= 3; ++n)
        {
            Int(shape, ("BaseMap" + std::to_string(n) + "Index").c_str(), n - 1);
            Text(shape, ("Name" + std::to_string(n)).c_str(), names[n - 1]);
        }
        return shape;
    }

    std::vector<NiObjectPtr> m_kKeep;
};

TEST_F(MaterialVariationsTest, RecordHoldsTheVariationsThatHaveABaseMapAtTheTablesOffsets)
{
    NiTriShape* shape = Geometry();
    Int(shape, "SelectedVarIndex", 1);
    Int(shape, "lightmapCoordinateIndex", 1);
    Int(shape, "lightmapPage", 3);
    Float(shape, "lightmapWidth", 128.7f);
    Int(shape, "BaseMap1Index", 4);
    Int(shape, "BaseMap3Index", 2);
    Text(shape, "Name1", "AVeryLongVariationNameOfMoreThan24");
    Text(shape, "Name3", "Third");
    Int(shape, "BaseMap_Blend3Index", 7);
    Int(shape, "NormalMap3Index", 5);
    Bool(shape, "DarkMap2XLighting3", true);
    Float(shape, "Shininess3", 12.5f);
    Int(shape, "Shininess_Src3", 3);
    Int(shape, "TintMask_Src3", 2);
    Int(shape, "EnableSpecular3", 1);
    shape->AddExtraData(NiFixedString("FresnelFacing3"), new NiColorExtraData(0.25f, 0.5f, 0.75f));

    const uint8_t* record = CreateBinVariation(shape);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetBinVariation(shape), record);
    EXPECT_EQ(At<int32_t>(record, 0), 4);
    EXPECT_EQ(At<int32_t>(record, 4), 0) << "SelectedVarIndex - 1";
    EXPECT_EQ(At<int32_t>(record, 8), 2);
    EXPECT_EQ(At<int16_t>(record, 12), 1);
    EXPECT_EQ(At<int16_t>(record, 14), 3);
    EXPECT_EQ(At<uint16_t>(record, 16), 128) << "a float key is truncated";
    EXPECT_EQ(At<uint16_t>(record, 18), 0);

    // Entry 0 from variation 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + kEntry)), "AVeryLongVariationNameOf");
    EXPECT_EQ(At<int16_t>(record, kEntry + 26), 4);
    EXPECT_EQ(At<int16_t>(record, kEntry + 28), -1);
    EXPECT_FLOAT_EQ(At<float>(record, kEntry + 56), 1.0f) << "no doubled dark-map lighting";
    EXPECT_FLOAT_EQ(At<float>(record, kEntry + 72), 5.0f) << "default parallax scale";
    EXPECT_EQ(At<int32_t>(record, kEntry + 80), 1) << "default environment source";
    EXPECT_FLOAT_EQ(At<float>(record, kEntry + 84), 40.0f);
    EXPECT_EQ(At<int32_t>(record, kEntry + 88), 0) << "default shininess source 1, less one";
    EXPECT_EQ(At<int32_t>(record, kEntry + 120), -1) << "default tint source 0, less one";

    // Entry 1 from variation 3.
    const uint32_t e = kEntry + BinVariation::kEntrySize;
    EXPECT_STREQ(reinterpret_cast<const char*>(record + e), "Third");
    EXPECT_EQ(At<int16_t>(record, e + 26), 2);
    EXPECT_EQ(At<int16_t>(record, e + 26 + 2 * BinVariation::kBaseBlend), 7);
    EXPECT_EQ(At<int16_t>(record, e + 26 + 2 * BinVariation::kTintMaskBlend), 7) << "the same key";
    EXPECT_EQ(At<int16_t>(record, e + 26 + 2 * BinVariation::kNormal), 5);
    EXPECT_FLOAT_EQ(At<float>(record, e + 56), 2.0f);
    EXPECT_EQ(record[e + 76], 1);
    EXPECT_FLOAT_EQ(At<float>(record, e + 84), 12.5f);
    EXPECT_EQ(At<int32_t>(record, e + 88), 2);
    EXPECT_EQ(At<int32_t>(record, e + 120), 1);
    EXPECT_FLOAT_EQ(At<float>(record, e + 108), 0.25f);
    EXPECT_FLOAT_EQ(At<float>(record, e + 116), 0.75f);
    EXPECT_FLOAT_EQ(At<float>(record, e + 96), 1.0f) << "glancing white by default";

    // The rest is zero.
    for (uint32_t i = kEntry + 2 * BinVariation::kEntrySize; i < BinVariation::kRecordSize; ++i)
    {
        ASSERT_EQ(record[i], 0) << i;
    }
}

TEST_F(MaterialVariationsTest, NoRecordWithoutANonNegativeSelectedIndex)
{
    NiTriShape* shape = Geometry();
    Int(shape, "BaseMap1Index", 0);
    EXPECT_EQ(CreateBinVariation(shape), nullptr);
    Int(shape, "SelectedVarIndex", -2);
    EXPECT_EQ(CreateBinVariation(shape), nullptr);
    EXPECT_EQ(shape->GetExtraData(NiFixedString("BinVariation")), nullptr);
}

TEST_F(MaterialVariationsTest, RecordsThatBreakTheLimitsAreNotFound)
{
    struct Case
    {
        const char* what;
        uint32_t size;
        int32_t version;
        int32_t count;
        bool found;
    };
    const Case cases[] = {{"valid", 1580, 4, 2, true},
                          {"one byte short", 1579, 4, 2, false},
                          {"version 3", 1580, 3, 2, false},
                          {"count 11", 1580, 4, 11, false},
                          {"negative count", 1580, 4, -1, false},
                          {"longer", 1600, 4, 10, true}};
    for (const Case& c : cases)
    {
        NiTriShape* shape = Geometry();
        std::vector<uint8_t> bytes(c.size, 0);
        std::memcpy(bytes.data(), &c.version, 4);
        std::memcpy(bytes.data() + 8, &c.count, 4);
        auto* data = new NiBinaryExtraData;
        data->SetValue(c.size, bytes.data());
        shape->AddExtraData(NiFixedString("BinVariation"), data);
        EXPECT_EQ(GetBinVariation(shape) != nullptr, c.found) << c.what;
        // A refused record is never used, and none is made over it.
        auto* generic = new GenericShaderTexturingProperty;
        NiTexturingPropertyPtr source = WithShaderMaps(2);
        const int32_t chosen = generic->BuildFromTexturingProperty(shape, source, 0, nullptr, nullptr);
        if (!c.found)
        {
            EXPECT_EQ(chosen, 0) << c.what;
            EXPECT_FLOAT_EQ(generic->GetTintChannel(0).m_afValue[3], 1.0f) << c.what;
        }
        delete generic;
    }
}

TEST_F(MaterialVariationsTest, SwappingConvertsTheCountedEntriesAndTwiceRestores)
{
    NiTriShape* shape = Geometry();
    Int(shape, "SelectedVarIndex", 1);
    Int(shape, "BaseMap1Index", 1);
    Int(shape, "BaseMap2Index", 2);
    Float(shape, "Shininess2", 3.0f);
    std::vector<uint8_t> record(BinVariation::kRecordSize);
    FillBinVariation(record.data(), shape);
    // Entries beyond the count hold a marker that must stay put.
    const uint32_t third = kEntry + 2 * BinVariation::kEntrySize;
    record[third + 26] = 0x12;
    record[third + 27] = 0x34;
    const std::vector<uint8_t> asRead = record;

    ASSERT_TRUE(SwapBinVariation(record.data()));
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[3], 4) << "version in the other order";
    EXPECT_EQ(record[11], 2) << "count in the other order";
    EXPECT_EQ(record[kEntry + 26], 0x00);
    EXPECT_EQ(record[kEntry + 27], 0x01);
    const uint32_t second = kEntry + BinVariation::kEntrySize;
    EXPECT_EQ(record[second + 27], 0x02);
    float shininess;
    std::memcpy(&shininess, record.data() + second + 84, 4);
    uint32_t bits;
    std::memcpy(&bits, &shininess, 4);
    EXPECT_EQ(bits, 0x00004040u) << "3.0f swapped";
    EXPECT_EQ(record[third + 26], 0x12);
    EXPECT_EQ(record[third + 27], 0x34);
    EXPECT_EQ(std::memcmp(record.data() + kEntry, asRead.data() + kEntry, 26), 0) << "names untouched";

    // The swapped record's count reads as 0x02000000: refused, nothing changed.
    const std::vector<uint8_t> swapped = record;
    EXPECT_FALSE(SwapBinVariation(record.data()));
    EXPECT_EQ(record, swapped);

    // A record without entries reads its count alike in both orders: two conversions restore it.
    NiTriShape* empty = Geometry();
    Int(empty, "SelectedVarIndex", 3);
    Int(empty, "lightmapPage", 0x0102);
    std::vector<uint8_t> bare(BinVariation::kRecordSize);
    FillBinVariation(bare.data(), empty);
    const std::vector<uint8_t> before = bare;
    ASSERT_TRUE(SwapBinVariation(bare.data()));
    EXPECT_NE(bare, before);
    EXPECT_EQ(At<int16_t>(bare.data(), 14), 0x0201);
    ASSERT_TRUE(SwapBinVariation(bare.data()));
    EXPECT_EQ(bare, before);
}

TEST_F(MaterialVariationsTest, ByteSwapsAnswerWhatTheirCallersRead)
{
    uint16_t half = 0x1234;
    SwapBytes16(&half);
    EXPECT_EQ(half, 0x3412);
    uint32_t word = 0x11223344;
    EXPECT_EQ(SwapBytes32(&word), 0x4400u);
    EXPECT_EQ(word, 0x44332211u);
    uint32_t other = 0xAABBCCDD;
    const auto [top, swapped] = SwapBytes32Pair(&other);
    EXPECT_EQ(top, 0xAA);
    EXPECT_EQ(swapped, 0xDDCCBBAAu);
    EXPECT_EQ(other, 0xDDCCBBAAu);
}

TEST_F(MaterialVariationsTest, TheChoiceOfVariation)
{
    struct Case
    {
        int32_t requested;
        const char* name;
        int32_t expected;
    };
    const Case cases[] = {{0, nullptr, 1},  {2, nullptr, 2}, {5, nullptr, 1},
                          {-3, nullptr, 1}, {0, "aSh", 2},   {0, "Maple", 1}};
    for (const Case& c : cases)
    {
        NiTriShape* shape = ThreeVariations();
        NiTexturingPropertyPtr source = WithShaderMaps(3);
        GenericShaderTexturingPropertyPtr generic = new GenericShaderTexturingProperty;
        EXPECT_EQ(generic->BuildFromTexturingProperty(shape, source, c.requested, c.name, nullptr),
                  c.expected)
            << c.requested << " " << (c.name != nullptr ? c.name : "");
        EXPECT_EQ(generic->GetSelectedVariation(), c.expected);
        EXPECT_EQ(FileOf(generic->GetBaseMap()), "map" + std::to_string(c.expected) + ".dds");
    }
    // The plain path takes a valid requested 0 as it is.
    NiTriShape* shape = ThreeVariations();
    NiTexturingPropertyPtr source = WithShaderMaps(3);
    NiTexturingPropertyPtr plain = new NiTexturingProperty;
    EXPECT_EQ(ApplyVariationToTexturingProperty(shape, source, plain, 0, nullptr, nullptr), 0);

    // Default -1 ("SelectedVarIndex" 0) with no usable request: the first.
    NiTriShape* noDefault = Geometry();
    Int(noDefault, "SelectedVarIndex", 0);
    Int(noDefault, "BaseMap1Index", 0);
    Int(noDefault, "BaseMap2Index", 1);
    GenericShaderTexturingPropertyPtr generic = new GenericShaderTexturingProperty;
    EXPECT_EQ(generic->BuildFromTexturingProperty(noDefault, source, 7, nullptr, nullptr), 0);
}

TEST_F(MaterialVariationsTest, SourcesAreCheckedAgainstTheMapsTheVariationGives)
{
    NiTriShape* shape = Geometry();
    Int(shape, "SelectedVarIndex", 1);
    Int(shape, "BaseMap1Index", 0);
    Int(shape, "EnvironmentMap_Src1", 1);
    Int(shape, "Shininess_Src1", 3);
    Int(shape, "TintMask_Src1", 4);
    Int(shape, "NormalMap1Index", 7);
    Int(shape, "GlowMap_Blend1Index", 4);
    NiTexturingPropertyPtr source = WithShaderMaps(5);
    GenericShaderTexturingPropertyPtr generic = new GenericShaderTexturingProperty;
    EXPECT_EQ(generic->BuildFromTexturingProperty(shape, source, 0, nullptr, nullptr), 0);
    EXPECT_EQ(generic->GetEnvironmentSource(), 0) << "1 without an environment map";
    EXPECT_EQ(generic->GetShininessSource(), 0) << "2 without a specular mask";
    EXPECT_EQ(generic->GetTintSource(), 0) << "3 without a tint mask";
    EXPECT_FALSE(generic->GetTintDirty());
    EXPECT_EQ(generic->GetGenericNormalMap(), nullptr) << "index 7 of 5 shader maps";
    ASSERT_NE(generic->GetGlowBlendMap(), nullptr);
    EXPECT_TRUE(generic->GetHasBlendMaps());
    EXPECT_FLOAT_EQ(generic->GetTintChannel(0).m_afValue[3], 0.0f);
    EXPECT_FLOAT_EQ(generic->GetTintChannel(1).m_afValue[3], 0.0f);

    NiTriShape* tinted = Geometry();
    Int(tinted, "SelectedVarIndex", 1);
    Int(tinted, "BaseMap1Index", 0);
    Int(tinted, "TintMask_Src1", 3);
    GenericShaderTexturingPropertyPtr second = new GenericShaderTexturingProperty;
    second->BuildFromTexturingProperty(tinted, source, 0, nullptr, nullptr);
    EXPECT_EQ(second->GetTintSource(), 2);
    EXPECT_TRUE(second->GetTintDirty());
    // Reading the colours resolves the tint once.
    second->GetTintChannelColors(0);
    EXPECT_FALSE(second->GetTintDirty());
}

TEST_F(MaterialVariationsTest, WithoutVariationDataTheBaseMapsAreCopiedAtFullTint)
{
    NiTriShape* shape = Geometry("!_distbld@10.5@20_word");
    NiTexturingPropertyPtr source = new NiTexturingProperty;
    source->SetApplyMode(NTP::APPLY_REPLACE);
    for (uint32_t slot : {NTP::BASE_INDEX, NTP::DARK_INDEX, NTP::DETAIL_INDEX, NTP::GLOW_INDEX})
    {
        const std::string name = "slot" + std::to_string(slot) + ".dds";
        source->SetMap(slot, new NTP::Map(Named(name.c_str()), 0));
    }
    GenericShaderTexturingPropertyPtr generic = new GenericShaderTexturingProperty;
    EXPECT_EQ(generic->BuildFromTexturingProperty(shape, source, 3, nullptr, "Data\\"), 0);
    EXPECT_EQ(generic->GetSelectedVariation(), 0);
    EXPECT_FLOAT_EQ(generic->GetTintChannel(0).m_afValue[3], 1.0f);
    EXPECT_FLOAT_EQ(generic->GetTintChannel(1).m_afValue[3], 1.0f);
    EXPECT_EQ(generic->GetApplyMode(), NTP::APPLY_REPLACE);
    EXPECT_FLOAT_EQ(generic->GetDistanceFadeStart(), 10.5f);
    EXPECT_FLOAT_EQ(generic->GetDistanceFadeEnd(), 20.0f);
    ASSERT_NE(generic->GetBaseMap(), nullptr);
    EXPECT_NE(generic->GetBaseMap(), source->GetBaseMap()) << "a copy";
    EXPECT_EQ(FileOf(generic->GetBaseMap()), "Data\\slot0.dds");
    EXPECT_EQ(FileOf(generic->GetGlowMap()), "Data\\slot4.dds");
    // The prefix is not put in twice.
    PrefixTextureName(generic->GetBaseMap(), "Data\\");
    EXPECT_EQ(FileOf(generic->GetBaseMap()), "Data\\slot0.dds");

    NiTriShape* plainName = Geometry("Trunk");
    GenericShaderTexturingPropertyPtr other = new GenericShaderTexturingProperty;
    other->BuildFromTexturingProperty(plainName, source, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(other->GetDistanceFadeStart(), -1.0f);
    EXPECT_FLOAT_EQ(other->GetDistanceFadeEnd(), -1.0f);
}

TEST_F(MaterialVariationsTest, LongDistanceFadeNamesDoNotOverrun)
{
    const std::string name = "!_distbld@1@2_" + std::string(300, 'x');
    NiTriShape* shape = Geometry(name.c_str());
    GenericShaderTexturingPropertyPtr generic = new GenericShaderTexturingProperty;
    NiTexturingPropertyPtr source = new NiTexturingProperty;
    generic->BuildFromTexturingProperty(shape, source, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(generic->GetDistanceFadeStart(), 1.0f);
    EXPECT_FLOAT_EQ(generic->GetDistanceFadeEnd(), 2.0f);
}

TEST_F(MaterialVariationsTest, ThePlainPathRebuildsTheFourMapsOfTheChosenVariation)
{
    NiTriShape* shape = Geometry();
    Int(shape, "SelectedVarIndex", 1);
    Int(shape, "BaseMap1Index", 0);
    Int(shape, "DarkMap1Index", 1);
    Int(shape, "DetailMap1Index", 2);
    Int(shape, "GlowMap1Index", 3);
    Int(shape, "NormalMap1Index", 4);
    NiTexturingPropertyPtr source = WithShaderMaps(5);
    shape->AttachProperty(source);
    shape->UpdateProperties();
    EXPECT_EQ(ApplyMaterialVariation(shape, 0, nullptr, "Art\\", false), 0);
    auto* applied = NiDynamicCast(NiTexturingProperty, shape->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(applied, nullptr);
    EXPECT_FALSE(NiIsKindOfClass(GenericShaderTexturingProperty, applied)) << "no generic shader";
    EXPECT_EQ(shape->GetPropertyState()->GetProperty(NiProperty::TEXTURING), applied);
    EXPECT_EQ(shape->GetSourceTexturingProperty(), source);
    EXPECT_EQ(FileOf(applied->GetBaseMap()), "Art\\map0.dds");
    EXPECT_EQ(FileOf(applied->GetDarkMap()), "Art\\map1.dds");
    EXPECT_EQ(FileOf(applied->GetDetailMap()), "Art\\map2.dds");
    EXPECT_EQ(FileOf(applied->GetGlowMap()), "Art\\map3.dds");
    EXPECT_EQ(applied->GetNormalMap(), nullptr);
    EXPECT_TRUE(applied->IsMultiTexture());
    // Forced, the same geometry gets a generic property built from the saved source.
    EXPECT_EQ(ApplyMaterialVariation(shape, 0, nullptr, nullptr, true), 0);
    auto* generic = NiDynamicCast(GenericShaderTexturingProperty, shape->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(generic, nullptr);
    EXPECT_NE(generic->GetGenericNormalMap(), nullptr);
    // Without a record the plain path keeps the geometry's property.
    NiTriShape* bare = Geometry();
    NiTexturingPropertyPtr kept = WithShaderMaps(1);
    bare->AttachProperty(kept);
    EXPECT_EQ(ApplyMaterialVariation(bare, 0, nullptr, nullptr, false), -1);
    EXPECT_EQ(bare->GetProperty(NiProperty::TEXTURING), kept);
    EXPECT_EQ(bare->GetSourceTexturingProperty(), nullptr);
}

TEST_F(MaterialVariationsTest, SubtreeOperations)
{
    NiPointer<NiNode> root = new NiNode;
    NiTriShape* first = ThreeVariations();
    NiTriShape* second = Geometry();
    Int(second, "SelectedVarIndex", 1);
    Int(second, "BaseMap1Index", 0);
    Text(second, "Name1", "OAK");
    Int(second, "BaseMap2Index", 0);
    Text(second, "Name2", "Elm");
    NiTriShape* none = Geometry();
    root->AttachChild(first);
    root->AttachChild(second);
    root->AttachChild(none);
    EnsureBinVariations(root);
    EXPECT_NE(GetBinVariation(first), nullptr);
    EXPECT_NE(GetBinVariation(second), nullptr);
    EXPECT_EQ(GetBinVariation(none), nullptr);
    std::vector<std::string> names;
    CollectVariationNames(root, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Oak", "Birch", "Ash", "Elm"}));

    for (NiTriShape* shape : {first, second, none})
    {
        shape->AttachProperty(WithShaderMaps(3));
    }
    root->UpdateProperties();
    ApplyGenericMaterials(root);
    EXPECT_NE(NiDynamicCast(GenericShaderTexturingProperty, first->GetProperty(NiProperty::TEXTURING)),
              nullptr);
    EXPECT_NE(NiDynamicCast(GenericShaderTexturingProperty, none->GetProperty(NiProperty::TEXTURING)),
              nullptr)
        << "forced: without variations too";
}

// The controllers of a property, in list order.
std::vector<NiTimeController*> ControllersOf(const NiObjectNET& object)
{
    std::vector<NiTimeController*> list;
    for (NiTimeController* c = object.GetControllers(); c != nullptr; c = c->GetNext())
        list.push_back(c);
    return list;
}

TEST_F(MaterialVariationsTest, TheMapsControllersFollowTheirMapsIntoTheVariationsProperty)
{
    NiTriShape* shape = Geometry();
    Int(shape, "SelectedVarIndex", 1);
    Int(shape, "BaseMap1Index", 0);
    Int(shape, "DarkMap1Index", 1);
    NiTexturingPropertyPtr source = WithShaderMaps(3);
    // The base map scrolls, the dark map flips through two textures, and the third map, which
    // the variation does not use, scrolls too.
    const auto scrolling = [&](uint32_t shaderMap, float value)
    {
        NiPointer<NiTextureTransformController> scroll = new NiTextureTransformController;
        scroll->SetInterpolator(new NiFloatInterpolator(value));
        scroll->SetAffectedMember(NiTextureTransformController::TT_TRANSLATE_U);
        scroll->SetBeginKeyTime(0.0f);
        scroll->SetEndKeyTime(10.0f);
        scroll->SetTarget(source);
        EXPECT_TRUE(scroll->SetTargetMap(source, source->GetShaderMap(shaderMap)));
        return scroll;
    };
    const NiPointer<NiTextureTransformController> baseScroll = scrolling(0, 0.25f);
    const NiPointer<NiTextureTransformController> unusedScroll = scrolling(2, 0.75f);
    const NiPointer<NiSourceTexture> frames[2] = {Named("flip0.dds"), Named("flip1.dds")};
    NiPointer<NiFlipController> flip = new NiFlipController;
    flip->SetTextureAt(0, frames[0]);
    flip->SetTextureAt(1, frames[1]);
    flip->SetInterpolator(new NiFloatInterpolator(1.0f));
    flip->SetBeginKeyTime(0.0f);
    flip->SetEndKeyTime(10.0f);
    flip->SetTarget(source);
    ASSERT_TRUE(flip->SetTargetMap(source->GetShaderMap(1)));
    shape->AttachProperty(source);
    shape->UpdateProperties();

    ASSERT_EQ(ApplyMaterialVariation(shape, 0, nullptr, nullptr, false), 0);
    auto* applied = NiDynamicCast(NiTexturingProperty, shape->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(applied, nullptr);
    ASSERT_NE(applied, source);
    // The source keeps its three controllers on its own maps.
    EXPECT_EQ(ControllersOf(*source).size(), 3u);
    EXPECT_EQ(baseScroll->GetTarget(), source);
    EXPECT_EQ(flip->GetTargetMap(), source->GetShaderMap(1));
    // Clones of the two that drive the variation's maps drive the copies; the unused map's does
    // not follow.
    NiTextureTransformController* scrollClone = nullptr;
    NiFlipController* flipClone = nullptr;
    for (NiTimeController* c : ControllersOf(*applied))
    {
        EXPECT_EQ(c->GetTarget(), applied);
        EXPECT_NE(c, baseScroll);
        EXPECT_NE(c, unusedScroll);
        EXPECT_NE(c, flip);
        if (auto* scroll = NiDynamicCast(NiTextureTransformController, c))
        {
            EXPECT_EQ(scrollClone, nullptr) << "one scroll only";
            scrollClone = scroll;
        }
        if (auto* flipping = NiDynamicCast(NiFlipController, c))
            flipClone = flipping;
    }
    ASSERT_NE(scrollClone, nullptr);
    ASSERT_NE(flipClone, nullptr);
    EXPECT_EQ(ControllersOf(*applied).size(), 2u);
    ASSERT_TRUE(scrollClone->GetTargetMap());
    EXPECT_EQ(scrollClone->GetCachedMap(), applied->GetBaseMap());
    EXPECT_EQ(flipClone->GetTargetMap(), applied->GetDarkMap());
    // Played, the clones animate the new property's maps and leave the source's alone.
    scrollClone->Update(1.0f);
    flipClone->Update(1.0f);
    ASSERT_NE(applied->GetBaseMap()->GetTextureTransform(), nullptr);
    EXPECT_FLOAT_EQ(applied->GetBaseMap()->GetTextureTransform()->GetTranslate().x, 0.25f);
    EXPECT_EQ(source->GetShaderMap(0)->GetTextureTransform(), nullptr);
    EXPECT_EQ(applied->GetDarkMap()->GetTexture(), frames[1]);
    EXPECT_NE(source->GetShaderMap(1)->GetTexture(), frames[1]);
}

TEST_F(MaterialVariationsTest, StrippingRemovesTheExtraDataControllersAndKeepsTheOthers)
{
    NiTriShape* shape = Geometry();
    Float(shape, "Shininess1", 12.0f);
    Float(shape, "Sound", 1.0f);
    NiPointer<NiFloatExtraDataController> shine = new NiFloatExtraDataController(NiFixedString("Shininess1"));
    shine->SetTarget(shape);
    NiPointer<NiFloatExtraDataController> sound = new NiFloatExtraDataController(NiFixedString("Sound"));
    sound->SetTarget(shape);
    NiPointer<NiVisController> fade = new NiVisController;
    fade->SetTarget(shape);
    ASSERT_EQ(ControllersOf(*shape).size(), 3u);

    StripMaterialExtraData(shape);
    EXPECT_EQ(ControllersOf(*shape), (std::vector<NiTimeController*>{fade}));
    EXPECT_EQ(shine->GetTarget(), nullptr);
    EXPECT_EQ(sound->GetTarget(), nullptr) << "every extra-data controller, whatever its key";
    EXPECT_EQ(fade->GetTarget(), shape);
    EXPECT_EQ(shape->GetExtraData(NiFixedString("Shininess1")), nullptr);
    EXPECT_NE(shape->GetExtraData(NiFixedString("Sound")), nullptr);
}

TEST_F(MaterialVariationsTest, StrippingRemovesTheMaterialKeysByTheirNames)
{
    NiTriShape* shape = Geometry();
    for (const char* key :
         {"BaseMap1Index", "SelectedVarIndex", "Name2", "GlowMap_Blend1Index", "TintMask_Src1",
          "ParallaxScale1", "EnableSpecular1", "Shininess1", "FresnelEnabled1", "PrimaryTint",
          "lightmapCoordinateIndex", "lightmapWidth", "lightmapHeight", "lightmapPage",
          "NoDelagatePrimaryTint", "SecondaryTintNoDelagate", "Sound", "Reflection2"})
    {
        Int(shape, key, 1);
    }
    StripMaterialExtraData(shape);
    std::vector<std::string> left;
    for (uint32_t i = 0; i < shape->GetExtraDataSize(); ++i)
    {
        if (NiExtraData* data = shape->GetExtraDataAt(i))
        {
            left.emplace_back(data->GetName());
        }
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"NoDelagatePrimaryTint", "SecondaryTintNoDelagate", "Sound",
                                              "lightmapPage"}));
}

TEST_F(MaterialVariationsTest, CompactingKeepsOnlyTheUsedTextureSetsOncePerSharedData)
{
    // Three sets; the maps use sets 2 and 0, in that order.
    NiTriShape* shape = LitQuad(0, 1, 1, 0, 0, 3);
    m_kKeep.emplace_back(shape);
    NiPoint2* uvs = shape->GetModelData()->GetTextures();
    for (uint32_t set = 0; set < 3; ++set)
    {
        for (uint32_t v = 0; v < 4; ++v)
        {
            uvs[set * 4 + v] = NiPoint2(static_cast<float>(set), static_cast<float>(v));
        }
    }
    Int(shape, "SelectedVarIndex", 1);
    Int(shape, "BaseMap1Index", 0);
    Int(shape, "lightmapCoordinateIndex", 2);
    ASSERT_NE(CreateBinVariation(shape), nullptr);
    auto* generic = new GenericShaderTexturingProperty;
    generic->SetMap(NTP::BASE_INDEX, new NTP::Map(Named("a.dds"), 2));
    generic->SetMap(NTP::DARK_INDEX, new NTP::Map(Named("b.dds"), 0));
    generic->SetMap(NTP::DETAIL_INDEX, new NTP::Map(nullptr, 1));
    generic->SetGenericNormalMap(ShaderMapOf(Named("n.dds"), 2));
    generic->SetLightmapSettings(2, 0);
    NiPointer<NiNode> root = new NiNode;
    root->AttachProperty(generic);
    root->AttachChild(shape);
    // A second geometry sharing the data and the property.
    NiPointer<NiTriShape> twin = new NiTriShape(static_cast<NiTriShapeData*>(shape->GetModelData()));
    root->AttachChild(twin);

    CompactTextureSets(root);
    NiGeometryData* data = shape->GetModelData();
    ASSERT_EQ(data->GetTextureSets(), 2);
    EXPECT_FLOAT_EQ(data->GetTextureSet(0)[1].x, 2.0f) << "old set 2 first";
    EXPECT_FLOAT_EQ(data->GetTextureSet(1)[3].x, 0.0f);
    EXPECT_FLOAT_EQ(data->GetTextureSet(1)[3].y, 3.0f);
    EXPECT_EQ(generic->GetBaseMap()->GetTextureIndex(), 0u);
    EXPECT_EQ(generic->GetDarkMap()->GetTextureIndex(), 1u);
    EXPECT_EQ(generic->GetDetailMap()->GetTextureIndex(), 0u) << "a map without a texture";
    EXPECT_EQ(generic->GetGenericNormalMap()->GetTextureIndex(), 0u);
    int16_t set = -1;
    int16_t page = -1;
    generic->GetLightmapSettings(set, page);
    EXPECT_EQ(set, 0);
    EXPECT_EQ(At<int16_t>(GetBinVariation(shape), 12), 0);
    EXPECT_EQ(NiDynamicCast(NiIntegerExtraData, shape->GetExtraData(NiFixedString("lightmapCoordinateIndex")))
                  ->GetValue(),
              0);
}
} // namespace
} // namespace genericshadertest
