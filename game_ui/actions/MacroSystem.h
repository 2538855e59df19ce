// The player's macros: one ordered list per character in play, each macro with an id from 1 to
// 999 that positions do not change. It gives ids, loads and saves the list with the character
// settings, runs the macro a pressed key binding names, answers the scripts (and the user-action
// look-ups, as hotbar 1001) and takes in the legacy macro file on request. A process-wide
// singleton from the interface's start to its shutdown. Main thread only.
#pragma once

#include "game_ui/actions/MacroKeyBinding.h"
#include "game_ui/actions/QMUserAction.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LuaScriptHost;
class TiXmlElement;

namespace qm_actions
{
class QMUserActionMacro;

// The hotbar id the scripts use for the macro list (SystemData.MacroSystem.STATIC_MACRO_ID).
constexpr int32_t kStaticMacroId = 1001;
// The UI event that announces a changed or deleted macro.
constexpr uint32_t kEventMacroChanged = 0x10009;
// Macro ids run from 1 to this.
constexpr uint32_t kMaxMacroId = 999;

class MacroSystem
{
public:
    MacroSystem() = default;
    MacroSystem(const MacroSystem&) = delete;
    MacroSystem& operator=(const MacroSystem&) = delete;

    // Registers the script functions and publishes the macro list's hotbar id, on the script
    // variable host when there is one.
    void Initialize();
    void RegisterLuaFunctions(LuaScriptHost& host) const;

    uint32_t GetNumMacros() const { return static_cast<uint32_t>(m_macros.size()); }
    // 1-based; empty for 0 or past the end.
    const UserActionPtr& GetMacroByIndex(uint32_t position) const;
    // The first in list order; empty when none.
    UserActionPtr GetMacroById(uint32_t id) const;
    // 1-based; 0 when none.
    uint32_t GetMacroIndexById(uint32_t id) const;
    // The smallest id from 1 to 999 no macro has; 0 when all are taken.
    uint32_t NextFreeMacroId() const;
    // Appends an empty macro with the next free id; returns the new count (its position).
    uint32_t AddMacro();
    // Removes the macro at that position and announces its id; nothing for 0 or past the end.
    void DeleteMacro(uint32_t position);
    // Sets WindowData.UpdateInstanceId to the id and raises MACRO_CHANGED at once.
    void NotifyMacroChanged(uint32_t id) const;
    // The first macro in list order bound to that key combination.
    std::shared_ptr<QMUserActionMacro> FindMacroByBinding(const MacroKeyBinding& binding) const;
    // Starts the bound macro, if any, through the user-action registry.
    void ExecuteBinding(const MacroKeyBinding& binding) const;
    // Appends the saved macros of a "Macros" element; other children and types are skipped.
    void Load(const TiXmlElement& element);
    // One "UserAction" child per macro, in list order.
    void Save(TiXmlElement& element) const;
    // Releases every macro (the end of play, the shutdown).
    void Clear() { m_macros.clear(); }

    // Whether the character in play has a legacy macro file that opens.
    bool DoLegacyMacrosExist() const;
    // Appends one macro per macro of the legacy file; the file is only read.
    void ImportLegacyMacros();
    // Appends at most one step for a legacy command word and its parameter text.
    static void ConvertLegacyMacroLine(std::u16string_view word, std::u16string_view parameter,
                                       QMUserActionMacro& macro);
    // The same import from the legacy file's bytes.
    void ImportLegacyMacroBytes(std::string_view bytes);

private:
    std::vector<UserActionPtr> m_macros;
};

// The singleton; null before the interface starts and after it shuts down.
MacroSystem* GetMacroSystem();
// Makes the singleton with an empty list when there is none and plugs its list into the
// user-action look-ups.
MacroSystem& CreateMacroSystem();
// Empties and destroys the singleton and unplugs its list.
void DestroyMacroSystem();
} // namespace qm_actions
