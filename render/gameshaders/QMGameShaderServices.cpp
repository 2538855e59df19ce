// Sources of time, player position and zoom for the game's shaders.
#include "render/gameshaders/QMGameShaderServices.h"

#include "engine/core/math/NiPoint3.h"
#include "render/world/QMWorldViewer.h"
#include "world/objects/QMObjectManager.h"

namespace
{
QMGameShaderServices g_services;
} // namespace

void SetGameShaderServices(const QMGameShaderServices& services)
{
    g_services = services;
}

const QMGameShaderServices& GetGameShaderServices()
{
    return g_services;
}

float GetGameShaderRunningTime()
{
    return g_services.runningTime != nullptr ? g_services.runningTime() : 0.0f;
}

bool GetGameShaderPlayerPosition(NiPoint3& position)
{
    if (g_services.playerPosition != nullptr)
    {
        return g_services.playerPosition(position);
    }
    QMObjectManager* manager = GetObjectManager();
    if (manager == nullptr)
    {
        return false;
    }
    const QMObjectPtr player = manager->GetPlayer();
    if (player == nullptr)
    {
        return false;
    }
    position = player->GetWorldPosition();
    return true;
}

bool GetGameShaderViewerZoom(float& zoom)
{
    if (g_services.viewerZoom != nullptr)
    {
        return g_services.viewerZoom(zoom);
    }
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    if (viewer == nullptr)
    {
        return false;
    }
    zoom = viewer->GetZoom();
    return true;
}
