// Fixture scene preparation, operation by operation.
#include "tools/assetdb/character/FixturePreparation.h"

#include "tools/assetdb/character/Fixtures.h"

#include "engine/animation/NiExtraDataControllers.h"
#include "engine/animation/NiPropertyControllers.h"
#include "engine/collision/NiCollisionData.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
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
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaders/MaterialVariations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace tessmor
{

namespace
{
constexpr const char* kCollidablePrefixes[] = {"collidee", "door", "sign", "jump", "action"};
constexpr const char* kNotCollidablePrefixes[] = {"pickee", "shadowcaster", "portal", "occluder"};
constexpr const char* kHiddenMarkerPrefixes[] = {"shadowcaster", "pickee", "bounding", "collidee",
                                                 "action",       "portal", "nopick",   "occluder"};
constexpr const char* kRemovableMarkerPrefixes[] = {"shadowcaster", "pickee", "portal", "action"};
constexpr uint32_t kPartitionBones = 50;

template <size_t N> bool NameStartsWithAny(const NiAVObject* object, const char* const (&prefixes)[N])
{
    for (const char* prefix : prefixes)
    {
        if (NameStartsWith(object, prefix))
        {
            return true;
        }
    }
    return false;
}

void AttachCollisionData(NiAVObject* object, NiCollisionData::PropagationMode propagation,
                         NiCollisionData::CollisionMode mode)
{
    auto* data = new NiCollisionData(object);
    data->SetPropagationMode(propagation);
    data->SetCollisionMode(mode);
}

// The node's children, held, in slot order.
std::vector<NiAVObjectPtr> HeldChildren(const NiNode* node)
{
    std::vector<NiAVObjectPtr> children;
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        if (NiAVObject* child = node->GetAt(i))
        {
            children.emplace_back(child);
        }
    }
    return children;
}

// Moves the children to the front in their order and drops the empty slots.
void CompactChildren(NiNode* node)
{
    const std::vector<NiAVObjectPtr> children = HeldChildren(node);
    for (uint32_t i = node->GetArrayCount(); i > 0; --i)
    {
        node->DetachChildAt(i - 1);
    }
    for (uint32_t i = 0; i < children.size(); ++i)
    {
        node->SetAt(i, children[i]);
    }
}

void DetachFromParent(NiAVObject* object)
{
    if (NiNode* parent = object->GetParent())
    {
        NiAVObjectPtr keep = parent->DetachChild(object);
    }
}

float EdgeLength(const NiPoint3& a, const NiPoint3& b)
{
    return (a - b).Length();
}

struct LodLevel
{
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    NiAVObjectPtr child;
};

void SwitchPass(NiAVObject* object, float time)
{
    auto* node = NiDynamicCast(NiNode, object);
    if (node == nullptr)
    {
        return;
    }
    auto* switchNode = NiDynamicCast(NiSwitchNode, node);
    for (const NiAVObjectPtr& child : HeldChildren(node))
    {
        if (switchNode != nullptr)
        {
            child->Update(time, true);
        }
        SwitchPass(child, time);
    }
    if (switchNode != nullptr)
    {
        switchNode->SetUpdateOnlyActiveChild(true);
    }
}
} // namespace

bool NameStartsWith(const NiAVObject* object, const char* prefix)
{
    if (object == nullptr || prefix == nullptr || prefix[0] == '\0')
    {
        return false;
    }
    const char* name = object->GetName();
    if (name == nullptr)
    {
        return false;
    }
    for (; *prefix != '\0'; ++name, ++prefix)
    {
        if (std::tolower(static_cast<unsigned char>(*name)) !=
            std::tolower(static_cast<unsigned char>(*prefix)))
        {
            return false;
        }
    }
    return true;
}

