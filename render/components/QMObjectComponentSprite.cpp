// Still sprites: their art description, draw list, placement, hue and colour, pick node and freeform
// container views.
#include "render/components/QMObjectComponentSprite.h"

#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTriShapeData.h"
#include "render/components/SpriteFreeformEntry.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/QMDrawListMap.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

namespace
{
// Art whose definition sets this bit of the high word is hit wherever its quad is.
constexpr uint64_t kSpriteArtSolidFlag = 0x4ull << 32;

// What the sprite reads of its owner, in the object model's own terms.
uint32_t SpriteDisplayType(const IQMObject& owner)
{
    return owner.GetDisplayGraphic();
}

bool SpriteOwnerAlwaysShown(const IQMObject& owner)
{
    return owner.GetPreviewFlag() != 0;
}

bool SpriteOwnerLowered(const IQMObject& owner)
{
    return owner.GetAuxFlag() != 0;
}

bool SpriteOwnerRoofExempt(const IQMObject& owner)
{
    return owner.GetId() == ~uint64_t{0};
}

int32_t SpriteRenderMode(const IQMObject& owner)
{
    return static_cast<int32_t>(owner.GetEffectMode());
}

// The sprite shader applies the hue itself through the hue texture in the HLSL mode.
void ApplySpriteHue(SpriteArtInfo& art, uint16_t hue)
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

NiPointer<NiSourceTexture> LoadSpriteHitTexture(const QMShaderTexture& entry)
{
    if (!IsConfinedTexturePath(entry.path))
    {
        return nullptr;
    }
    const std::shared_ptr<QMTextureData> texture =
        LoadWithCurrentTextureManager(SpriteTextureFileLocation(entry), 0, 4);
    return texture != nullptr ? NiPointer<NiSourceTexture>(texture->GetTexture()) : nullptr;
}

QMObjectCollisionNode* AsObjectPickNode(NiAVObject* node)
{
    return node != nullptr ? NiDynamicCast(QMObjectCollisionNode, node) : nullptr;
}
} // namespace

QMObjectComponentSprite::QMObjectComponentSprite() = default;

QMObjectComponentSprite::~QMObjectComponentSprite()
{
    LeaveFreeformView();
    m_pickParent = nullptr;
    m_owner.reset();
    m_pickNode = nullptr;
    // A component dropped without Detach still frees its description.
    if (m_art != nullptr)
    {
        DeleteSpriteArtInfo(m_art);
        m_art = nullptr;
    }
}

SpriteArtInfo* QMObjectComponentSprite::CreateArt(const IQMObjectDefinition& definition, bool forcePlain)
{
    return AcquireSpriteArtInfo(forcePlain, definition).release();
}

bool QMObjectComponentSprite::Attach(const std::shared_ptr<IQMObject>& owner,
                                     const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    m_owner = owner;
    if (owner == nullptr)
    {
        return true;
    }
    std::shared_ptr<const IQMObjectDefinition> shown = definition;
    if (SpriteDisplayType(*owner) != owner->GetType())
    {
        shown = FindObjectDefinition(SpriteDisplayType(*owner));
    }
    LeaveFreeformView();
    if (m_art != nullptr)
    {
        DeleteSpriteArtInfo(m_art);
        m_art = nullptr;
    }
    if (shown != nullptr)
    {
        m_art = CreateArt(*shown, false);
    }
    if (m_art != nullptr)
    {
        m_art->roofExempt = SpriteOwnerRoofExempt(*owner) ? 1 : 0;
        m_art->alwaysShown = SpriteOwnerAlwaysShown(*owner) ? 1 : 0;
    }
    if (owner->IsServerObject())
    {
        m_drawKind = kSpriteDrawServer;
        if (m_art != nullptr)
        {
            m_art->listState |= kListStateInList1;
        }
    }
    if (SpriteRenderMode(*owner) != 0)
    {
        m_drawKind = kSpriteDrawRenderMode;
    }
    if (owner->HasMultiId() && m_art != nullptr)
    {
        m_art->objectId = owner->GetMultiId();
    }
    return true;
}

