// Animated tiles: attach and detach, the frame advance, the sheet layout and its coordinates, and
// the scene, private-scene and pick nodes.
#include "render/components/QMObjectComponentAnimationTile.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/AssetRequest.h"
#include "render/components/HueManager.h"
#include "render/components/SpriteBatch.h"
#include "render/components/SpriteFreeformEntry.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/AnimatedComponentList.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectTypes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr int32_t kTileHlslSpriteMode = 2;
// Art flag: the art is hit anywhere on its quad.
constexpr uint64_t kTileWholeQuadHitFlag = 0x4ull;
constexpr float kTileSortDepthBias = -0.001f;
constexpr float kTileSortOffsetBias = -0.00001f;

// The sheet texture of the art: its shader's texture (the second for water), loaded through the
// world viewer's texture manager. Null when the art names none inside the game's data or it does
// not load.
std::shared_ptr<QMTextureData> LoadTileSheet(const SpriteArtInfo& art)
{
    const std::shared_ptr<QMShaderTexture> entry = GetSpriteShaderTexture(art.shaderDefinition.get());
    if (entry == nullptr)
    {
        return nullptr;
    }
    std::shared_ptr<QMTextureData> texture =
        LoadWithCurrentTextureManager(SpriteTextureFileLocation(*entry), 0, 4);
    if (texture == nullptr || texture->GetTexture() == nullptr)
    {
        return nullptr;
    }
    return texture;
}

// One quad of the art in a node of its own, built as a sprite batch of one record. The batch's
// roof fade is left to the culling: the vertex alpha is never zeroed for a hidden tile.
NiPointer<NiNode> BuildTileQuadNode(const SpriteArtInfo& art)
{
    SpriteArtInfo record;
    record.CopyFrom(art);
    record.alwaysShown = 1;
    QMSceneGraph::tObjectDrawList batch;
    batch.Add(&record);
    NiPointer<NiNode> node = BuildSpriteBatchNode(batch);
    batch.Remove(&record);
    return node;
}

NiGeometry* FirstTileGeometryOf(NiNode* node)
{
    if (node == nullptr)
    {
        return nullptr;
    }
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        if (auto* geometry = dynamic_cast<NiGeometry*>(node->GetAt(i)))
        {
            return geometry;
        }
    }
    return nullptr;
}

// The first four coordinates of a texture set become the frame's.
void WriteTileQuadCoordinates(NiGeometry* geometry, uint16_t set,
                              const QMObjectComponentAnimationTile::FrameCoordinates& uv)
{
    NiGeometryData* const data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    if (data == nullptr || data->GetTextureSets() <= set || data->GetVertexCount() < 4)
    {
        return;
    }
    NiPoint2* const coordinates = data->GetTextureSet(set);
    if (coordinates == nullptr)
    {
        return;
    }
    for (size_t corner = 0; corner < 4; ++corner)
    {
        coordinates[corner] = NiPoint2(uv[corner * 2], uv[corner * 2 + 1]);
    }
    data->MarkAsChanged(NiGeometryData::TEXTURE_MASK);
}

NiPoint3 TileAnchorOf(const SpriteArtInfo& art)
{
    return art.worldPosition + art.offset;
}
} // namespace

QMObjectComponentAnimationTile::QMObjectComponentAnimationTile() = default;

QMObjectComponentAnimationTile::~QMObjectComponentAnimationTile()
{
    // A tile let go without Detach must not stay listed or hung in the scene or a view.
    UnregisterAnimatedComponent(this);
    LeaveFreeformView();
    if (m_sceneNode != nullptr || m_pickNode != nullptr)
    {
        RemoveNode();
    }
    if (m_privateNode != nullptr && m_privateNode->GetParent() != nullptr)
    {
        m_privateNode->GetParent()->DetachChild(m_privateNode);
    }
    ReleaseArt();
}

bool QMObjectComponentAnimationTile::FindAnimationDefinition(
    uint32_t artId, std::shared_ptr<QMAnimationDefinition>& definition)
{
    definition.reset();
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
    {
        return false;
    }
    auto request = std::make_shared<ResourceRequest>();
    request->AddKey(AssetKey::Make(artId, kResourceAnimationDefinition));
    assets->FulfillRequests(request);
    const std::vector<AssetRequestResult>& results = request->GetResults();
    if (results.empty() || results.front().status == 1)
    {
        return false;
    }
    definition = std::dynamic_pointer_cast<QMAnimationDefinition>(results.front().asset);
    return definition != nullptr;
}

