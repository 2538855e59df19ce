// The installed display-mode control.
#include "app/engine/DisplayModeControl.h"

namespace
{

IDisplayModeControl* g_control = nullptr;

} // namespace

IDisplayModeControl* GetDisplayModeControl()
{
    return g_control;
}

void SetDisplayModeControl(IDisplayModeControl* control)
{
    g_control = control;
}

bool SetDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen)
{
    return g_control != nullptr && g_control->SetDisplayMode(width, height, depth, fullScreen);
}

bool AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen, bool flag)
{
    return g_control != nullptr && g_control->AdjustDisplayMode(width, height, depth, fullScreen, flag);
}
