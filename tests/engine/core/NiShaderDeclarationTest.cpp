// Shader declarations: entry bounds and the modified flag, the semantics of the short form, the
// default semantics of plain and skinned geometry, and the declaration merged from a geometry's
// materials (order, duplicates, defaults, the renderer's default material, failures).
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriShape.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/TestShaderFactory.h"

#include <optional>
#include <string>
#include <vector>

namespace
{
using Decl = NiShaderDeclaration;

// The renderer's half in its simplest form: streams sized as asked.
class TestDeclaration : public NiShaderDeclaration
{
public:
    TestDeclaration(uint32_t entries, uint32_t streams) { AllocateStreams(entries, streams); }
};

class DeclarationRenderer : public TestRenderer
{
public:
    NiShaderDeclaration* CreateShaderDeclaration(uint32_t entries, uint32_t streams) override
    {
        m_requests.push_back({entries, streams});
        return m_refuse ? nullptr : new TestDeclaration(entries, streams);
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_requests;
    bool m_refuse = false;
};

struct Record
{
    uint32_t stream;
    int32_t kind;
    uint32_t type;
    const char* semantic;
    uint32_t usageIndex;
    uint32_t extra = 0;
};

// A material that states a scripted list and logs when it is asked.
class ListMaterial : public NiMaterial
{
public:
    ListMaterial(const char* name, std::vector<Record> records, bool result, std::vector<std::string>* log,
                 uint32_t firstUsage = Decl::kEndOfList)
        : NiMaterial(NiFixedString(name)), m_records(std::move(records)), m_result(result), m_log(log),
          m_firstUsage(firstUsage)
    {
    }
    bool IsShaderCurrent(NiShader*, NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                         uint32_t) override
    {
        return false;
    }
    NiShader* GetCurrentShader(NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                               uint32_t) override
    {
        return nullptr;
    }
    void UnloadShaders() override {}
    bool GetVertexInputSemantics(NiGeometry*, uint32_t extraData, Decl::SemanticDesc* list) override
    {
        if (m_log != nullptr)
        {
            m_log->push_back(std::string(GetName()) + ":" + std::to_string(static_cast<int32_t>(extraData)));
        }
        size_t i = 0;
        for (; i < m_records.size() && i < Decl::kMaxSemantics; ++i)
        {
            const Record& r = m_records[i];
            list[i].m_uiStreamIndex = r.stream;
            list[i].m_eInput = r.kind;
            list[i].m_eType = r.type;
            list[i].m_kUsage = r.semantic;
            list[i].m_uiUsageIndex = r.usageIndex;
            list[i].m_uiExtraData = r.extra;
        }
        if (i < Decl::kMaxSemantics)
        {
            list[i].m_uiUsageIndex = m_records.empty() ? m_firstUsage : Decl::kEndOfList;
        }
        return m_result;
    }

    std::vector<Record> m_records;
    bool m_result;
    std::vector<std::string>* m_log;
    uint32_t m_firstUsage;
};

struct EntryView
{
    int32_t kind;
    uint32_t type;
    std::string semantic;
    uint32_t usageIndex;
    uint32_t extra;
    bool operator==(const EntryView&) const = default;
};

std::vector<EntryView> StreamEntries(const NiShaderDeclaration* declaration, uint32_t stream)
{
    std::vector<EntryView> entries;
    for (uint32_t i = 0; i < declaration->GetEntriesInUse(stream); ++i)
    {
        const Decl::Entry* e = declaration->GetEntry(i, stream);
        entries.push_back({e->m_eInput, e->m_eType,
                           e->m_kUsage.Exists() ? std::string(e->m_kUsage) : std::string(), e->m_uiUsageIndex,
                           e->m_uiExtraData});
    }
    return entries;
}

std::vector<EntryView> ListEntries(const Decl::SemanticDesc* list)
{
    std::vector<EntryView> entries;
    for (uint32_t i = 0; i < Decl::kMaxSemantics && list[i].m_uiUsageIndex != Decl::kEndOfList; ++i)
    {
        EXPECT_EQ(list[i].m_uiStreamIndex, 0u);
        entries.push_back({list[i].m_eInput, list[i].m_eType, std::string(list[i].m_kUsage),
                           list[i].m_uiUsageIndex, list[i].m_uiExtraData});
    }
    return entries;
}

// A four-vertex shape with the arrays asked for.
NiTriShapePtr MakeDeclaredShape(bool normals, bool colors, uint16_t textureSets, uint16_t nbtMethod = 0)
{
    const uint16_t vertices = 4;
    const uint32_t normalBlocks = nbtMethod != 0 ? 3 : 1;
    NiPoint3* positions = geomtest::EngineArray(geomtest::SquarePositions());
    NiPoint3* normalArray =
        normals ? geomtest::EngineArray(std::vector<NiPoint3>(vertices * normalBlocks, NiPoint3(0, 0, 1)))
                : nullptr;
    NiColorA* colorArray =
        colors ? geomtest::EngineArray(std::vector<NiColorA>(vertices, NiColorA(1, 1, 1, 1))) : nullptr;
    NiPoint2* textures =
        textureSets != 0
            ? geomtest::EngineArray(std::vector<NiPoint2>(vertices * textureSets, NiPoint2(0, 0)))
            : nullptr;
    return new NiTriShape(vertices, positions, normalArray, colorArray, textures, textureSets, nbtMethod, 2,
                          geomtest::EngineArray(geomtest::SquareTriangles()));
}

class DeclarationTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_renderer.emplace();
        // The renderer's own default material becomes the current one, as the device's reset does.
        m_renderer->SetDefaultMaterial(nullptr);
    }
    void TearDown() override
    {
        m_renderer.reset();
        EngineTest::TearDown();
    }