bool SetUpCollision(NiAVObject* object, bool collidable, bool visibleCollidable)
{
    if (object == nullptr)
    {
        return false;
    }
    if (NameStartsWith(object, "visible"))
    {
        collidable = visibleCollidable;
    }
    else if (NameStartsWithAny(object, kCollidablePrefixes))
    {
        collidable = true;
    }
    else if (NameStartsWithAny(object, kNotCollidablePrefixes))
    {
        collidable = false;
    }
    object->SetCollisionObject(nullptr);
    if (NiIsKindOfClass(NiTriBasedGeom, object))
    {
        if (!collidable)
        {
            return false;
        }
        AttachCollisionData(object, NiCollisionData::PROPAGATE_NEVER, NiCollisionData::USE_TRI);
        return true;
    }
    auto* node = NiDynamicCast(NiNode, object);
    if (node == nullptr)
    {
        return false;
    }
    std::vector<std::pair<NiAVObjectPtr, bool>> answers;
    bool anyTrue = false;
    bool anyFalse = false;
    for (const NiAVObjectPtr& child : HeldChildren(node))
    {
        const bool answer = SetUpCollision(child, collidable, visibleCollidable);
        answers.emplace_back(child, answer);
        anyTrue = anyTrue || answer;
        anyFalse = anyFalse || !answer;
    }
    if (anyTrue && anyFalse)
    {
        for (const auto& [child, answer] : answers)
        {
            if (!answer)
            {
                AttachCollisionData(child, NiCollisionData::PROPAGATE_NEVER, NiCollisionData::NOTEST);
            }
        }
    }
    return anyTrue;
}

void SetUpFixtureCollision(NiAVObject* root)
{
    if (root == nullptr)
    {
        return;
    }
    const bool collidable = SetUpCollision(root, false, false);
    if (root->GetCollisionObject() != nullptr)
    {
        return;
    }
    if (collidable)
    {
        AttachCollisionData(root, NiCollisionData::PROPAGATE_ON_SUCCESS, NiCollisionData::USE_NIBOUND);
    }
    else
    {
        AttachCollisionData(root, NiCollisionData::PROPAGATE_NEVER, NiCollisionData::NOTEST);
    }
}

bool RemoveMarkerObjects(NiAVObject* object)
{
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            NiAVObjectPtr child = node->GetAt(i);
            if (child != nullptr && RemoveMarkerObjects(child))
            {
                node->SetAt(i, nullptr);
            }
        }
        CompactChildren(node);
    }
    return NameStartsWithAny(object, kRemovableMarkerPrefixes);
}

NiAVObject* FindObjectByPrefix(const char* prefix, NiAVObject* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    if (NameStartsWith(object, prefix))
    {
        return object;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            if (NiAVObject* found = FindObjectByPrefix(prefix, node->GetAt(i)))
            {
                return found;
            }
        }
    }
    return nullptr;
}

void ApplyGenericShader(NiAVObject* object)
{
    if (object == nullptr || NameStartsWith(object, "effect"))
    {
        return;
    }
    if (NiIsKindOfClass(NiGeometry, object))
    {
        NiShaderFactory* factory = NiShaderFactory::GetInstance();
        NiShader* shader = factory != nullptr ? factory->RetrieveShader("CorvelGeneric", 0, true) : nullptr;
        if (shader != nullptr)
        {
            ApplyShaderToSceneTree(object, shader);
        }
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            ApplyGenericShader(child);
        }
    }
}

void HideMarkerObjects(NiAVObject* object, bool hidden)
{
    if (object == nullptr)
    {
        return;
    }
    if (NameStartsWithAny(object, kHiddenMarkerPrefixes))
    {
        hidden = true;
    }
    if (hidden)
    {
        object->SetAppCulled(true);
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            HideMarkerObjects(child, hidden);
        }
    }
}

bool IsValidOccluder(NiTriShape* shape)
{
    if (shape == nullptr || shape->GetWorldBound().GetRadius() < kMinOccluderSize)
    {
        return false;
    }
    auto* data = NiDynamicCast(NiTriShapeData, shape->GetModelData());
    if (data == nullptr || data->GetVertices() == nullptr)
    {
        return false;
    }
    // Edges used an odd number of times: the outline of the occluder.
    std::vector<std::pair<uint16_t, uint16_t>> edges;
    auto toggle = [&edges](uint16_t a, uint16_t b)
    {
        for (size_t i = 0; i < edges.size(); ++i)
        {
            if ((edges[i].first == a && edges[i].second == b) ||
                (edges[i].first == b && edges[i].second == a))
            {
                edges[i] = edges.back();
                edges.pop_back();
                return;
            }
        }
        edges.emplace_back(a, b);
    };
    for (uint16_t t = 0; t < data->GetTriangleCount(); ++t)
    {
        uint16_t a = 0;
        uint16_t b = 0;
        uint16_t c = 0;
        data->GetTriangleIndices(t, a, b, c);
        toggle(a, b);
        toggle(b, c);
        toggle(c, a);
    }
    const NiPoint3* positions = data->GetVertices();
    const uint16_t vertexCount = data->GetVertexCount();
    for (const auto& [a, b] : edges)
    {
        if (a >= vertexCount || b >= vertexCount || EdgeLength(positions[a], positions[b]) < kMinOccluderSize)
        {
            return false;
        }
    }
    return true;
}