bool QMObjectComponentSprite::Detach()
{
    LeaveFreeformView();
    if (IsInScene())
    {
        RemoveNode();
    }
    m_owner.reset();
    if (m_art != nullptr)
    {
        DeleteSpriteArtInfo(m_art);
        m_art = nullptr;
    }
    return true;
}

float QMObjectComponentSprite::DepthOffsetFactor(int32_t sortDepth, int32_t sortOffset)
{
    return -0.001f * static_cast<float>(sortDepth) - 0.00001f * static_cast<float>(sortOffset);
}

int32_t QMObjectComponentSprite::ComputeChunkKey(const IQMObject& owner)
{
    if (owner.HasMultiId() && (owner.IsServerObject() || owner.HasUnassignedId()))
    {
        return kSpriteMovableChunk;
    }
    const QMCellPosition cell = owner.GetPosition();
    return static_cast<int32_t>(QMSceneGraph::MakeDrawListChunkId(cell.x, cell.y, owner.GetFacet()));
}

uint32_t QMObjectComponentSprite::GetTextureKey() const
{
    return m_art != nullptr ? QMSceneGraph::MakeDrawListTextureKey(m_art->artId, m_art->artCategory) : 0;
}

void QMObjectComponentSprite::PlaceDepthOffset(const IQMObject& owner)
{
    if (m_art == nullptr)
    {
        return;
    }
    const float c = DepthOffsetFactor(owner.GetDrawOrderKey(), owner.GetStackIndex());
    m_art->offset = GetSpriteArtCamera().direction * c;
}

void QMObjectComponentSprite::BuildNode()
{
    if (IsInScene())
    {
        RemoveNode();
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    m_chunkKey = ComputeChunkKey(*owner);
    const auto chunkId = static_cast<uint32_t>(m_chunkKey);
    std::shared_ptr<QMSceneGraph::tObjectDrawListArray> array;
    if (m_art != nullptr)
    {
        ApplySpriteHue(*m_art, static_cast<uint16_t>(owner->GetHue()));
        m_baseColour = NiColorA(m_art->red, m_art->green, m_art->blue, m_art->alpha);
        m_art->alpha *= m_alpha;
        const QMCellPosition cell = owner->GetPosition();
        m_art->SetPosition(cell.x, cell.y, cell.z, false);
        m_art->artCategory = static_cast<uint32_t>(SpriteRenderMode(*owner));
        array = QMSceneGraph::GetChunkDrawListArray(chunkId, GetTextureKey());
        PlaceDepthOffset(*owner);
    }
    if (SpriteOwnerAlwaysShown(*owner))
    {
        m_drawKind = kSpriteDrawAlwaysShown;
    }
    int32_t kind = m_drawKind;
    if (m_art != nullptr && kind == kSpriteDrawStatic &&
        (!QMSceneGraph::IsSpriteInNormalList(m_art->cellZ, m_art->artFlags) || SpriteOwnerLowered(*owner)))
    {
        m_art->listState |= kListStateInList1;
        m_art->inNormalList = 0;
        kind = kSpriteDrawLowered;
    }
    else if (m_art != nullptr && kind == kSpriteDrawStatic)
    {
        // Built again after the player's height changed: the record is back in the normal list,
        // where a later removal must look for it.
        m_art->listState &= ~kListStateInList1;
        m_art->inNormalList = 1;
    }
    // A missing description leaves the component attached but out of every list.
    if (m_art != nullptr)
    {
        QMSceneGraph::AddToDrawList(kind, m_art, array.get());
        if (m_markChunkOnBuild)
        {
            QMSceneGraph::RequestDrawListChunkRebuild(chunkId);
        }
    }
    m_inScene = true;
}

void QMObjectComponentSprite::RemoveNode()
{
    const auto chunkId = static_cast<uint32_t>(m_chunkKey);
    if (m_art != nullptr)
    {
        const std::shared_ptr<QMSceneGraph::tObjectDrawListArray> array =
            QMSceneGraph::FindChunkDrawListArray(chunkId, GetTextureKey());
        if (array != nullptr)
        {
            int32_t kind = m_drawKind;
            if (m_art->inNormalList == 0 && m_drawKind != kSpriteDrawAlwaysShown)
            {
                kind = kSpriteDrawLowered;
            }
            QMSceneGraph::RemoveFromDrawList(kind, m_art, array.get());
            QMSceneGraph::RequestDrawListChunkRebuild(chunkId);
        }
    }
    if (m_pickNode != nullptr)
    {
        QMSceneGraph::DetachPickNode(m_pickNode);
        m_pickNode = nullptr;
        m_pickParent = nullptr;
    }
    m_inScene = false;
    m_chunkKey = 0;
}

void QMObjectComponentSprite::OnObjectChanged(int32_t change)
{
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
        m_art->SetPosition(cell.x, cell.y, cell.z, owner->GetContainerId() != 0);
        PlaceDepthOffset(*owner);
        UpdatePickNodePosition();
        break;
    }
    case kChangeWorldPosition:
    {
        const NiPoint3 position = owner->GetWorldPosition();
        m_art->SetWorldPosition(position.x, position.y, position.z);
        PlaceDepthOffset(*owner);
        UpdatePickNodePosition();
        break;
    }
    case kChangeHue:
        ApplySpriteHue(*m_art, static_cast<uint16_t>(owner->GetHue()));
        QMSceneGraph::UpdateSpriteColours(static_cast<uint32_t>(m_chunkKey), m_art);
        break;
    default:
        break;
    }
}