std::shared_ptr<QMAnimationDefinition> QMObjectComponentAnimationTile::LoadAnimationDefinition(uint32_t artId)
{
    std::shared_ptr<QMAnimationDefinition> definition;
    FindAnimationDefinition(artId, definition);
    return definition;
}

bool QMObjectComponentAnimationTile::Attach(const std::shared_ptr<IQMObject>& owner,
                                            const std::shared_ptr<const IQMObjectDefinition>&)
{
    m_owner = owner;
    if (owner == nullptr)
    {
        return false;
    }
    std::shared_ptr<QMAnimationDefinition> definition = LoadAnimationDefinition(owner->GetType());
    if (definition == nullptr)
    {
        return false;
    }
    // A tile attached again leaves its old nodes and its view first.
    LeaveFreeformView();
    if (m_sceneNode != nullptr || m_pickNode != nullptr)
    {
        RemoveNode();
    }
    if (m_privateNode != nullptr && m_privateNode->GetParent() != nullptr)
    {
        m_privateNode->GetParent()->DetachChild(m_privateNode);
    }
    m_privateNode = nullptr;
    m_definition = std::move(definition);
    m_action = static_cast<int32_t>(m_definition->GetDefaultFrameSetId());
    m_nextAction = static_cast<int32_t>(m_definition->GetSecondFrameSetId());
    m_animationTime = m_definition->GetRate();
    m_direction = 0;
    SetDirection(static_cast<int32_t>(m_definition->GetStartDirection()));
    m_frameCount = 0;
    m_shownFrame = 0;
    m_frameCoordinates.clear();
    ReleaseArt();
    m_layer = kTileLayer;
    m_effectFlag = false;
    m_holdLastFrame = (owner->GetFlags() & kHoldLastFrameFlag) != 0;
    MeasureSheet();
    UnregisterAnimatedComponent(this);
    RegisterAnimatedComponent(this);
    return true;
}

bool QMObjectComponentAnimationTile::Detach()
{
    UnregisterAnimatedComponent(this);
    LeaveFreeformView();
    if (m_inScene || m_sceneNode != nullptr || m_pickNode != nullptr)
    {
        RemoveNode();
    }
    m_frameCoordinates.clear();
    ReleaseArt();
    return true;
}

void QMObjectComponentAnimationTile::OnObjectChanged(int32_t code)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    if (code == 1)
    {
        QMSceneGraph::QueueGraphicsRefresh(owner);
    }
    if (code == 1 || code == 2)
    {
        SetDirection(owner->GetDirection());
    }
}

bool QMObjectComponentAnimationTile::HasLoadedFrameSet() const
{
    return m_definition != nullptr && m_definition->HasLoadedFrameSet();
}

int32_t QMObjectComponentAnimationTile::GetGraphicsKind() const
{
    return kGraphicsAnimatedTile;
}

std::shared_ptr<QMAnimationFrameSet> QMObjectComponentAnimationTile::CurrentFrameSet() const
{
    if (m_definition == nullptr)
    {
        return nullptr;
    }
    return m_definition->FindFrameSet(static_cast<uint32_t>(m_direction), static_cast<uint32_t>(m_action));
}

bool QMObjectComponentAnimationTile::SetAction(int32_t action)
{
    if (m_definition == nullptr || m_definition->FindFrameSet(static_cast<uint32_t>(m_direction),
                                                              static_cast<uint32_t>(action)) == nullptr)
    {
        return false;
    }
    m_action = action;
    return true;
}

bool QMObjectComponentAnimationTile::SetDirection(int32_t direction)
{
    if (static_cast<uint32_t>(direction) >= QMAnimationDefinition::kDirectionCount)
    {
        return false;
    }
    m_direction = direction;
    return true;
}

bool QMObjectComponentAnimationTile::SetNextAction(int32_t action)
{
    if (m_definition == nullptr || m_definition->FindFrameSet(static_cast<uint32_t>(m_direction),
                                                              static_cast<uint32_t>(action)) == nullptr)
    {
        return false;
    }
    m_nextAction = action;
    return true;
}