bool RemoveInvalidOccluders(NiAVObject* object, bool insideOccluder)
{
    if (object == nullptr)
    {
        return false;
    }
    const bool group = NameStartsWith(object, "occluder");
    if (group)
    {
        insideOccluder = true;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        bool any = false;
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            any = RemoveInvalidOccluders(child, insideOccluder) || any;
        }
        if (group && !any)
        {
            DetachFromParent(object);
        }
        return any;
    }
    auto* shape = NiDynamicCast(NiTriShape, object);
    if (insideOccluder && shape != nullptr)
    {
        if (IsValidOccluder(shape))
        {
            return true;
        }
        DetachFromParent(object);
    }
    return false;
}

int32_t SelectLevelByNearRank(const NiRangeLODData* ranges, int32_t rank)
{
    const uint32_t count = ranges != nullptr ? ranges->GetNumRanges() : 0;
    if (count == 0)
    {
        return -1;
    }
    uint32_t k = static_cast<uint32_t>(rank);
    if (k >= count)
    {
        k = count - 1;
    }
    std::vector<float> nears(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        float farDistance = 0.0f;
        ranges->GetRange(i, nears[i], farDistance);
    }
    std::vector<float> sorted = nears;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < count; ++i)
    {
        if (nears[i] == sorted[k])
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void ReduceLevelsOfDetail(NiAVObjectPtr& result, NiAVObject* object, int32_t rank)
{
    auto* node = NiDynamicCast(NiNode, object);
    if (node == nullptr || NameStartsWith(object, "occluder") || NameStartsWith(object, "KeepLod"))
    {
        result = object;
        return;
    }
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        NiAVObjectPtr child = node->GetAt(i);
        if (child == nullptr)
        {
            continue;
        }
        NiAVObjectPtr replacement;
        ReduceLevelsOfDetail(replacement, child, rank);
        if (replacement != child)
        {
            node->SetAt(i, replacement);
        }
    }
    auto* lod = NiDynamicCast(NiLODNode, node);
    auto* ranges = lod != nullptr ? NiDynamicCast(NiRangeLODData, lod->GetLODData()) : nullptr;
    if (ranges == nullptr)
    {
        result = object;
        return;
    }
    std::vector<LodLevel> levels;
    bool allKept = true;
    float minNear = AxisBox::kLargest;
    float maxFar = 0.0f;
    for (uint32_t i = 0; i < lod->GetArrayCount(); ++i)
    {
        lod->SetIndex(static_cast<int32_t>(i));
        NiAVObject* child = lod->GetActiveChild();
        // A level without a range of its own counts as one that must not be kept.
        if (child == nullptr || i >= ranges->GetNumRanges() ||
            FindObjectByPrefix("!LoD_cullme", child) != nullptr)
        {
            allKept = false;
            continue;
        }
        LodLevel level;
        ranges->GetRange(i, level.nearDistance, level.farDistance);
        level.child = child;
        minNear = std::min(minNear, level.nearDistance);
        maxFar = std::max(maxFar, level.farDistance);
        levels.push_back(level);
    }
    if (levels.empty() || !(maxFar > minNear))
    {
        result = nullptr;
        return;
    }
    std::stable_sort(levels.begin(), levels.end(),
                     [](const LodLevel& a, const LodLevel& b)
                     { return a.nearDistance + a.farDistance < b.nearDistance + b.farDistance; });
    const auto position = static_cast<uint32_t>(rank);
    const LodLevel& chosen = levels[std::min<size_t>(position, levels.size() - 1)];
    if (allKept)
    {
        NiTransform combined = object->GetLocalTransform() * chosen.child->GetLocalTransform();
        combined.m_fScale = std::fabs(combined.m_fScale);
        chosen.child->SetLocalTransform(combined);
        result = chosen.child;
        return;
    }
    const NiAVObjectPtr keep = chosen.child;
    for (uint32_t i = lod->GetArrayCount(); i > 0; --i)
    {
        lod->DetachChildAt(i - 1);
    }
    lod->AttachChild(keep);
    lod->SetIndex(0);
    ranges->SetNumRanges(1);
    ranges->SetRange(0, minNear, maxFar);
    result = object;
}

