// The game's general script API.
#include "game_ui/interface/GeneralLuaFunctions.h"

#include "core/static/ServiceSlot.h"
#include "core/threads/Rand15.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/systems/PartyList.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/gumps/GenericGumpLuaFunctions.h"
#include "game_ui/interface/AttachedWindows.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceCsvTables.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceMessages.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/interface/ScriptArguments.h"
#include "game_ui/interface/SpeechInput.h"
#include "game_ui/interface/WebLinks.h"
#include "game_ui/maps/CourseMap.h"
#include "game_ui/minimodels/BugReportModel.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/scenes/PaperdollTexture.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/scenes/UITextureScriptFunctions.h"
#include "render/components/HueManager.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectManager.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace qm_interface
{
namespace
{
constexpr uint32_t kAllBitsSource = 0xFFFFFFFFu;
constexpr int32_t kPartyTextChannel = 9;
constexpr int32_t kUiErrorFilter = 3;

void PushGeneralNumber(lua_State* state, double value)
{
    lua_pushnumber(state, static_cast<lua_Number>(value));
}

void PushGeneralWString(lua_State* state, const std::u16string& text)
{
    LuaData value;
    value.SetWString(text);
    value.Push(state);
}

QMObjectPtr FindScriptObject(uint32_t serial)
{
    QMObjectManager* objects = GetObjectManager();
    return objects != nullptr ? objects->FindObject(serial) : nullptr;
}

// A function of one number: the number truncated, or false after the argument error.
bool ReadOneScriptNumber(lua_State* state, LuaNativeFunction function, LuaData& value)
{
    value = LuaData(LuaData::kNumber);
    return ReadSingleScriptArgument(state, function, value);
}

// ---- Chat ----------------------------------------------------------------------------------------

int PrintTidToChatWindowFunction(lua_State* state)
{
    LuaData values[2] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!ReadTopScriptArguments(state, &PrintTidToChatWindowFunction, 2, values))
        return 0;
    AddChatTextFromTid(ScriptObjectSerial(values[0]), TruncateScriptNumber(values[1].GetNumber()));
    return 0;
}

int PrintWStringToChatWindowFunction(lua_State* state)
{
    LuaData values[2] = {LuaData(LuaData::kWString), LuaData(LuaData::kNumber)};
    if (!ReadTopScriptArguments(state, &PrintWStringToChatWindowFunction, 2, values))
        return 0;
    AddChatText(std::u16string(), std::u16string(values[0].GetWString()), kAllBitsSource,
                TruncateScriptNumber(values[1].GetNumber()), 0, false, 0);
    return 0;
}

int SendChatFunction(lua_State* state)
{
    LuaData values[2] = {LuaData(LuaData::kWString), LuaData(LuaData::kWString)};
    if (!ReadTopScriptArguments(state, &SendChatFunction, 2, values))
        return 0;
    SendChatText(std::u16string(values[0].GetWString()), std::u16string(values[1].GetWString()));
    return 0;
}

int SendTextEntryFunction(lua_State* state)
{
    LuaData values[4] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber),
                         LuaData(LuaData::kWString)};
    if (!ReadTopScriptArguments(state, &SendTextEntryFunction, 4, values))
        return 0;
    TextEntryReply reply;
    reply.first = ScriptObjectSerial(values[1]);
    reply.second = ScriptObjectSerial(values[0]);
    reply.third = ScriptObjectSerial(values[2]);
    if (LanguageSettings* language = GetLanguageSettings())
        reply.language = language->GetLanguageCode();
    reply.text = std::u16string(values[3].GetWString());
    SendInterfaceMessage(BuildTextEntryReply(reply));
    return 0;
}

int DeleteFromIgnoreListFunction(lua_State* state)
{
    LuaData values[2] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!ReadTopScriptArguments(state, &DeleteFromIgnoreListFunction, 2, values))
        return 0;
    ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get();
    if (chat == nullptr)
        return 0;
    const uint64_t id = ScriptObjectSerial(values[0]);
    const int32_t list = TruncateScriptNumber(values[1].GetNumber());
    if (list == 0)
        chat->ignoreList.erase(id);
    else if (list == 1)
        chat->confIgnoreList.erase(id);
    chat->PublishLists();
    return 0;
}

// ---- Simple queries ------------------------------------------------------------------------------

int IsInternalBuildFunction(lua_State* state)
{
    lua_pushboolean(state, 0);
    return 1;
}

int IsShiftDownFunction(lua_State* state)
{
    lua_pushboolean(state, (GetModifierWord() & kModifierShift) != 0 ? 1 : 0);
    return 1;
}

int DoesPlayerHaveItemFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &DoesPlayerHaveItemFunction, value))
        return 0;
    const uint64_t item = ScriptObjectSerial(value);
    bool has = false;
    QMObjectManager* objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    if (player != nullptr)
    {
        QMEquipmentManager* equipment = GetEquipmentManager();
        const auto worn =
            equipment != nullptr ? equipment->GetOrCreateEquipment(player->GetId(), false) : nullptr;
        has = worn != nullptr && worn->HasItem(item);
        if (!has)
        {
            QMContainerManager* containers = GetContainerManager();
            has = containers != nullptr && containers->IsInPlayerBackpack(item);
        }
    }
    lua_pushboolean(state, has ? 1 : 0);
    return 1;
}

int IsMobileFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &IsMobileFunction, value))
        return 0;
    const QMObjectPtr object = FindScriptObject(ScriptObjectSerial(value));
    lua_pushboolean(state, object != nullptr && object->IsMobile() ? 1 : 0);
    return 1;
}

int IsValidObjectFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &IsValidObjectFunction, value))
        return 0;
    lua_pushboolean(state, FindScriptObject(ScriptObjectSerial(value)) != nullptr ? 1 : 0);
    return 1;
}

int DoesWindowNameExistFunction(lua_State* state)
{
    LuaData name(LuaData::kString);
    if (!ReadSingleScriptArgument(state, &DoesWindowNameExistFunction, name))
        return 0;
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    lua_pushboolean(state, ui != nullptr && ui->FindWindow(name.GetString()) != nullptr ? 1 : 0);
    return 1;
}

int GetCurrentDateTimeFunction(lua_State* state)
{
    const auto now = static_cast<std::time_t>(GetService<IInterfaceApplication>().GetWallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    PushGeneralNumber(state, static_cast<double>(now));
    PushGeneralNumber(state, local.tm_year);
    PushGeneralNumber(state, local.tm_mon);
    PushGeneralNumber(state, local.tm_mday);
    PushGeneralNumber(state, local.tm_hour);
    PushGeneralNumber(state, local.tm_min);
    PushGeneralNumber(state, local.tm_sec);
    return 7;
}

int GetRandomNumberFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &GetRandomNumberFunction, value))
        return 0;
    PushGeneralNumber(state, InterfaceRandomBelow(TruncateScriptNumber(value.GetNumber())));
    return 1;
}

// ---- Windows and objects -------------------------------------------------------------------------

bool ReadObjectAndWindow(lua_State* state, LuaNativeFunction function, uint64_t& objectId, std::string& name)
{
    LuaData values[2] = {LuaData(LuaData::kNumber), LuaData(LuaData::kString)};
    if (!ReadTopScriptArguments(state, function, 2, values))
        return false;
    objectId = ScriptObjectSerial(values[0]);
    name = std::string(values[1].GetString());
    return true;
}

bool AttachedWindowExists(const std::string& name, const char* errorFormat)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    if (ui != nullptr && ui->FindWindow(name) != nullptr)
        return true;
    if (ui != nullptr)
        ui->LogF(kUiErrorFilter, errorFormat, name.c_str());
    return false;
}

int AttachWindowToWorldObjectFunction(lua_State* state)
{
    uint64_t objectId = 0;
    std::string name;
    if (!ReadObjectAndWindow(state, &AttachWindowToWorldObjectFunction, objectId, name))
        return 0;
    if (AttachedWindowExists(name,
                             "Error in function call 'AttachWindowToWorldObject': window %s does not exist"))
        AttachWorldObjectWindow(objectId, name);
    return 0;
}

int DetachWindowFromWorldObjectFunction(lua_State* state)
{
    uint64_t objectId = 0;
    std::string name;
    if (!ReadObjectAndWindow(state, &DetachWindowFromWorldObjectFunction, objectId, name))
        return 0;
    if (AttachedWindowExists(name,
                             "Error in function call 'DetachWindowToWorldObject': window %s does not exist"))
        DetachWorldObjectWindow(objectId, name);
    return 0;
}

int ClosePaperdollFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &ClosePaperdollFunction, value))
        return 0;
    ForgetPaperdoll(ScriptObjectSerial(value));
    return 0;
}

