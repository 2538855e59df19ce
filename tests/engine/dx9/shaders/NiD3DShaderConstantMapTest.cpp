// Constant maps: adding, finding and removing entries, staging values from the entries' own data
// and the geometry's extra data (through its attribute cache), array widening, global constants,
// and one failed entry leaving the others written.
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/core/NiGlobalConstantEntry.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/shaders/NiD3DHLSLShaderProgram.h"
#include "engine/dx9/shaders/NiD3DShaderInterface.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiSCMExtraData.h"
#include "tests/engine/dx9/shaders/ShaderProgramTestScope.h"

#include <algorithm>
#include <cmath>

namespace dx9test
{
namespace
{
using Entry = NiShaderConstantMapEntry;
using Map = NiD3DShaderConstantMap;

constexpr uint32_t kConstant = Entry::SCME_MAP_CONSTANT;
constexpr uint32_t kAttribute = Entry::SCME_MAP_ATTRIBUTE;
constexpr uint32_t kGlobal = Entry::SCME_MAP_GLOBAL;

const float kCounting[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr float kMark = -7.0f;

class NiD3DShaderConstantMapTest : public ShaderProgramTest
{
protected:
    void SetUp() override
    {
        ShaderProgramTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
        m_spProgram = new NiD3DVertexShader;
        m_spMap = new Map(NiD3DShaderProgram::PROGRAM_VERTEX);
        m_spGeometry = new NiTriShape;
        Mark();
    }
    void TearDown() override
    {
        m_spMap = nullptr;
        m_spProgram = nullptr;
        m_spGeometry = nullptr;
        ShaderProgramTest::TearDown();
    }

    // Fills the first 32 vertex registers with a mark, so that untouched registers show.
    void Mark()
    {
        NiDX9ShaderConstantCache* cache = m_spRenderer->GetRenderState()->GetShaderConstantCache();
        float* staged = static_cast<float*>(cache->GetStagingBuffer(NiDX9ShaderConstantCache::VERTEX_FLOAT));
        std::fill(staged, staged + 32 * 4, kMark);
    }

    uint32_t Draw(NiD3DShaderProgram* program = nullptr)
    {
        return m_spMap->SetShaderConstants(
            program != nullptr ? program : static_cast<NiD3DShaderProgram*>(m_spProgram), m_spGeometry,
            nullptr, nullptr, nullptr, nullptr, nullptr, m_kWorld, m_kBound, 0);
    }

    static std::vector<float> Floats(std::initializer_list<float> values) { return values; }

    NiD3DShaderProgramPtr m_spProgram;
    NiD3DShaderConstantMapPtr m_spMap;
    NiPointer<NiTriShape> m_spGeometry;
    NiTransform m_kWorld;
    NiBound m_kBound;
};

TEST_F(NiD3DShaderConstantMapTest, TheSameKeyFlagsAndExtraAreAddedOnce)
{
    constexpr uint32_t kPoint4 = kConstant | Entry::ATTRIB_TYPE_POINT4;
    EXPECT_EQ(m_spMap->AddEntry("Tint", kPoint4, 0, 0, 1, nullptr, 16, 16, kCounting, true), Map::SCM_OK);
    EXPECT_EQ(m_spMap->AddEntry("Tint", kPoint4, 0, 0, 1, nullptr, 16, 16, kCounting, true), Map::SCM_EXISTS);
    EXPECT_EQ(m_spMap->GetLastResult(), Map::SCM_EXISTS);
    EXPECT_EQ(m_spMap->GetEntryCount(), 1u);
    EXPECT_EQ(m_spMap->AddEntry("TINT", kAttribute | Entry::ATTRIB_TYPE_POINT4, 0, 1, 1, nullptr),
              Map::SCM_OK);
    EXPECT_EQ(m_spMap->GetEntryCount(), 2u);
    EXPECT_EQ(m_spMap->GetEntry("tint"), m_spMap->GetEntryAtIndex(0)) << "look-ups find the first";
    EXPECT_EQ(m_spMap->AddEntry("Other", 0x70000000u, 0, 0, 1, nullptr), Map::SCM_UNKNOWN);
}

TEST_F(NiD3DShaderConstantMapTest, EntriesAddedThroughTheEngineInterfaceLandInTheMap)
{
    // Generated materials declare their constants through the engine's interface only.
    NiShaderConstantMap& engineMap = *m_spMap;
    EXPECT_EQ(engineMap.GetProgramKind(), m_spMap->GetProgramType());
    EXPECT_EQ(engineMap.AddEntry("Tint", kConstant | Entry::ATTRIB_TYPE_POINT4, 0, 0, 1, nullptr, 16, 16,
                                 kCounting, true),
              Map::SCM_OK);
    EXPECT_EQ(engineMap.AddConstantEntry("Scale", kConstant | Entry::ATTRIB_TYPE_POINT4, 0, 1, 1, nullptr, 16,
                                         16, kCounting, true),
              Map::SCM_OK);
    EXPECT_EQ(m_spMap->GetEntryCount(), 2u);
    EXPECT_NE(m_spMap->GetEntry("Tint"), nullptr);
    EXPECT_NE(m_spMap->GetEntry("Scale"), nullptr);
}

TEST_F(NiD3DShaderConstantMapTest, RemovingAKeyThatIsNotThereChangesNothing)
{
    ASSERT_EQ(m_spMap->AddEntry("A", kConstant, 0, 0, 1, nullptr, 16, 16, kCounting, true), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("B", kConstant, 0, 1, 1, nullptr, 16, 16, kCounting, true), Map::SCM_OK);
    EXPECT_EQ(m_spMap->RemoveEntry("C"), Map::SCM_NOT_FOUND);
    EXPECT_EQ(m_spMap->GetEntryIndex("B"), 1);
    EXPECT_EQ(m_spMap->RemoveEntry("a"), Map::SCM_OK);
    EXPECT_EQ(m_spMap->GetEntryAtIndex(0), nullptr);
    EXPECT_EQ(m_spMap->GetEntryIndex("A"), -1);
    ASSERT_EQ(m_spMap->AddEntry("D", kConstant, 0, 2, 1, nullptr, 16, 16, kCounting, true), Map::SCM_OK);
    EXPECT_EQ(m_spMap->GetEntryIndex("D"), 0) << "a new entry takes the first empty slot";
}

TEST_F(NiD3DShaderConstantMapTest, DrawsFollowTheEntriesAsTheyAreNow)
{
    const std::vector<float> marks = {kMark, kMark, kMark, kMark};
    ASSERT_EQ(m_spMap->AddEntry("A", kConstant, 0, 0, 1, nullptr, 16, 16, kCounting, true), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("B", kConstant, 0, 1, 1, nullptr, 16, 16, kCounting + 4, true), Map::SCM_OK);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 2), Floats({1, 2, 3, 4, 5, 6, 7, 8}));

