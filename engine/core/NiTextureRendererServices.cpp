// The process-wide current renderer for textures and palettes.
#include "engine/core/NiTextureRendererServices.h"

#include <atomic>

namespace
{
std::atomic<NiTextureRendererServices*> s_current{nullptr};
}

NiTextureRendererServices* NiTextureRendererServices::GetCurrent()
{
    return s_current.load();
}

void NiTextureRendererServices::SetCurrent(NiTextureRendererServices* services)
{
    s_current.store(services);
}
