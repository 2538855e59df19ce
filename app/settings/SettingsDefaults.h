// Putting the settings record into a known state: every default, the per-character defaults of
// the modern or legacy flavour, and the lower quality chosen for weak machines on a first run.
#pragma once

#include <cstdint>

// What the first run looks at. The start-up fills the video memory and the pixel shader version
// from the adapter report; the defaults describe a capable adapter for callers without one.
struct HardwareFacts
{
    static constexpr uint64_t kDefaultVideoMemoryBytes = uint64_t{256} << 20;
    static constexpr uint32_t kDefaultPixelShaderMajor = 3;

    uint64_t physicalMemoryBytes = 0;
    uint64_t videoMemoryBytes = kDefaultVideoMemoryBytes;
    uint32_t pixelShaderMajor = kDefaultPixelShaderMajor;
    // The processor clock the system probe measured, in kHz.
    uint32_t processorClockKHz = 0;
};

// Every field to its default; with apply, changed settings are also pushed to the scripts and
// applied to the display, viewport, sound and interface.
void ResetSettingsToDefaults(bool apply);
// The per-character fields, with the key bindings of the chosen flavour.
void ResetCharacterSettingsToDefaults(bool legacy);
// Lowers memory and quality settings on weak machines; called once when no valid file was read.
void ChooseSettingsByHardware(const HardwareFacts& hardware);
