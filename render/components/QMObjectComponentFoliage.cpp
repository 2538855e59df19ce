// Foliage graphics: the foliage node of each bush or tree, its fade while it covers the player, and its pick
// node and hit test.
#include "render/components/QMObjectComponentFoliage.h"

#include "core/static/ServiceSlot.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "net/login/LoginManager.h"
#include "render/components/HueManager.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMDrawPass.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "world/objects/IQMObject.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FoliageTypeRange
{
    uint32_t first;
    uint32_t last;
};

// Inclusive ranges, ascending.
constexpr FoliageTypeRange kAlwaysBuiltFoliage[] = {
    {1, 1},         {12578, 12580}, {15935, 16108}, {19129, 19187}, {23720, 23935}, {25256, 25471},
    {30150, 30193}, {30650, 30693}, {31150, 31193}, {31650, 31693}, {31840, 31883}, {32040, 32083},
    {32240, 32283}, {32440, 32483}, {32640, 32683}, {32840, 32882}, {33040, 33083}, {33240, 33283},
    {33525, 33602}, {33827, 33904}, {34129, 34206}, {34432, 34509}, {34733, 34810}, {35640, 35717},
    {35949, 36007}, {36256, 36309}, {36554, 36611}, {36854, 36911}, {37465, 37648}, {38198, 38380},
    {38995, 39140}, {39153, 39211}, {42500, 42501},
};

// World art modes with restricted foliage.
constexpr uint8_t kFoliageSeasonalMode = 3;
constexpr uint8_t kFoliageFixedMode = 4;
constexpr uint8_t kFoliageTQMode = 5;
// Vertices of the quad the fade and a hue change write.
constexpr uint16_t kFoliageQuadVertices = 4;
constexpr uint16_t kFoliageHueSet = 2;

NiPoint3 FoliageDepthOffset(const IQMObject& owner)
{
    const float factor =
        QMObjectComponentSprite::DepthOffsetFactor(owner.GetDrawOrderKey(), owner.GetStackIndex());
    return GetSpriteArtCamera().direction * factor;
}

// The HLSL sprite shader hues through the hue texture: the vertex colour stays white.
void ApplyFoliageHue(SpriteArtInfo& art, uint16_t hue)
{
    art.SetHue(hue);
    if (GetSpriteShaderMode() == 2)
    {
        art.red = 1.0f;
        art.green = 1.0f;
        art.blue = 1.0f;
        art.alpha = 1.0f;
    }
}
} // namespace

QMObjectComponentFoliage::QMObjectComponentFoliage() = default;

QMObjectComponentFoliage::~QMObjectComponentFoliage()
{
    // Dropped while still in the scene: the layer must not keep drawing a shape that points
    // back at a component that is gone.
    ReleaseGeometryOwner();
    if (m_node != nullptr)
    {
        QMSceneGraph::LayerLock lock(QMSceneGraph::kLayerFoliage, true);
        if (NiNode* const parent = m_node->GetParent())
        {
            parent->DetachChild(m_node);
        }
    }
    m_geometry = nullptr;
    m_node = nullptr;
}

void QMObjectComponentFoliage::ReleaseGeometryOwner()
{
    std::lock_guard<std::mutex> lock(m_foliageLock);
    if (m_geometry != nullptr)
    {
        m_geometry->SetOwner(nullptr);
    }
}

void QMObjectComponentFoliage::UnsettleGeometry()
{
    std::lock_guard<std::mutex> lock(m_foliageLock);
    if (m_geometry != nullptr)
    {
        m_geometry->Unsettle();
    }
}

bool QMObjectComponentFoliage::Attach(const std::shared_ptr<IQMObject>& owner,
                                      const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    const bool attached = QMObjectComponentSprite::Attach(owner, definition);
    UnsettleGeometry();
    return attached;
}

bool QMObjectComponentFoliage::Detach()
{
    ReleaseGeometryOwner();
    return QMObjectComponentSprite::Detach();
}

bool QMObjectComponentFoliage::IsAlwaysBuiltType(uint32_t type)
{
    return std::any_of(std::begin(kAlwaysBuiltFoliage), std::end(kAlwaysBuiltFoliage),
                       [type](const FoliageTypeRange& range)
                       { return type >= range.first && type <= range.last; });
}