void QMObjectComponentAnimationTile::Update(float elapsedSeconds)
{
    if (!m_inScene)
    {
        return;
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || !QMSceneGraph::IsObjectVisible(*owner))
    {
        return;
    }
    float t = m_animationTime + elapsedSeconds;
    if (!std::isfinite(t))
    {
        return;
    }
    const std::shared_ptr<QMAnimationFrameSet> shown = CurrentFrameSet();
    if (shown == nullptr)
    {
        return;
    }
    const auto column = static_cast<uint32_t>(m_speedVariant);
    if (!shown->TriggerFrameEffects(m_animationTime, t, column, owner.get()))
    {
        return;
    }
    const std::shared_ptr<QMAnimationFrameSet> next =
        m_definition->FindFrameSet(static_cast<uint32_t>(m_direction), static_cast<uint32_t>(m_nextAction));
    float duration = shown->GetTiming() != nullptr ? shown->GetTiming()->GetTotal() : 0.0f;
    // A set without a positive duration wraps once a second.
    if (!(duration > 0.0f))
    {
        duration = 1.0f;
    }
    if (t > duration && !m_holdLastFrame)
    {
        std::shared_ptr<QMAnimationFrameSet> current = shown;
        int32_t wraps = 0;
        while (t > duration && wraps < kMaxWrapsPerUpdate)
        {
            std::shared_ptr<QMAnimationFrameSet> following = current->GetNextFrameSet();
            current = following != nullptr ? following : next;
            t -= duration;
            ++wraps;
            if (current != nullptr && !current->TriggerFrameEffects(0.0f, t, column, owner.get()))
            {
                return;
            }
            if (current == nullptr)
            {
                current = shown;
            }
        }
        // A tiny duration: the remaining passes are skipped whole, their events unplayed.
        if (t > duration)
        {
            t = std::fmod(t, duration);
        }
    }
    const uint32_t index = m_definition->GetFrameIndexAt(static_cast<uint32_t>(m_direction),
                                                         static_cast<uint32_t>(m_action), t, column);
    m_animationTime = t;
    ShowFrame(index);
}

void QMObjectComponentAnimationTile::ShowFrame(uint32_t index)
{
    if (m_sceneNode == nullptr || static_cast<int32_t>(index) == m_shownFrame ||
        index >= m_frameCoordinates.size())
    {
        return;
    }
    const FrameCoordinates& uv = m_frameCoordinates[index];
    WriteTileQuadCoordinates(GetSceneQuad(), 0, uv);
    if (m_pickNode != nullptr)
    {
        WriteTileQuadCoordinates(m_pickNode, 0, uv);
    }
    m_shownFrame = static_cast<int32_t>(index);
}

NiGeometry* QMObjectComponentAnimationTile::GetSceneQuad() const
{
    return FirstTileGeometryOf(m_sceneNode);
}

NiPoint3 QMObjectComponentAnimationTile::DepthBias(const IQMObject& owner)
{
    const float depth = static_cast<float>(owner.GetDrawOrderKey()) * kTileSortDepthBias +
                        static_cast<float>(owner.GetStackIndex()) * kTileSortOffsetBias;
    return GetSpriteArtCamera().direction * depth;
}

SpriteArtInfo* QMObjectComponentAnimationTile::GetSpriteArtInfo()
{
    if (m_art == nullptr && m_definition != nullptr)
    {
        const std::shared_ptr<IQMObjectDefinition> definition =
            LoadObjectDefinitionNow(m_definition->GetDefinitionId());
        if (definition != nullptr)
        {
            m_art = AcquireSpriteArtInfo(false, *definition);
        }
    }
    return m_art.get();
}

void QMObjectComponentAnimationTile::ReleaseArt()
{
    if (m_art != nullptr)
    {
        m_art->Release();
        m_art.reset();
    }
}

void QMObjectComponentAnimationTile::MeasureSheet()
{
    const SpriteArtInfo* const art = GetSpriteArtInfo();
    if (art == nullptr)
    {
        return;
    }
    const std::shared_ptr<QMTextureData> sheet = LoadTileSheet(*art);
    if (sheet == nullptr)
    {
        return;
    }
    m_sheetWidth = sheet->GetTexture()->GetWidth();
    m_sheetHeight = sheet->GetTexture()->GetHeight();
}

