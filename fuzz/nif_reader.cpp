// Fuzz target: a scene file from arbitrary bytes, loaded from memory with the engine started;
// every loaded scene goes through the fixture preparation and the asset database's geometry tools
// (as a fixture or character model read from a file would), then the graph is saved back to
// memory.
#include "fuzz/SceneFileFuzz.h"

#include "assetdb/database/Database.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "tools/assetdb/character/FixturePreparation.h"
#include "tools/assetdb/character/Fixtures.h"
#include "tools/assetdb/character/SkinnedGeometryBlock.h"
#include "tools/assetdb/character/TangentFrames.h"
#include "tools/assetdb/character/TextureTiling.h"

namespace
{
void BuildFramesBelow(NiAVObject* object)
{
    if (auto* shape = NiDynamicCast(NiTriShape, object))
    {
        tessmor::BuildTangentFrames(NiDynamicCast(NiTriShapeData, shape->GetModelData()), 0);
    }
    else if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            BuildFramesBelow(node->GetAt(i));
        }
    }
}

void PrepareScene(NiObject* object)
{
    NiAVObjectPtr scene = NiDynamicCast(NiAVObject, object);
    if (scene == nullptr)
    {
        return;
    }
    CorvAssets::Database db;
    tessmor::UpdateFixture(scene, 0.0f);
    tessmor::BuildSkinnedGeometry(&db, scene);
    tessmor::SetUpFixtureCollision(scene);
    tessmor::HideMarkerObjects(scene, false);
    tessmor::RemoveMarkerObjects(scene);
    tessmor::RemoveInvalidOccluders(scene, false);
    tessmor::ReduceFixtureLevelsOfDetail(scene);
    tessmor::ApplyGenericShader(scene);
    tessmor::RemoveUnboundTextureTransforms(scene);
    tessmor::RemoveMaterialProperties(scene);
    tessmor::ClampSwitchIndices(scene);
    tessmor::MarkDecalAlphaOverride(scene, false);
    tessmor::ConvertBinVariation(scene);
    const char* kept[] = {"UserPropBuffer", "BinVariation"};
    tessmor::StripExtraData(scene, kept, 2, {});
    tessmor::RebuildSkinPartitions(scene);
    tessmor::UpdateFixture(scene, 0.0f);
    tessmor::AxisBox box;
    tessmor::AccumulateWorldBounds(scene, box);
    tessmor::UpdateTextureTiling(scene);
    BuildFramesBelow(scene);
    tessmor::VisitScene(scene);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSceneFile(data, size, PrepareScene);
}
