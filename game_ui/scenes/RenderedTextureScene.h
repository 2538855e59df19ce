// The base of the small 3-D scenes drawn into UI textures: a camera of its own, an off-screen
// render target of a size registered as a runtime UI texture under a name, and the rendering of a
// node through the camera into it. The texture stays valid across the application losing and
// regaining activation: on the application-activated event (0x2001E) the scene rebuilds its
// target and points its name at the new texture, then updates. Main thread only.
#pragma once

#include "engine/core/NiCamera.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/math/NiColor.h"

#include <cstdint>
#include <memory>
#include <string>

class BaseProcessorObj;
class NiAVObject;

namespace CorvUi
{
class Renderer;
} // namespace CorvUi

namespace qm_scenes
{
// The application became active again: render targets must be rebuilt.
constexpr uint32_t kApplicationActivatedEvent = 0x2001E;

class RenderedTextureScene
{
public:
    // A new camera and UI renderer; subscribed to the application-activated event.
    RenderedTextureScene();
    virtual ~RenderedTextureScene();
    RenderedTextureScene(const RenderedTextureScene&) = delete;
    RenderedTextureScene& operator=(const RenderedTextureScene&) = delete;

    // Slot 0: sets the scene up.
    virtual void Initialize() = 0;
    // Slot 1: once registered, a new texture of the stored size (the renderer's default formats)
    // with its target, set under the name so that the windows showing it take the new one.
    virtual void Refresh();
    // Slot 2: draws the scene.
    virtual void Update() = 0;
    // Slot 3: a hook that does nothing here.
    virtual void Hook(uint32_t /*value*/) {}

    // Stores name and size, makes the texture (32-bit true colour, smooth alpha, no mipmaps) and
    // its target with the renderer's default depth buffer, or a compatible one where the default
    // does not fit, and registers the texture under the name (replacing it after the first
    // time). False, nothing registered, without a renderer or when either cannot be made.
    bool CreateRenderTarget(const std::string& name, uint32_t width, uint32_t height);
    // Draws the node (null: only clears to the clear colour) through the camera into the target,
    // inside an off-screen frame when no frame is open; the renderer's background colour is put
    // back afterwards.
    void RenderScene(NiAVObject* node);

    NiCamera* GetCamera() const { return m_camera; }
    const std::string& GetTextureName() const { return m_name; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    NiRenderedTexture* GetTexture() const { return m_texture; }
    NiRenderTargetGroup* GetTargetGroup() const { return m_targetGroup; }
    bool IsRegistered() const { return m_registered; }
    const NiColorA& GetClearColor() const { return m_clearColor; }
    CorvUi::Renderer* GetUiRenderer() const { return m_uiRenderer.get(); }

protected:
    void SetClearColor(const NiColorA& color) { m_clearColor = color; }

private:
    // The target group of the texture's colour buffer and a depth buffer; false without one.
    bool MakeTargetGroup(NiRenderer& renderer);

    std::string m_name;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    NiRenderTargetGroupPtr m_targetGroup;
    NiRenderedTexturePtr m_texture;
    NiCameraPtr m_camera;
    NiColorA m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    // The renderer's background colour while a render is under way.
    NiColorA m_savedBackground{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_registered = false;
    std::unique_ptr<CorvUi::Renderer> m_uiRenderer;
    std::unique_ptr<BaseProcessorObj> m_activationHandler;
    bool m_subscribed = false;
};
} // namespace qm_scenes
