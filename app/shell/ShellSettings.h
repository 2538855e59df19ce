// The display settings the shell reads: resolution, full screen, window frame and the frame
// limit. A placeholder kept in one place until the user settings record takes it over.
#pragma once

#include <cstdint>

struct ShellDisplaySettings
{
    uint32_t fullScreenWidth = 1024;
    uint32_t fullScreenHeight = 768;
    uint32_t fullScreenDepth = 32;
    uint32_t windowedWidth = 1024;
    uint32_t windowedHeight = 768;
    uint32_t windowedDepth = 32;
    bool useFullScreen = false;
    bool showWindowFrame = true;
    // Frames per second for the main loop's limiter; 0 switches the limiter off.
    uint32_t framerateMax = 30;
};

// The one process-wide record; read by the window procedure, the main loop and the display code.
ShellDisplaySettings& GetShellDisplaySettings();
