// The installed UI render host.
#include "ui/UiRenderHost.h"

namespace
{
IUiRenderHost* g_host = nullptr;
} // namespace

IUiRenderHost* GetUiRenderHost()
{
    return g_host;
}

void SetUiRenderHost(IUiRenderHost* host)
{
    g_host = host;
}