    Mark();
    ASSERT_EQ(m_spMap->RemoveEntry("A"), Map::SCM_OK);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 1), marks) << "a removed entry is not written";
    EXPECT_EQ(VertexRegisters(1, 1), Floats({5, 6, 7, 8}));

    Mark();
    ASSERT_EQ(m_spMap->AddEntry("C", kConstant, 0, 2, 1, nullptr, 16, 16, kCounting + 8, true), Map::SCM_OK);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 3), Floats({kMark, kMark, kMark, kMark, 5, 6, 7, 8, 9, 10, 11, 12}));

    // An entry changed in place, after the draws above, is written by what it is now.
    Entry* b = m_spMap->GetEntry("B");
    const uint32_t flags = b->GetFlags();
    b->SetFlags((flags & ~Entry::SCME_MAP_MASK) | 0x70000000u);
    Mark();
    EXPECT_EQ(Draw(), 1u) << "an entry of no known kind fails the call";
    EXPECT_EQ(VertexRegisters(1, 1), marks);
    EXPECT_EQ(VertexRegisters(2, 1), Floats({9, 10, 11, 12}));
    b->SetFlags(flags);
    b->SetShaderRegister(3);
    Mark();
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(1, 1), marks);
    EXPECT_EQ(VertexRegisters(3, 1), Floats({5, 6, 7, 8}));
}

