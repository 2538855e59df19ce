// What textures and palettes ask of the current renderer: making a source texture's renderer
// data, hearing of new palette colours, and reading or deleting the renderer's per-texture record,
// whose class belongs to the renderer. The renderer installs itself here while it is current.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

class NiPalette;
class NiScreenTexture;
class NiSourceCubeMap;
class NiSourceTexture;
class NiTextureRendererData;

class NiTextureRendererServices
{
public:
    virtual ~NiTextureRendererServices() = default;

    // True when the texture has renderer data afterwards.
    virtual bool CreateSourceTextureRendererData(NiSourceTexture* texture) = 0;
    virtual void NotifyPalette(NiPalette* palette) = 0;
    virtual uint32_t GetRendererDataWidth(const NiTextureRendererData* data) const = 0;
    virtual uint32_t GetRendererDataHeight(const NiTextureRendererData* data) const = 0;
    virtual void DeleteRendererData(NiTextureRendererData* data) = 0;
    // Cube maps and screen textures; a renderer that does not draw them refuses or ignores them.
    virtual bool CreateSourceCubeMapRendererData(NiSourceCubeMap*) { return false; }
    virtual void RenderScreenTexture(NiScreenTexture*) {}
    virtual void PurgeScreenTextureRendererData(NiScreenTexture*) {}
};
// The current renderer's services are `ServiceSlot<NiTextureRendererServices>::GetInstalled()`:
// null when no renderer exists.