    std::optional<DeclarationRenderer> m_renderer;
};

// ---------------------------------------------------------------------------------------------
// Entries

TEST_F(DeclarationTest, SettingTheSameValuesAgainLeavesTheModifiedFlagAlone)
{
    TestDeclaration declaration(4, 2);
    EXPECT_FALSE(declaration.IsModified());
    ASSERT_TRUE(declaration.SetEntry(1, 3, Decl::SHADERPARAM_NORMAL, Decl::PARAMTYPE_FLOAT3, "NORMAL", 0, 0));
    EXPECT_TRUE(declaration.IsModified());
    EXPECT_EQ(declaration.GetEntriesInUse(1), 4u);
    declaration.ClearModified();
    EXPECT_TRUE(declaration.SetEntry(1, 3, Decl::SHADERPARAM_NORMAL, Decl::PARAMTYPE_FLOAT3, "NORMAL", 0, 0));
    EXPECT_FALSE(declaration.IsModified());
    EXPECT_TRUE(declaration.SetEntry(1, 3, Decl::SHADERPARAM_NORMAL, Decl::PARAMTYPE_FLOAT3, "NORMAL", 0, 5));
    EXPECT_TRUE(declaration.IsModified());
}

TEST_F(DeclarationTest, ABlendWeightEntryAlwaysStoresThreeFloats)
{
    TestDeclaration declaration(2, 1);
    ASSERT_TRUE(declaration.SetEntry(0, 0, Decl::SHADERPARAM_BLENDWEIGHT, Decl::PARAMTYPE_UBYTE4,
                                     "BLENDWEIGHT", 0, 0));
    EXPECT_EQ(declaration.GetEntry(0, 0)->m_eType, static_cast<uint32_t>(Decl::PARAMTYPE_FLOAT3));
    ASSERT_TRUE(declaration.SetEntry(1, Decl::SHADERPARAM_BLENDWEIGHT, Decl::PARAMTYPE_FLOAT2));
    EXPECT_EQ(declaration.GetEntry(1, 0)->m_eType, static_cast<uint32_t>(Decl::PARAMTYPE_FLOAT3));
}