TEST_F(NiD3DShaderConstantMapTest, ConstantsStageTheirDataByItsSize)
{
    struct Case
    {
        const char* name;
        uint32_t size;
        uint32_t stride;
        uint32_t type;
        std::vector<float> registers;
    };
    const Case cases[] = {
        {"one float", 4, 4, Entry::ATTRIB_TYPE_FLOAT, {1, 1, 1, 1}},
        {"point2", 8, 8, 0, {1, 2, 1, 2}},
        {"point3", 12, 4, 0, {1, 2, 3, 1}},
        {"point4", 16, 16, 0, {1, 2, 3, 4}},
        {"point4 by values", 16, 4, 0, {1, 2, 3, 4}},
        {"matrix3", 36, 36, 0, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}},
        {"two rows", 32, 32, 0, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        m_spMap = new Map(NiD3DShaderProgram::PROGRAM_VERTEX);
        Mark();
        ASSERT_EQ(m_spMap->AddEntry("value", kConstant | c.type, 0, 2, 0, nullptr, c.size, c.stride,
                                    kCounting, true),
                  Map::SCM_OK)
            << c.name;
        if (c.registers.size() > 4)
        {
            m_spMap->GetEntry("value")->SetRegisterCount(static_cast<uint32_t>(c.registers.size() / 4));
        }
        EXPECT_EQ(Draw(), 0u) << c.name;
        EXPECT_EQ(VertexRegisters(2, static_cast<uint32_t>(c.registers.size() / 4)), c.registers) << c.name;
    }
    EXPECT_EQ(m_spMap->GetEntry("value")->GetAttributeType(), Entry::ATTRIB_TYPE_MATRIX4);
}

TEST_F(NiD3DShaderConstantMapTest, ATwelveByteConstantIsAPoint3)
{
    ASSERT_EQ(m_spMap->AddEntry("Position", kConstant, 0, 5, 1, nullptr, 12, 12, kCounting, true),
              Map::SCM_OK);
    EXPECT_EQ(m_spMap->GetEntry("Position")->GetAttributeType(), Entry::ATTRIB_TYPE_POINT3);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(5, 1), Floats({1, 2, 3, 1}));
}

TEST_F(NiD3DShaderConstantMapTest, ArraysOfThreeByThreeAreWidenedAndFourByFourWrittenAsTheyAre)
{
    ASSERT_EQ(m_spMap->AddEntry("Rotations", kConstant | Entry::ATTRIB_TYPE_ARRAY, 0, 0, 6, nullptr, 72, 36,
                                kCounting, true),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("Matrices", kConstant | Entry::ATTRIB_TYPE_ARRAY, 0, 10, 8, nullptr, 128, 64,
                                kCounting, true),
              Map::SCM_OK);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 6),
              Floats({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0}));
    EXPECT_EQ(VertexRegisters(10, 8), std::vector<float>(kCounting, kCounting + 32));
    EXPECT_EQ(VertexRegisters(6, 1), Floats({kMark, kMark, kMark, kMark}));
}

TEST_F(NiD3DShaderConstantMapTest, MatrixAttributesWriteThreeOrFourRegistersWhateverTheirCount)
{
    m_spGeometry->AddExtraData("Rotation", new NiFloatsExtraData(9, kCounting));
    m_spGeometry->AddExtraData("Transform", new NiFloatsExtraData(16, kCounting));
    ASSERT_EQ(m_spMap->AddEntry("Rotation", kAttribute | Entry::ATTRIB_TYPE_MATRIX3, 0, 0, 1, nullptr),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("Transform", kAttribute | Entry::ATTRIB_TYPE_MATRIX4, 0, 8, 1, nullptr),
              Map::SCM_OK);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 4),
              Floats({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, kMark, kMark, kMark, kMark}));
    EXPECT_EQ(VertexRegisters(8, 4), std::vector<float>(kCounting, kCounting + 16));
}

