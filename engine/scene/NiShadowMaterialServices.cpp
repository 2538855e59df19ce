// The installed shadow-material services: one process-wide pointer, null until installed.
#include "engine/scene/NiShadowMaterialServices.h"

#include <atomic>

namespace
{
std::atomic<NiShadowMaterialServices*> s_services{nullptr};
} // namespace

NiShadowMaterialServices* NiShadowMaterialServices::Get()
{
    return s_services.load();
}

void NiShadowMaterialServices::Set(NiShadowMaterialServices* services)
{
    s_services.store(services);
}
