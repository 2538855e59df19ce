// The UI host's per-frame draw, as the render step sees it: the host draws the interface into
// the render target in use. Nothing is installed until the UI host exists.
#pragma once

class IUiRenderHost
{
public:
    virtual ~IUiRenderHost() = default;
    virtual void Render() = 0;
};

// The installed host (not owned), or null.
IUiRenderHost* GetUiRenderHost();
void SetUiRenderHost(IUiRenderHost* host);