// The item on the layer the mobile's paperdoll picture drew under the mouse, the picture being
// the window under the mouse shown at that scale; 0 for none.
uint32_t FindPaperdollItemUnderMouse(uint64_t mobileId, double scale)
{
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    CorvUi::Window* const window = ui != nullptr ? ui->GetWindowUnderMouse() : nullptr;
    if (window == nullptr || window == ui->GetRootWindow() || !window->GetHandleInput() || !(scale > 0.0))
        return 0;
    QMEquipmentManager* const manager = GetEquipmentManager();
    const std::shared_ptr<QMObjectComponentEquipment> equipment =
        manager != nullptr ? manager->GetOrCreateEquipment(mobileId, false) : nullptr;
    const std::shared_ptr<PaperdollTextures::PaperdollTexture> texture =
        PaperdollTextures::FindTexture(mobileId);
    if (equipment == nullptr || texture == nullptr)
        return 0;
    const double x = std::nearbyint((ui->GetMouseX() - window->GetScreenX()) / scale);
    const double y = std::nearbyint((ui->GetMouseY() - window->GetScreenY()) / scale);
    if (!(x >= 0.0 && y >= 0.0 && x < 65536.0 && y < 65536.0))
        return 0;
    const uint8_t layer = texture->GetLayerAt(static_cast<int32_t>(x), static_cast<int32_t>(y));
    return layer != 0 ? static_cast<uint32_t>(equipment->GetLayerItem(layer)) : 0;
}

int GetPaperdollObjectFunction(lua_State* state)
{
    LuaData values[2] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!ReadTopScriptArguments(state, &GetPaperdollObjectFunction, 2, values))
        return 0;
    PushGeneralNumber(state, static_cast<double>(FindPaperdollItemUnderMouse(ScriptObjectSerial(values[0]),
                                                                             values[1].GetNumber())));
    return 1;
}

int RequestContextMenuFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &RequestContextMenuFunction, value))
        return 0;
    const uint32_t objectId = ScriptObjectSerial(value);
    char line[128];
    std::snprintf(line, sizeof(line), "LuaRequestContextMenu: asking for context menu for object id= %d\n",
                  static_cast<int32_t>(objectId));
    GetService<IInterfaceApplication>().WriteInfoLine(line);
    SendContextMenuRequest(objectId);
    return 0;
}

int HandleSingleLeftClkTargetFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &HandleSingleLeftClkTargetFunction, value))
        return 0;
    const uint64_t id = ScriptObjectSerial(value);
    qm_actions::Targeting& targeting = qm_actions::GetTargeting();
    switch (GetTargetCursorMode())
    {
    case qm_actions::kCursorModeServer:
        targeting.RespondToTargetWithObject(id);
        break;
    case qm_actions::kCursorModeClient:
        SendTargetIdToClient(id);
        targeting.EndTargetCursor();
        break;
    default:
        GetService<IInterfaceInputTargeting>().SetCurrentTarget(id);
        break;
    }
    return 0;
}

// ---- Files, textures, hues, viewport -------------------------------------------------------------

int LoadTextFileFunction(lua_State* state)
{
    LuaData name(LuaData::kString);
    if (!ReadSingleScriptArgument(state, &LoadTextFileFunction, name))
        return 0;
    std::u16string text;
    if (!LoadInterfaceTextFile(std::string(name.GetString()), text, LuaScriptHost::FromState(state)))
        return 0;
    PushGeneralWString(state, text);
    return 1;
}

int QMGetTextureSizeFunction(lua_State* state)
{
    LuaData name(LuaData::kString);
    if (!ReadSingleScriptArgument(state, &QMGetTextureSizeFunction, name))
        return 0;
    uint32_t width = 0;
    uint32_t height = 0;
    const std::string texture(name.GetString());
    IInterfaceTextureSizes* const sizes = ServiceSlot<IInterfaceTextureSizes>::GetInstalled();
    if (sizes == nullptr || !sizes->GetTextureSize(texture, width, height))
    {
        const std::string message =
            "Error in function call 'QMGetTextureSize': texture " + texture + " does not exist";
        return luaL_error(state, "%s", message.c_str());
    }
    PushGeneralNumber(state, width);
    PushGeneralNumber(state, height);
    return 2;
}

int HueRGBAValueFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &HueRGBAValueFunction, value))
        return 0;
    uint8_t rgba[4] = {0, 0, 0, 0};
    HueManager::GetHueColor(ScriptObjectSerial(value), rgba[0], rgba[1], rgba[2], rgba[3]);
    for (const uint8_t channel : rgba)
        PushGeneralNumber(state, channel);
    return 4;
}

int GetHueFromRGBFunction(lua_State* state)
{
    LuaData values[3] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!ReadTopScriptArguments(state, &GetHueFromRGBFunction, 3, values))
        return 0;
    uint8_t channels[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        channels[i] = ScriptNumberClamped<uint8_t>(values[i].GetNumber());
    }
    PushGeneralNumber(state, HueManager::FindNearestHue(channels[0], channels[1], channels[2]));
    return 1;
}

