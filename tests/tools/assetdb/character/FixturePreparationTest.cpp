#include "tools/assetdb/character/FixturePreparation.h"

#include "engine/animation/NiExtraDataControllers.h"
#include "engine/animation/NiPropertyControllers.h"
#include "engine/collision/NiCollisionData.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/particles/NiParticleSystem.h"
#include "engine/scene/NiBinaryExtraData.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "engine/scene/NiLODNode.h"
#include "engine/scene/NiParticles.h"
#include "engine/scene/NiRangeLODData.h"
#include "engine/scene/NiStringExtraData.h"
#include "engine/scene/NiSwitchNode.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/SkinBuilder.h"
#include "tests/support/TestShaderFactory.h"
#include "tools/assetdb/character/Fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using geomtest::EngineArray;

// A square of the given side in z = 0 as two triangles.
NiPointer<NiTriShape> Quad(const char* name, float side)
{
    NiPointer<NiTriShape> shape = new NiTriShape(
        4, EngineArray(std::vector<NiPoint3>{{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}}),
        nullptr, nullptr, nullptr, 0, 0, 2, EngineArray(geomtest::SquareTriangles()));
    shape->SetName(name);
    return shape;
}

NiNodePtr Node(const char* name)
{
    NiNodePtr node = new NiNode;
    node->SetName(name);
    return node;
}

NiCollisionData* CollisionOf(const NiAVObject* object)
{
    return NiDynamicCast(NiCollisionData, object->GetCollisionObject());
}

void ExpectCollision(const NiAVObject* object, int32_t propagation, int32_t mode)
{
    NiCollisionData* data = CollisionOf(object);
    ASSERT_NE(data, nullptr) << object->GetName();
    EXPECT_EQ(data->GetPropagationMode(), propagation) << object->GetName();
    EXPECT_EQ(data->GetCollisionMode(), mode) << object->GetName();
}

std::vector<std::string> ChildNames(const NiNode* node)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        const NiAVObject* child = node->GetAt(i);
        names.push_back(child == nullptr ? "(empty)" : static_cast<const char*>(child->GetName()));
    }
    return names;
}

TEST(FixturePreparation, NameTestsIgnoreCaseAndNeverMatchNothing)
{
    NiNodePtr node = Node("DoorFrame");
    EXPECT_TRUE(tessmor::NameStartsWith(node, "door"));
    EXPECT_FALSE(tessmor::NameStartsWith(node, ""));
    EXPECT_FALSE(tessmor::NameStartsWith(node, "doorframes"));
    NiNodePtr unnamed = new NiNode;
    EXPECT_FALSE(tessmor::NameStartsWith(unnamed, "door"));
}

TEST(FixturePreparation, ADoorGetsCollisionByItsShapesNames)
{
    NiNodePtr root = Node("door01");
    NiPointer<NiTriShape> plain = Quad("panel", 1);
    NiPointer<NiTriShape> pickee = Quad("pickeeHandle", 1);
    root->AttachChild(plain);
    root->AttachChild(pickee);
    root->SetCollisionObject(new NiCollisionData);
    tessmor::SetUpFixtureCollision(root);
    ExpectCollision(plain, 3, 2);
    ExpectCollision(pickee, 3, 0);
    ExpectCollision(root, 0, 8);
    EXPECT_EQ(plain->GetModelData()->GetKeepFlags() & 0x33, 0x33) << "triangle tests keep the data";
}

TEST(FixturePreparation, AFixtureWithoutCollidableNamesIsNeverTested)
{
    NiNodePtr root = Node("statue");
    NiPointer<NiTriShape> body = Quad("body", 1);
    NiPointer<NiTriShape> visible = Quad("visibleBase", 1);
    root->AttachChild(body);
    root->AttachChild(visible);
    tessmor::SetUpFixtureCollision(root);
    EXPECT_EQ(body->GetCollisionObject(), nullptr);
    EXPECT_EQ(visible->GetCollisionObject(), nullptr) << "visible objects are not collidable here";
    ExpectCollision(root, 3, 0);

    // The caller decides for "visible" objects.
    EXPECT_TRUE(tessmor::SetUpCollision(visible, false, true));
    ExpectCollision(visible, 3, 2);
    EXPECT_FALSE(tessmor::SetUpCollision(nullptr, true, true));
}