TEST_F(DeclarationTest, TheShortFormTakesSemanticAndUsageFromTheKind)
{
    struct Case
    {
        int32_t kind;
        bool accepted;
        const char* semantic;
        uint32_t usageIndex;
    };
    const Case cases[] = {
        {0, true, "POSITION", 0},  {1, true, "BLENDWEIGHT", 0}, {2, true, "BLENDINDICES", 0},
        {3, true, "NORMAL", 0},    {4, true, "COLOR", 0},       {5, true, "TEXCOORD", 0},
        {9, true, "TEXCOORD", 4},  {12, true, "TEXCOORD", 7},   {13, true, "TANGENT", 0},
        {14, true, "BINORMAL", 0}, {15, false, nullptr, 0},     {-1, false, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        TestDeclaration declaration(1, 1);
        ASSERT_EQ(declaration.SetEntry(0, c.kind, Decl::PARAMTYPE_FLOAT2), c.accepted);
        const Decl::Entry* entry = declaration.GetEntry(0, 0);
        if (c.accepted)
        {
            EXPECT_EQ(entry->m_eInput, c.kind);
            EXPECT_STREQ(entry->m_kUsage, c.semantic);
            EXPECT_EQ(entry->m_uiUsageIndex, c.usageIndex);
        }
        else
        {
            EXPECT_EQ(entry->m_eInput, Decl::SHADERPARAM_INVALID);
            EXPECT_FALSE(declaration.IsModified());
        }
    }
}

TEST_F(DeclarationTest, OutOfRangeIndicesChangeNothingAndRemovingKeepsTheEntriesInUse)
{
    TestDeclaration declaration(2, 2);
    EXPECT_FALSE(
        declaration.SetEntry(2, 0, Decl::SHADERPARAM_POSITION, Decl::PARAMTYPE_FLOAT3, "POSITION", 0, 0));
    EXPECT_FALSE(
        declaration.SetEntry(0, 2, Decl::SHADERPARAM_POSITION, Decl::PARAMTYPE_FLOAT3, "POSITION", 0, 0));
    EXPECT_FALSE(declaration.RemoveEntry(0, 2));
    EXPECT_FALSE(declaration.RemoveEntry(2, 0));
    EXPECT_FALSE(declaration.ClearAllEntries(2));
    EXPECT_FALSE(declaration.IsModified());

    ASSERT_TRUE(declaration.SetEntry(1, Decl::SHADERPARAM_TEXCOORD0, Decl::PARAMTYPE_FLOAT2, 1));
    declaration.ClearModified();
    ASSERT_TRUE(declaration.RemoveEntry(1, 1));
    EXPECT_TRUE(declaration.IsModified());
    const Decl::Entry* entry = declaration.GetEntry(1, 1);
    EXPECT_EQ(entry->m_eInput, Decl::SHADERPARAM_INVALID);
    EXPECT_EQ(entry->m_eType, static_cast<uint32_t>(Decl::PARAMTYPE_NONE));
    EXPECT_STREQ(entry->m_kUsage, "TEXCOORD");
    EXPECT_EQ(declaration.GetEntriesInUse(1), 2u);

    ASSERT_TRUE(declaration.SetEntry(0, Decl::SHADERPARAM_POSITION, Decl::PARAMTYPE_FLOAT3, 1));
    ASSERT_TRUE(declaration.ClearAllEntries(1));
    EXPECT_EQ(declaration.GetEntry(0, 1)->m_eInput, Decl::SHADERPARAM_INVALID);
    EXPECT_EQ(declaration.GetEntriesInUse(1), 2u);
}

// ---------------------------------------------------------------------------------------------
// Default semantics

TEST_F(DeclarationTest, DefaultSemanticsOfAPlainGeometryFollowTheFixedOrder)
{
    NiTriShapePtr shape = MakeDeclaredShape(true, true, 2);
    Decl::SemanticDesc list[Decl::kMaxSemantics];
    Decl::GetDefaultSemantics(shape, list);
    const std::vector<EntryView> expected = {
        {0, 2, "POSITION", 0, 0}, {3, 2, "NORMAL", 0, 0},   {4, 4, "COLOR", 0, 0},
        {5, 1, "TEXCOORD", 0, 0}, {6, 1, "TEXCOORD", 1, 0},
    };
    EXPECT_EQ(ListEntries(list), expected);
}

TEST_F(DeclarationTest, BinormalAndTangentNeedTheMethodAndTheirData)
{
    struct Case
    {
        bool normals;
        uint16_t method;
        bool expectBinormalTangent;
    };
    const Case cases[] = {{true, 0x1000, true}, {false, 0x1000, false}, {true, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        NiTriShapePtr shape = MakeDeclaredShape(c.normals, false, 0, c.method);
        Decl::SemanticDesc list[Decl::kMaxSemantics];
        Decl::GetDefaultSemantics(shape, list);
        const std::vector<EntryView> entries = ListEntries(list);
        ASSERT_FALSE(entries.empty());
        if (c.expectBinormalTangent)
        {
            ASSERT_EQ(entries.size(), 4u);
            EXPECT_EQ(entries[2], (EntryView{14, 2, "BINORMAL", 0, 0}));
            EXPECT_EQ(entries[3], (EntryView{13, 2, "TANGENT", 0, 0}));
        }
        else
        {
            for (const EntryView& e : entries)
            {
                EXPECT_NE(e.semantic, "BINORMAL");
                EXPECT_NE(e.semantic, "TANGENT");
            }
        }
    }
}

TEST_F(DeclarationTest, APartitionedSkinAddsBlendDataAndAnswersForIt)
{
    NiTriShapePtr shape = MakeDeclaredShape(false, false, 0);
    NiPointer<NiSkinInstance> skin = new NiSkinInstance;
    shape->SetSkinInstance(skin);
    Decl::SemanticDesc list[Decl::kMaxSemantics];
    Decl::GetDefaultSemantics(shape, list);
    EXPECT_EQ(ListEntries(list).size(), 1u) << "a skin without a partition adds nothing";
    EXPECT_FALSE(shape->ContainsVertexData(1));

    NiPointer<NiSkinPartition> partition = new NiSkinPartition;
    skin->SetSkinPartition(partition);
    Decl::GetDefaultSemantics(shape, list);
    EXPECT_EQ(ListEntries(list),
              (std::vector<EntryView>{{0, 2, "POSITION", 0, 0}, {1, 2, "BLENDWEIGHT", 0, 0}}));

    auto* partitions = new NiSkinPartition::Partition[1];
    partitions[0].m_usBones = 5;
    partitions[0].m_usVertices = 4;
    partitions[0].m_usBonesPerVertex = 1;
    partitions[0].m_pucBonePalette = new uint8_t[4]{0, 1, 2, 3};
    partition->SetPartitions(1, partitions);
    Decl::GetDefaultSemantics(shape, list);
    EXPECT_EQ(ListEntries(list),
              (std::vector<EntryView>{
                  {0, 2, "POSITION", 0, 0}, {1, 2, "BLENDWEIGHT", 0, 0}, {2, 5, "BLENDINDICES", 0, 0}}));
    EXPECT_TRUE(shape->ContainsVertexData(1));
    EXPECT_TRUE(shape->ContainsVertexData(2)) << "more than four bones in the first partition";
    partitions[0].m_usBones = 4;
    EXPECT_FALSE(shape->ContainsVertexData(2));
    EXPECT_FALSE(shape->ContainsVertexData(3));
}

// ---------------------------------------------------------------------------------------------
// Declarations for geometry

TEST_F(DeclarationTest, TwoMaterialsAskingForOneSemanticGiveOneEntryTheActiveOnesFirst)
{
    std::vector<std::string> log;
    NiMaterialPtr first =
        new ListMaterial("First", {{0, 0, 2, "POSITION", 0}, {0, 5, 1, "TEXCOORD", 0, 7}}, true, &log);
    NiMaterialPtr second =
        new ListMaterial("Second", {{0, 6, 1, "TEXCOORD", 0, 9}, {0, 3, 2, "NORMAL", 0}}, true, &log);
    NiTriShapePtr shape = MakeDeclaredShape(true, false, 1);
    shape->ApplyMaterial(second, 21);
    shape->ApplyAndSetActiveMaterial(first, 20);

    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(shape));
    EXPECT_EQ(log, (std::vector<std::string>{"First:20", "Second:21"}));
    NiShaderDeclaration* declaration = shape->GetShaderDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(m_renderer->m_requests, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 1}}));
    EXPECT_EQ(
        StreamEntries(declaration, 0),
        (std::vector<EntryView>{{0, 2, "POSITION", 0, 0}, {5, 1, "TEXCOORD", 0, 7}, {3, 2, "NORMAL", 0, 0}}));
    EXPECT_EQ(shape->GetMaterialCount(), 2u) << "the default material is not needed";
}

