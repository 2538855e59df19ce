// The world viewer's life cycle, events, player effects, camera, viewport and per-frame update.
#include "render/world/QMWorldViewer.h"

#include "core/threads/ThreadManager.h"
#include "engine/collision/NiPick.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRect.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/math/NiFrustum.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "net/core/QMNetMessage.h"
#include "render/components/QMObjectComponentAnimationCorpse.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/components/QMObjectComponentAnimationTile.h"
#include "render/components/QMObjectComponentEffects.h"
#include "render/components/QMObjectComponentFoliage.h"
#include "render/components/QMObjectComponentGraphics.h"
#include "render/components/QMObjectComponentLighting.h"
#include "render/components/QMObjectComponentSprite.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/AnimatedComponentList.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/QMTarget.h"
#include "render/world/QMWorldPostProcess.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "world/data/FacetChangeEvent.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr float kPi = 3.14159265358979f;
// The base angle of the camera rotation; never changed.
constexpr float kCameraAngle = kPi * 0.5f;
constexpr float kCameraDistance = -10.0f;
constexpr float kNearPlane = 8.0f;
constexpr float kFarPlane = 12.0f;
constexpr float kMinViewportFraction = 0.2f;
constexpr float kEffectCameraHalfHeight = 4.0f;
// A player this far or more below the cell's average terrain hides the terrain layer.
constexpr int32_t kUnderTerrainDepth = 16;

QMWorldViewer* g_instance = nullptr;
float g_cameraAspect = 0.75f;
int32_t g_spriteShaderMode = 1;
uint8_t g_worldArtMode = 1;

IWorldViewerShell& Shell()
{
    return GetService<IWorldViewerShell>();
}

IWorldViewerEffects& Effects()
{
    return GetService<IWorldViewerEffects>();
}

// Rows as the rotations are written: Rz(t) = (cos, sin, 0), (-sin, cos, 0), (0, 0, 1);
// Rx(t) = (1, 0, 0), (0, cos, sin), (0, -sin, cos); Ry(t) = (cos, 0, -sin), (0, 1, 0), (sin, 0, cos).
NiMatrix3 RotationZ(float t)
{
    NiMatrix3 m;
    m.MakeZRotation(t);
    return m;
}

NiMatrix3 RotationX(float t)
{
    NiMatrix3 m;
    m.MakeXRotation(t);
    return m;
}

NiMatrix3 RotationY(float t)
{
    NiMatrix3 m;
    m.MakeYRotation(t);
    return m;
}

float ClampFraction(float value, float low, float high)
{
    if (value <= low)
    {
        return low;
    }
    if (value >= high)
    {
        return high;
    }
    return value;
}

// The renderer's class name of a named shader, or null when the factory has none.
const char* ShaderClassName(const char* name)
{
    NiShaderFactory* const factory = NiShaderFactory::GetInstance();
    if (factory == nullptr)
    {
        return nullptr;
    }
    // The factory keeps no count of what it makes: this look-up holds the shader while it asks.
    const NiShaderPtr shader = factory->RetrieveShader(name, 0, true);
    return shader != nullptr ? shader->GetRTTI()->GetName() : nullptr;
}

// Truncation toward zero that forgives the rounding of the height lift: a point made from a
// whole cell comes back as that cell, not as the one below it.
int32_t TruncateCell(float value)
{
    constexpr float kSlack = 1.0f / 1024.0f;
    return static_cast<int32_t>(value < 0.0f ? value - kSlack : value + kSlack);
}

std::shared_ptr<IQMObjectEffects> GetEffectsComponent(const IQMObject& object)
{
    if (!object.HasComponent(kComponentEffects))
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<IQMObjectEffects>(object.GetComponent(kComponentEffects));
}