TEST_F(NiD3DShaderConstantMapTest, AttributesReadTheGeometryOrTheirOwnData)
{
    m_spGeometry->AddExtraData("Color", new NiColorExtraData(0.25f, 0.5f, 0.75f, 1.0f));
    const float fallback[4] = {9, 8, 7, 6};
    ASSERT_EQ(m_spMap->AddEntry("Color", kAttribute | Entry::ATTRIB_TYPE_COLOR, 0, 0, 1, nullptr),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("Fallback", kAttribute | Entry::ATTRIB_TYPE_POINT4, 0, 1, 1, nullptr, 16, 4,
                                fallback, true),
              Map::SCM_OK);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 2), Floats({0.25f, 0.5f, 0.75f, 1.0f, 9, 8, 7, 6}));

    ASSERT_EQ(m_spMap->AddEntry("Missing", kAttribute | Entry::ATTRIB_TYPE_POINT4, 0, 2, 1, nullptr),
              Map::SCM_OK);
    EXPECT_EQ(Draw(), 1u);
    EXPECT_EQ(m_spMap->SetAttributeConstant(m_spProgram, m_spMap->GetEntry("Missing"), {}), Map::SCM_NO_DATA)
        << "without a geometry";
}

// The geometry's attribute cache: what the entries find is recorded under their keys (0xFF in
// the high half for a shader-wide map, the pass index otherwise), each list with its own cursor.
TEST_F(NiD3DShaderConstantMapTest, AttributesGoThroughTheGeometrysCacheAndRecordWhatTheyFind)
{
    NiExtraData* color = new NiColorExtraData(0.25f, 0.5f, 0.75f, 1.0f);
    NiExtraData* scale = new NiFloatsExtraData(4, kCounting);
    m_spGeometry->AddExtraData("Color", color);
    m_spGeometry->AddExtraData("Scale", scale);
    ASSERT_EQ(m_spMap->AddEntry("Color", kAttribute | Entry::ATTRIB_TYPE_COLOR, 0, 3, 1, nullptr),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("Scale", kAttribute | Entry::ATTRIB_TYPE_POINT4, 0, 5, 1, nullptr),
              Map::SCM_OK);
    ASSERT_TRUE(NiD3DShaderInterface::GetSCMDataName().Exists());
    auto* cache = new NiSCMExtraData(NiD3DShaderInterface::GetSCMDataName(), 1, 2);
    m_spGeometry->AddExtraData(NiD3DShaderInterface::GetSCMDataName(), cache);

    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(3, 1), Floats({0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(VertexRegisters(5, 1), Floats({1, 2, 3, 4}));
    EXPECT_EQ(cache->GetCounter(1), 2u);
    EXPECT_EQ(cache->GetCounter(0), 0u); // the pixel list is not touched by a vertex map
    EXPECT_EQ(cache->GetTable(1)[0].m_uiFirst, 3u);
    EXPECT_EQ(cache->GetTable(1)[0].m_pkExtraData, color);
    EXPECT_EQ(cache->GetTable(1)[1].m_uiFirst, 5u);
    EXPECT_EQ(cache->GetTable(1)[1].m_pkExtraData, scale);

    // Read again from the start: the same elements serve.
    cache->ResetCursors();
    Mark();
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(3, 1), Floats({0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(cache->GetCounter(1), 2u);

    // As a shader-wide map in pass 2 the keys differ: the elements are recorded anew.
    cache->ResetCursors();
    Mark();
    EXPECT_EQ(m_spMap->SetShaderConstants(m_spProgram, m_spGeometry, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, m_kWorld, m_kBound, 2, true),
              0u);
    EXPECT_EQ(VertexRegisters(5, 1), Floats({1, 2, 3, 4}));
    EXPECT_EQ(cache->GetTable(1)[0].m_uiFirst, 0xFF0003u);
    EXPECT_EQ(cache->GetTable(1)[1].m_uiFirst, 0xFF0005u);
    cache->ResetCursors();
    EXPECT_EQ(m_spMap->SetShaderConstants(m_spProgram, m_spGeometry, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, m_kWorld, m_kBound, 2, false),
              0u);
    EXPECT_EQ(cache->GetTable(1)[0].m_uiFirst, 0x20003u);
}

TEST_F(NiD3DShaderConstantMapTest, CachedExtraDataTheGeometryNoLongerHoldsIsNeitherReadNorKept)
{
    m_spGeometry->AddExtraData("Color", new NiColorExtraData(0.25f, 0.5f, 0.75f, 1.0f));
    ASSERT_EQ(m_spMap->AddEntry("Color", kAttribute | Entry::ATTRIB_TYPE_COLOR, 0, 0, 1, nullptr),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("Gone", kAttribute | Entry::ATTRIB_TYPE_POINT4, 0, 1, 1, nullptr),
              Map::SCM_OK);
    m_spGeometry->AddExtraData("Gone", new NiFloatsExtraData(4, kCounting));
    auto* cache = new NiSCMExtraData(NiD3DShaderInterface::GetSCMDataName(), 0, 2);
    m_spGeometry->AddExtraData(NiD3DShaderInterface::GetSCMDataName(), cache);
    ASSERT_EQ(Draw(), 0u);

    // The colour is replaced (the old object is freed) and "Gone" removed.
    ASSERT_TRUE(m_spGeometry->RemoveExtraData("Color"));
    ASSERT_TRUE(m_spGeometry->RemoveExtraData("Gone"));
    NiExtraData* replacement = new NiColorExtraData(1.0f, 0.0f, 0.5f, 1.0f);
    m_spGeometry->AddExtraData("Color", replacement);
    cache->ResetCursors();
    Mark();
    EXPECT_EQ(Draw(), 1u); // "Gone" has neither extra data nor data of its own
    EXPECT_EQ(VertexRegisters(0, 1), Floats({1.0f, 0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(VertexRegisters(1, 1), Floats({kMark, kMark, kMark, kMark}));
    EXPECT_EQ(cache->GetTable(1)[0].m_pkExtraData, replacement);
    EXPECT_EQ(cache->GetCounter(1), 1u);
}

TEST_F(NiD3DShaderConstantMapTest, EntriesBeyondTheCachesRoomAreLookedUpByName)
{
    m_spGeometry->AddExtraData("A", new NiFloatsExtraData(4, kCounting));
    m_spGeometry->AddExtraData("B", new NiFloatsExtraData(4, kCounting + 4));
    ASSERT_EQ(m_spMap->AddEntry("A", kAttribute | Entry::ATTRIB_TYPE_POINT4, 0, 0, 1, nullptr), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("B", kAttribute | Entry::ATTRIB_TYPE_POINT4, 0, 1, 1, nullptr), Map::SCM_OK);
    auto* cache = new NiSCMExtraData(NiD3DShaderInterface::GetSCMDataName(), 0, 1);
    m_spGeometry->AddExtraData(NiD3DShaderInterface::GetSCMDataName(), cache);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(0, 2), Floats({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(cache->GetCounter(1), 1u);
}

TEST_F(NiD3DShaderConstantMapTest, ExtraDataShorterThanTheEntryCountsAsMissing)
{
    m_spGeometry->AddExtraData("Short", new NiFloatsExtraData(2, kCounting));
    ASSERT_EQ(m_spMap->AddEntry("Short", kAttribute | Entry::ATTRIB_TYPE_POINT4, 0, 0, 1, nullptr),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("ShortList", kAttribute | Entry::ATTRIB_TYPE_ARRAY, 0, 4, 4, nullptr, 64, 16,
                                kCounting, true),
              Map::SCM_OK);
    m_spGeometry->AddExtraData("ShortList", new NiFloatsExtraData(8, kCounting));
    Map::Draw draw;
    draw.m_pkGeometry = m_spGeometry;
    EXPECT_EQ(m_spMap->SetAttributeConstant(m_spProgram, m_spMap->GetEntry("Short"), draw), Map::SCM_UNKNOWN);
    EXPECT_EQ(m_spMap->SetAttributeConstant(m_spProgram, m_spMap->GetEntry("ShortList"), draw),
              Map::SCM_UNKNOWN);
    EXPECT_EQ(VertexRegisters(0, 1), Floats({kMark, kMark, kMark, kMark}));
    EXPECT_EQ(VertexRegisters(4, 1), Floats({kMark, kMark, kMark, kMark}));
}

TEST_F(NiD3DShaderConstantMapTest, AStrideOfZeroStagesNothing)
{
    ASSERT_EQ(m_spMap->AddEntry("NoStride", kConstant | Entry::ATTRIB_TYPE_POINT4, 0, 0, 1, nullptr, 16, 0,
                                kCounting, true),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("NoStrideArray", kConstant | Entry::ATTRIB_TYPE_ARRAY, 0, 1, 1, nullptr, 16,
                                0, kCounting, true),
              Map::SCM_OK);
    EXPECT_EQ(m_spMap->SetConstantConstant(m_spProgram, m_spMap->GetEntry("NoStride")), Map::SCM_NO_DATA);
    EXPECT_EQ(m_spMap->SetConstantConstant(m_spProgram, m_spMap->GetEntry("NoStrideArray")),
              Map::SCM_NO_DATA);
    EXPECT_EQ(VertexRegisters(0, 2), std::vector<float>(8, kMark));
}

TEST_F(NiD3DShaderConstantMapTest, AFailedEntryFailsTheCallButTheOthersAreWritten)
{
    ASSERT_EQ(m_spMap->AddEntry("Empty", kConstant | Entry::ATTRIB_TYPE_POINT4, 0, 0, 1, nullptr),
              Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddEntry("Good", kConstant, 0, 1, 1, nullptr, 16, 16, kCounting, true), Map::SCM_OK);
    ASSERT_EQ(
        m_spMap->AddEntry("Nowhere", kConstant, 0, Entry::kNoRegister, 1, nullptr, 16, 16, kCounting, true),
        Map::SCM_OK);
    EXPECT_EQ(Draw(), 1u);
    EXPECT_EQ(VertexRegisters(1, 1), Floats({1, 2, 3, 4}));
    EXPECT_EQ(m_spMap->RemoveEntry("Empty"), Map::SCM_OK);
    EXPECT_EQ(Draw(), 0u) << "an entry without a register or a variable name is skipped";
}

TEST_F(NiD3DShaderConstantMapTest, GlobalEntriesAreSharedThroughTheFactory)
{
    const float value[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    ASSERT_EQ(m_spMap->AddEntry("SunColor", kGlobal | Entry::ATTRIB_TYPE_POINT4, 0, 3, 1, nullptr, 16, 16,
                                value, true),
              Map::SCM_OK);
    NiGlobalConstantEntry* global = NiShaderFactory::GetGlobalShaderConstantEntry("SunColor");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->GetType(), Entry::ATTRIB_TYPE_POINT4);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(VertexRegisters(3, 1), std::vector<float>(value, value + 4));
    EXPECT_EQ(m_spMap->RemoveEntry("SunColor"), Map::SCM_OK);
    EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry("SunColor"), nullptr);
}

TEST_F(NiD3DShaderConstantMapTest, AnHlslWriteBeyondTheStagedDataIsZeroFilled)
{
    const char* source = R"(
float4 palette[4];
float4 main(float4 position : POSITION) : POSITION
{
    return position * palette[0] + palette[3];
}
)";
    NiD3DShaderProgramCreatorHLSL* creator =
        static_cast<NiD3DShaderProgramCreatorHLSL*>(NiD3DProgramFactory::GetProgramCreator("hlsl"));
    const NiD3DVertexShaderPtr program =
        creator->CreateVertexShaderFromBuffer(source, static_cast<uint32_t>(std::strlen(source)), "Palette",
                                              "main", "vs_2_0", nullptr, 0, false, true);
    ASSERT_NE(program, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    ASSERT_EQ(
        m_spMap->AddEntry("palette", kConstant, 0, Entry::kNoRegister, 0, "palette", 16, 16, kCounting, true),
        Map::SCM_OK);
    EXPECT_EQ(Draw(program), 0u);
    const Entry* entry = m_spMap->GetEntry("palette");
    EXPECT_EQ(entry->GetRegisterCount(), 4u);
    EXPECT_EQ(VertexRegisters(entry->GetShaderRegister(), 4),
              Floats({1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A program class of its own may have its own rules for a write, so the map must not write its
// registers past it, while the plain classes get the same registers without being asked.
class CountingVertexShader : public NiD3DVertexShader
{
public:
    bool SetShaderConstant(Entry* entry, const void* data, uint32_t count, uint32_t staged) override
    {
        ++m_uiWrites;
        return NiD3DVertexShader::SetShaderConstant(entry, data, count, staged);
    }
    uint32_t m_uiWrites = 0;
};

TEST_F(NiD3DShaderConstantMapTest, ADerivedProgramIsAskedForEveryWriteAndGetsThePlainProgramsRegisters)
{
    m_kWorld.m_Rotate.MakeZRotation(0.5f);
    m_kWorld.m_fScale = 2.0f;
    m_kWorld.m_Translate = {4, 5, 6};
    ASSERT_EQ(m_spMap->AddPredefinedEntry("WorldViewProj", 0, 0, nullptr), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddPredefinedEntry("World", 0, 4, nullptr), Map::SCM_OK);
    ASSERT_EQ(m_spMap->AddPredefinedEntry("ViewProj", 0, 8, nullptr), Map::SCM_OK);

    EXPECT_EQ(Draw(), 0u);
    const std::vector<float> plain = VertexRegisters(0, 12);
    EXPECT_EQ(VertexRegisters(7, 1), Floats({4, 5, 6, 1})) << "the world's translation row";
    EXPECT_FLOAT_EQ(plain[16], 2.0f * std::cos(0.5f));

    Mark();
    const NiPointer<CountingVertexShader> counting = new CountingVertexShader;
    EXPECT_EQ(Draw(counting), 0u);
    EXPECT_EQ(counting->m_uiWrites, 3u);
    EXPECT_EQ(VertexRegisters(0, 12), plain);
}

TEST_F(NiD3DShaderConstantMapTest, ATransformPastTheLastRegisterFailsAndWritesNothing)
{
    NiDX9ShaderConstantCache* cache = m_spRenderer->GetRenderState()->GetShaderConstantCache();
    const uint32_t total = cache->GetRegisterCount(NiDX9ShaderConstantCache::VERTEX_FLOAT);
    ASSERT_GE(total, 32u);
    ASSERT_EQ(m_spMap->AddPredefinedEntry("World", 0, total - 2, nullptr), Map::SCM_OK);
    float* staged = static_cast<float*>(cache->GetStagingBuffer(NiDX9ShaderConstantCache::VERTEX_FLOAT));
    std::fill(staged + size_t{total - 2} * 4, staged + size_t{total} * 4, kMark);
    EXPECT_EQ(Draw(), 1u);
    EXPECT_EQ(VertexRegisters(total - 2, 2), std::vector<float>(8, kMark));
}

} // namespace
} // namespace dx9test