int UpdateViewportFunction(lua_State* state)
{
    LuaData values[4] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber),
                         LuaData(LuaData::kNumber)};
    if (!ReadTopScriptArguments(state, &UpdateViewportFunction, 4, values))
        return 0;
    GetService<IInterfaceSettings>().SetViewportRect(
        static_cast<float>(values[0].GetNumber()), static_cast<float>(values[1].GetNumber()),
        static_cast<float>(values[2].GetNumber()), static_cast<float>(values[3].GetNumber()));
    return 0;
}

int OpenWebBrowserFunction(lua_State* state)
{
    LuaData url(LuaData::kString);
    if (!ReadSingleScriptArgument(state, &OpenWebBrowserFunction, url))
        return 0;
    OpenAllowedWebLink(std::string(url.GetString()));
    return 0;
}

// ---- Settings ------------------------------------------------------------------------------------

int UserSettingsChangedFunction(lua_State* state)
{
    const bool applied = GetService<IInterfaceSettings>().ApplySettingsFromScript();
    if (ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get())
        chat->SaveLists();
    lua_pushboolean(state, applied ? 1 : 0);
    return 1;
}

int ResetLegacyKeyBindingFunction(lua_State* /*state*/)
{
    GetService<IInterfaceInputDevices>().ResetDefaultKeyBindings(true);
    return 0;
}

int ResetMMOKeyBindingFunction(lua_State* /*state*/)
{
    GetService<IInterfaceInputDevices>().ResetDefaultKeyBindings(false);
    return 0;
}

// ---- Party -------------------------------------------------------------------------------------

void PartyAnswer(bool accept)
{
    PartyList* party = GetPartyList();
    if (party == nullptr)
    {
        AddChatTextFromTid(accept ? 3000222u : 3000238u, kPartyTextChannel);
        return;
    }
    if (accept)
        party->AcceptInvite();
    else
        party->DeclineInvite();
}

int AcceptPartyInviteFunction(lua_State* /*state*/)
{
    PartyAnswer(true);
    return 0;
}

int DeclinePartyInviteFunction(lua_State* /*state*/)
{
    PartyAnswer(false);
    return 0;
}

int IsPartyRequestPendingFunction(lua_State* state)
{
    const PartyList* party = GetPartyList();
    lua_pushboolean(state, party != nullptr && party->GetInvitePending() != 0 ? 1 : 0);
    return 1;
}

// ---- Localized strings ---------------------------------------------------------------------------

std::u16string StringOfTid(uint32_t textId)
{
    LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetCurrentLanguageString(textId) : std::u16string();
}

int GetStringFromTidFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &GetStringFromTidFunction, value))
        return 0;
    PushGeneralWString(state, StringOfTid(ScriptObjectSerial(value)));
    return 1;
}

int GetStringUppercaseFromTidFunction(lua_State* state)
{
    LuaData value;
    if (!ReadOneScriptNumber(state, &GetStringUppercaseFromTidFunction, value))
        return 0;
    std::u16string text = StringOfTid(ScriptObjectSerial(value));
    for (char16_t& c : text)
    {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    PushGeneralWString(state, text);
    return 1;
}

int ReplaceTokensFunction(lua_State* state)
{
    LuaData values[2] = {LuaData(LuaData::kWString), LuaData(LuaData::kWString)};
    if (!ReadTopScriptArguments(state, &ReplaceTokensFunction, 2, values))
        return 0;
    std::u16string text(values[0].GetWString());
    if (LanguageSettings* language = GetLanguageSettings())
        language->ReplaceTokensFromArgs(std::u16string(values[1].GetWString()), text);
    PushGeneralWString(state, text);
    return 1;
}

bool IsTextFileFolder(const std::string& part)
{
    std::string lower;
    for (const char c : part)
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return lower == "data" || lower == "interface" || lower == "userinterface";
}

bool ReadWholeTextFile(const std::string& name, int mode, std::string& bytes)
{
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(name.c_str(), mode);
    if (!file)
        return false;
    bytes.resize(file->GetSize());
    if (!bytes.empty())
        file->Read(bytes.data(), 1, bytes.size());
    return true;
}
} // namespace

void SeedInterfaceRandom(uint32_t seed)
{
    Rand15Seed(seed);
}

int32_t InterfaceRandomBelow(int32_t n)
{
    const int32_t r = Rand15();
    return n <= 0 ? 0 : r % n;
}

bool IsAllowedTextFileName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name)
    {
        if (c == '/' || c == '\\')
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    for (const std::string& piece : parts)
    {
        if (piece == "..")
            return false;
    }
    return parts.size() >= 2 && IsTextFileFolder(parts.front());
}

