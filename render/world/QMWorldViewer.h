// The game's view of the world: one process-wide object that owns the orthographic world camera
// following the player, the zoom and the world viewport, the scene layers (through
// QMSceneGraph) and the player's circle-of-transparency, death and fade-to-death effects. It
// empties the old facet's layers on a facet change and takes the server's world art mode.
// The login state creates and initialises it; the play state updates it once per frame; leaving
// play or shutting down runs Shutdown and deletes it. Main thread only.
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiPointer.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"
#include "game/handlers/HandlerServices.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/QMShaderOverrideSorter.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectServices.h"

#include <cstdint>
#include <memory>
#include <optional>

class IQMEffect;
class NiPick;
class QMNetMessageReceive;
class QMTarget;

// Events the viewer subscribes to; the facet change and the clear-world event have an effect.
constexpr uint32_t kFacetChangeEventId = 0x30002;
constexpr uint32_t kClearWorldEventId = 0x2001F;
constexpr uint32_t kWorldViewerIgnoredEventIds[] = {0x30004, 0x2001E};
constexpr uint32_t kViewportChangedEventId = 0x20021;
constexpr uint8_t kWorldArtModeMessageId = 0xBC;
constexpr uint32_t kWorldArtModeSound = 581;
constexpr uint8_t kWorldArtModeWithSound = 4;

// Render-space length of one height unit, and its inverse.
constexpr float kHeightScale = 0.12856454f;
constexpr float kInverseHeightScale = 7.7781944f;

constexpr float kDefaultZoom = 16.0f;
constexpr float kMinZoom = 9.0f;
constexpr float kMaxZoom = 26.0f;

struct QMRenderCell
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

class QMWorldViewer final : public BaseProcessorObj,
                            public IQMRenderingServices,
                            public IWorldViewerAccess,
                            public IHandlerWorldViewer
{
public:
    QMWorldViewer();
    ~QMWorldViewer() override;
    QMWorldViewer(const QMWorldViewer&) = delete;
    QMWorldViewer& operator=(const QMWorldViewer&) = delete;

    static QMWorldViewer* GetInstance();

    // Subscriptions, camera, layers and effects manager; always true.
    bool Init();
    // Undoes Init (waiting for object and chunk builds first); always true.
    bool Shutdown();

    // The facet change; every other event is ignored.
    void HandleEvent(Event& event) override;
    // Message 0xBC: the world art mode.
    void OnWorldArtModeMessage(std::shared_ptr<QMNetMessageReceive> message);
    // Puts the player's and the circle of transparency's pick nodes back into the pick layer.
    void ReattachPickNodes();

    void CreatePlayerStencilEffect(const std::shared_ptr<IQMObject>& player);
    void StartFadeToDeathEffect();
    void StartDeathEffect();

    // Draws the world's layers with the camera inside an open frame; false, drawing nothing,
    // without a renderer or while its device is lost.
    bool RenderWorld(NiCamera* camera);
    // Once a play frame: empties the target list and, unless skipped (the mouse over a window of
    // the interface) or outside the viewport, fills it with what lies under the mouse, nearest
    // first; then moves the multi placement preview to the first terrain cell hit.
    void PickUnderCursor(bool skip);
    // The render-space point in window pixels; true when it lies within the viewport (edges
    // included). False without a camera or behind it.
    bool WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) const;
    // The objects and terrain cells under the mouse; null before Init.
    const std::shared_ptr<QMTarget>& GetTarget() const { return m_target; }
    NiPick* GetPick() const { return m_pick.get(); }
    // The id of the first object under the mouse that a click reaches (one the server announced);
    // 0 when there is none.
    uint64_t GetFirstClickableObjectId() const;

    // The depth pre-pass sorter; null before Init and after Shutdown.
    QMShaderOverrideSorter* GetOverrideSorter() const { return m_spOverrideSorter; }
    // The texture manager the game's art loads through; null before Init and after Shutdown.
    TextureManager* GetTextureManager() const { return m_pkTextureManager.get(); }

    // Camera and viewport.
    bool CreateCamera();
    bool ApplyZoomFrustum();
    bool ApplyViewportRect();
    bool Update(float elapsedSeconds);
    // 1.0 zooms in, -1.0 out, 0 stops.
    void SetZoomRate(float rate) { m_zoomRate = rate; }
    float GetZoomRate() const { return m_zoomRate; }
    // Sets the zoom clamped to 9..26 and applies the frustum.
    void SetZoom(float zoom);
    void ResetZoom() { SetZoom(kDefaultZoom); }
    // The play state's entry: the zoom of the CameraZoom setting.
    void ApplyZoomSetting();
    float GetZoom() const { return m_zoom; }

    NiPoint3 CellToRender(float x, float y, float z) const;
    QMRenderCell RenderToCell(const NiPoint3& point) const;
    NiPointer<NiCamera> CreateEffectCamera() const;
    void PlaceEffectCamera(NiCamera* camera, const NiPoint3& point) const;

    NiCamera* GetCamera() const { return m_camera; }
    const NiPoint3& GetViewDirection() const { return m_viewDirection; }
    const NiPoint3& GetCameraOffset() const { return m_cameraOffset; }
    const NiPoint3& GetHeightProjection() const { return m_heightProjection; }
    const NiMatrix3& GetBillboardRotation() const { return m_billboardRotation; }
    // Window pixels: left, right, top, bottom.
    void GetViewportRect(float& left, float& right, float& top, float& bottom) const;
    int32_t GetCurrentFacet() const { return m_currentFacet; }
    bool GetCircleOfTransparency() const { return m_circleOfTransparency; }
    void SetCircleOfTransparency(bool enabled) { m_circleOfTransparency = enabled; }
    const std::shared_ptr<IQMEffect>& GetStencilEffect() const { return m_stencilEffect; }
    const std::shared_ptr<IQMEffect>& GetDeathEffect() const { return m_deathEffect; }
    const std::shared_ptr<IQMEffect>& GetFadeToDeathEffect() const { return m_fadeToDeathEffect; }

    // IQMRenderingServices: the rendering components of each kind of world object.
    std::shared_ptr<IQMObjectGraphics> CreateSprite() override;
    std::shared_ptr<IQMObjectGraphics> CreateFoliage() override;
    std::shared_ptr<IQMObjectGraphics> CreateAnimationTile() override;
    std::shared_ptr<IQMObjectGraphics> CreateAnimationMob() override;
    std::shared_ptr<IQMObjectGraphics> CreateAnimationCorpse(uint32_t animationFlag) override;
    std::shared_ptr<IQMObjectLighting> CreateLighting() override;
    std::shared_ptr<IQMObjectEffects> CreateEffects() override;
    void LockLayerExclusive(int32_t layer) override;
    void UnlockLayer(int32_t layer) override;
    NiNode* GetLayerRoot(int32_t layer) override;
    void StartDeathEffects() override { StartDeathEffect(); }
    // Stops the fade (unless it already stopped) and the death effect and lets them go.
    void StopDeathEffects() override;
    void AttachStencilEffect(const std::shared_ptr<IQMObject>& player) override
    {
        CreatePlayerStencilEffect(player);
    }
    bool GetShowHidden() const override { return false; }

    // IWorldViewerAccess.
    NiPoint3 GetHeightAxis() const override { return m_heightProjection; }
    NiPoint3 GetDepthBias() const override { return m_viewDirection; }
    void GetViewportFractions(float& left, float& right, float& top, float& bottom) const override;

    // IHandlerWorldViewer.
    bool WorldPtToScreenPt(float x, float y, float z, float& screenX, float& screenY) override;
    void GetViewport(float& left, float& right, float& top, float& bottom) override;