TEST(FixturePreparation, RemovableMarkersLeaveACompactChildArray)
{
    NiNodePtr root = Node("actionLever");
    for (const char* name : {"a", "pickee1", "b", "Portal", "shadowcasterX", "c"})
    {
        root->AttachChild(Node(name));
    }
    NiNodePtr inner = Node("inner");
    inner->AttachChild(Node("action2"));
    inner->AttachChild(Node("kept"));
    root->AttachChild(inner);
    EXPECT_TRUE(tessmor::RemoveMarkerObjects(root)) << "the root is a marker itself";
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "c", "inner"}));
    EXPECT_EQ(ChildNames(inner), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(root->GetAt(1)->GetParent(), root);
    EXPECT_FALSE(tessmor::RemoveMarkerObjects(inner));
}

TEST(FixturePreparation, MarkersAndEverythingBelowThemAreHidden)
{
    NiNodePtr root = Node("root");
    NiNodePtr bounding = Node("BoundingBox");
    NiNodePtr below = Node("plain");
    bounding->AttachChild(below);
    root->AttachChild(bounding);
    NiNodePtr other = Node("other");
    root->AttachChild(other);
    tessmor::HideMarkerObjects(root, false);
    EXPECT_FALSE(root->GetAppCulled());
    EXPECT_TRUE(bounding->GetAppCulled());
    EXPECT_TRUE(below->GetAppCulled());
    EXPECT_FALSE(other->GetAppCulled());
}

TEST(FixturePreparation, FindsTheFirstObjectInPreOrder)
{
    NiNodePtr root = Node("root");
    NiNodePtr a = Node("a");
    NiNodePtr deep = Node("targetDeep");
    a->AttachChild(deep);
    root->AttachChild(a);
    NiNodePtr shallow = Node("TargetShallow");
    root->AttachChild(shallow);
    EXPECT_EQ(tessmor::FindObjectByPrefix("target", root), deep);
    EXPECT_EQ(tessmor::FindObjectByPrefix("root", root), root);
    EXPECT_EQ(tessmor::FindObjectByPrefix("missing", root), nullptr);
}

TEST(FixturePreparation, SmallOccludersAreRemovedWithTheirEmptyGroup)
{
    NiNodePtr root = Node("root");
    NiNodePtr bigGroup = Node("occluderBig");
    NiPointer<NiTriShape> big = Quad("wall", 1000);
    NiPointer<NiTriShape> smallInBig = Quad("brick", 400);
    bigGroup->AttachChild(big);
    bigGroup->AttachChild(smallInBig);
    NiNodePtr smallGroup = Node("occluderSmall");
    smallGroup->AttachChild(Quad("door", 400));
    NiPointer<NiTriShape> outside = Quad("decor", 10);
    root->AttachChild(bigGroup);
    root->AttachChild(smallGroup);
    root->AttachChild(outside);
    root->Update(0.0f);
    EXPECT_TRUE(tessmor::IsValidOccluder(big));
    EXPECT_FALSE(tessmor::IsValidOccluder(smallInBig));

    EXPECT_TRUE(tessmor::RemoveInvalidOccluders(root, false));
    EXPECT_EQ(big->GetParent(), bigGroup);
    EXPECT_EQ(smallInBig->GetParent(), nullptr);
    EXPECT_EQ(smallGroup->GetParent(), nullptr) << "the group had no valid shape";
    EXPECT_EQ(outside->GetParent(), root) << "shapes outside occluder groups are not occluders";
}

TEST(FixturePreparation, AnOccluderWithAShortOutlineEdgeIsInvalid)
{
    // Wide enough for the bound, but one side is only 100 long.
    NiPointer<NiTriShape> strip = new NiTriShape(
        4, EngineArray(std::vector<NiPoint3>{{0, 0, 0}, {2000, 0, 0}, {2000, 100, 0}, {0, 100, 0}}), nullptr,
        nullptr, nullptr, 0, 0, 2, EngineArray(geomtest::SquareTriangles()));
    strip->Update(0.0f);
    EXPECT_FALSE(tessmor::IsValidOccluder(strip));
}

NiPointer<NiRangeLODData> Ranges(const std::vector<std::pair<float, float>>& ranges)
{
    NiPointer<NiRangeLODData> data = new NiRangeLODData;
    data->SetNumRanges(static_cast<uint32_t>(ranges.size()));
    for (uint32_t i = 0; i < ranges.size(); ++i)
    {
        data->SetRange(i, ranges[i].first, ranges[i].second);
    }
    return data;
}