// Makes and starts one of the player's effects into the field; nothing without a player.
void StartPlayerEffect(const std::shared_ptr<IQMEffectDefinition>& definition,
                       std::shared_ptr<IQMEffect>& field)
{
    const std::shared_ptr<IQMObject> player = GetService<IWorldViewerWorld>().GetPlayer();
    if (player == nullptr)
    {
        return;
    }
    if (Effects().CreateEffectFromDefinition(player, definition, field) && field != nullptr)
    {
        field->Start();
    }
}
} // namespace

float GetWorldCameraAspect()
{
    return g_cameraAspect;
}

int32_t GetSpriteShaderMode()
{
    return g_spriteShaderMode;
}

void SetSpriteShaderMode(int32_t mode)
{
    g_spriteShaderMode = mode;
}

uint8_t GetWorldArtMode()
{
    return g_worldArtMode;
}

QMWorldViewer::QMWorldViewer()
{
    g_instance = this;
}

QMWorldViewer::~QMWorldViewer()
{
    if (m_subscribed)
    {
        Shutdown();
    }
    if (g_instance == this)
    {
        g_instance = nullptr;
    }
}

QMWorldViewer* QMWorldViewer::GetInstance()
{
    return g_instance;
}

bool QMWorldViewer::Init()
{
    Shell().DebugPrint("QMWorldViewer::Init()\n");
    Shell().AddEventHandler(kFacetChangeEventId, this);
    Shell().AddEventHandler(kClearWorldEventId, this);
    for (const uint32_t id : kWorldViewerIgnoredEventIds)
    {
        Shell().AddEventHandler(id, this);
    }
    m_subscribed = true;
    RegisterMessageHandler(kWorldArtModeMessageId, MakeClassCallback<std::shared_ptr<QMNetMessageReceive>>(
                                                       this, &QMWorldViewer::OnWorldArtModeMessage));
    m_circleOfTransparency = Shell().GetCircleOfTransparency();
    CreateCamera();
    m_billboardRotation = RotationY(kPi * 0.5f) * RotationZ(kPi * 0.5f) * m_cameraRotation;
    QMSceneGraph::CreateLayers();
    Effects().SetUpEffectsManager();
    CreateWorldPostProcessEffects();
    // Without a running engine there is nothing to pick.
    if (NiIsInitialized())
    {
        m_pick = std::make_unique<NiPick>();
        m_pick->SetPickRoot(QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick));
        m_pick->SetGather(NiPick::GATHER_ALL);
        m_pick->SetOrder(NiPick::ORDER_BY_DISTANCE);
        m_pick->SetTest(NiPick::TEST_TRIANGLES);
        m_pick->SetSpace(NiPick::SPACE_WORLD);
        m_pick->SetFrontFacesOnly(true);
        m_pick->SetSkipAppCulled(true);
        m_pick->SetWantTexCoord(true);
    }
    m_target = QMTarget::Create();
    m_pkTextureManager = std::make_unique<TextureManager>();
    SetCurrentTextureManager(m_pkTextureManager.get());
    InstallSpriteArtSources();
    // Engine objects need a running engine; without one nothing is drawn anyway.
    if (NiIsInitialized())
    {
        m_spOverrideSorter = new QMShaderOverrideSorter;
        if (NiShaderFactory* const factory = NiShaderFactory::GetInstance())
        {
            m_spOverrideSorter->SetOverrideShader(
                factory->RetrieveShader("QMSpriteShaderDepthOnly", 0, true));
        }
    }
    const char* const spriteShader = ShaderClassName("QMSpriteShader");
    g_spriteShaderMode = spriteShader != nullptr && std::strstr(spriteShader, "HLSL") != nullptr ? 2 : 1;
    return true;
}