bool LoadInterfaceTextFile(const std::string& name, std::u16string& text, LuaScriptHost* host)
{
    static constexpr const char* kRefused = "Error in function call 'LoadTextFile'";
    if (!IsAllowedTextFileName(name))
    {
        if (host != nullptr)
            host->PostPathRefusal(kRefused, name, false);
        return false;
    }
    int mode = FileSystem::kLookupLooseThenArchives;
    std::string checked = name;
    if (host != nullptr && !host->CheckDataPath(kRefused, name, false, mode, checked))
        return false;
    std::string bytes;
    if (!ReadWholeTextFile(checked, mode, bytes) &&
        !ReadWholeTextFile("client\\" + checked, FileSystem::kLookupDefault, bytes))
        return false;
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return true;
}

void RegisterInterfaceLuaFunctions(LuaScriptHost& host)
{
    RegisterWindowLuaFunctions(host);
    host.RegisterFunction("PrintTidToChatWindow", &PrintTidToChatWindowFunction);
    host.RegisterFunction("PrintWStringToChatWindow", &PrintWStringToChatWindowFunction);
    host.RegisterFunction("IsInternalBuild", &IsInternalBuildFunction);
    host.RegisterFunction("OpenWebBrowser", &OpenWebBrowserFunction);
    qm_minimodels::RegisterMiniModelLuaFunctions(host);
    host.RegisterFunction("IsShiftDown", &IsShiftDownFunction);
    host.RegisterFunction("GetPaperdollObject", &GetPaperdollObjectFunction);
    host.RegisterFunction("DoesPlayerHaveItem", &DoesPlayerHaveItemFunction);
    host.RegisterFunction("AttachWindowToWorldObject", &AttachWindowToWorldObjectFunction);
    host.RegisterFunction("DetachWindowFromWorldObject", &DetachWindowFromWorldObjectFunction);
    host.RegisterFunction("SendChat", &SendChatFunction);
    host.RegisterFunction("SendTextEntry", &SendTextEntryFunction);
    qm_minimodels::RegisterBugReportLuaFunctions(host);
    RegisterLoginLuaFunctions(host);
    host.RegisterFunction("GetCurrentDateTime", &GetCurrentDateTimeFunction);
    host.RegisterFunction("LoadTextFile", &LoadTextFileFunction);
    host.RegisterFunction("UpdateViewport", &UpdateViewportFunction);
    host.RegisterFunction("RequestContextMenu", &RequestContextMenuFunction);
    host.RegisterFunction("HueRGBAValue", &HueRGBAValueFunction);
    host.RegisterFunction("GetHueFromRGB", &GetHueFromRGBFunction);
    host.RegisterFunction("DoesWindowNameExist", &DoesWindowNameExistFunction);
    host.RegisterFunction("DeleteFromIgnoreList", &DeleteFromIgnoreListFunction);
    host.RegisterFunction("QMGetTextureSize", &QMGetTextureSizeFunction);
    host.RegisterFunction("ResetLegacyKeyBinding", &ResetLegacyKeyBindingFunction);
    host.RegisterFunction("ResetMMOKeyBinding", &ResetMMOKeyBindingFunction);
    host.RegisterFunction("IsMobile", &IsMobileFunction);
    host.RegisterFunction("HandleSingleLeftClkTarget", &HandleSingleLeftClkTargetFunction);
    host.RegisterFunction("UserSettingsChanged", &UserSettingsChangedFunction);
    host.RegisterFunction("GetRandomNumber", &GetRandomNumberFunction);
    host.RegisterFunction("AcceptPartyInvite", &AcceptPartyInviteFunction);
    host.RegisterFunction("DeclinePartyInvite", &DeclinePartyInviteFunction);
    host.RegisterFunction("IsPartyRequestPending", &IsPartyRequestPendingFunction);
    host.RegisterFunction("ClosePaperdoll", &ClosePaperdollFunction);
    host.RegisterFunction("IsValidObject", &IsValidObjectFunction);
    qm_scenes::RegisterUITextureScriptFunctions(host);
    host.RegisterFunction("GetStringFromTid", &GetStringFromTidFunction);
    host.RegisterFunction("ReplaceTokens", &ReplaceTokensFunction);
    host.RegisterFunction("GetStringUpppercaseFromTid", &GetStringUppercaseFromTidFunction);
    RegisterCsvTableLuaFunctions(host);
    qm_maps::RegisterCourseMapLuaFunctions(host);
    qm_gumps::RegisterGenericGumpItemFunctions(host);
    qm_gumps::RegisterGenericGumpOnRClicked(host);
}
} // namespace qm_interface
