// The operations that prepare a fixture model's scene graph by the marks artists leave in it:
// object names that start with a role ("door", "pickee", "occluder", ...) and user properties.
// Collision data is attached by those names, marker objects are hidden or removed, occluders too
// small to hide anything are dropped, level-of-detail nodes are reduced to one level, the generic
// shader is applied, unneeded properties, controllers and extra data are stripped, skinned shapes
// get new partitions and the fixture's box is measured. Every operation walks the subtree it is
// given; the order of a preparation pass is the caller's.
#pragma once

#include "assetdb/util/AxisBox.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiTimeController.h"

#include <cstdint>
#include <vector>

class NiRangeLODData;
class NiTriShape;

namespace tessmor
{

// At most this many names are kept by StripExtraData.
constexpr uint32_t kMaxKeptExtraData = 8;
// Occluders and their boundary edges must reach this size in world units.
constexpr float kMinOccluderSize = 500.0f;
// Half the size of the cube a particle object adds to the bounds.
constexpr float kParticleBoundsHalfSize = 50.0f;

// Whether the object's name starts with the prefix, ignoring case; no name and an empty prefix
// never match.
bool NameStartsWith(const NiAVObject* object, const char* prefix);

// Attaches collision data by names; true when a collidable shape lies in the subtree.
bool SetUpCollision(NiAVObject* object, bool collidable, bool visibleCollidable);
void SetUpFixtureCollision(NiAVObject* root);
// Removes the removable marker objects below the object and compacts the child arrays; true when
// the object itself is one.
bool RemoveMarkerObjects(NiAVObject* object);
NiAVObject* FindObjectByPrefix(const char* prefix, NiAVObject* object);
void ApplyGenericShader(NiAVObject* object);
void HideMarkerObjects(NiAVObject* object, bool hidden);
bool IsValidOccluder(NiTriShape* shape);
// Detaches occluder shapes that are too small, and occluder groups left without a valid one.
bool RemoveInvalidOccluders(NiAVObject* object, bool insideOccluder);
int32_t SelectLevelByNearRank(const NiRangeLODData* ranges, int32_t rank);
// The object that takes the place of `object` (itself, a chosen level, or none).
void ReduceLevelsOfDetail(NiAVObjectPtr& result, NiAVObject* object, int32_t rank);
void ReduceFixtureLevelsOfDetail(NiAVObject* root);
bool ContainsParticleSystem(NiAVObject* object);
void RemoveUnboundTextureTransforms(NiAVObject* object);
void UpdateFixture(NiAVObject* object, float time);
void AccumulateWorldBounds(NiAVObject* object, AxisBox& box);
void RemoveMaterialProperties(NiAVObject* object);
void RebuildSkinPartitions(NiAVObject* object);
void ClampSwitchIndices(NiAVObject* object);
// Keeps only the named extra data (at most kMaxKeptExtraData names) and drops the extra-data
// controllers on every object of the subtree; `controllers` is scratch space.
void StripExtraData(NiAVObject* object, const char* const* names, uint32_t count,
                    std::vector<NiTimeControllerPtr> controllers);
void MarkDecalAlphaOverride(NiAVObject* object, bool decalAlphaOverride);
void ConvertBinVariation(NiAVObject* object);
void VisitScene(NiAVObject* object);

} // namespace tessmor