bool QMWorldViewer::Shutdown()
{
    Shell().DebugPrint("QMWorldViewer::Shutdown()\n");
    m_pick.reset();
    Shell().RemoveEventHandler(kFacetChangeEventId, this);
    Shell().RemoveEventHandler(kClearWorldEventId, this);
    for (const uint32_t id : kWorldViewerIgnoredEventIds)
    {
        Shell().RemoveEventHandler(id, this);
    }
    m_subscribed = false;
    if (GetCurrentTextureManager() == m_pkTextureManager.get())
    {
        SetCurrentTextureManager(nullptr);
    }
    m_pkTextureManager.reset();
    // A later binding of 0xBC would reach a deleted viewer.
    RegisterMessageHandler(kWorldArtModeMessageId, nullptr);
    GetService<IWorldViewerWorld>().ClearMultiPreview();
    // The chain destroys the effects with the effects manager.
    ClearWorldPostProcessEffects();
    Effects().ClearActiveEffects();
    Effects().TearDownEffectsManager();
    ClearAnimatedComponents();
    // Object and chunk builds still running would attach to roots that are gone.
    if (thread_monitor::ThreadManager* const threads = thread_monitor::ThreadManager::Get())
    {
        threads->WaitForIdle();
    }
    QMSceneGraph::DestroyLayers();
    // No job runs any more: no one copies from the cached descriptions while they go.
    ReleaseSpriteArt();
    m_spOverrideSorter = nullptr;
    m_stencilEffect = nullptr;
    m_deathEffect = nullptr;
    m_fadeToDeathEffect = nullptr;
    return true;
}

void QMWorldViewer::HandleEvent(Event& event)
{
    if (event.GetId() == kClearWorldEventId)
    {
        Shell().ResetWaypoints();
        return;
    }
    if (event.GetId() != kFacetChangeEventId)
    {
        return;
    }
    const auto* const change = dynamic_cast<const FacetChangeEvent*>(&event);
    if (change == nullptr || change->GetFacet() == m_currentFacet)
    {
        return;
    }
    const int32_t oldFacet = m_currentFacet;
    m_currentFacet = change->GetFacet();
    GetService<IWorldViewerWorld>().UnloadFacetChunks(oldFacet);
    // Build jobs attach to these layers at the same time: each is emptied under its own lock.
    for (const int32_t layer :
         {QMSceneGraph::kLayerTerrain, QMSceneGraph::kLayerDrawKind0, QMSceneGraph::kLayerDrawKind1,
          QMSceneGraph::kLayerPick, QMSceneGraph::kLayerLights})
    {
        QMSceneGraph::EmptyLayer(layer);
    }
    ReattachPickNodes();
}

void QMWorldViewer::OnWorldArtModeMessage(std::shared_ptr<QMNetMessageReceive> message)
{
    if (message == nullptr)
    {
        return;
    }
    uint8_t mode = 0;
    uint8_t unused = 0;
    message->ReadUInt8(mode);
    message->ReadUInt8(unused);
    if (m_worldArtMode.has_value() && *m_worldArtMode == mode)
    {
        return;
    }
    m_worldArtMode = mode;
    g_worldArtMode = mode;
    if (mode != kWorldArtModeWithSound)
    {
        return;
    }
    if (const std::shared_ptr<IQMObject> player = GetService<IWorldViewerWorld>().GetPlayer())
    {
        const QMCellPosition cell = player->GetPosition();
        GetService<IWorldViewerSound>().PlaySoundEffect(kWorldArtModeSound, 1, cell.x, cell.y, cell.z);
    }
}

void QMWorldViewer::ReattachPickNodes()
{
    if (const std::shared_ptr<IQMObject> player = GetService<IWorldViewerWorld>().GetPlayer())
    {
        const auto mobile =
            player->HasComponent(kComponentGraphics)
                ? std::dynamic_pointer_cast<IQMObjectGraphics>(player->GetComponent(kComponentGraphics))
                : nullptr;
        if (mobile != nullptr && mobile->GetKind() == kGraphicsMobileAnimation)
        {
            const NiPointer<NiNode> pickRoot = QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick);
            QMSceneGraph::LayerLock lock(QMSceneGraph::kLayerPick, true);
            mobile->AttachToNode(pickRoot, true);
        }
    }
    if (m_stencilEffect != nullptr)
    {
        QMSceneGraph::AttachPickNode(m_stencilEffect->GetPickNode());
    }
}