bool ContainsParticleSystem(NiAVObject* object)
{
    if (object == nullptr)
    {
        return false;
    }
    if (NiIsKindOfClass(NiParticleSystem, object))
    {
        return true;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            if (ContainsParticleSystem(node->GetAt(i)))
            {
                return true;
            }
        }
    }
    return false;
}

void ReduceFixtureLevelsOfDetail(NiAVObject* root)
{
    if (root == nullptr || ContainsParticleSystem(root))
    {
        return;
    }
    NiAVObjectPtr keep = root;
    NiAVObjectPtr dropped;
    ReduceLevelsOfDetail(dropped, root, GetFixtureLodIndex());
}

void RemoveUnboundTextureTransforms(NiAVObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    if (NiProperty* texturing = object->GetProperty(NiProperty::TEXTURING))
    {
        bool removed = true;
        while (removed)
        {
            removed = false;
            for (NiTimeController* c = texturing->GetControllers(); c != nullptr; c = c->GetNext())
            {
                auto* transform = NiDynamicCast(NiTextureTransformController, c);
                if (transform != nullptr && !transform->GetTargetMap())
                {
                    NiTimeControllerPtr keep = c;
                    texturing->RemoveController(c);
                    removed = true;
                    break;
                }
            }
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            RemoveUnboundTextureTransforms(child);
        }
    }
}

void UpdateFixture(NiAVObject* object, float time)
{
    if (object == nullptr)
    {
        return;
    }
    object->Update(time, true);
    SwitchPass(object, time);
    object->UpdateProperties();
    object->UpdateEffects();
}

void AccumulateWorldBounds(NiAVObject* object, AxisBox& box)
{
    if (object == nullptr)
    {
        return;
    }
    if (NiIsKindOfClass(NiParticles, object))
    {
        const NiPoint3& at = object->GetWorldTranslate();
        box.Merge(AxisBox::FromPoint(BoxPoint{at.x, at.y, at.z}, kParticleBoundsHalfSize));
        return;
    }
    if (auto* geometry = NiDynamicCast(NiGeometry, object))
    {
        NiGeometryData* data = geometry->GetModelData();
        if (data == nullptr || data->GetVertices() == nullptr)
        {
            return;
        }
        const uint32_t count = data->GetVertexCount();
        const NiPoint3* positions = data->GetVertices();
        NiPoint3* deformed = nullptr;
        NiSkinInstance* skin = geometry->GetSkinInstance();
        if (skin != nullptr && skin->GetSkinData() != nullptr && count > 0)
        {
            deformed = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * count));
            NiSkinInstance::DeformVertices(deformed, nullptr, skin, positions, count, nullptr, nullptr,
                                           nullptr, sizeof(NiPoint3));
            positions = deformed;
        }
        const NiTransform& world = object->GetWorldTransform();
        for (uint32_t v = 0; v < count; ++v)
        {
            const NiPoint3 p = world * positions[v];
            box.Grow(BoxPoint{p.x, p.y, p.z});
        }
        NiFree(deformed);
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            AccumulateWorldBounds(node->GetAt(i), box);
        }
    }
}

void RemoveMaterialProperties(NiAVObject* object)
{
    if (object == nullptr || NameStartsWith(object, "effect"))
    {
        return;
    }
    if (NiProperty* material = object->GetProperty(NiProperty::MATERIAL))
    {
        NiPropertyPtr detached = object->DetachProperty(material);
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            RemoveMaterialProperties(child);
        }
    }
}

