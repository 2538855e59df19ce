// The hue picker (0x95 both ways), character profiles (0xB8 in, the request and the player's
// update out) and the type shown for the player's face.
#include "game_ui/gumps/GumpManager.h"

#include "game_ui/gumps/GumpManagerFunctions.h"
#include "game_ui/gumps/GumpVariables.h"
#include "game_ui/interface/ScriptArguments.h"
#include "game_ui/minimodels/CMiniModelType.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <lua.hpp>

#include <algorithm>
#include <limits>
#include <string>

namespace qm_gumps
{
namespace
{
constexpr const char* kHuePicker = "WindowData.HuePicker";
constexpr const char* kHuePickerTemplate = "HuePickerWindow";
constexpr const char* kCharProfile = "WindowData.CharProfile";
constexpr uint8_t kProfileRequest = 0;
constexpr uint8_t kProfileUpdate = 1;
constexpr uint16_t kProfileUpdateKind = 0x0001;
constexpr size_t kProfileHeaderLength = 12;
constexpr int32_t kFaceLayer = 15;

QMNetMessageSendPtr CharProfileMessage(uint8_t mode, uint32_t id, uint16_t kind, const std::u16string& text)
{
    QMNetMessageSendPtr message = CreateGameMessage(kCharProfileMessage, true);
    message->WriteUInt8(mode);
    message->WriteUInt32(id);
    message->WriteUInt16(kind);
    message->WriteUInt16(static_cast<uint16_t>(text.size()));
    if (!text.empty())
        message->WriteWideString(text, static_cast<uint32_t>(text.size()));
    return message;
}

std::shared_ptr<IQMObject> PlayerFace(bool createEquipment)
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    QMEquipmentManager* const equipment = GetEquipmentManager();
    if (player == nullptr || equipment == nullptr)
        return nullptr;
    const auto worn = equipment->GetOrCreateEquipment(player->GetId(), createEquipment);
    const uint64_t face = worn != nullptr ? worn->GetLayerItem(kFaceLayer) : 0;
    return face != 0 ? FindWorldObject(face) : nullptr;
}
} // namespace

void GumpManager::OnHuePicker(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t objectId = 0;
    uint16_t listType = 0;
    uint16_t objectType = 0;
    message->ReadUInt32(objectId);
    message->ReadUInt16(listType);
    message->ReadUInt16(objectType);
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    const std::string window = "HuePicker" + std::to_string(static_cast<int32_t>(objectId));
    if (ui == nullptr || ui->FindWindow(window) != nullptr)
        return;
    LuaVariablePath path;
    if (GumpVariablePath(kHuePicker, path))
    {
        SetLuaMemberUInt(path, "ObjectId", objectId);
        SetLuaMemberUInt(path, "ListType", listType);
        SetLuaMemberUInt(path, "ObjectType", objectType);
    }
    ui->CreateWindowFromTemplate(window, kHuePickerTemplate, "Root", true);
}

QMNetMessageSendPtr BuildHuePickerReply(uint32_t objectId, uint16_t listType, uint16_t hue)
{
    QMNetMessageSendPtr message = CreateGameMessage(kHuePickerMessage, false);
    message->WriteUInt32(objectId);
    message->WriteUInt16(listType);
    message->WriteUInt16(hue);
    return message;
}

int HuePickerColorSelectedFunction(lua_State* state)
{
    LuaData arguments[] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!ReadGumpArguments(state, &HuePickerColorSelectedFunction, 3, arguments))
        return 0;
    SendGumpMessage(BuildHuePickerReply(GumpNumberBits(arguments[0].GetNumber()),
                                        static_cast<uint16_t>(GumpNumberBits(arguments[1].GetNumber())),
                                        static_cast<uint16_t>(GumpNumberBits(arguments[2].GetNumber()))));
    return 0;
}

void GumpManager::OnCharProfile(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t mobileId = 0;
    message->ReadUInt32(mobileId);
    // The title is not shown: it is skipped to its NUL (or the message's end).
    for (uint8_t byte = 1; byte != 0 && message->GetRemaining() > 0;)
        message->ReadUInt8(byte);
    std::u16string age;
    std::u16string info;
    message->ReadWideString(std::numeric_limits<uint32_t>::max(), age);
    message->ReadWideString(std::numeric_limits<uint32_t>::max(), info);
    LuaVariablePath path;
    if (GumpVariablePath(kCharProfile, path))
    {
        SetLuaMemberUInt(path, "Id", mobileId);
        SetLuaMemberWString(path, "Age", age.c_str());
        SetLuaMemberWString(path, "Info", info.c_str());
    }
    QueueGumpEvent(kEventCharProfileUpdated);
}

QMNetMessageSendPtr BuildCharProfileRequest(uint32_t mobileId)
{
    return CharProfileMessage(kProfileRequest, mobileId, 0, u"");
}

QMNetMessageSendPtr BuildCharProfileUpdate(uint32_t playerId, const std::u16string& text)
{
    // The message's 16-bit length holds the header and two bytes a unit; a pair of units that
    // would be cut apart goes whole.
    constexpr size_t kMaxUnits = (0xFFFF - kProfileHeaderLength) / 2;
    std::u16string kept = text.substr(0, kMaxUnits);
    if (kept.size() < text.size() && !kept.empty() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF)
        kept.pop_back();
    return CharProfileMessage(kProfileUpdate, playerId, kProfileUpdateKind, kept);
}

void SendCharProfileRequest(uint32_t mobileId)
{
    SendGumpMessage(BuildCharProfileRequest(mobileId));
}

int UpdateCharProfileFunction(lua_State* state)
{
    LuaData arguments[] = {LuaData(LuaData::kNumber), LuaData(LuaData::kWString)};
    if (!ReadGumpArguments(state, &UpdateCharProfileFunction, 2, arguments))
        return 0;
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    const uint32_t id = GumpNumberBits(arguments[0].GetNumber());
    if (player != nullptr && player->GetId() == id)
        SendGumpMessage(BuildCharProfileUpdate(id, std::u16string(arguments[1].GetWString())));
    return 0;
}

uint32_t GetPlayerFaceType()
{
    const std::shared_ptr<IQMObject> face = PlayerFace(true);
    if (face == nullptr)
        return 0;
    return face->GetDisplayGraphic() != 0 ? face->GetDisplayGraphic() : face->GetType();
}

void SetPlayerFaceType(uint32_t type)
{
    const std::shared_ptr<IQMObject> face = PlayerFace(false);
    if (face == nullptr || face->GetDisplayGraphic() == type)
        return;
    face->SetDisplayGraphic(type);
    qm_minimodels::MiniModelTable* const table = qm_minimodels::FindMiniModelTable();
    qm_minimodels::UpdateMiniModel(table, qm_minimodels::kModelPlayerEquipmentSlot, kFaceLayer);
    qm_minimodels::UpdateMiniModel(table, qm_minimodels::kModelPaperdoll,
                                   static_cast<uint32_t>(GetWorldPlayerId()));
}

int GumpManagerGetPlayerFaceTypeFunction(lua_State* state)
{
    lua_pushnumber(state, static_cast<lua_Number>(GetPlayerFaceType()));
    return 1;
}

int GumpManagerSetPlayerFaceTypeFunction(lua_State* state)
{
    LuaData type(LuaData::kNumber);
    if (qm_interface::ReadSingleScriptArgument(state, &GumpManagerSetPlayerFaceTypeFunction, type))
        SetPlayerFaceType(GumpNumberBits(type.GetNumber()));
    return 0;
}
} // namespace qm_gumps