void QMWorldViewer::CreatePlayerStencilEffect(const std::shared_ptr<IQMObject>& player)
{
    if (player == nullptr)
    {
        return;
    }
    const std::shared_ptr<IQMObjectEffects> effects = GetEffectsComponent(*player);
    if (effects == nullptr)
    {
        return;
    }
    const auto definition = std::make_shared<QMStencilEffectDefinition>();
    std::shared_ptr<IQMEffect> effect;
    if (!Effects().CreateEffectFromDefinition(player, definition, effect) || effect == nullptr)
    {
        return;
    }
    effects->AddEffect(effect);
    effect->Start();
    m_stencilEffect = effect;
}

void QMWorldViewer::StartFadeToDeathEffect()
{
    if (GetService<IWorldViewerWorld>().GetPlayer() == nullptr)
    {
        return;
    }
    m_fadeToDeathEffect = nullptr;
    StartPlayerEffect(std::make_shared<QMFadeToDeathEffectDefinition>(), m_fadeToDeathEffect);
}

void QMWorldViewer::StartDeathEffect()
{
    if (m_deathEffect != nullptr)
    {
        return;
    }
    StartPlayerEffect(std::make_shared<QMDeathEffectDefinition>(), m_deathEffect);
}

void QMWorldViewer::StopDeathEffects()
{
    // A fade that already finished stays held.
    if (m_fadeToDeathEffect != nullptr && !m_fadeToDeathEffect->IsFinished())
    {
        m_fadeToDeathEffect->Stop();
        m_fadeToDeathEffect = nullptr;
    }
    if (m_deathEffect != nullptr)
    {
        m_deathEffect->Stop();
        m_deathEffect = nullptr;
    }
}

bool QMWorldViewer::CreateCamera()
{
    // The literal order of the three rotations leaves the camera-facing terrain diamonds
    // untiled; this order gives the frame that tiles them and matches the starting translation.
    const float a = kCameraAngle;
    m_cameraRotation = RotationZ(-a) * (RotationX(0.001f - a * 0.5f) * RotationZ(-0.05f));
    // Without a running engine there is no camera, but the frame still places heights.
    m_camera = NiIsInitialized() ? new NiCamera : nullptr;
    ApplyZoomFrustum();
    ApplyViewportRect();
    if (m_camera != nullptr)
    {
        m_camera->SetTranslate(NiPoint3(0.0f, kCameraDistance, 0.0f));
        m_camera->SetRotate(m_cameraRotation);
        m_camera->Update(0.0f, true);
        m_cameraRotation = m_camera->GetRotate();
    }
    m_viewDirection = m_cameraRotation.GetCol(0);
    m_heightProjection = -m_cameraRotation.GetCol(1);
    m_cameraOffset = m_viewDirection * kCameraDistance;
    // Sprites built from now on, on any thread, face this camera.
    SetSpriteArtCamera(m_cameraRotation, m_viewDirection, m_heightProjection);
    return true;
}

bool QMWorldViewer::ApplyZoomFrustum()
{
    if (m_camera == nullptr)
    {
        return true;
    }
    const float h = m_zoom * Shell().GetViewportSettings().height;
    m_camera->SetViewFrustum(
        NiFrustum(-h / g_cameraAspect, h / g_cameraAspect, h, -h, kNearPlane, kFarPlane, true, 0.0f, 1.0f));
    return true;
}