void RebuildSkinPartitions(NiAVObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    if (auto* shape = NiDynamicCast(NiTriBasedGeom, object))
    {
        NiSkinInstance* skin = shape->GetSkinInstance();
        if (shape->GetAppCulled())
        {
            shape->SetSkinInstance(nullptr);
        }
        else if (skin != nullptr && skin->GetSkinData() != nullptr)
        {
            auto* data = NiDynamicCast(NiTriBasedGeomData, shape->GetModelData());
            NiSkinPartitionPtr partition = new NiSkinPartition;
            if (data != nullptr &&
                partition->MakePartitions(data, skin->GetSkinData(), kPartitionBones, true))
            {
                skin->SetSkinPartition(partition);
            }
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            RebuildSkinPartitions(child);
        }
    }
}

void ClampSwitchIndices(NiAVObject* object)
{
    if (auto* switchNode = NiDynamicCast(NiSwitchNode, object))
    {
        const uint32_t count = switchNode->GetArrayCount();
        if (static_cast<uint32_t>(switchNode->GetIndex()) >= count)
        {
            switchNode->SetIndex(static_cast<int32_t>(count) - 1);
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            ClampSwitchIndices(node->GetAt(i));
        }
    }
}

void StripExtraData(NiAVObject* object, const char* const* names, uint32_t count,
                    std::vector<NiTimeControllerPtr> controllers)
{
    if (object == nullptr)
    {
        return;
    }
    count = std::min(count, kMaxKeptExtraData);
    std::vector<NiExtraDataPtr> kept;
    for (uint32_t i = 0; i < count; ++i)
    {
        kept.emplace_back(names[i] != nullptr ? object->GetExtraData(NiFixedString(names[i])) : nullptr);
    }
    object->RemoveAllExtraData();
    controllers.clear();
    for (NiTimeController* c = object->GetControllers(); c != nullptr; c = c->GetNext())
    {
        if (NiIsKindOfClass(NiExtraDataController, c))
        {
            controllers.emplace_back(c);
        }
    }
    for (const NiTimeControllerPtr& controller : controllers)
    {
        object->RemoveController(controller);
    }
    for (const NiExtraDataPtr& extra : kept)
    {
        if (extra != nullptr)
        {
            object->AddExtraData(extra);
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            StripExtraData(child, names, count, controllers);
        }
    }
}

void MarkDecalAlphaOverride(NiAVObject* object, bool decalAlphaOverride)
{
    if (object == nullptr)
    {
        return;
    }
    auto* properties =
        NiDynamicCast(NiStringExtraData, object->GetExtraData(NiFixedString("UserPropBuffer")));
    if (properties != nullptr && properties->GetValue().ContainsNoCase("DecalAlphaOverride"))
    {
        decalAlphaOverride = true;
    }
    if (auto* shape = NiDynamicCast(NiTriShape, object))
    {
        if (!decalAlphaOverride)
        {
            return;
        }
        const NiPropertyStatePtr state = shape->GetPropertyState();
        auto* alpha =
            state != nullptr ? static_cast<NiAlphaProperty*>(state->GetProperty(NiProperty::ALPHA)) : nullptr;
        if (alpha != nullptr && (alpha->GetAlphaBlending() || alpha->GetAlphaTesting()))
        {
            shape->AddExtraData(NiFixedString("DecalAlphaOverride"), new NiIntegerExtraData(1));
        }
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            MarkDecalAlphaOverride(child, decalAlphaOverride);
        }
    }
}

void ConvertBinVariation(NiAVObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    const NiFixedString name("BinVariation");
    if (auto* record = NiDynamicCast(NiBinaryExtraData, object->GetExtraData(name)))
    {
        uint32_t size = 0;
        const uint8_t* bytes = nullptr;
        record->GetValue(size, bytes);
        const bool convertible = size >= BinVariation::kRecordSize && bytes != nullptr &&
                                 (bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                  static_cast<uint32_t>(bytes[3]) << 24) == BinVariation::kVersion;
        std::vector<uint8_t> converted;
        if (convertible)
        {
            converted.assign(bytes, bytes + size);
        }
        if (convertible && SwapBinVariation(converted.data()))
        {
            record->SetValue(size, converted.data());
        }
        else if (!convertible)
        {
            object->RemoveExtraData(name);
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (const NiAVObjectPtr& child : HeldChildren(node))
        {
            ConvertBinVariation(child);
        }
    }
}

void VisitScene(NiAVObject* object)
{
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            VisitScene(node->GetAt(i));
        }
    }
}

} // namespace tessmor
