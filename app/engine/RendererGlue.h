// The one renderer of the process: its creation in the main window with a fallback to the
// software rasteriser and a minimum-capability test, display-mode changes and fitting, and the
// render step of every main-loop pass.
#pragma once

#include <cstdint>
#include <functional>

class NiDX9Renderer;

// What the renderer glue asks of the world outside it; tests replace each part.
struct RendererGlueHooks
{
    // Shows a message box owned by the desktop; kind MB_OK or MB_OKCANCEL; answers IDOK or IDCANCEL.
    std::function<int(const char* text, const char* caption, uint32_t kind)> messageBox;
    // Ends the process with the code. A test's hook may return: the caller then gives up.
    std::function<void(int code)> exitProcess;
    // The desktop size of the first display.
    std::function<void(int& width, int& height)> desktopSize;
};

// The installed hooks (the real ones until a test sets others); Reset restores the real ones.
RendererGlueHooks& GetRendererGlueHooks();
void ResetRendererGlueHooks();

// Message texts of renderer creation.
inline constexpr const char* kSoftwareFallbackText =
    "Could not create hardware renderer. Click OK to try software emulation. Please note this will "
    "seriously degrade performance.";
inline constexpr const char* kSoftwareFallbackCaption = "WARNING!";
inline constexpr const char* kNoRendererText =
    "Could not create game renderer. Please verify that your video card meets the minimum hardware "
    "requirements and that you have the latest drivers installed.";
inline constexpr const char* kMinimumRequirementsText =
    "Video card failed to meet minimum requirements. Please verify that your hardware meets the "
    "minimum requirements and that you have the latest drivers installed.";
inline constexpr const char* kShuttingDownCaption = "Error: Shutting down";
inline constexpr int kRendererExitCode = -1;

// The renderer this glue holds a reference on, or null.
NiDX9Renderer* GetGlueRenderer();
// Drops the glue's reference (engine shutdown).
void ReleaseRenderer();

// Creates the renderer (hardware, then the software fallback when the user agrees) and tests its
// capabilities; on failure shows the boxes and ends the process. False when no usable renderer
// results (only reached when the exit hook returns).
bool CreateRenderer();
// Creates the renderer on first use, else changes its mode.
bool SetRendererDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen);
bool ChangeRendererMode(uint32_t width, uint32_t height, bool fullScreen);
// Fits a requested mode to the display-mode list, the device and the desktop; true when a value
// changed.
bool AdjustRendererDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen,
                               bool limitToDevice);

// Installs the functions above as the application's display-mode control.
void InstallRendererDisplayModeControl();
void RemoveRendererDisplayModeControl();

// One render step; the count of displayed frames grows on each successful display.
void RenderFrame();
uint32_t GetDisplayedFrameCount();