bool QMWorldViewer::ApplyViewportRect()
{
    uint32_t width = 0;
    uint32_t height = 0;
    Shell().GetResolution(width, height);
    WorldViewportSettings viewport = Shell().GetViewportSettings();
    viewport.width = ClampFraction(viewport.width, kMinViewportFraction, 1.0f);
    viewport.height = ClampFraction(viewport.height, kMinViewportFraction, 1.0f);
    viewport.left = ClampFraction(viewport.left, 0.0f, 1.0f - viewport.width);
    viewport.top = ClampFraction(viewport.top, 0.0f, 1.0f - viewport.height);
    Shell().SetViewportSettings(viewport);
    if (m_camera != nullptr)
    {
        m_camera->SetViewPort(NiRect<float>(viewport.left, viewport.left + viewport.width,
                                            1.0f - viewport.top, 1.0f - viewport.top - viewport.height));
    }
    const float w = static_cast<float>(width);
    const float hgt = static_cast<float>(height);
    if (w * viewport.width > 0.0f)
    {
        g_cameraAspect = (hgt * viewport.height) / (w * viewport.width);
    }
    ApplyZoomFrustum();
    Shell().PushGraphicsSettingsToScript();
    Event changed(kViewportChangedEventId);
    Shell().DispatchEvent(changed);
    m_viewportRect[0] = w * viewport.left;
    m_viewportRect[1] = w * (viewport.left + viewport.width);
    m_viewportRect[2] = hgt * viewport.top;
    m_viewportRect[3] = hgt * (viewport.top + viewport.height);
    return true;
}

void QMWorldViewer::SetZoom(float zoom)
{
    m_zoom = zoom > kMaxZoom ? kMaxZoom : (zoom > kMinZoom ? zoom : kMinZoom);
    ApplyZoomFrustum();
}

void QMWorldViewer::ApplyZoomSetting()
{
    SetZoom(Shell().GetCameraZoomSetting());
}

void QMWorldViewer::UpdatePlayerCell(IQMObject& player)
{
    const QMCellPosition cell = player.GetPosition();
    if (cell.x == m_lastPlayerCell.x && cell.y == m_lastPlayerCell.y && cell.z == m_lastPlayerCell.z)
    {
        return;
    }
    IWorldViewerWorld& world = GetService<IWorldViewerWorld>();
    // Until the chunk arrives the test repeats every frame.
    if (cell.x < 0 || cell.y < 0 || !world.IsPlayerChunkLoaded(cell.x, cell.y))
    {
        return;
    }
    QMSceneGraph::ComputeRoofCutoff();
    if (cell.z != m_lastPlayerCell.z || QMSceneGraph::GetRoofChanged() != 0)
    {
        QMSceneGraph::RefreshRoofVisibility();
        QMSceneGraph::CallFrameListeners();
    }
    const NiPointer<NiNode> terrain = QMSceneGraph::GetLayer(QMSceneGraph::kLayerTerrain);
    if (terrain != nullptr)
    {
        const int32_t average = world.GetTerrainAverageZ(cell.x, cell.y);
        terrain->SetAppCulled(cell.z <= average - kUnderTerrainDepth);
    }
    m_lastPlayerCell = {cell.x, cell.y, cell.z};
}

bool QMWorldViewer::Update(float elapsedSeconds)
{
    const std::shared_ptr<IQMObject> player = GetService<IWorldViewerWorld>().GetPlayer();
    if (player != nullptr)
    {
        UpdatePlayerCell(*player);
    }
    if (m_zoomRate != 0.0f)
    {
        float zoom = m_zoom - m_zoomRate * elapsedSeconds * 10.0f;
        if (zoom > kMaxZoom)
        {
            zoom = kMaxZoom;
        }
        if (!(zoom > kMinZoom))
        {
            zoom = kMinZoom;
        }
        m_zoom = zoom;
        ApplyZoomFrustum();
    }
    if (player != nullptr && m_camera != nullptr)
    {
        m_camera->SetTranslate(player->GetWorldPosition() + m_cameraOffset);
    }
    UpdateAnimatedComponents(elapsedSeconds);
    Effects().TickActiveEffects(elapsedSeconds);
    Effects().UpdateEffectsManager(elapsedSeconds);
    QMSceneGraph::Update(elapsedSeconds);
    if (m_camera != nullptr)
    {
        m_camera->Update(elapsedSeconds, true);
    }
    return true;
}