TEST(FixturePreparation, SelectsTheLevelOfTheKthNearDistance)
{
    NiPointer<NiRangeLODData> data = Ranges({{50, 150}, {0, 50}, {150, 1000}});
    EXPECT_EQ(tessmor::SelectLevelByNearRank(data, 0), 1);
    EXPECT_EQ(tessmor::SelectLevelByNearRank(data, 1), 0);
    EXPECT_EQ(tessmor::SelectLevelByNearRank(data, 7), 2);
    EXPECT_EQ(tessmor::SelectLevelByNearRank(data, -1), 2) << "compared unsigned";
    NiPointer<NiRangeLODData> none = Ranges({});
    EXPECT_EQ(tessmor::SelectLevelByNearRank(none, 0), -1);
}

struct LodScene
{
    NiNodePtr root = Node("root");
    NiNodePtr holder = Node("holder");
    NiPointer<NiLODNode> lod = new NiLODNode;
    NiPointer<NiRangeLODData> ranges = Ranges({{50, 150}, {0, 50}, {150, 1000}});
    NiNodePtr levels[3] = {Node("middle"), Node("near"), Node("far")};

    LodScene()
    {
        lod->SetName("lod");
        lod->SetLODData(ranges);
        for (const NiNodePtr& level : levels)
        {
            lod->AttachChild(level);
        }
        holder->AttachChild(lod);
        root->AttachChild(holder);
    }
};

TEST(FixturePreparation, LevelsOfDetailAreReducedToTheRankedLevel)
{
    struct Case
    {
        int32_t rank;
        const char* kept;
    };
    for (const Case c : {Case{0, "near"}, Case{1, "middle"}, Case{7, "far"}, Case{-1, "far"}})
    {
        LodScene scene;
        scene.lod->SetTranslate(NiPoint3(10, 0, 0));
        scene.lod->SetScale(2.0f);
        for (const NiNodePtr& level : scene.levels)
        {
            level->SetTranslate(NiPoint3(1, 0, 0));
        }
        tessmor::SetFixtureLodIndex(c.rank);
        tessmor::ReduceFixtureLevelsOfDetail(scene.root);
        ASSERT_EQ(ChildNames(scene.holder), (std::vector<std::string>{c.kept})) << c.rank;
        const NiAVObject* kept = scene.holder->GetAt(0);
        EXPECT_EQ(kept->GetTranslate(), NiPoint3(12, 0, 0)) << "the level node's transform is carried over";
        EXPECT_EQ(kept->GetScale(), 2.0f);
    }
    tessmor::SetFixtureLodIndex(0);
}

TEST(FixturePreparation, ACulledLevelKeepsTheNodeWithOneRange)
{
    LodScene scene;
    scene.levels[0]->AttachChild(Node("!LoD_cullme"));
    NiAVObjectPtr result;
    tessmor::ReduceLevelsOfDetail(result, scene.root, 7);
    EXPECT_EQ(result, scene.root);
    ASSERT_EQ(scene.holder->GetAt(0), scene.lod);
    EXPECT_EQ(ChildNames(scene.lod), (std::vector<std::string>{"far"}));
    EXPECT_EQ(scene.lod->GetIndex(), 0);
    ASSERT_EQ(scene.ranges->GetNumRanges(), 1u);
    float nearDistance = -1;
    float farDistance = -1;
    scene.ranges->GetRange(0, nearDistance, farDistance);
    EXPECT_EQ(nearDistance, 0.0f);
    EXPECT_EQ(farDistance, 1000.0f);
}

TEST(FixturePreparation, KeptAndParticleScenesKeepTheirLevels)
{
    LodScene kept;
    kept.holder->SetName("KeepLodHolder");
    tessmor::ReduceFixtureLevelsOfDetail(kept.root);
    EXPECT_EQ(kept.lod->GetChildCount(), 3u);

    LodScene sparks;
    sparks.root->AttachChild(new NiParticleSystem);
    EXPECT_TRUE(tessmor::ContainsParticleSystem(sparks.root));
    tessmor::ReduceFixtureLevelsOfDetail(sparks.root);
    EXPECT_EQ(sparks.lod->GetChildCount(), 3u);

    // Levels whose ranges are all empty make the node disappear.
    LodScene flat;
    flat.ranges->SetRange(0, 0, 0);
    flat.ranges->SetRange(1, 0, 0);
    flat.ranges->SetRange(2, 0, 0);
    tessmor::ReduceFixtureLevelsOfDetail(flat.root);
    EXPECT_EQ(flat.holder->GetChildCount(), 0u);
}