bool QMObjectComponentAnimationTile::GetFrameArtRecords(
    std::vector<std::unique_ptr<SpriteArtInfo>>& frames) const
{
    frames.clear();
    if (m_definition == nullptr)
    {
        return false;
    }
    std::vector<const SpriteArtInfo*> art;
    bool mirrored = false;
    if (!m_definition->GetAllFrameArt(static_cast<uint32_t>(m_direction), static_cast<uint32_t>(m_action),
                                      art, mirrored))
    {
        return false;
    }
    frames.resize(art.size());
    for (size_t i = 0; i < art.size(); ++i)
    {
        if (art[i] != nullptr)
        {
            frames[i] = std::make_unique<SpriteArtInfo>();
            frames[i]->CopyFrom(*art[i]);
        }
    }
    return true;
}

void QMObjectComponentAnimationTile::LayoutFrameCells(const std::vector<SpriteArtInfo*>& frames,
                                                      const std::vector<uint32_t>& imageIds,
                                                      uint32_t sheetWidth, int32_t& cellWidth,
                                                      int32_t& cellHeight)
{
    int64_t w = 0;
    int64_t h = 0;
    for (const SpriteArtInfo* frame : frames)
    {
        if (frame != nullptr)
        {
            w = std::max(w, static_cast<int64_t>(frame->extents.right) - frame->extents.left);
            h = std::max(h, static_cast<int64_t>(frame->extents.bottom) - frame->extents.top);
        }
    }
    cellWidth = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
    cellHeight = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
    const int64_t gapX = (4 - w % 4) % 4;
    const int64_t gapY = (4 - h % 4) % 4;
    std::map<uint32_t, SpriteArtExtents> placed;
    int64_t x = -gapX;
    int64_t y = 0;
    int64_t rowBottom = 0;
    const auto clamp = [](int64_t value)
    { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SpriteArtInfo* const frame = frames[i];
        if (frame == nullptr)
        {
            continue;
        }
        const uint32_t image = i < imageIds.size() ? imageIds[i] : 0;
        auto found = placed.find(image);
        if (found == placed.end())
        {
            int64_t left = x + gapX;
            int64_t top = y;
            if (left + w > static_cast<int64_t>(sheetWidth))
            {
                left = 0;
                top = rowBottom + gapY;
            }
            SpriteArtExtents cell;
            cell.left = clamp(left);
            cell.top = clamp(top);
            cell.right = clamp(left + w);
            cell.bottom = clamp(top + h);
            cell.anchorX = frame->extents.anchorX;
            cell.anchorY = frame->extents.anchorY;
            found = placed.emplace(image, cell).first;
            x = left + w;
            y = top;
            rowBottom = top + h;
        }
        frame->extents = found->second;
    }
}

QMObjectComponentAnimationTile::FrameCoordinates
QMObjectComponentAnimationTile::FrameCoordinatesOf(const SpriteArtInfo* frame, uint32_t sheetWidth,
                                                   uint32_t sheetHeight)
{
    FrameCoordinates uv{};
    if (frame == nullptr || sheetWidth == 0 || sheetHeight == 0)
    {
        return uv;
    }
    const auto width = static_cast<float>(sheetWidth);
    const auto height = static_cast<float>(sheetHeight);
    const float left = static_cast<float>(frame->extents.left) / width;
    const float right = static_cast<float>(frame->extents.right) / width;
    const float top = 1.0f - static_cast<float>(frame->extents.top) / height;
    const float bottom = 1.0f - static_cast<float>(frame->extents.bottom) / height;
    uv = {left, top, right, top, left, bottom, right, bottom};
    return uv;
}