NiPoint3 QMWorldViewer::CellToRender(float x, float y, float z) const
{
    const float s = -(z * kHeightScale);
    const NiPoint3& v = m_heightProjection;
    return NiPoint3(x + s * v.x, s * v.y, -y + s * v.z);
}

QMRenderCell QMWorldViewer::RenderToCell(const NiPoint3& point) const
{
    QMRenderCell cell;
    // Heights reach render space only through the height vector's y share, so y is divided by
    // that share as well as by the height scale; a cell height is whole, so it is rounded.
    const float lift = m_heightProjection.y != 0.0f ? m_heightProjection.y : 1.0f;
    cell.z = static_cast<int32_t>(std::lround(-(point.y * kInverseHeightScale) / lift));
    const float s = -(static_cast<float>(cell.z) * kHeightScale);
    cell.x = TruncateCell(point.x - m_heightProjection.x * s);
    cell.y = TruncateCell(-(point.z - m_heightProjection.z * s));
    return cell;
}

NiPointer<NiCamera> QMWorldViewer::CreateEffectCamera() const
{
    if (!NiIsInitialized())
    {
        return nullptr;
    }
    NiPointer<NiCamera> camera = new NiCamera;
    camera->SetViewPort(NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f));
    uint32_t width = 0;
    uint32_t height = 0;
    Shell().GetResolution(width, height);
    const float ratio = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    camera->SetViewFrustum(NiFrustum(-kEffectCameraHalfHeight * ratio, kEffectCameraHalfHeight * ratio,
                                     kEffectCameraHalfHeight, -kEffectCameraHalfHeight, kNearPlane, kFarPlane,
                                     true, 0.0f, 1.0f));
    camera->Update(0.0f, true);
    return camera;
}

void QMWorldViewer::PlaceEffectCamera(NiCamera* camera, const NiPoint3& point) const
{
    if (camera == nullptr || m_camera == nullptr)
    {
        return;
    }
    camera->SetTranslate(point + m_cameraOffset);
    camera->SetRotate(m_camera->GetRotate());
    camera->Update(0.0f, true);
}

void QMWorldViewer::GetViewportRect(float& left, float& right, float& top, float& bottom) const
{
    left = m_viewportRect[0];
    right = m_viewportRect[1];
    top = m_viewportRect[2];
    bottom = m_viewportRect[3];
}

std::shared_ptr<IQMObjectGraphics> QMWorldViewer::CreateSprite()
{
    return std::make_shared<QMObjectComponentSprite>();
}

std::shared_ptr<IQMObjectGraphics> QMWorldViewer::CreateFoliage()
{
    return std::make_shared<QMObjectComponentFoliage>();
}

std::shared_ptr<IQMObjectGraphics> QMWorldViewer::CreateAnimationTile()
{
    return std::make_shared<QMObjectComponentAnimationTile>();
}

std::shared_ptr<IQMObjectGraphics> QMWorldViewer::CreateAnimationMob()
{
    return std::make_shared<QMObjectComponentAnimationMob>();
}

std::shared_ptr<IQMObjectGraphics> QMWorldViewer::CreateAnimationCorpse(uint32_t animationFlag)
{
    return std::make_shared<QMObjectComponentAnimationCorpse>(animationFlag != 0 ? 1 : 0);
}

std::shared_ptr<IQMObjectLighting> QMWorldViewer::CreateLighting()
{
    return std::make_shared<QMObjectComponentLighting>();
}

std::shared_ptr<IQMObjectEffects> QMWorldViewer::CreateEffects()
{
    return std::make_shared<QMObjectComponentEffects>();
}

