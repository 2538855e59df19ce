// The base of the small 3-D scenes drawn into UI textures: a camera, a render target of a size
// published as a UI texture under a name, and the rendering of a node through the camera into
// it. Who publishes the texture to the UI is installed in its slot (IUiTexturePublisher); without
// one the target is made and drawn but no window can show it (STANDINS.md). Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/math/NiColor.h"

#include <cstdint>
#include <string>

class NiAVObject;
class NiTexture;

namespace qm_scenes
{
// The UI's runtime textures by name.
class IUiTexturePublisher
{
public:
    virtual ~IUiTexturePublisher() = default;
    virtual void AddTexture(const std::string& name, NiTexture* texture) = 0;
    virtual void RemoveTexture(const std::string& name) = 0;
};
// The publisher is `ServiceSlot<qm_scenes::IUiTexturePublisher>::GetInstalled()`, null until the
// UI installs one.

class RenderedTextureScene
{
public:
    RenderedTextureScene();
    virtual ~RenderedTextureScene();
    RenderedTextureScene(const RenderedTextureScene&) = delete;
    RenderedTextureScene& operator=(const RenderedTextureScene&) = delete;

    // Slots 0-3: set the scene up, draw it, and two hooks that do nothing here.
    virtual void Create() = 0;
    virtual void Render() = 0;
    virtual void Hook2() {}
    virtual void Hook3() {}

    // Makes the target and publishes it; false (nothing published) without a renderer or when
    // the renderer cannot make it.
    bool CreateRenderTarget(const std::string& name, uint32_t width, uint32_t height);
    // Draws the node (null: only clears) through the camera into the target.
    void RenderScene(NiAVObject* node);

    NiCamera* GetCamera() const { return m_camera; }
    const std::string& GetTextureName() const { return m_name; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    NiRenderedTexture* GetTexture() const { return m_texture; }
    bool IsPublished() const { return m_published; }

protected:
    NiColorA m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};

private:
    std::string m_name;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    NiCameraPtr m_camera;
    NiRenderedTexturePtr m_texture;
    NiRenderTargetGroupPtr m_targetGroup;
    bool m_published = false;
};
} // namespace qm_scenes
