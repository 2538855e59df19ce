// Interface windows managed by name: the list of installed custom user interfaces, windows made
// from a template once per game object ("<template>_<id>"), and the paperdoll window of each
// character whose paperdoll the server opens, with the windows the character settings remember.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class LuaScriptHost;

namespace CorvUi
{
class Window;
} // namespace CorvUi

namespace qm_interface
{
constexpr const char* kCustomUiFolder = "UserInterface";
constexpr const char* kPaperdollTemplate = "PaperdollWindow";
constexpr const char* kSkillsTrackerWindow = "SkillsTrackerWindow";
constexpr uint8_t kPaperdollFlagged = 0x02;

// SystemData.CustomUIList: the empty name (the standard interface), then every folder under the
// custom UI folder whose name does not begin with a dot. A customUiName that names none of them
// (letter case aside) is reset to empty.
void BuildCustomUIList(const std::filesystem::path& folder = kCustomUiFolder);
// UpdateCustomUI(name).
void RegisterWindowLuaFunctions(LuaScriptHost& host);

// "<template>_<id>" from the template under the root, hidden at once (the caller shows it when
// it is ready); SystemData.DynamicWindowId holds the id only while it is built. Null when the
// template made nothing.
CorvUi::Window* CreateNumberedWindow(int32_t id, const std::string& templateName);
CorvUi::Window* FindNumberedWindow(int32_t id, const std::string& templateName);
std::string NumberedWindowName(int32_t id, const std::string& templateName);

// Opens the paperdoll window of a known object ("PaperdollWindow<id>" from the template
// "PaperdollWindow"), or toggles it when it is open, and keeps the server's flags for it.
void OpenPaperdollWindow(uint64_t objectId, const std::string& name, uint8_t flags);
// Destroys the object's paperdoll window and forgets its flags.
void ClosePaperdollWindow(uint64_t objectId);
// Forgets the flags only, the window untouched.
void ForgetPaperdoll(uint64_t objectId);
bool IsPaperdollOpen(uint64_t objectId);
// Open, with flag 0x02 set.
bool IsPaperdollFlagged(uint64_t objectId);
std::string PaperdollWindowName(uint64_t objectId);
void ClearOpenPaperdolls();

// Remembered windows: the player's id when the player's paperdoll is open; the names of the
// root's children named "SkillsTrackerWindow"; and, for a stored list, TOGGLE_SKILLS_TRACKER_WINDOW
// queued once per such name.
std::vector<uint64_t> GetOpenPlayerPaperdoll(uint64_t playerId);
std::vector<std::string> GetOpenSkillsTracker();
void RestoreSkillsTracker(const std::vector<std::string>& names);
} // namespace qm_interface