void QMObjectComponentAnimationTile::LayoutSheetFrames(std::vector<std::unique_ptr<SpriteArtInfo>>& frames)
{
    std::vector<SpriteArtInfo*> records;
    std::vector<uint32_t> images;
    records.reserve(frames.size());
    images.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
    {
        records.push_back(frames[i].get());
        images.push_back(m_definition != nullptr
                             ? m_definition->GetFrameId(static_cast<uint32_t>(m_direction),
                                                        static_cast<uint32_t>(m_action),
                                                        static_cast<uint32_t>(i))
                             : 0);
    }
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    LayoutFrameCells(records, images, m_sheetWidth, cellWidth, cellHeight);
    SpriteArtInfo* const art = GetSpriteArtInfo();
    if (art == nullptr)
    {
        return;
    }
    // The art's quad becomes one cell, centred where the art's own picture was.
    SpriteArtExtents& extents = art->extents;
    extents.anchorX -= (cellWidth - (extents.right - extents.left)) / 2;
    extents.anchorY -= (cellHeight - (extents.bottom - extents.top)) / 2;
    extents.right = extents.left + cellWidth;
    extents.bottom = extents.top + cellHeight;
    art->extraQuads.clear();
    art->BuildQuads();
}

void QMObjectComponentAnimationTile::BuildFrameUVs(const std::vector<std::unique_ptr<SpriteArtInfo>>& frames)
{
    m_frameCoordinates.clear();
    if (m_sheetWidth == 0 || m_sheetHeight == 0)
    {
        return;
    }
    m_frameCoordinates.reserve(frames.size());
    for (const std::unique_ptr<SpriteArtInfo>& frame : frames)
    {
        m_frameCoordinates.push_back(FrameCoordinatesOf(frame.get(), m_sheetWidth, m_sheetHeight));
    }
}

SpriteArtInfo* QMObjectComponentAnimationTile::LayOutFrames(const IQMObject& owner)
{
    std::vector<std::unique_ptr<SpriteArtInfo>> frames;
    const bool haveFrames = GetFrameArtRecords(frames);
    m_frameCount = static_cast<uint32_t>(frames.size());
    SpriteArtInfo* const art = haveFrames && !frames.empty() ? GetSpriteArtInfo() : nullptr;
    if (art == nullptr)
    {
        return nullptr;
    }
    LayoutSheetFrames(frames);
    BuildFrameUVs(frames);
    if (!m_frameCoordinates.empty())
    {
        std::copy(m_frameCoordinates[0].begin(), m_frameCoordinates[0].end(), art->mainQuad.uv.begin());
    }
    m_shownFrame = 0;
    SetHue(static_cast<uint16_t>(owner.GetHue()));
    if (GetSpriteShaderMode() == kTileHlslSpriteMode)
    {
        art->red = 1.0f;
        art->green = 1.0f;
        art->blue = 1.0f;
        art->alpha = 1.0f;
    }
    m_baseColour = NiColorA(art->red, art->green, art->blue, art->alpha);
    art->alpha *= m_alpha;
    return art;
}

void QMObjectComponentAnimationTile::BuildNode()
{
    if (m_inScene || m_sceneNode != nullptr)
    {
        RemoveNode();
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    const NiPoint3 bias = DepthBias(*owner);
    SpriteArtInfo* const art = LayOutFrames(*owner);
    if (art != nullptr)
    {
        const uint32_t renderMode = owner->GetEffectMode();
        art->artCategory = renderMode;
        const QMCellPosition cell = owner->GetPosition();
        art->SetPosition(cell.x, cell.y, cell.z, false);
        m_layer = renderMode == 0 && !m_effectFlag ? kTileLayer : kEffectLayer;
        // The vertices lie where the art is; the node carries only the depth bias, and later
        // moves the difference to the art's new anchor.
        NiPointer<NiNode> node = BuildTileQuadNode(*art);
        if (node != nullptr)
        {
            node->SetAppCulled(false);
            node->SetTranslate(bias);
            QMSceneGraph::AttachToLayer(m_layer, node);
            m_builtAnchor = TileAnchorOf(*art);
            m_sceneNode = node;
            m_inScene = true;
        }
    }
    if (m_sceneNode != nullptr)
    {
        UpdateCulling();
        QMSceneGraph::RegisterFrameListener(this);
    }
}

void QMObjectComponentAnimationTile::RemoveNode()
{
    if (m_sceneNode != nullptr)
    {
        if (QMSceneGraph::IsInitialised())
        {
            QMSceneGraph::UnregisterFrameListener(this);
        }
        const int32_t layer = m_layer == kEffectLayer ? kEffectLayer : kTileLayer;
        {
            QMSceneGraph::LayerLock lock(layer, true);
            const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
            if (root != nullptr)
            {
                root->DetachChild(m_sceneNode);
            }
        }
        m_sceneNode = nullptr;
    }
    if (m_pickNode != nullptr)
    {
        QMSceneGraph::DetachPickNode(m_pickNode);
        m_pickNode = nullptr;
    }
    m_inScene = false;
}

void QMObjectComponentAnimationTile::Reposition()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || m_sceneNode == nullptr || m_art == nullptr)
    {
        return;
    }
    const NiPoint3 bias = DepthBias(*owner);
    const NiPoint3 world = owner->GetWorldPosition();
    m_art->SetWorldPosition(world.x, world.y, world.z);
    const NiPoint3 anchor = TileAnchorOf(*m_art);
    m_sceneNode->SetTranslate(anchor - m_builtAnchor + bias);
    m_sceneNode->Update(0.0f);
    if (m_pickNode != nullptr)
    {
        m_pickNode->SetTranslate(anchor + bias);
        m_pickNode->Update(0.0f);
    }
}

