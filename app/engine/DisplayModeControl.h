// The display-mode calls that the application makes into the renderer glue: setting a mode
// (which creates the renderer on first use) and fitting a requested mode to the adapter.
// Until a renderer glue is installed there is no device: setting a mode fails and no mode is
// adjusted.
#pragma once

#include <cstdint>

class IDisplayModeControl
{
public:
    virtual ~IDisplayModeControl() = default;
    // Creates the renderer on first use, else changes its mode; false when no device results.
    virtual bool SetDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen) = 0;
    // May adjust the three values to a mode the adapter offers; true when the mode changed.
    virtual bool AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen,
                                   bool flag) = 0;
};

// The installed control (not owned), or null.
IDisplayModeControl* GetDisplayModeControl();
void SetDisplayModeControl(IDisplayModeControl* control);

// Through the installed control; without one, SetDisplayMode answers false and
// AdjustDisplayMode leaves the mode as it is and answers false.
bool SetDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen);
bool AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen, bool flag);