TEST_F(DeclarationTest, StreamsAreSizedByTheLargestIndexAndTheFullestStream)
{
    NiMaterialPtr material = new ListMaterial("Streams",
                                              {{2, 5, 1, "TEXCOORD", 0},
                                               {0, 0, 2, "POSITION", 0},
                                               {2, 6, 1, "TEXCOORD", 1},
                                               {0, 3, 2, "NORMAL", 0},
                                               {2, 1, 4, "BLENDWEIGHT", 0}},
                                              true, nullptr);
    NiTriShapePtr shape = MakeDeclaredShape(true, false, 2);
    shape->ApplyAndSetActiveMaterial(material);
    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(shape));
    EXPECT_EQ(m_renderer->m_requests, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 3}}));
    NiShaderDeclaration* declaration = shape->GetShaderDeclaration();
    EXPECT_EQ(StreamEntries(declaration, 0),
              (std::vector<EntryView>{{0, 2, "POSITION", 0, 0}, {3, 2, "NORMAL", 0, 0}}));
    EXPECT_EQ(StreamEntries(declaration, 1).size(), 0u);
    EXPECT_EQ(StreamEntries(declaration, 2),
              (std::vector<EntryView>{
                  {5, 1, "TEXCOORD", 0, 0}, {6, 1, "TEXCOORD", 1, 0}, {1, 2, "BLENDWEIGHT", 0, 0}}));
}