void QMObjectComponentAnimationTile::AddToDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent,
                                                   QMDrawListMap*, const NiPoint3& position)
{
    const std::shared_ptr<QMAnimationFrameSet> frameSet = CurrentFrameSet();
    const SpriteArtInfo* const first = frameSet != nullptr ? frameSet->GetFrameArt(0, false) : nullptr;
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (first == nullptr || owner == nullptr || root == nullptr)
    {
        return;
    }
    // Container-mode quads turn about the camera's direction: the copy takes the current one.
    SpriteArtInfo record;
    record.CopyWithCamera(*first);
    const QMCellPosition cell = owner->GetPosition();
    record.SetPosition(cell.x, cell.y, cell.z, true);
    record.worldPosition = position;
    if (m_privateNode != nullptr && m_privateNode->GetParent() != nullptr)
    {
        m_privateNode->GetParent()->DetachChild(m_privateNode);
    }
    m_privateNode = BuildTileQuadNode(record);
    record.Release();
    if (m_privateNode != nullptr)
    {
        root->AttachChild(m_privateNode, true);
    }
    CreatePickNode(pickParent, false);
    m_inScene = true;
}

void QMObjectComponentAnimationTile::RemoveFromDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent,
                                                        QMDrawListMap*)
{
    if (root != nullptr && m_privateNode != nullptr)
    {
        root->DetachChild(m_privateNode);
    }
    m_privateNode = nullptr;
    RemovePickNode(pickParent, false);
    m_inScene = false;
}

bool QMObjectComponentAnimationTile::AddToFreeformView(NiNode*, NiNode* itemRoot, FreeformViewItems& items,
                                                       const NiPoint3& axis)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (m_freeformEntry != nullptr || owner == nullptr)
    {
        return false;
    }
    const SpriteArtInfo* const art = LayOutFrames(*owner);
    if (art == nullptr)
    {
        return false;
    }
    m_freeformArt = std::make_unique<SpriteArtInfo>();
    m_freeformArt->CopyFrom(*art);
    // The view draws what it lists: the roof never hides a container's contents.
    m_freeformArt->alwaysShown = 1;
    SpriteFreeformEntry::PlaceArt(*m_freeformArt, owner->GetPosition(), axis);
    auto entry = std::make_shared<SpriteFreeformEntry>();
    {
        const auto array = std::make_shared<QMSceneGraph::tObjectDrawListArray>(nullptr);
        QMSceneGraph::DrawListLock lock;
        entry->GetDrawLists().arrays[static_cast<uint32_t>(m_freeformArt->artId)] = array;
        QMSceneGraph::tObjectDrawList& list = array->lists[SpriteFreeformEntry::kPictureList];
        list.Add(m_freeformArt.get());
        list.dirty = true;
    }
    if (itemRoot != nullptr)
    {
        QMSpriteQuad quad;
        for (size_t corner = 0; corner < 4; ++corner)
        {
            quad.corners[corner] = m_freeformArt->mainQuad.corners[corner];
            quad.uvs[corner] =
                NiPoint2(m_freeformArt->mainQuad.uv[corner * 2], m_freeformArt->mainQuad.uv[corner * 2 + 1]);
        }
        quad.rotation = m_freeformArt->screenPlacement;
        m_freeformPick = CreateObjectCollisionNode(&quad, owner, m_freeformArt->cameraDirection);
        if (m_freeformPick != nullptr)
        {
            m_freeformPick->SetTranslate(TileAnchorOf(*m_freeformArt));
            itemRoot->AttachChild(m_freeformPick, true);
        }
    }
    items[owner->GetId()] = entry;
    m_freeformEntry = std::move(entry);
    return true;
}