void QMWorldViewer::LockLayerExclusive(int32_t layer)
{
    QMSceneGraph::LockLayerExclusive(layer);
}

void QMWorldViewer::UnlockLayer(int32_t layer)
{
    QMSceneGraph::UnlockLayer(layer);
}

NiNode* QMWorldViewer::GetLayerRoot(int32_t layer)
{
    // The scene graph holds the roots until the layers are destroyed.
    return QMSceneGraph::GetLayer(layer);
}

void QMWorldViewer::GetViewportFractions(float& left, float& right, float& top, float& bottom) const
{
    if (m_camera == nullptr)
    {
        IWorldViewerAccess::GetViewportFractions(left, right, top, bottom);
        return;
    }
    const NiRect<float>& port = m_camera->GetViewPort();
    left = port.m_left;
    right = port.m_right;
    top = port.m_top;
    bottom = port.m_bottom;
}

bool QMWorldViewer::WorldPtToScreenPt(float x, float y, float z, float& screenX, float& screenY)
{
    return m_camera != nullptr && m_camera->WorldPtToScreenPt(NiPoint3(x, y, z), screenX, screenY);
}

void QMWorldViewer::GetViewport(float& left, float& right, float& top, float& bottom)
{
    GetViewportFractions(left, right, top, bottom);
}

void QMWorldViewer::PickUnderCursor(bool skip)
{
    if (m_target == nullptr)
    {
        return;
    }
    m_target->ClearTerrainPoints();
    m_target->ClearObjects();
    IWorldViewerShell& shell = Shell();
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    if (shell.IsCursorShown() && !skip && m_camera != nullptr && m_pick != nullptr &&
        shell.GetMousePosition(mouseX, mouseY))
    {
        const float x = static_cast<float>(mouseX);
        const float y = static_cast<float>(mouseY);
        if (x <= m_viewportRect[0] || x > m_viewportRect[1] || y <= m_viewportRect[2] ||
            y > m_viewportRect[3])
        {
            return;
        }
        NiPoint3 origin;
        NiPoint3 direction;
        if (m_camera->WindowPointToRay(mouseX, mouseY, origin, direction))
        {
            bool picked = false;
            {
                QMSceneGraph::LayerLock lock(QMSceneGraph::kLayerPick, false);
                m_pick->SetPickRoot(QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick));
                picked = m_pick->PickObjects(origin, direction);
            }
            bool circleHit = false;
            if (picked)
            {
                const std::shared_ptr<IQMObject> player = GetService<IWorldViewerWorld>().GetPlayer();
                const bool ignoreSelf = shell.GetIgnoreMouseActionsOnSelf();
                NiPick::Results& hits = m_pick->GetHitArray();
                for (uint32_t i = 0; i < hits.GetUsed(); ++i)
                {
                    const NiPick::Hit* const hit = hits.GetHit(i);
                    auto* const node =
                        hit != nullptr ? NiDynamicCast(QMCollisionNode, hit->m_spHitObject) : nullptr;
                    if (node == nullptr)
                    {
                        continue;
                    }
                    const float u = hit->m_kTexCoord.x;
                    const float v = hit->m_kTexCoord.y;
                    switch (node->GetKind())
                    {
                    case QMCollisionNode::kKindTerrain:
                    {
                        int32_t cellX = 0;
                        int32_t cellY = 0;
                        static_cast<QMTerrainCollisionNode*>(node)->GetHitCell(u, v, cellX, cellY);
                        m_target->AddTerrainPoint(cellX, cellY);
                        break;
                    }
                    case QMCollisionNode::kKindObject:
                    {
                        const std::shared_ptr<IQMObject> object =
                            static_cast<QMObjectCollisionNode*>(node)->GetObject();
                        if (object == nullptr || !object->HasComponent(kComponentGraphics) ||
                            !QMSceneGraph::IsObjectVisible(*object) || (ignoreSelf && object == player))
                        {
                            break;
                        }
                        const auto graphics = std::dynamic_pointer_cast<QMObjectComponentGraphics>(
                            object->GetComponent(kComponentGraphics));
                        if (graphics != nullptr && graphics->HitTest(u, v, 0))
                        {
                            m_target->AddObject(object);
                        }
                        break;
                    }
                    case QMCollisionNode::kKindStencil:
                        circleHit = circleHit || m_circleOfTransparency;
                        break;
                    default:
                        break;
                    }
                }
            }
            m_pick->GetHitArray().SetUsed(0);
            if (circleHit)
            {
                m_target->KeepCircleObjects();
            }
        }
    }
    IWorldViewerWorld& world = GetService<IWorldViewerWorld>();
    if (world.IsHouseCustomising() || m_target->GetTerrainPointCount() == 0)
    {
        return;
    }
    const QMTarget::TerrainPoint cell = m_target->GetTerrainPoint(0);
    int32_t z = world.GetTerrainZ(cell.x, cell.y);
    std::vector<std::shared_ptr<IQMObject>> contents;
    if (world.GetTileContents(cell.x, cell.y, contents))
    {
        for (const std::shared_ptr<IQMObject>& item : contents)
        {
            if (item != nullptr && item->GetPosition().z > z)
            {
                z = item->GetPosition().z;
            }
        }
    }
    world.MoveMultiPreview(cell.x, cell.y, z);
}

