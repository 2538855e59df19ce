// The display-mode calls through the installed control.
#include "app/engine/DisplayModeControl.h"

bool SetDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen)
{
    return GetService<IDisplayModeControl>().SetDisplayMode(width, height, depth, fullScreen);
}

bool AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen, bool flag)
{
    return GetService<IDisplayModeControl>().AdjustDisplayMode(width, height, depth, fullScreen, flag);
}