bool QMObjectComponentFoliage::MayBuild(const IQMObject& owner)
{
    if (QMWorldViewer::GetInstance() == nullptr)
    {
        return true;
    }
    const uint32_t type = owner.GetType();
    switch (GetWorldArtMode())
    {
    case kFoliageFixedMode:
        return IsAlwaysBuiltType(type);
    case kFoliageTQMode:
        return !IsConnectedToTQServer() || IsAlwaysBuiltType(type);
    case kFoliageSeasonalMode:
    {
        if (IsAlwaysBuiltType(type))
        {
            return true;
        }
        const QMCellPosition cell = owner.GetPosition();
        return IsConnectedToTQServer() &&
               GetService<IWorldViewerEffects>().IsSeasonRegionCell(cell.x, cell.y);
    }
    default:
        return true;
    }
}

void QMObjectComponentFoliage::BuildNode()
{
    if (IsInScene())
    {
        RemoveNode();
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || !MayBuild(*owner))
    {
        return;
    }
    const NiPoint3 depthOffset = FoliageDepthOffset(*owner);
    m_chunkKey = ComputeChunkKey(*owner);
    if (m_art == nullptr)
    {
        return;
    }
    ApplyFoliageHue(*m_art, static_cast<uint16_t>(owner->GetHue()));
    // The fade, not the component's alpha, sets how opaque a bush is.
    m_baseColour = NiColorA(m_art->red, m_art->green, m_art->blue, m_art->alpha);
    const QMCellPosition cell = owner->GetPosition();
    m_art->SetPosition(cell.x, cell.y, cell.z, false);
    // The depth offset is applied once, by the node: the vertices are written without it, here
    // and when the sprite moves. The art keeps it for the pick node, which hangs elsewhere.
    m_art->offset = NiPoint3(0.0f, 0.0f, 0.0f);
    {
        std::lock_guard<std::mutex> lock(m_foliageLock);
        QMSceneGraph::tObjectDrawList batch;
        batch.geometryKind = 1;
        batch.Add(m_art);
        const NiPointer<NiNode> node = BuildSpriteBatchNode(batch);
        auto* const geometry =
            batch.geometry != nullptr ? NiDynamicCast(FoliageTriShape, batch.geometry.operator->()) : nullptr;
        if (node == nullptr || geometry == nullptr)
        {
            m_art->offset = depthOffset;
            return;
        }
        m_drawOwner = owner.get();
        geometry->SetOwner(this);
        node->SetTranslate(depthOffset);
        // Set before the draw can see the shape: its overlap test reads the art's place.
        m_art->offset = depthOffset;
        m_node = node;
        m_geometry = geometry;
        // Lock order: the foliage lock, then the layer's.
        QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerFoliage, node);
    }
    m_inScene = true;
}

void QMObjectComponentFoliage::RemoveNode()
{
    if (m_geometry != nullptr)
    {
        m_geometry->SetOwner(nullptr);
    }
    if (m_node != nullptr)
    {
        QMSceneGraph::LayerLock lock(QMSceneGraph::kLayerFoliage, true);
        if (NiNode* const parent = m_node->GetParent())
        {
            parent->DetachChild(m_node);
        }
    }
    NiPointer<NiAVObject> pickNode;
    {
        std::lock_guard<std::mutex> lock(m_foliageLock);
        pickNode = m_pickNode;
        m_pickNode = nullptr;
        m_pickParent = nullptr;
    }
    // Outside the foliage lock: a job's detach takes the pick layer's lock, which a job holds
    // while it hangs the pick node.
    if (pickNode != nullptr)
    {
        QMSceneGraph::DetachPickNode(pickNode);
    }
    {
        std::lock_guard<std::mutex> lock(m_foliageLock);
        m_node = nullptr;
        m_geometry = nullptr;
    }
    m_inScene = false;
}

void QMObjectComponentFoliage::OnObjectChanged(int32_t change)
{
    // A new height may put the bush above the roof cut-off.
    UnsettleGeometry();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || m_art == nullptr)
    {
        return;
    }
    switch (change)
    {
    case kChangePosition:
    {
        const QMCellPosition cell = owner->GetPosition();
        m_art->SetPosition(cell.x, cell.y, cell.z, false);
        m_art->offset = FoliageDepthOffset(*owner);
        UpdatePickNodePosition();
        break;
    }
    case kChangeWorldPosition:
    {
        const NiPoint3 position = owner->GetWorldPosition();
        m_art->SetWorldPosition(position.x, position.y, position.z);
        m_art->offset = FoliageDepthOffset(*owner);
        QMSceneGraph::QueueGraphicsRefresh(owner);
        UpdatePickNodePosition();
        break;
    }
    case kChangeHue:
    {
        if (m_geometry == nullptr)
        {
            return;
        }
        ApplyFoliageHue(*m_art, static_cast<uint16_t>(owner->GetHue()));
        float u = 0.0f;
        float v = 0.0f;
        GetHueTextureCoordinates(m_art->hue, u, v);
        std::lock_guard<std::mutex> lock(m_foliageLock);
        NiGeometryData* const data = m_geometry != nullptr ? m_geometry->GetModelData() : nullptr;
        if (data == nullptr)
        {
            return;
        }
        const uint16_t count = std::min(data->GetVertexCount(), kFoliageQuadVertices);
        if (NiColorA* const colours = data->GetColors())
        {
            // The alpha is the fade's.
            for (uint16_t k = 0; k < count; ++k)
            {
                colours[k].r = m_art->red;
                colours[k].g = m_art->green;
                colours[k].b = m_art->blue;
            }
        }
        if (NiPoint2* const hues = data->GetTextureSet(kFoliageHueSet))
        {
            for (uint16_t k = 0; k < count; ++k)
            {
                hues[k] = NiPoint2(u, v);
            }
        }
        data->MarkAsChanged(NiGeometryData::COLOR_MASK | NiGeometryData::TEXTURE_MASK);
        break;
    }
    default:
        break;
    }
}

