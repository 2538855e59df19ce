// The race-change window's messages (opening and closing it, and the window's answer) and the open-paperdoll
// message.
#include "game/handlers/CChangeRaceManager.h"

#include "game/handlers/HandlerInstance.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/PaperdollTextureSource.h"
#include "game/handlers/PlayerRequests.h"
#include "game/handlers/QMCharacterSystemEvent.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/MessageFieldWriters.h"
#include "net/login/CharacterCreationData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"

#include <cmath>
#include <cstdio>
#include <lua.h>
#include <string>

namespace
{
constexpr const char* kFields[] = {"Race",      "Gender",         "SkinColor",      "HairType",
                                   "HairColor", "FacialHairType", "FacialHairColor"};
constexpr int32_t kWindowNumber = 0;

uint8_t ReadByteOrZero(QMNetMessageReceive& message)
{
    uint8_t value = 0;
    if (message.GetRemaining() >= 1)
        message.ReadUInt8(value);
    return value;
}

std::string FieldPath(const char* field)
{
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, "%s.RaceChange.%s", "WindowData", field);
    return buffer;
}

// Truncated toward zero; what a 16-bit field cannot hold wraps as the wire value does, and a
// number beyond 32 bits (or none) goes as 0.
uint16_t ToWireValue(double number)
{
    return static_cast<uint16_t>(ScriptNumberBits(number).value_or(0) & 0xFFFFu);
}
} // namespace

void CChangeRaceManager::RegisterHandlers(LuaScriptHost* interfaceHost)
{
    m_host = interfaceHost;
    if (m_host != nullptr)
    {
        for (const char* field : kFields)
        {
            LuaVariablePath path;
            if (m_host->MakeVariablePath(0, path, FieldPath(field).c_str()))
                m_host->RegisterNumber(path, 0, -1.0);
        }
        m_host->RegisterFunction("SendRaceChangeResponse",
                                 &CChangeRaceManager::SendRaceChangeResponseFunction);
    }
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
        dispatcher->RegisterHandler(kRaceChangeSubCommand,
                                    MakeClassCallback(this, &CChangeRaceManager::OnRaceChange));
    m_picture.reset();
}

void CChangeRaceManager::SetNumber(const char* field, double value)
{
    LuaVariablePath path;
    if (m_host != nullptr && m_host->MakeVariablePath(0, path, FieldPath(field).c_str()))
        m_host->SetNumber(path, value);
}

void CChangeRaceManager::OnRaceChange(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    const uint8_t gender = ReadByteOrZero(*message);
    const uint8_t race = ReadByteOrZero(*message);
    IHandlerInterface* ui = ServiceSlot<IHandlerInterface>::GetInstalled();
    if (race == kRaceChangeClose)
    {
        if (ui != nullptr && ui->FindNumberedWindow(kRaceChangeWindowTemplate, kWindowNumber))
        {
            ui->DestroyNumberedWindow(kRaceChangeWindowTemplate, kWindowNumber);
            QMCharacterSystemEvent::Shutdown();
        }
        return;
    }
    const CharacterCreationData& record = GetCharacterCreationData();
    SetNumber("Race", race);
    SetNumber("Gender", gender);
    SetNumber("SkinColor", record.GetSkinColor());
    SetNumber("HairType", record.GetHairStyle());
    SetNumber("HairColor", record.GetHairColor());
    SetNumber("FacialHairType", record.GetFacialHairStyle());
    SetNumber("FacialHairColor", record.GetFacialHairColor());
    if (ui == nullptr)
        return;
    if (!ui->FindNumberedWindow(kRaceChangeWindowTemplate, kWindowNumber) &&
        !ui->CreateNumberedWindow(kRaceChangeWindowTemplate, kWindowNumber))
        return;
    m_picture = GetService<PaperdollTextures::ITextureCache>().GetCharacterCreationTexture();
    if (m_picture != nullptr)
        m_picture->Rebuild();
    ui->ShowNumberedWindow(kRaceChangeWindowTemplate, kWindowNumber);
}

QMNetMessageSendPtr CChangeRaceManager::BuildRaceChangeResponse(const std::array<uint16_t, 5>& values)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kRaceChangeSubCommand);
    if (values[0] != 0 && values[1] != 0 && values[2] != 0)
    {
        for (const uint16_t value : values)
            message->WriteUInt16(value);
    }
    return message;
}

bool CChangeRaceManager::SendRaceChangeResponse(const std::array<uint16_t, 5>& values)
{
    return SendGameMessage(BuildRaceChangeResponse(values));
}

int CChangeRaceManager::SendRaceChangeResponseFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return 0;
    LuaData arguments[5];
    for (LuaData& argument : arguments)
        argument.SetNumber(0.0);
    const int given = lua_gettop(state);
    if (given != 5)
        return host->ReportInvalidParameters(state, &SendRaceChangeResponseFunction, given, arguments, 5);
    if (!host->GetParameters(state, &SendRaceChangeResponseFunction, 5, arguments))
        return 0;
    std::array<uint16_t, 5> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = ToWireValue(arguments[i].GetNumber());
    SendRaceChangeResponse(values);
    if (CChangeRaceManager* manager = HandlerInstance<CChangeRaceManager>::Get())
        manager->m_picture.reset();
    GetService<PaperdollTextures::ITextureCache>().ReleaseCharacterCreationTextureIfUnused();
    return 0;
}

void OpenPaperdollPacketHandler::RegisterHandlers()
{
    RegisterMessageHandler(kMessageId,
                           MakeClassCallback(this, &OpenPaperdollPacketHandler::HandleOpenPaperdoll));
}

void OpenPaperdollPacketHandler::HandleOpenPaperdoll(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t serial = 0;
    if (!message->ReadUInt32(serial) || serial == 0)
        return;
    char title[kTitleBytes] = {};
    if (!message->ReadBytes(static_cast<uint32_t>(sizeof title), title))
        return;
    size_t length = 0;
    while (length < sizeof title && title[length] != '\0')
        ++length;
    const uint8_t flags = ReadByteOrZero(*message);
    if (IHandlerInterface* ui = ServiceSlot<IHandlerInterface>::GetInstalled())
        ui->OpenPaperdollWindow(serial, std::string(title, length), flags);
}
