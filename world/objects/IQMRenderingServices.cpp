// The installed world-viewer side of object rendering.
#include "world/objects/IQMRenderingServices.h"

#include <atomic>

namespace
{
std::atomic<IQMRenderingServices*> g_rendering{nullptr};
} // namespace

void SetRenderingServices(IQMRenderingServices* services)
{
    g_rendering.store(services);
}

IQMRenderingServices* GetRenderingServices()
{
    return g_rendering.load();
}