TEST(FixturePreparation, TextureTransformsWithoutTheirMapAreRemoved)
{
    NiPointer<NiTriShape> shape = Quad("slab", 1);
    NiTexturingPropertyPtr texturing = new NiTexturingProperty;
    texturing->SetBaseTexture(NiSourceTexture::Create("stone.dds"));
    shape->AttachProperty(texturing);
    NiPointer<NiTextureTransformController> bound = new NiTextureTransformController;
    bound->SetMapIndex(NiTexturingProperty::BASE_INDEX);
    bound->SetTarget(texturing);
    NiPointer<NiTextureTransformController> unbound = new NiTextureTransformController;
    unbound->SetMapIndex(NiTexturingProperty::GLOSS_INDEX);
    unbound->SetTarget(texturing);
    NiNodePtr root = Node("root");
    root->AttachChild(shape);
    tessmor::RemoveUnboundTextureTransforms(root);
    std::vector<NiTimeController*> left;
    for (NiTimeController* c = texturing->GetControllers(); c != nullptr; c = c->GetNext())
    {
        left.push_back(c);
    }
    EXPECT_EQ(left, (std::vector<NiTimeController*>{bound}));
}

TEST(FixturePreparation, UpdatingAFixtureUpdatesInactiveSwitchChildren)
{
    NiNodePtr root = Node("root");
    NiPointer<NiSwitchNode> toggle = new NiSwitchNode;
    NiNodePtr on = Node("on");
    NiNodePtr off = Node("off");
    toggle->AttachChild(on);
    toggle->AttachChild(off);
    toggle->SetIndex(0);
    root->AttachChild(toggle);
    root->SetTranslate(NiPoint3(0, 0, 5));
    off->SetTranslate(NiPoint3(1, 0, 0));
    tessmor::UpdateFixture(root, 0.0f);
    EXPECT_EQ(off->GetWorldTranslate(), NiPoint3(1, 0, 5));
    EXPECT_TRUE(toggle->GetUpdateOnlyActiveChild());
}

TEST(FixturePreparation, WorldBoundsCoverShapesAndParticles)
{
    NiNodePtr root = Node("root");
    NiPointer<NiTriShape> quad = Quad("quad", 2);
    quad->SetTranslate(NiPoint3(10, 0, 0));
    quad->SetScale(3.0f);
    root->AttachChild(quad);
    NiPointer<NiParticles> sparks = new NiParticles;
    sparks->SetTranslate(NiPoint3(0, 0, 100));
    root->AttachChild(sparks);
    root->Update(0.0f);
    tessmor::AxisBox box;
    tessmor::AccumulateWorldBounds(root, box);
    EXPECT_FLOAT_EQ(box.min[0], -50);
    EXPECT_FLOAT_EQ(box.max[0], 50);
    EXPECT_FLOAT_EQ(box.max[1], 50);
    EXPECT_FLOAT_EQ(box.min[2], 0);
    EXPECT_FLOAT_EQ(box.max[2], 150);

    tessmor::AxisBox shapeOnly;
    tessmor::AccumulateWorldBounds(quad, shapeOnly);
    EXPECT_FLOAT_EQ(shapeOnly.min[0], 10);
    EXPECT_FLOAT_EQ(shapeOnly.max[0], 16);
    EXPECT_FLOAT_EQ(shapeOnly.max[1], 6);
}

TEST(FixturePreparation, SkinnedShapesAreMeasuredWhereTheirBonesPutThem)
{
    NiNodePtr root = Node("root");
    NiNodePtr bone = Node("bone");
    bone->SetTranslate(NiPoint3(0, 0, 7));
    root->AttachChild(bone);
    NiPointer<NiTriShape> quad = Quad("skin", 2);
    NiSkinDataPtr skinData =
        skintest::MakeSkinData({{{{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}}, NiTransform()}}, {});
    NiAVObject* bones[1] = {bone};
    quad->SetSkinInstance(new NiSkinInstance(skinData, root, bones));
    root->AttachChild(quad);
    root->Update(0.0f);
    tessmor::AxisBox box;
    tessmor::AccumulateWorldBounds(root, box);
    EXPECT_FLOAT_EQ(box.min[2], 7.0f);
    EXPECT_FLOAT_EQ(box.max[2], 7.0f);
}

