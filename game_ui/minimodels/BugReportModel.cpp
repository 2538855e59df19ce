// The bug-report categories and the report message.
#include "game_ui/minimodels/BugReportModel.h"

#include "files/gamedata/GameData.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/PlayerRequests.h"
#include "game_ui/minimodels/MiniModelFields.h"
#include "net/core/QMNetMessage.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"

#include <cmath>

namespace qm_minimodels
{
namespace
{
constexpr uint8_t kBugReportMessage = 0xE0;
constexpr int32_t kBugReportCategoryCount = 15;
constexpr size_t kLanguageCodeBytes = 4;
constexpr size_t kCustomUiNameBuffer = 32;

std::u16string BugCategoryName(int32_t textId)
{
    LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetCurrentLanguageString(static_cast<uint32_t>(textId))
                               : std::u16string();
}

std::string ActiveCustomUiName()
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    char name[kCustomUiNameBuffer] = {};
    if (host == nullptr || !host->MakeVariablePath(0, path, "SystemData.Settings.Interface.customUiName") ||
        !host->ReadString(path, name, sizeof(name)))
        return std::string();
    return std::string(name);
}

int SendBugReportFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    LuaData category;
    LuaData text;
    category.SetNumber(0.0);
    text.SetWString(u"");
    if (host == nullptr || !host->GetParameters2(state, category, text, &SendBugReportFunction))
        return 0;
    SendBugReport(category.GetNumber(), text.GetWString());
    return 0;
}
} // namespace

bool CMM_BugReport::WriteData(uint32_t /*id*/)
{
    WriteSignedField(m_path, "bugTitleId", 0);
    for (int32_t number = 1; number <= kBugReportCategoryCount; ++number)
    {
        const BugReportRecord* record = FindBugReportRecord(static_cast<uint32_t>(number));
        if (record == nullptr || !m_path.AppendIndex(number))
            continue;
        WriteWStringField(m_path, "flagName", BugCategoryName(record->nameTextId));
        WriteSignedField(m_path, "serverId", record->serverId);
        m_path.RemoveLast();
    }
    WriteUnsignedField(m_path, "numFlag", static_cast<uint32_t>(kBugReportCategoryCount));
    return true;
}

uint16_t BugReportCategory(double category)
{
    return ScriptNumberLowBits<uint16_t>(category).value_or(0);
}

std::u16string BuildBugReportText(std::string_view customUiName, std::u16string_view text)
{
    if (customUiName.empty())
        customUiName = "Default";
    std::u16string report = u"[Custom UI: ";
    for (const char c : customUiName)
        report.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    report += u"] ";
    report.append(text);
    if (report.size() > kBugReportTextUnits)
        report.resize(kBugReportTextUnits);
    return report;
}

std::shared_ptr<QMNetMessageSend> BuildBugReportMessage(std::string_view languageCode, uint16_t category,
                                                        std::u16string_view report)
{
    QMNetMessageSendPtr message = CreateGameMessage(kBugReportMessage, true);
    if (!message)
        return nullptr;
    const size_t codeBytes =
        languageCode.size() < kLanguageCodeBytes ? languageCode.size() : kLanguageCodeBytes;
    message->WriteBytes(static_cast<uint32_t>(kLanguageCodeBytes), languageCode.data(),
                        static_cast<uint32_t>(codeBytes));
    message->WriteUInt16(category);
    message->WriteWideString(std::u16string(report), kBugReportTextUnits);
    return message;
}

bool SendBugReport(double category, std::u16string_view text)
{
    LanguageSettings* language = GetLanguageSettings();
    const std::string code = language != nullptr ? language->GetLanguageCode() : std::string();
    return SendGameMessage(BuildBugReportMessage(code, BugReportCategory(category),
                                                 BuildBugReportText(ActiveCustomUiName(), text)));
}

void RegisterBugReportLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("SendBugReport", &SendBugReportFunction);
}
} // namespace qm_minimodels
