// Light sprites: the art, the node in the light layer and its culling.
#include "render/components/QMObjectComponentLighting.h"

#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiZBufferProperty.h"
#include "render/components/LightingTextureFileLocation.h"
#include "render/components/SpriteBatch.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/IQMObject.h"

#include <vector>

namespace
{
// The light list state: blended, in the normal list.
constexpr uint32_t kLightListState = 3;

// The width and height of the location's texture; false when it does not load.
bool LoadLightTextureSize(const TextureFileLocation& location, int32_t& width, int32_t& height)
{
    const std::shared_ptr<QMTextureData> texture = LoadWithCurrentTextureManager(location, 0, 4);
    NiSourceTexture* const source = texture != nullptr ? texture->GetTexture() : nullptr;
    if (source == nullptr)
    {
        return false;
    }
    width = static_cast<int32_t>(source->GetWidth());
    height = static_cast<int32_t>(source->GetHeight());
    return true;
}
} // namespace

QMObjectComponentLighting::QMObjectComponentLighting() = default;

QMObjectComponentLighting::~QMObjectComponentLighting()
{
    // A listener left registered would be called after it is gone.
    ReleaseLightNode();
}

bool QMObjectComponentLighting::Attach(const std::shared_ptr<IQMObject>& owner,
                                       const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    m_owner = owner;
    const LightingTextureFileLocation location(this, definition.get());
    auto art = std::make_unique<SpriteArtInfo>();
    int32_t width = 0;
    int32_t height = 0;
    // Paths come from data: only names inside the game's data are asked for.
    const bool loaded =
        IsConfinedTexturePath(location.GetPath()) && LoadLightTextureSize(location, width, height);
    if (!loaded && !LoadLightTextureSize(GetMissingTextureLocation(), width, height))
    {
        width = 0;
        height = 0;
    }
    art->shaderDefinition = std::make_shared<QMShaderFilenameLight>(location.GetPath());
    art->extents = {0, 0, width, height, kLightAnchorCentre - width / 2, 0};
    if (definition != nullptr)
    {
        const uint16_t amount = owner != nullptr ? owner->GetAmount() : 0;
        art->artId = static_cast<int32_t>(definition->GetArtForAmount(amount));
        art->scale = definition->GetLightValue1();
    }
    art->BuildQuads();
    art->SetPosition(0, 0, 0, false);
    art->listState = kLightListState;
    if (definition != nullptr)
    {
        const SpriteArtCamera camera = GetSpriteArtCamera();
        art->offset = art->offset + camera.up * definition->GetLightValue2() +
                      camera.right * definition->GetLightValue3();
    }
    m_lightArt = std::move(art);
    return true;
}

bool QMObjectComponentLighting::Detach()
{
    ReleaseLightNode();
    if (m_lightArt != nullptr)
    {
        m_lightArt->Release();
        m_lightArt.reset();
    }
    return true;
}

NiPointer<NiNode> QMObjectComponentLighting::GetLightNode() const
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    return m_lightNode;
}

void QMObjectComponentLighting::CreateLightNode()
{
    ReleaseLightNode();
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr || m_lightArt == nullptr)
    {
        return;
    }
    SpriteArtInfo record;
    record.CopyFrom(*m_lightArt);
    QMSceneGraph::tObjectDrawList batch;
    batch.geometryKind = 0;
    batch.Add(&record);
    NiPointer<NiNode> node = BuildSpriteBatchNode(batch);
    batch.Remove(&record);
    if (node == nullptr)
    {
        return;
    }
    auto* const depth = new NiZBufferProperty;
    depth->SetZBufferTest(false);
    depth->SetZBufferWrite(false);
    node->AttachProperty(depth);
    node->SetTranslate(owner->GetWorldPosition());
    QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerLights, node);
    {
        std::lock_guard<std::mutex> lock(m_nodeLock);
        m_lightNode = node;
    }
    UpdateCulling();
    QMSceneGraph::RegisterFrameListener(this);
}

void QMObjectComponentLighting::ReleaseLightNode()
{
    NiPointer<NiNode> node;
    {
        std::lock_guard<std::mutex> lock(m_nodeLock);
        node = m_lightNode;
        m_lightNode = nullptr;
    }
    if (node == nullptr)
    {
        return;
    }
    if (QMSceneGraph::IsInitialised())
    {
        QMSceneGraph::UnregisterFrameListener(this);
    }
    QMSceneGraph::LayerLock lock(QMSceneGraph::kLayerLights, true);
    if (const NiPointer<NiNode> root = QMSceneGraph::GetLayer(QMSceneGraph::kLayerLights))
    {
        root->DetachChild(node);
    }
}

void QMObjectComponentLighting::OnObjectChanged(int32_t change)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    if (change == kChangePosition)
    {
        UpdateCulling();
    }
    else if (change == kChangeWorldPosition)
    {
        if (const NiPointer<NiNode> node = GetLightNode())
        {
            node->SetTranslate(owner->GetWorldPosition());
            node->Update(0.0f, true);
        }
    }
}

void QMObjectComponentLighting::UpdateCulling()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    const NiPointer<NiNode> node = GetLightNode();
    if (owner == nullptr || node == nullptr)
    {
        return;
    }
    if (!QMSceneGraph::IsObjectVisible(*owner))
    {
        node->SetAppCulled(true);
        return;
    }
    const QMCellPosition cell = owner->GetPosition();
    IWorldViewerWorld& world = GetService<IWorldViewerWorld>();
    std::vector<std::shared_ptr<IQMObject>> contents;
    bool covered = false;
    if (world.GetTileContents(cell.x + 1, cell.y + 1, contents))
    {
        const int32_t terrain = world.GetTerrainZ(cell.x, cell.y);
        const int32_t level = FloorLevel(cell.z, terrain);
        for (const std::shared_ptr<IQMObject>& object : contents)
        {
            if (object != nullptr && FloorLevel(object->GetPosition().z, terrain) > level &&
                QMSceneGraph::IsObjectVisible(*object))
            {
                covered = true;
                break;
            }
        }
    }
    node->SetAppCulled(covered);
}