TEST(FixturePreparation, MaterialsAreRemovedOutsideEffects)
{
    NiNodePtr root = Node("root");
    NiPointer<NiTriShape> plain = Quad("plain", 1);
    NiPointer<NiTriShape> glow = Quad("effectGlow", 1);
    for (NiTriShape* shape :
         {static_cast<decltype(plain.operator->())>(plain), static_cast<decltype(glow.operator->())>(glow)})
    {
        shape->AttachProperty(new NiMaterialProperty);
        root->AttachChild(shape);
    }
    tessmor::RemoveMaterialProperties(root);
    EXPECT_EQ(plain->GetProperty(NiProperty::MATERIAL), nullptr);
    EXPECT_NE(glow->GetProperty(NiProperty::MATERIAL), nullptr);
}

NiPointer<NiTriShape> SkinnedQuad(NiNode* root, NiNode* bone)
{
    NiPointer<NiTriShape> quad = Quad("skin", 2);
    NiSkinDataPtr skinData =
        skintest::MakeSkinData({{{{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}}, NiTransform()}}, {});
    NiAVObject* bones[1] = {bone};
    quad->SetSkinInstance(new NiSkinInstance(skinData, root, bones));
    return quad;
}

TEST(FixturePreparation, SkinPartitionsAreRebuiltAndHiddenSkinsDropped)
{
    NiNodePtr root = Node("root");
    NiNodePtr bone = Node("bone");
    root->AttachChild(bone);
    NiPointer<NiTriShape> shown = SkinnedQuad(root, bone);
    NiPointer<NiTriShape> hidden = SkinnedQuad(root, bone);
    hidden->SetAppCulled(true);
    root->AttachChild(shown);
    root->AttachChild(hidden);
    tessmor::RebuildSkinPartitions(root);
    ASSERT_NE(shown->GetSkinInstance(), nullptr);
    ASSERT_NE(shown->GetSkinInstance()->GetSkinPartition(), nullptr);
    EXPECT_EQ(shown->GetSkinInstance()->GetSkinPartition()->GetPartitionCount(), 1u);
    EXPECT_EQ(hidden->GetSkinInstance(), nullptr);
}

TEST(FixturePreparation, SwitchIndicesPastTheChildrenAreClamped)
{
    NiNodePtr root = Node("root");
    NiPointer<NiSwitchNode> toggle = new NiSwitchNode;
    toggle->AttachChild(Node("a"));
    toggle->AttachChild(Node("b"));
    toggle->SetIndex(-1);
    root->AttachChild(toggle);
    tessmor::ClampSwitchIndices(root);
    EXPECT_EQ(toggle->GetIndex(), 1) << "-1 compared unsigned is past the end";
    tessmor::ClampSwitchIndices(root);
    EXPECT_EQ(toggle->GetIndex(), 1);
}

TEST(FixturePreparation, StrippingKeepsOnlyTheNamedExtraDataAndDropsTheirControllers)
{
    NiNodePtr root = Node("root");
    NiNodePtr child = Node("child");
    root->AttachChild(child);
    for (NiNode* node :
         {static_cast<decltype(root.operator->())>(root), static_cast<decltype(child.operator->())>(child)})
    {
        node->AddExtraData(NiFixedString("UserPropBuffer"), new NiStringExtraData(NiFixedString("keep me")));
        node->AddExtraData(NiFixedString("Other"), new NiIntegerExtraData(3));
        node->AddExtraData(NiFixedString("Third"), new NiIntegerExtraData(4));
    }
    NiPointer<NiFloatExtraDataController> controller = new NiFloatExtraDataController;
    controller->SetTarget(child);
    const char* names[] = {"UserPropBuffer"};
    tessmor::StripExtraData(root, names, 1, {});
    for (NiNode* node :
         {static_cast<decltype(root.operator->())>(root), static_cast<decltype(child.operator->())>(child)})
    {
        ASSERT_EQ(node->GetExtraDataSize(), 1u) << node->GetName();
        EXPECT_NE(node->GetExtraData(NiFixedString("UserPropBuffer")), nullptr);
    }
    EXPECT_EQ(child->GetControllers(), nullptr);
}