void QMObjectComponentAnimationTile::RemoveFromFreeformView(NiNode*, NiNode*, FreeformViewItems& items)
{
    if (m_freeformEntry == nullptr)
    {
        return;
    }
    // Found by the entry itself: the owner may already be gone.
    for (auto it = items.begin(); it != items.end(); ++it)
    {
        if (it->second == m_freeformEntry)
        {
            items.erase(it);
            break;
        }
    }
    LeaveFreeformView();
}

void QMObjectComponentAnimationTile::LeaveFreeformView()
{
    if (m_freeformEntry == nullptr)
    {
        return;
    }
    if (m_freeformArt != nullptr)
    {
        if (const auto array =
                m_freeformEntry->GetDrawLists().Find(static_cast<uint32_t>(m_freeformArt->artId)))
        {
            QMSceneGraph::DrawListLock lock;
            QMSceneGraph::tObjectDrawList& list = array->lists[SpriteFreeformEntry::kPictureList];
            list.Remove(m_freeformArt.get());
            list.dirty = true;
        }
    }
    if (m_freeformPick != nullptr && m_freeformPick->GetParent() != nullptr)
    {
        m_freeformPick->GetParent()->DetachChild(m_freeformPick);
    }
    m_freeformPick = nullptr;
    m_freeformEntry.reset();
    m_freeformArt.reset();
}

bool QMObjectComponentAnimationTile::GetSpriteRect(int32_t& left, int32_t& top, int32_t& right,
                                                   int32_t& bottom) const
{
    const SpriteArtInfo* const art = m_freeformArt != nullptr ? m_freeformArt.get() : m_art.get();
    if (art == nullptr)
    {
        return false;
    }
    left = art->extents.left;
    top = art->extents.top;
    right = art->extents.right;
    bottom = art->extents.bottom;
    return true;
}

NiAVObject* QMObjectComponentAnimationTile::GetAttachedPickNode() const
{
    return m_pickNode;
}

void QMObjectComponentAnimationTile::CreatePickNode(NiNode* pickParent, bool skip)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || skip || m_sceneNode == nullptr || m_art == nullptr)
    {
        return;
    }
    const QMCellPosition cell = owner->GetPosition();
    m_art->SetPosition(cell.x, cell.y, cell.z, owner->GetContainerId() != 0);
    if (!m_frameCoordinates.empty())
    {
        std::copy(m_frameCoordinates[0].begin(), m_frameCoordinates[0].end(), m_art->mainQuad.uv.begin());
    }
    const NiPoint3 bias = DepthBias(*owner);
    QMSpriteQuad quad;
    for (size_t corner = 0; corner < 4; ++corner)
    {
        quad.corners[corner] = m_art->mainQuad.corners[corner];
        quad.uvs[corner] = NiPoint2(m_art->mainQuad.uv[corner * 2], m_art->mainQuad.uv[corner * 2 + 1]);
    }
    // A second pick node would stay behind in the pick layer.
    if (m_pickNode != nullptr)
    {
        QMSceneGraph::DetachPickNode(m_pickNode);
    }
    m_pickNode = CreateObjectCollisionNode(&quad, owner, GetSpriteArtCamera().direction);
    if (m_pickNode == nullptr)
    {
        return;
    }
    m_pickNode->SetTranslate(TileAnchorOf(*m_art) + bias);
    if (pickParent != nullptr)
    {
        pickParent->AttachChild(m_pickNode, true);
    }
}

void QMObjectComponentAnimationTile::RemovePickNode(NiNode*, bool keep)
{
    if (keep || m_pickNode == nullptr)
    {
        return;
    }
    QMSceneGraph::DetachPickNode(m_pickNode);
    m_pickNode = nullptr;
}

