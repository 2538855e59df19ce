// The shader-constant vocabulary: names both ways, row suffixes, HLSL types by number and row
// count, the object table and its information, where object mappings apply, and which effect
// supplies an object constant.
#include "engine/core/NiShaderConstantNames.h"

#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPointLight.h"

#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Names = NiShaderConstantNames;

TEST_F(EngineTest, ShaderConstantNamesAreBuiltByEngineStartUp)
{
    EXPECT_TRUE(Names::IsInitialized());
    EXPECT_EQ(Names::GetPredefinedCount(), 138u);
    EXPECT_EQ(Names::GetObjectCount(), 30u);
    NiShutdown();
    EXPECT_FALSE(Names::IsInitialized());
    uint32_t mapping = 0;
    uint32_t rows = 4;
    EXPECT_FALSE(Names::LookupPredefined("World", mapping, rows));
    EXPECT_FALSE(Names::LookupObject("Diffuse", mapping));
    NiInit(nullptr);
    EXPECT_TRUE(Names::IsInitialized());
}

TEST_F(EngineTest, PredefinedNamesLookUpBothWays)
{
    struct Case
    {
        const char* name;
        bool found;
        uint32_t mapping;
        uint32_t rows; // after a lookup that starts at 4
    };
    const Case cases[] = {
        {"Proj", true, 1, 4},
        {"Projection", true, 1, 4},
        {"World_3", true, 5, 3},
        {"World", true, 5, 4},
        {"sin_time", true, 83, 4},
        {"Diffuse", true, 73, 4},
        {"TexTransformParallax", true, 92, 4},
        {"InvTexTransformNormalTranspose", true, 91, 4},
        {"AlphaTestRef", true, 117, 4},
        {"Invalid", true, 0, 4},
        {"World_12", false, 0, 4},
        {"world", false, 0, 4},
        {"Unknown_2", false, 0, 4},
        {"", false, 0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint32_t mapping = 0;
        uint32_t rows = 4;
        EXPECT_EQ(Names::LookupPredefined(c.name, mapping, rows), c.found);
        EXPECT_EQ(mapping, c.mapping);
        EXPECT_EQ(rows, c.rows);
    }
    NiFixedString name;
    ASSERT_TRUE(Names::GetPredefinedName(1, name));
    EXPECT_STREQ(name, "Proj");
    ASSERT_TRUE(Names::GetPredefinedName(77, name));
    EXPECT_STREQ(name, "MaterialPower");
    EXPECT_FALSE(Names::GetPredefinedName(118, name));
}

TEST_F(EngineTest, RowSuffixIsOneDigitAtTheEnd)
{
    struct Case
    {
        const char* name;
        const char* base;
        uint32_t rows;
    };
    const Case cases[] = {
        {"WorldViewProj_3", "WorldViewProj", 3},
        {"sin_time", "sin_time", 7},
        {"World_12", "World_12", 7},
        {"World_", "World_", 7},
        {"Bone_0", "Bone", 0},
        {"A_1_2", "A_1_2", 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        char base[Names::kMaxNameLength + 1];
        uint32_t rows = 7;
        EXPECT_TRUE(Names::SplitRowSuffix(c.name, base, rows));
        EXPECT_STREQ(base, c.base);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(EngineTest, NamesTooLongForTheLookupsAreRefused)
{
    const std::string longest(Names::kMaxNameLength, 'W');
    const std::string tooLong(Names::kMaxNameLength + 1, 'W');
    char base[Names::kMaxNameLength + 1];
    uint32_t rows = 4;
    EXPECT_TRUE(Names::SplitRowSuffix(longest.c_str(), base, rows));
    EXPECT_EQ(std::string(base), longest);
    EXPECT_FALSE(Names::SplitRowSuffix(tooLong.c_str(), base, rows));
    uint32_t mapping = 99;
    EXPECT_FALSE(Names::LookupPredefined((tooLong + "_3").c_str(), mapping, rows));
    EXPECT_FALSE(Names::LookupObject(tooLong.c_str(), mapping));
    EXPECT_EQ(Names::GetPredefinedTypeByName(tooLong.c_str()), 0u);
    EXPECT_EQ(mapping, 99u);
    EXPECT_EQ(rows, 4u);
}

TEST_F(EngineTest, PredefinedTypesByNumberRowsAndName)
{
    struct Case
    {
        uint32_t mapping;
        uint32_t type3; // with a row count of 3
        uint32_t type4;
    };
    const Case cases[] = {
        {0, 0, 0},   {1, 8, 9},   {24, 8, 9},  {25, 9, 9},  {32, 9, 9},  {33, 8, 8},   {34, 9, 9},
        {35, 8, 8},  {36, 9, 9},  {37, 8, 9},  {68, 8, 9},  {69, 7, 7},  {87, 7, 7},   {88, 8, 9},
        {95, 8, 9},  {96, 9, 9},  {99, 9, 9},  {100, 7, 7}, {103, 7, 7}, {104, 5, 5},  {105, 4, 4},
        {106, 5, 5}, {115, 5, 5}, {116, 6, 6}, {117, 4, 4}, {118, 0, 0}, {1000, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mapping);
        EXPECT_EQ(Names::GetPredefinedType(c.mapping, 3), c.type3);
        EXPECT_EQ(Names::GetPredefinedType(c.mapping, 4), c.type4);
    }
    EXPECT_EQ(Names::GetPredefinedTypeByName("World_3"), 8u);
    EXPECT_EQ(Names::GetPredefinedTypeByName("World"), 9u);
    EXPECT_EQ(Names::GetPredefinedTypeByName("BoneMatrix3"), 8u);
    EXPECT_EQ(Names::GetPredefinedTypeByName("SkinBoneMatrix3"), 8u);
    EXPECT_EQ(Names::GetPredefinedTypeByName("BoneMatrix4_3"), 9u);
    EXPECT_EQ(Names::GetPredefinedTypeByName("SkinBoneMatrix4"), 9u);
    EXPECT_EQ(Names::GetPredefinedTypeByName("Invalid"), 0u);
    EXPECT_EQ(Names::GetPredefinedTypeByName("Nothing"), 0u);
}

TEST_F(EngineTest, ObjectNamesAndTheirInformation)
{
    uint32_t mapping = 0;
    ASSERT_TRUE(Names::LookupObject("Diffuse", mapping));
    EXPECT_EQ(mapping, 6u);
    EXPECT_TRUE(Names::LookupObject("ShadowVSMPowerEpsilon", mapping));
    EXPECT_EQ(mapping, 29u);
    EXPECT_FALSE(Names::LookupObject("diffuse", mapping));
    EXPECT_FALSE(Names::LookupObject("Diffuse_3", mapping));
    NiFixedString name;
    ASSERT_TRUE(Names::GetObjectName(16, name));
    EXPECT_STREQ(name, "WorldProjectionMatrix");
    EXPECT_FALSE(Names::GetObjectName(30, name));

    struct Case
    {
        uint32_t mapping;
        NiShaderConstantNames::ObjectMappingInfo info;
    };
    const Case cases[] = {{0, {4, 1, 0}},    {1, {1, 1, 4}},  {6, {4, 1, 7}},   {12, {16, 4, 9}},
                          {16, {12, 3, 13}}, {22, {1, 1, 4}}, {25, {16, 4, 9}}, {26, {4, 1, 0}},
                          {27, {4, 1, 5}},   {28, {4, 1, 4}}, {29, {4, 1, 5}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mapping);
        const NiShaderConstantNames::ObjectMappingInfo* info = Names::GetObjectMappingInfo(c.mapping);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_floats, c.info.m_floats);
        EXPECT_EQ(info->m_registers, c.info.m_registers);
        EXPECT_EQ(info->m_type, c.info.m_type);
    }
    EXPECT_EQ(Names::GetObjectMappingInfo(30), nullptr);
}

TEST_F(EngineTest, ObjectMappingsApplyToTheirObjectTypes)
{
    // For each mapping, the object types 0-12 it applies to, as a bit set.
    constexpr uint32_t kAll = 0xFFEu;    // 1-11
    constexpr uint32_t kMaps = 0xF00u;   // 8-11
    constexpr uint32_t kLights = 0x0FEu; // 1-7
    const uint32_t expected[31] = {0,     kLights, kLights, kLights, kLights, kLights, kLights, kLights,
                                   kAll,  kAll,    kLights, kLights, kAll,    kAll,    kLights, kLights,
                                   kMaps, kMaps,   kMaps,   kMaps,   kMaps,   kMaps,   kMaps,   kMaps,
                                   kMaps, kLights, 0,       kLights, kLights, kLights, 0};
    for (uint32_t mapping = 0; mapping < 31; ++mapping)
    {
        uint32_t got = 0;
        for (uint32_t type = 0; type <= 12; ++type)
        {
            got |= Names::IsObjectTypeValid(mapping, type) ? 1u << type : 0u;
        }
        EXPECT_EQ(got, expected[mapping]) << "mapping " << mapping;
    }
}

TEST_F(EngineTest, FindEffectSelectsByObjectTypeAndIndex)
{
    NiDynamicEffectStatePtr state = new NiDynamicEffectState;
    NiPointer<NiPointLight> off = new NiPointLight;
    off->SetSwitch(false);
    NiPointer<NiDirectionalLight> directional = new NiDirectionalLight;
    NiPointer<NiPointLight> shadowPoint = new NiPointLight;
    shadowPoint->SetEffectType(NiDynamicEffect::SHADOWPOINT_LIGHT);
    state->AddEffect(off);
    state->AddEffect(directional);
    state->AddEffect(shadowPoint);

    // No switched-on point light: the first shadow-casting point light.
    EXPECT_EQ(Names::FindEffect(state, 2, 0), shadowPoint);
    EXPECT_EQ(Names::FindEffect(state, 5, 0), shadowPoint);
    EXPECT_EQ(Names::FindEffect(state, 3, 0), directional);
    EXPECT_EQ(Names::FindEffect(state, 3, 1), nullptr);
    EXPECT_EQ(Names::FindEffect(state, 4, 0), nullptr);
    EXPECT_EQ(Names::FindEffect(state, 8, 0), nullptr);
    EXPECT_EQ(Names::FindEffect(state, 12, 0), nullptr);
    EXPECT_EQ(Names::FindEffect(nullptr, 1, 0), nullptr);

    NiPointer<NiPointLight> point = new NiPointLight;
    state->AddEffect(point);
    EXPECT_EQ(Names::FindEffect(state, 2, 0), point);
    uint32_t lights = 0;
    while (Names::FindEffect(state, 1, lights) != nullptr)
    {
        ++lights;
    }
    EXPECT_EQ(lights, 3u);
}
} // namespace