TEST_F(DeclarationTest, RecordsBeyondTheSixteenthAreDropped)
{
    std::vector<Record> many;
    for (uint32_t i = 0; i < 12; ++i)
    {
        many.push_back({0, 5, 1, "TEXCOORD", i});
    }
    std::vector<Record> more;
    for (uint32_t i = 0; i < 12; ++i)
    {
        more.push_back({0, 5, 1, "COLOR", i});
    }
    NiMaterialPtr a = new ListMaterial("A", many, true, nullptr);
    NiMaterialPtr b = new ListMaterial("B", more, true, nullptr);
    NiTriShapePtr shape = MakeDeclaredShape(false, false, 0);
    shape->ApplyAndSetActiveMaterial(a);
    shape->ApplyMaterial(b);
    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(shape));
    const std::vector<EntryView> entries = StreamEntries(shape->GetShaderDeclaration(), 0);
    ASSERT_EQ(entries.size(), 16u);
    EXPECT_EQ(entries[11], (EntryView{5, 1, "TEXCOORD", 11, 0}));
    EXPECT_EQ(entries[15], (EntryView{5, 1, "COLOR", 3, 0}));
}

TEST_F(DeclarationTest, AMaterialAskingForDefaultsGetsTheGeometrysDefaultList)
{
    NiMaterialPtr wantsDefaults = new ListMaterial("Defaults", {}, false, nullptr, Decl::kUseDefaults);
    NiMaterialPtr extra = new ListMaterial("Extra", {{1, 5, 1, "TEXCOORD", 3}}, true, nullptr);
    NiTriShapePtr shape = MakeDeclaredShape(true, false, 1);
    shape->ApplyAndSetActiveMaterial(wantsDefaults);
    shape->ApplyMaterial(extra);
    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(shape));
    NiShaderDeclaration* declaration = shape->GetShaderDeclaration();
    EXPECT_EQ(
        StreamEntries(declaration, 0),
        (std::vector<EntryView>{{0, 2, "POSITION", 0, 0}, {3, 2, "NORMAL", 0, 0}, {5, 1, "TEXCOORD", 0, 0}}));
    EXPECT_EQ(StreamEntries(declaration, 1), (std::vector<EntryView>{{5, 1, "TEXCOORD", 3, 0}}));
}

TEST_F(DeclarationTest, TheDefaultMaterialIsAskedLastWhateverItsPlaceInTheList)
{
    std::vector<std::string> log;
    NiMaterialPtr defaultMaterial =
        new ListMaterial("Default", {{0, 4, 4, "COLOR", 0, 2}, {0, 3, 2, "NORMAL", 0}}, true, &log);
    m_renderer->SetDefaultMaterial(defaultMaterial);
    NiMaterialPtr active = new ListMaterial("Active", {{0, 0, 2, "POSITION", 0}}, true, &log);
    NiMaterialPtr later = new ListMaterial("Later", {{0, 4, 4, "COLOR", 0, 1}}, true, &log);
    NiTriShapePtr shape = MakeDeclaredShape(false, false, 0);
    shape->ApplyMaterial(defaultMaterial, 30);
    shape->ApplyMaterial(later, 31);
    shape->ApplyAndSetActiveMaterial(active, 32);

    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(shape));
    EXPECT_EQ(log, (std::vector<std::string>{"Active:32", "Later:31", "Default:30"}));
    EXPECT_EQ(
        StreamEntries(shape->GetShaderDeclaration(), 0),
        (std::vector<EntryView>{{0, 2, "POSITION", 0, 0}, {4, 4, "COLOR", 0, 1}, {3, 2, "NORMAL", 0, 0}}));
    m_renderer->SetDefaultMaterial(nullptr);
}

// A factory that hands out one base shader for every name.
class BaseShaderFactory : public TestShaderFactory
{
public:
    BaseShaderFactory() : m_shader(new NiShader) {}
    NiShader* RetrieveShader(const char*, uint32_t, bool) override { return m_answer ? m_shader : nullptr; }
    NiShaderPtr m_shader;
    bool m_answer = true;
};