TEST(FixturePreparation, DecalAlphaOverrideMarksBlendedShapesBelowTheProperty)
{
    NiNodePtr root = Node("root");
    root->AddExtraData(NiFixedString("UserPropBuffer"),
                       new NiStringExtraData(NiFixedString("lod=1\ndecalalphaoverride\n")));
    NiPointer<NiTriShape> blended = Quad("blended", 1);
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    blended->AttachProperty(alpha);
    NiPointer<NiTriShape> opaque = Quad("opaque", 1);
    root->AttachChild(blended);
    root->AttachChild(opaque);
    root->UpdateProperties();
    tessmor::MarkDecalAlphaOverride(root, false);
    auto* mark =
        NiDynamicCast(NiIntegerExtraData, blended->GetExtraData(NiFixedString("DecalAlphaOverride")));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetValue(), 1);
    EXPECT_EQ(opaque->GetExtraData(NiFixedString("DecalAlphaOverride")), nullptr);

    NiPointer<NiTriShape> unmarked = Quad("elsewhere", 1);
    unmarked->AttachProperty(alpha);
    unmarked->UpdateProperties();
    tessmor::MarkDecalAlphaOverride(unmarked, false);
    EXPECT_EQ(unmarked->GetExtraData(NiFixedString("DecalAlphaOverride")), nullptr);
}

std::vector<uint8_t> Variation(uint32_t size, uint32_t firstWord)
{
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), &firstWord, 4);
    return bytes;
}

TEST(FixturePreparation, BinVariationRecordsAreConvertedOrRemoved)
{
    NiNodePtr root = Node("root");
    struct Case
    {
        uint32_t size;
        uint32_t firstWord;
        bool kept;
    };
    const std::vector<Case> cases{{1579, 4, false}, {1580, 4, true}, {1580, 3, false}, {2000, 4, true}};
    std::vector<NiNodePtr> nodes;
    for (const Case& c : cases)
    {
        NiNodePtr node = Node("part");
        auto* record = new NiBinaryExtraData;
        const std::vector<uint8_t> bytes = Variation(c.size, c.firstWord);
        record->SetValue(c.size, bytes.data());
        node->AddExtraData(NiFixedString("BinVariation"), record);
        root->AttachChild(node);
        nodes.push_back(node);
    }
    tessmor::ConvertBinVariation(root);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        auto* record =
            NiDynamicCast(NiBinaryExtraData, nodes[i]->GetExtraData(NiFixedString("BinVariation")));
        ASSERT_EQ(record != nullptr, cases[i].kept) << cases[i].size << " " << cases[i].firstWord;
        if (record != nullptr)
        {
            uint32_t size = 0;
            const uint8_t* bytes = nullptr;
            record->GetValue(size, bytes);
            EXPECT_EQ(size, cases[i].size);
            EXPECT_EQ(bytes[0], 0);
            EXPECT_EQ(bytes[3], 4) << "the version word is reversed";
        }
    }
}

class GenericShaderFactory : public TestShaderFactory
{
public:
    NiShader* RetrieveShader(const char* name, uint32_t implementation, bool reportFailure) override
    {
        m_asked.emplace_back(name);
        EXPECT_EQ(implementation, 0u);
        EXPECT_TRUE(reportFailure);
        return std::string(name) == "CorvelGeneric" ? static_cast<decltype(m_shader.operator->())>(m_shader)
                                                    : nullptr;
    }

    NiPointer<NiShader> m_shader = new NiShader;
    std::vector<std::string> m_asked;
};

TEST(FixturePreparation, TheGenericShaderGoesOnEveryShapeButEffects)
{
    NiShaderFactory* previous = NiShaderFactory::GetInstance();
    GenericShaderFactory factory;
    factory.m_shader->SetName("CorvelGeneric");
    NiShaderFactory::SetInstance(&factory);
    NiNodePtr root = Node("root");
    NiPointer<NiTriShape> plain = Quad("plain", 1);
    NiNodePtr effects = Node("effects");
    NiPointer<NiTriShape> spark = Quad("spark", 1);
    effects->AttachChild(spark);
    root->AttachChild(plain);
    root->AttachChild(effects);
    tessmor::ApplyGenericShader(root);
    NiShaderFactory::SetInstance(previous);
    EXPECT_EQ(factory.m_asked, (std::vector<std::string>{"CorvelGeneric"}));
    ASSERT_EQ(plain->GetMaterialCount(), 1u);
    EXPECT_STREQ(plain->GetActiveMaterial()->GetName(), "CorvelGeneric");
    EXPECT_EQ(spark->GetMaterialCount(), 0u);
}

TEST(FixturePreparation, VisitingTouchesNothing)
{
    NiNodePtr root = Node("root");
    root->AttachChild(Quad("a", 1));
    tessmor::VisitScene(root);
    tessmor::VisitScene(nullptr);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a"}));
}
} // namespace
