// Sources of time, player position and zoom for the game's shaders.
#include "render/gameshaders/QMGameShaderServices.h"

#include "core/static/ServiceSlot.h"
#include "engine/core/math/NiPoint3.h"
#include "render/world/QMWorldViewer.h"
#include "world/objects/QMObjectManager.h"

bool IGameShaderSources::PlayerPosition(NiPoint3& position)
{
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

bool IGameShaderSources::ViewerZoom(float& zoom)
{
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    if (viewer == nullptr)
    {
        return false;
    }
    zoom = viewer->GetZoom();
    return true;
}

float GetGameShaderRunningTime()
{
    return GetService<IGameShaderSources>().RunningTime();
}

bool GetGameShaderPlayerPosition(NiPoint3& position)
{
    return GetService<IGameShaderSources>().PlayerPosition(position);
}

bool GetGameShaderViewerZoom(float& zoom)
{
    return GetService<IGameShaderSources>().ViewerZoom(zoom);
}
