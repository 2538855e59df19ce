// The speech family: its factories, the pet and boat phrases and the speech script functions.
#include "game_ui/actions/SpeechActionFamily.h"

#include "files/strings/LanguageSettings.h"
#include "game_ui/actions/ChatLineChannels.h"
#include "game_ui/actions/QMUserActionPetBoatCommands.h"
#include "game_ui/actions/SpeechKeywordTable.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"

#include <lua.hpp>

#include <iterator>
#include <map>
#include <utility>

namespace qm_actions
{
namespace
{
using qm_interface::TruncateScriptNumber;

constexpr SpokenCommandRow kSpokenCommands[] = {
    {71, 1079300}, {72, 1079301}, {73, 1079302}, {74, 1079303}, {75, 1079305}, {76, 1079306}, {77, 1079307},
    {78, 1079313}, {79, 1079314}, {80, 1079315}, {81, 1079316}, {82, 1079317}, {83, 1079326}, {84, 1079327},
    {85, 1079328}, {86, 1079329}, {87, 1079330}, {88, 1079323}, {89, 1079324}, {90, 1079325}, {91, 1079332},
    {92, 1079313}, {93, 1079313}, {94, 1079333}, {95, 1079334},
};

template <typename Action> UserActionFactoryRow SpeechRow()
{
    return {Action::kTypeId, std::make_shared<QMUserActionSpeechFactoryFor<Action>>()};
}

template <int32_t kType> UserActionFactoryRow KindRow()
{
    return SpeechRow<QMUserActionSpeechKind<kType>>();
}

template <size_t kRow> UserActionFactoryRow CommandRow()
{
    constexpr SpokenCommandRow row = kSpokenCommands[kRow];
    return {row.typeId, std::make_shared<QMUserActionSpokenCommandFactory<row.typeId, row.textId>>()};
}

template <size_t... kRows>
void AddCommandRows(std::vector<UserActionFactoryRow>& rows, std::index_sequence<kRows...>)
{
    (rows.push_back(CommandRow<kRows>()), ...);
}

// The family's factories by type, for the chat line's speech.
const std::map<int32_t, UserActionFactoryPtr>& SpeechFactories()
{
    static const std::map<int32_t, UserActionFactoryPtr> factories = []
    {
        std::map<int32_t, UserActionFactoryPtr> byType;
        for (UserActionFactoryRow& row : GetSpeechActionFamily().MakeFactories())
            byType[row.first] = std::move(row.second);
        return byType;
    }();
    return factories;
}

// The speech action at the address in the first three numbers; null when there is none or its
// type is not speech.
QMUserActionSpeech* FindSpeechAction(const double* address)
{
    const UserActionPtr& action = FindUserAction(
        TruncateScriptNumber(address[0]), TruncateScriptNumber(address[1]), TruncateScriptNumber(address[2]));
    if (action == nullptr || !IsSpeechType(action->GetType()))
        return nullptr;
    return dynamic_cast<QMUserActionSpeech*>(action.get());
}

int UserActionSpeechGetTextFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionSpeechGetTextFunction, 3, address))
        return 0;
    const QMUserActionSpeech* speech = FindSpeechAction(address);
    if (speech == nullptr)
        return 0;
    LuaData text;
    text.SetWString(speech->GetText());
    text.Push(state);
    return 1;
}

int UserActionSpeechSetTextFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return 0;
    LuaData arguments[4] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber),
                            LuaData(LuaData::kWString)};
    if (!host->GetParameters(state, &UserActionSpeechSetTextFunction, 4, arguments))
        return 0;
    const double address[3] = {arguments[0].GetNumber(), arguments[1].GetNumber(), arguments[2].GetNumber()};
    if (QMUserActionSpeech* speech = FindSpeechAction(address))
        speech->SetText(std::u16string(arguments[3].GetWString()));
    return 0;
}

int UserActionIsSpeechTypeFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionIsSpeechTypeFunction, 3, address))
        return 0;
    const UserActionPtr& action = FindUserAction(
        TruncateScriptNumber(address[0]), TruncateScriptNumber(address[1]), TruncateScriptNumber(address[2]));
    lua_pushboolean(state, action != nullptr && IsSpeechType(action->GetType()) ? 1 : 0);
    return 1;
}
} // namespace

std::span<const SpokenCommandRow> GetSpokenCommandTable()
{
    return kSpokenCommands;
}

std::u16string GetSpokenCommandPhrase(uint32_t textId)
{
    LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetCurrentLanguageString(textId) : std::u16string();
}

std::vector<UserActionFactoryRow> SpeechActionFamily::MakeFactories() const
{
    std::vector<UserActionFactoryRow> rows = {
        KindRow<kTypeSpeechSay>(),
        KindRow<kTypeSpeechEmote>(),
        KindRow<kTypeSpeechWhisper>(),
        KindRow<kTypeSpeechYell>(),
        KindRow<kTypeSpeechBroadcast>(),
        KindRow<kTypeSpeechTell>(),
        KindRow<kTypeSpeechTalk>(),
        KindRow<kTypeSpeechGMCommand>(),
        SpeechRow<QMUserActionUserCommand>(),
        KindRow<kTypeSpeechEcho>(),
        KindRow<kTypeSpeechEBark>(),
        KindRow<kTypeSpeechReqSay>(),
        KindRow<kTypeSpeechParty>(),
        KindRow<kTypeSpeechGesture>(),
        KindRow<kTypeSpeechGuild>(),
        KindRow<kTypeSpeechAlliance>(),
        KindRow<kTypeSpeechFaction>(),
        KindRow<kTypeSpeechConf>(),
        KindRow<kTypeSpeechCrossShard>(),
    };
    AddCommandRows(rows, std::make_index_sequence<std::size(kSpokenCommands)>());
    return rows;
}

void SpeechActionFamily::RegisterLuaFunctions(UserActionScriptGroup group, LuaScriptHost& host) const
{
    if (group != UserActionScriptGroup::kSpeech)
        return;
    host.RegisterFunction("UserActionSpeechGetText", &UserActionSpeechGetTextFunction);
    host.RegisterFunction("UserActionSpeechSetText", &UserActionSpeechSetTextFunction);
    host.RegisterFunction("UserActionIsSpeechType", &UserActionIsSpeechTypeFunction);
    host.RegisterFunction("CheckForNewChannel", &CheckForNewChannelFunction);
}

void SpeechActionFamily::Load() const
{
    LoadSpeechTable();
}

const SpeechActionFamily& GetSpeechActionFamily()
{
    static const SpeechActionFamily family;
    return family;
}

std::shared_ptr<QMUserActionSpeech> CreateSpeechAction(int32_t typeId)
{
    if (!IsSpeechType(typeId))
        return nullptr;
    const auto found = SpeechFactories().find(typeId);
    if (found == SpeechFactories().end())
        return nullptr;
    return std::dynamic_pointer_cast<QMUserActionSpeech>(found->second->Create());
}
} // namespace qm_actions