TEST_F(DeclarationTest, AGeometryWithoutMaterialsGetsTheDefaultMaterialFirst)
{
    BaseShaderFactory factory;
    NiShaderFactory::SetInstance(&factory);
    NiTriShapePtr shape = MakeDeclaredShape(true, true, 1);
    ASSERT_EQ(shape->GetMaterialCount(), 0u);
    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(shape));
    ASSERT_EQ(shape->GetMaterialCount(), 1u);
    EXPECT_EQ(shape->GetMaterialInstanceAt(0)->GetMaterial(), m_renderer->GetDefaultMaterial());
    EXPECT_EQ(shape->GetMaterialInstanceAt(0)->GetMaterialExtraData(), 0xFFFFFFFFu);
    EXPECT_EQ(StreamEntries(shape->GetShaderDeclaration(), 0),
              (std::vector<EntryView>{{0, 2, "POSITION", 0, 0}}));

    // Its only material is the default one, now active: it still gets a declaration.
    NiTriShapePtr other = MakeDeclaredShape(false, false, 0);
    other->ApplyAndSetActiveMaterial(m_renderer->GetDefaultMaterial());
    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(other));
    EXPECT_EQ(other->GetMaterialCount(), 1u);
    EXPECT_NE(other->GetShaderDeclaration(), nullptr);
    NiShaderFactory::SetInstance(nullptr);
}

// A shader whose own list asks for the defaults, as a renderer shader without a declaration does.
class DefaultsShader : public NiShader
{
public:
    bool GetVertexInputSemantics(Decl::SemanticDesc* list) override
    {
        list[0].m_uiUsageIndex = Decl::kUseDefaults;
        return false;
    }
};

TEST_F(DeclarationTest, TheDefaultMaterialAskingForDefaultsMergesThemAfterTheOthers)
{
    BaseShaderFactory factory;
    factory.m_shader = new DefaultsShader;
    NiShaderFactory::SetInstance(&factory);
    NiTriShapePtr shape = MakeDeclaredShape(true, false, 0);
    NiMaterialPtr silent = new ListMaterial("Silent", {}, false, nullptr);
    shape->ApplyAndSetActiveMaterial(silent);
    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(shape));
    EXPECT_EQ(StreamEntries(shape->GetShaderDeclaration(), 0),
              (std::vector<EntryView>{{0, 2, "POSITION", 0, 0}, {3, 2, "NORMAL", 0, 0}}));
    NiShaderFactory::SetInstance(nullptr);
}

TEST_F(DeclarationTest, FailuresKeepTheOldDeclaration)
{
    NiTriShapePtr shape = MakeDeclaredShape(false, false, 0);
    NiMaterialPtr material = new ListMaterial("Pos", {{0, 0, 2, "POSITION", 0}}, true, nullptr);
    shape->ApplyAndSetActiveMaterial(material);
    ASSERT_TRUE(Decl::CreateDeclarationForGeometry(shape));
    NiShaderDeclarationPtr old = shape->GetShaderDeclaration();
    ASSERT_NE(old, nullptr);

    EXPECT_FALSE(Decl::CreateDeclarationForGeometry(nullptr));

    m_renderer->m_refuse = true;
    EXPECT_FALSE(Decl::CreateDeclarationForGeometry(shape));
    EXPECT_EQ(shape->GetShaderDeclaration(), old);
    m_renderer->m_refuse = false;

    // Nothing stated anywhere: the default material has no shader without a factory.
    NiMaterialPtr silent = new ListMaterial("Silent", {}, false, nullptr);
    shape->ApplyAndSetActiveMaterial(silent);
    shape->RemoveMaterial(material);
    EXPECT_FALSE(Decl::CreateDeclarationForGeometry(shape));
    EXPECT_EQ(shape->GetShaderDeclaration(), old);

    // A material that answers true with an empty list states nothing either.
    NiMaterialPtr empty = new ListMaterial("Empty", {}, true, nullptr);
    shape->ApplyAndSetActiveMaterial(empty);
    EXPECT_FALSE(Decl::CreateDeclarationForGeometry(shape));
    EXPECT_EQ(shape->GetShaderDeclaration(), old);

    shape->ApplyAndSetActiveMaterial(material);
    m_renderer.reset();
    EXPECT_FALSE(Decl::CreateDeclarationForGeometry(shape));
    EXPECT_EQ(shape->GetShaderDeclaration(), old);
}
} // namespace
