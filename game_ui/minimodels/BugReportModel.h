// The bug-report window's categories and the report it sends (message 0xE0): the language code,
// the category's low 16 bits and 1000 UTF-16 units of text behind the custom-UI prefix.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

#include <memory>
#include <string>
#include <string_view>

class LuaScriptHost;
class QMNetMessageSend;

namespace qm_minimodels
{
// Written on the first registration only; nothing pushes it.
class CMM_BugReport final : public CMiniModelType
{
public:
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50010; }
    const char* GetName() const override { return "BugReport"; }
    uint32_t GetTypeId() const override { return kModelBugReport; }
};

inline constexpr uint32_t kBugReportTextUnits = 1000;

// The category as sent: the number truncated toward zero, its low 16 bits (70000 gives 4464,
// -1 gives 65535); 0 for a value that is not a finite number.
uint16_t BugReportCategory(double category);
// "[Custom UI: <name>] <text>", cut to 1000 units; "Default" stands for an empty name. The text
// keeps its UTF-16 units, so reports in any language arrive as typed.
std::u16string BuildBugReportText(std::string_view customUiName, std::u16string_view text);
// Message 0xE0 of the report; the code is cut to 4 bytes.
std::shared_ptr<QMNetMessageSend> BuildBugReportMessage(std::string_view languageCode, uint16_t category,
                                                        std::u16string_view report);
// Builds the report with the current language's code and the active custom UI's name
// (SystemData.Settings.Interface.customUiName) and sends it; false, the report dropped, without
// a game connection.
bool SendBugReport(double category, std::u16string_view text);

// SendBugReport(category, text).
void RegisterBugReportLuaFunctions(LuaScriptHost& host);
} // namespace qm_minimodels
