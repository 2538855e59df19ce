// Fuzz target for the legacy macro file: the input is the file's bytes. Whatever they hold, every
// macro taken in has a name of at most 129 characters (a line holds no more), and every macro
// closed by an end line has a step.
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionRegistry.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    static const bool ready = (qm_actions::CreateUserActionRegistry(), qm_actions::CreateMacroSystem(), true);
    (void)ready;
    qm_actions::MacroSystem& system = *qm_actions::GetMacroSystem();
    system.Clear();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    system.ImportLegacyMacroBytes(bytes);
    // Only the last macro can be left open (no end line after it), and only it may be empty.
    for (uint32_t i = 1; i <= system.GetNumMacros(); ++i)
    {
        const auto* macro =
            dynamic_cast<const qm_actions::QMUserActionMacro*>(system.GetMacroByIndex(i).get());
        if (macro == nullptr || macro->GetName().size() > 129 ||
            (i < system.GetNumMacros() && macro->GetNumActions() == 0))
            __builtin_trap();
    }
    return 0;
}