void QMObjectComponentSprite::AddToDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent,
                                            QMDrawListMap* drawLists, const NiPoint3& axis)
{
    root = nullptr;
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (m_art == nullptr || owner == nullptr || drawLists == nullptr)
    {
        return;
    }
    ApplySpriteHue(*m_art, static_cast<uint16_t>(owner->GetHue()));
    m_baseColour = NiColorA(m_art->red, m_art->green, m_art->blue, m_art->alpha);
    SpriteFreeformEntry::PlaceArt(*m_art, owner->GetPosition(), axis);
    const auto artId = static_cast<uint32_t>(m_art->artId);
    std::shared_ptr<QMSceneGraph::tObjectDrawListArray> array = drawLists->Find(artId);
    if (array == nullptr)
    {
        array = std::make_shared<QMSceneGraph::tObjectDrawListArray>(nullptr);
    }
    QMSceneGraph::DrawListLock lock;
    drawLists->arrays[artId] = array;
    QMSceneGraph::tObjectDrawList& list = array->lists[kSpriteDrawServer];
    list.Add(m_art);
    list.dirty = true;
    CreatePickNode(pickParent, false);
    m_inScene = true;
}

void QMObjectComponentSprite::RemoveFromDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent,
                                                 QMDrawListMap* drawLists)
{
    root = nullptr;
    if (drawLists == nullptr || m_art == nullptr)
    {
        return;
    }
    const std::shared_ptr<QMSceneGraph::tObjectDrawListArray> array =
        drawLists->Find(static_cast<uint32_t>(m_art->artId));
    if (array == nullptr)
    {
        return;
    }
    QMSceneGraph::DrawListLock lock;
    QMSceneGraph::tObjectDrawList& list = array->lists[kSpriteDrawServer];
    list.Remove(m_art);
    list.dirty = true;
    RemovePickNode(pickParent, false);
    m_pickNode = nullptr;
    m_inScene = false;
}

void QMObjectComponentSprite::CreatePickNode(NiNode* pickParent, bool skip)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (skip || m_art == nullptr || owner == nullptr || pickParent == nullptr)
    {
        return;
    }
    QMSpriteQuad quad;
    for (size_t i = 0; i < 4; ++i)
    {
        quad.corners[i] = m_art->mainQuad.corners[i];
        quad.uvs[i] = NiPoint2(m_art->mainQuad.uv[i * 2], m_art->mainQuad.uv[i * 2 + 1]);
    }
    quad.rotation = m_art->screenPlacement;
    // A sprite placed on the screen turns about its own axis, one in the world about the view.
    const NiPoint3 axis =
        m_art->screenPlacement != 0.0f ? m_art->cameraDirection : GetSpriteArtCamera().direction;
    const NiPointer<QMObjectCollisionNode> node = CreateObjectCollisionNode(&quad, owner, axis);
    if (node == nullptr)
    {
        return;
    }
    node->SetTranslate(m_art->worldPosition + m_art->offset);
    pickParent->AttachChild(node, true);
    m_pickNode = node;
    m_pickParent = pickParent;
}