private:
    void UpdatePlayerCell(IQMObject& player);

    int32_t m_currentFacet = 0;
    NiPoint3 m_viewDirection;
    NiPoint3 m_cameraOffset;
    NiPoint3 m_heightProjection;
    NiMatrix3 m_cameraRotation;
    NiMatrix3 m_billboardRotation;
    QMRenderCell m_lastPlayerCell;
    std::shared_ptr<IQMEffect> m_fadeToDeathEffect;
    std::shared_ptr<IQMEffect> m_deathEffect;
    std::shared_ptr<IQMEffect> m_stencilEffect;
    NiPointer<NiCamera> m_camera;
    QMShaderOverrideSorterPtr m_spOverrideSorter;
    std::unique_ptr<NiPick> m_pick;
    std::shared_ptr<QMTarget> m_target;
    std::unique_ptr<TextureManager> m_pkTextureManager;
    float m_zoom = kDefaultZoom;
    float m_zoomRate = 0.0f;
    float m_viewportRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_circleOfTransparency = true;
    std::optional<uint8_t> m_worldArtMode;
    bool m_subscribed = false;
};

// The camera's height over width in pixels of the viewport (0.75 at start).
float GetWorldCameraAspect();
// 1 fixed-function sprites, 2 HLSL sprites; set by Init.
int32_t GetSpriteShaderMode();
// Init sets it from the class of the sprite shader the library gives.
void SetSpriteShaderMode(int32_t mode);
// The last mode of message 0xBC (1 at start), read by the tile art substitution.
uint8_t GetWorldArtMode();

// The login state's creation: makes the viewer when none exists, runs Init and installs it as
// the objects' rendering services and world viewer and as the handlers' world viewer.
QMWorldViewer* CreateWorldViewer();
// Leaving play and shutting down: uninstalls the viewer, runs Shutdown and deletes it; nothing
// without a viewer.
void DestroyWorldViewer();