bool QMWorldViewer::WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) const
{
    if (m_camera == nullptr)
    {
        return false;
    }
    float sx = 0.0f;
    float sy = 0.0f;
    if (!m_camera->WorldPtToScreenPt(point, sx, sy))
    {
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    Shell().GetResolution(width, height);
    x = static_cast<int32_t>(static_cast<float>(width) * sx + 0.5f);
    y = static_cast<int32_t>((1.0f - sy) * static_cast<float>(height) + 0.5f);
    float uiWidth = 0.0f;
    float uiHeight = 0.0f;
    Shell().GetUiScreenSize(uiWidth, uiHeight);
    const WorldViewportSettings viewport = Shell().GetViewportSettings();
    const auto left = static_cast<int32_t>(uiWidth * viewport.left);
    const int32_t right = left + static_cast<int32_t>(uiWidth * viewport.width);
    const auto top = static_cast<int32_t>(uiHeight * viewport.top);
    const int32_t bottom = top + static_cast<int32_t>(uiHeight * viewport.height);
    return left <= x && x <= right && top <= y && y <= bottom;
}

uint64_t QMWorldViewer::GetFirstClickableObjectId() const
{
    if (m_target == nullptr)
    {
        return 0;
    }
    for (int32_t i = 0; i < m_target->GetObjectCount(); ++i)
    {
        const std::shared_ptr<IQMObject> object = m_target->GetObject(i);
        if (object != nullptr && object->IsServerObject())
        {
            return object->GetId();
        }
    }
    return 0;
}

QMWorldViewer* CreateWorldViewer()
{
    if (g_instance != nullptr)
    {
        return g_instance;
    }
    auto* const viewer = new QMWorldViewer;
    viewer->Init();
    ServiceSlot<IQMRenderingServices>::Install(viewer);
    ServiceSlot<IWorldViewerAccess>::Install(viewer);
    ServiceSlot<IHandlerWorldViewer>::Install(viewer);
    return viewer;
}

void DestroyWorldViewer()
{
    QMWorldViewer* const viewer = g_instance;
    if (viewer == nullptr)
    {
        return;
    }
    ServiceSlot<IQMRenderingServices>::Remove(viewer);
    ServiceSlot<IWorldViewerAccess>::Remove(viewer);
    ServiceSlot<IHandlerWorldViewer>::Remove(viewer);
    viewer->Shutdown();
    delete viewer;
}