void QMObjectComponentSprite::RemovePickNode(NiNode* pickParent, bool keep)
{
    if (keep || m_pickNode == nullptr)
    {
        return;
    }
    NiNode* const parent = pickParent != nullptr ? pickParent : m_pickNode->GetParent();
    if (parent != nullptr)
    {
        parent->DetachChild(m_pickNode);
    }
    m_pickNode = nullptr;
    m_pickParent = nullptr;
}

QMObjectCollisionNode* QMObjectComponentSprite::GetPickNode() const
{
    return AsObjectPickNode(m_pickNode);
}

void QMObjectComponentSprite::UpdatePickNodePosition()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (m_pickNode == nullptr || owner == nullptr || m_art == nullptr || owner->GetContainerId() != 0)
    {
        return;
    }
    m_pickNode->SetTranslate(m_art->worldPosition + m_art->offset);
    m_pickNode->Update(0.0f);
}

bool QMObjectComponentSprite::GetPickCorners(NiPoint3 (&corners)[4])
{
    QMObjectCollisionNode* const node = GetPickNode();
    if (node == nullptr || m_art == nullptr || node->GetModelData() == nullptr ||
        node->GetModelData()->GetVertexCount() < 4)
    {
        return false;
    }
    const NiPoint3* const vertices = node->GetModelData()->GetVertices();
    bool allZero = true;
    for (int i = 0; i < 4; ++i)
    {
        if (!(vertices[i] == NiPoint3(0.0f, 0.0f, 0.0f)))
        {
            allZero = false;
        }
    }
    if (allZero)
    {
        return false;
    }
    const NiPoint3 base = m_art->worldPosition + m_art->offset;
    constexpr int kCornerOrder[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = base + vertices[kCornerOrder[i]];
    }
    return true;
}

bool QMObjectComponentSprite::HitTest(float u, float v, uint8_t)
{
    if (m_art == nullptr)
    {
        return false;
    }
    if ((m_art->artFlags & kSpriteArtSolidFlag) != 0 || m_art->shaderDefinition == nullptr)
    {
        return true;
    }
    const std::shared_ptr<QMShaderTexture> entry =
        m_art->shaderDefinition->GetTextureCount() > 0 ? m_art->shaderDefinition->GetTexture(0) : nullptr;
    if (entry == nullptr)
    {
        return false;
    }
    const NiPointer<NiSourceTexture> texture = LoadSpriteHitTexture(*entry);
    if (texture == nullptr)
    {
        return false;
    }
    // The renderer lets a texture's pixels go once it holds its own copy: they are read again
    // from the texture's file and kept for the next test.
    if (texture->GetSourcePixelData() == nullptr)
    {
        texture->LoadPixelDataFromFile();
    }
    bool decided = true;
    return HitTestTexel(u, v, true, texture, decided);
}

void QMObjectComponentSprite::SetHue(uint16_t hue)
{
    if (m_art != nullptr)
    {
        m_art->SetHue(hue);
    }
}

void QMObjectComponentSprite::SetColour(bool useGiven, const NiColorA& colour)
{
    ApplyColour(useGiven ? colour : m_baseColour, false);
}

void QMObjectComponentSprite::MarkDrawnListDirty(const IQMObject& owner)
{
    const auto chunkId = static_cast<uint32_t>(m_chunkKey);
    QMSceneGraph::RequestDrawListChunkRebuild(chunkId);
    const int32_t renderMode = SpriteRenderMode(owner);
    const uint32_t key = QMSceneGraph::MakeDrawListTextureKey(static_cast<int32_t>(SpriteDisplayType(owner)),
                                                              static_cast<uint32_t>(renderMode));
    const std::shared_ptr<QMSceneGraph::tObjectDrawListArray> array =
        QMSceneGraph::FindChunkDrawListArray(chunkId, key);
    QMSceneGraph::MarkDrawListDirty(renderMode != 0 ? kSpriteDrawRenderMode : kSpriteDrawServer, array.get());
}

