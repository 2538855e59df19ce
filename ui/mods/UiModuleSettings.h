// A mod's per-user UI settings: whether it is enabled, the version last loaded, the messaging
// flag and the saved layout of each of its windows; read from and written to ModSettings.xml.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

class TiXmlElement;

namespace CorvUi
{
struct WindowAnchorSettings
{
    std::string point;
    std::string relativePoint;
    std::string relativeTo;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
};

struct WindowSettings
{
    std::string name;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    bool movable = false;
    float alpha = 1.0f;
    float fontAlpha = 1.0f;
    // The window's scale over the UI's global scale; 0 when the file gave none.
    float scale = 0.0f;
    bool showing = true;
    std::vector<WindowAnchorSettings> anchors;
};

struct UiModuleSettings
{
    bool enabled = false;
    std::string lastLoadedVersion;
    bool messagingEnabled = false;
    WindowAnchorSettings testAnchor; // read, never used or written
    std::map<std::string, WindowSettings> windows;
};

// Each reader changes only what its element holds, and nothing when the element lacks
// xmlVersion "1.0".
void ReadWindowAnchorSettings(const TiXmlElement& element, WindowAnchorSettings& settings);
void ReadWindowSettings(const TiXmlElement& element, WindowSettings& settings);
void ReadUiModuleSettings(const TiXmlElement& element, UiModuleSettings& settings);
// New elements (the caller links them in).
TiXmlElement WriteWindowAnchorSettings(const WindowAnchorSettings& settings);
TiXmlElement WriteWindowSettings(const WindowSettings& settings);
TiXmlElement WriteUiModuleSettings(const UiModuleSettings& settings);

// The text of a settings file parsed and read into the record; false (record unchanged) when it
// does not parse.
bool ReadSettingsText(UiModuleSettings& settings, std::string_view text);
// A loose file on disk only; false when it is missing or does not parse.
bool ReadSettingsFile(UiModuleSettings& settings, const char* path);
// Creates the folders along the path and replaces the file; false for a missing path or when
// the file could not be written (logged).
bool WriteSettingsFile(const UiModuleSettings& settings, const char* path);
} // namespace CorvUi