bool QMObjectComponentAnimationTile::GetPickCorners(NiPoint3 (&corners)[4])
{
    NiGeometryData* const data = m_pickNode != nullptr ? m_pickNode->GetModelData() : nullptr;
    if (data == nullptr || data->GetVertexCount() < 4 || data->GetVertices() == nullptr)
    {
        return false;
    }
    const NiPoint3* const vertices = data->GetVertices();
    const NiPoint3 origin(0.0f, 0.0f, 0.0f);
    if (vertices[0] == origin && vertices[1] == origin && vertices[2] == origin && vertices[3] == origin)
    {
        return false;
    }
    // The quad's corners are relative to the node, which hangs unrotated where the art is.
    const NiPoint3& place = m_pickNode->GetTranslate();
    corners[0] = vertices[2] + place;
    corners[1] = vertices[3] + place;
    corners[2] = vertices[0] + place;
    corners[3] = vertices[1] + place;
    return true;
}

void QMObjectComponentAnimationTile::SetHue(uint16_t hue)
{
    NiGeometry* const quad = GetSceneQuad();
    NiGeometryData* const data = quad != nullptr ? quad->GetModelData() : nullptr;
    if (data != nullptr && data->GetTextureSets() > 2 && data->GetTextureSet(2) != nullptr)
    {
        float u = 0.0f;
        float v = 0.0f;
        GetHueTextureCoordinates(hue, u, v);
        NiPoint2* const coordinates = data->GetTextureSet(2);
        for (uint16_t i = 0; i < data->GetVertexCount(); ++i)
        {
            coordinates[i] = NiPoint2(u, v);
        }
        data->MarkAsChanged(NiGeometryData::TEXTURE_MASK);
    }
    if (SpriteArtInfo* const art = GetSpriteArtInfo())
    {
        art->SetHue(hue);
    }
}

void QMObjectComponentAnimationTile::ApplyColour(const NiColorA& colour, bool store)
{
    // An item inside a container is drawn by its container's view: its picture is rebuilt.
    if (m_freeformArt != nullptr)
    {
        m_freeformArt->red = colour.r;
        m_freeformArt->green = colour.g;
        m_freeformArt->blue = colour.b;
        m_freeformArt->alpha = colour.a;
        m_freeformEntry->MarkChanged(static_cast<uint32_t>(m_freeformArt->artId));
    }
    if (m_sceneNode == nullptr)
    {
        return;
    }
    if (store)
    {
        m_baseColour = colour;
    }
    NiGeometry* const quad = GetSceneQuad();
    NiGeometryData* const data = quad != nullptr ? quad->GetModelData() : nullptr;
    if (data == nullptr || data->GetColors() == nullptr)
    {
        return;
    }
    NiColorA* const colours = data->GetColors();
    for (uint16_t i = 0; i < data->GetVertexCount(); ++i)
    {
        colours[i] = colour;
    }
    data->MarkAsChanged(NiGeometryData::COLOR_MASK);
}

bool QMObjectComponentAnimationTile::HitTest(float u, float v, uint8_t)
{
    if (m_art == nullptr)
    {
        return false;
    }
    if ((m_art->artFlags & kTileWholeQuadHitFlag) != 0 || m_art->shaderDefinition == nullptr)
    {
        return true;
    }
    if (m_definition != nullptr && m_definition->IsMirroredDirection(static_cast<uint32_t>(m_direction)))
    {
        u = 1.0f - u;
    }
    const std::shared_ptr<QMTextureData> sheet = LoadTileSheet(*m_art);
    if (sheet == nullptr)
    {
        return false;
    }
    // The renderer lets the sheet's pixels go once it holds its own copy: they are read again
    // from the sheet's file and kept for the next test.
    NiSourceTexture* const texture = sheet->GetTexture();
    if (texture->GetSourcePixelData() == nullptr)
    {
        texture->LoadPixelDataFromFile();
    }
    bool decided = true;
    return HitTestTexel(u, v, true, texture, decided);
}

void QMObjectComponentAnimationTile::UpdateCulling()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    const bool visible = QMSceneGraph::IsObjectVisible(*owner);
    if (m_sceneNode != nullptr)
    {
        m_sceneNode->SetAppCulled(!visible);
    }
}