void QMObjectComponentSprite::ApplyColour(const NiColorA& colour, bool store)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || SpriteDisplayType(*owner) == 0 || m_art == nullptr)
    {
        return;
    }
    if (store)
    {
        m_baseColour = colour;
    }
    m_art->red = colour.r;
    m_art->green = colour.g;
    m_art->blue = colour.b;
    m_art->alpha = colour.a;
    // Items inside containers are drawn by their container's view: its picture is rebuilt.
    if (owner->GetContainerId() != 0)
    {
        if (m_freeformEntry != nullptr)
        {
            m_freeformEntry->MarkChanged(static_cast<uint32_t>(m_art->artId));
        }
        return;
    }
    MarkDrawnListDirty(*owner);
}

void QMObjectComponentSprite::RefreshPlacement()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || m_art == nullptr)
    {
        return;
    }
    OnObjectChanged(kChangePosition);
    if (IsInScene())
    {
        // The batch holds the old place in its vertices until the list is built again.
        const std::shared_ptr<QMSceneGraph::tObjectDrawListArray> array =
            QMSceneGraph::FindChunkDrawListArray(static_cast<uint32_t>(m_chunkKey), GetTextureKey());
        const int32_t kind = m_art->inNormalList == 0 && m_drawKind != kSpriteDrawAlwaysShown
                                 ? kSpriteDrawLowered
                                 : m_drawKind;
        QMSceneGraph::MarkDrawListDirty(kind, array.get());
        QMSceneGraph::RequestDrawListChunkRebuild(static_cast<uint32_t>(m_chunkKey));
    }
}

void QMObjectComponentSprite::SetMultiId(uint64_t multiId)
{
    if (m_art != nullptr)
    {
        m_art->objectId = multiId;
    }
}

bool QMObjectComponentSprite::AddToFreeformView(NiNode* sceneRoot, NiNode* itemRoot, FreeformViewItems& items,
                                                const NiPoint3& axis)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (m_freeformEntry != nullptr || owner == nullptr || m_art == nullptr)
    {
        return false;
    }
    auto entry = std::make_shared<SpriteFreeformEntry>();
    AddToDrawList(sceneRoot, itemRoot, &entry->GetDrawLists(), axis);
    if (entry->GetDrawLists().arrays.empty())
    {
        return false;
    }
    items[owner->GetId()] = entry;
    m_freeformEntry = std::move(entry);
    return true;
}

void QMObjectComponentSprite::RemoveFromFreeformView(NiNode* sceneRoot, NiNode* itemRoot,
                                                     FreeformViewItems& items)
{
    if (m_freeformEntry == nullptr)
    {
        return;
    }
    RemoveFromDrawList(sceneRoot, itemRoot, &m_freeformEntry->GetDrawLists());
    // Found by the entry itself: the owner may already be gone.
    for (auto it = items.begin(); it != items.end(); ++it)
    {
        if (it->second == m_freeformEntry)
        {
            items.erase(it);
            break;
        }
    }
    m_freeformEntry.reset();
}

void QMObjectComponentSprite::LeaveFreeformView()
{
    if (m_freeformEntry == nullptr)
    {
        return;
    }
    if (m_art != nullptr)
    {
        if (const auto array = m_freeformEntry->GetDrawLists().Find(static_cast<uint32_t>(m_art->artId)))
        {
            QMSceneGraph::DrawListLock lock;
            QMSceneGraph::tObjectDrawList& list = array->lists[SpriteFreeformEntry::kPictureList];
            list.Remove(m_art);
            list.dirty = true;
        }
    }
    RemovePickNode(nullptr, false);
    m_inScene = false;
    m_freeformEntry.reset();
}

bool QMObjectComponentSprite::GetSpriteRect(int32_t& left, int32_t& top, int32_t& right,
                                            int32_t& bottom) const
{
    if (m_art == nullptr)
    {
        return false;
    }
    left = m_art->extents.left;
    top = m_art->extents.top;
    right = m_art->extents.right;
    bottom = m_art->extents.bottom;
    return true;
}
