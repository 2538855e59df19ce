// The UI host's per-frame draw, as the render step sees it: the host draws the interface into
// the render target in use. The game interface installs its UI host (CorvelInterface) when it
// makes it and removes it before destroying it; nothing is installed before.
#pragma once

#include "core/static/ServiceSlot.h"

class IUiRenderHost
{
public:
    virtual ~IUiRenderHost() = default;
    virtual void Render() = 0;
};
// The installed host is `ServiceSlot<IUiRenderHost>::GetInstalled()`, or null.