void QMObjectComponentFoliage::RepositionVertices()
{
    if (m_art == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(m_foliageLock);
    NiGeometryData* const data = m_geometry != nullptr ? m_geometry->GetModelData() : nullptr;
    if (m_node == nullptr || data == nullptr || data->GetVertices() == nullptr)
    {
        return;
    }
    NiPoint3* const vertices = data->GetVertices();
    const uint16_t count = std::min(data->GetVertexCount(), kFoliageQuadVertices);
    for (uint16_t k = 0; k < count; ++k)
    {
        vertices[k] = m_art->worldPosition + m_art->mainQuad.corners[k];
    }
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK);
    NiBound bound;
    bound.ComputeFromData(data->GetVertexCount(), vertices);
    data->SetBound(bound);
    // Build jobs attach beside it under the layer's lock.
    QMSceneGraph::LayerLock layerLock(QMSceneGraph::kLayerFoliage, true);
    m_node->Update(0.0f);
    if (NiNode* const parent = m_node->GetParent())
    {
        parent->UpdateUpwardPass();
    }
}

void QMObjectComponentFoliage::CreatePickNode(NiNode* pickParent, bool skip)
{
    std::lock_guard<std::mutex> lock(m_foliageLock);
    QMObjectComponentSprite::CreatePickNode(pickParent, skip);
}

void QMObjectComponentFoliage::RemovePickNode(NiNode* pickParent, bool keep)
{
    std::lock_guard<std::mutex> lock(m_foliageLock);
    QMObjectComponentSprite::RemovePickNode(pickParent, keep);
}

bool QMObjectComponentFoliage::HitTest(float u, float v, uint8_t flag)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner != nullptr && (owner->GetFlags() & kAlwaysHitFlag) != 0)
    {
        return true;
    }
    if (m_fadeAlpha != 1.0f)
    {
        return false;
    }
    return QMObjectComponentSprite::HitTest(u, v, flag);
}

bool QMObjectComponentFoliage::SegmentsCross(const NiPoint3& p1, const NiPoint3& p2, const NiPoint3& q1,
                                             const NiPoint3& q2)
{
    const float d = (p2.x - p1.x) * (q2.z - q1.z) - (p2.z - p1.z) * (q2.x - q1.x);
    if (!(std::fabs(d) >= kParallelLimit))
    {
        return false;
    }
    const float t = ((p1.z - q1.z) * (q2.x - q1.x) - (p1.x - q1.x) * (q2.z - q1.z)) / d;
    const float u = ((p1.z - q1.z) * (p2.x - p1.x) - (p1.x - q1.x) * (p2.z - p1.z)) / d;
    return t > 0.0f && t < 1.0f && u > 0.0f && u < 1.0f;
}

bool QMObjectComponentFoliage::QuadsOverlap(const NiPoint3 (&first)[4], const NiPoint3 (&second)[4])
{
    // With corners A, B, C, D: the edges C-D, D-B, B-A, A-C and the diagonals C-B, A-D.
    constexpr int kSegments[6][2] = {{2, 3}, {3, 1}, {1, 0}, {0, 2}, {2, 1}, {0, 3}};
    for (const auto& p : kSegments)
    {
        for (const auto& q : kSegments)
        {
            if (SegmentsCross(first[p[0]], first[p[1]], second[q[0]], second[q[1]]))
            {
                return true;
            }
        }
    }
    return false;
}

