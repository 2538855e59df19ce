// The display-mode calls that the application makes into the renderer glue: setting a mode
// (which creates the renderer on first use) and fitting a requested mode to the adapter.
// Until a renderer glue is installed there is no device: setting a mode fails and no mode is
// adjusted.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

class IDisplayModeControl
{
public:
    virtual ~IDisplayModeControl() = default;
    // Creates the renderer on first use, else changes its mode; false when no device results
    // (always, without a renderer glue).
    virtual bool SetDisplayMode(uint32_t /*width*/, uint32_t /*height*/, uint32_t /*depth*/,
                                bool /*fullScreen*/)
    {
        return false;
    }
    // May adjust the three values to a mode the adapter offers; true when the mode changed.
    // Without a renderer glue the mode stays as it is.
    virtual bool AdjustDisplayMode(uint32_t& /*width*/, uint32_t& /*height*/, uint32_t& /*depth*/,
                                   bool /*fullScreen*/, bool /*flag*/)
    {
        return false;
    }
};

// Through the installed control, `GetService<IDisplayModeControl>()`.
bool SetDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen);
bool AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen, bool flag);