float QMObjectComponentFoliage::StepFade(float alpha, bool covering, float frameSeconds)
{
    const float d = kFadeRate * frameSeconds;
    float next = covering ? alpha - d : alpha + d;
    // Not-a-number fails both tests of the first clamp and ends opaque.
    if (!(next < 1.0f))
    {
        next = 1.0f;
    }
    if (next < kFadedAlpha)
    {
        next = kFadedAlpha;
    }
    return next;
}

void QMObjectComponentFoliage::TestPlayerOverlap(const QMCellPosition& playerCell, const IQMObject* player)
{
    NiPoint3 playerQuad[4] = {};
    if (player != nullptr)
    {
        const auto graphics =
            std::dynamic_pointer_cast<QMObjectComponentGraphics>(player->GetComponent(kComponentGraphics));
        if (graphics != nullptr)
        {
            graphics->GetPickCorners(playerQuad);
            const NiPoint3 position = player->GetWorldPosition();
            for (NiPoint3& corner : playerQuad)
            {
                corner = corner + position;
            }
        }
    }
    NiPoint3 ownQuad[4] = {};
    GetPickCorners(ownQuad);
    m_coversPlayer = QuadsOverlap(playerQuad, ownQuad);
    m_cachedPlayerCell = playerCell;
}

void QMObjectComponentFoliage::Fade(FoliageTriShape& geometry, const QMCellPosition& playerCell,
                                    const IQMObject* player, float frameSeconds)
{
    if (!(playerCell == m_cachedPlayerCell))
    {
        // A job may be hanging the bush's pick node meanwhile.
        std::lock_guard<std::mutex> lock(m_foliageLock);
        TestPlayerOverlap(playerCell, player);
    }
    const float alpha = StepFade(m_fadeAlpha, m_coversPlayer, frameSeconds);
    if (alpha == geometry.m_fLastAlpha)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(m_foliageLock);
    NiGeometryData* const data = geometry.GetModelData();
    if (NiColorA* const colours = data != nullptr ? data->GetColors() : nullptr)
    {
        const uint16_t count = std::min(data->GetVertexCount(), kFoliageQuadVertices);
        for (uint16_t k = 0; k < count; ++k)
        {
            colours[k].a = alpha;
        }
        data->MarkAsChanged(NiGeometryData::COLOR_MASK);
    }
    geometry.m_fLastAlpha = alpha;
    m_fadeAlpha = alpha;
}

bool QMObjectComponentFoliage::RestsIn(const FoliageTriShape& geometry, const IQMObject& owner) const
{
    const float rest = m_coversPlayer ? kFadedAlpha : 1.0f;
    if (m_fadeAlpha != rest || geometry.m_fLastAlpha != rest)
    {
        return false;
    }
    const QMObjectComponentPtr graphics = owner.GetComponent(kComponentGraphics);
    return graphics.get() == this;
}

bool QMObjectComponentFoliage::PrepareDraw(FoliageTriShape& geometry)
{
    // Read before anything the step looks at: a change meanwhile leaves it unsettled.
    const uint64_t seen = geometry.GetSteadyStamp();
    QMObjectComponentFoliage* const self = geometry.GetOwner();
    if (self == nullptr || self->m_art == nullptr)
    {
        return false;
    }
    const QMSceneGraph::DrawPass* const pass = QMSceneGraph::DrawPass::GetCurrent();
    if (pass != nullptr && pass->GetLayer() == QMSceneGraph::kLayerFoliage)
    {
        // The pass holds the layer's shared lock, and an object detaches its components before it
        // goes, the removal waiting for that lock: the object the shape was built for outlives
        // the draw without a counted reference.
        if (self->m_owner.expired() || !QMSceneGraph::IsObjectVisible(*self->m_drawOwner))
        {
            return false;
        }
        self->Fade(geometry, pass->GetPlayerCell(), pass->GetPlayer(), pass->GetFrameSeconds());
        const uint64_t stamp = pass->GetSteadyStamp();
        if (stamp != 0 && self->RestsIn(geometry, *self->m_drawOwner))
        {
            geometry.Settle(seen, stamp);
        }
        return true;
    }
    const std::shared_ptr<IQMObject> owner = self->m_owner.lock();
    if (owner == nullptr || !QMSceneGraph::IsObjectVisible(*owner))
    {
        return false;
    }
    const std::shared_ptr<IQMObject> player = GetService<IWorldViewerWorld>().GetPlayer();
    const QMCellPosition playerCell = player != nullptr ? player->GetPosition() : QMCellPosition{};
    // With inputs of its own the step may leave the shape where no pass expects it.
    geometry.Unsettle();
    self->Fade(geometry, playerCell, player.get(), GetService<IWorldViewerShell>().GetLastFrameSeconds());
    return true;
}
