// Mobile status messages. Handlers read the whole message first; a short message leaves the
// unread fields at their defaults.
#include "game/handlers/MobileStatusPacketHandler.h"

#include "core/text/StringEdit.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/PlayerRequests.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/login/LoginMessages.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/StatusAccessors.h"

#include <lua.h>

#include <optional>
#include <string>

namespace
{

constexpr uint8_t kStatus = 0x11;
constexpr uint8_t kHealthBarStatus = 0x16;
constexpr uint8_t kHealthBarUpdate = 0x17;
constexpr uint8_t kMobileAttributes = 0x2D;
constexpr uint8_t kMobileName = 0x98;
constexpr uint8_t kHealthUpdate = 0xA1;
constexpr uint8_t kManaUpdate = 0xA2;
constexpr uint8_t kStaminaUpdate = 0xA3;
constexpr uint16_t kExtendedStatusSubCommand = 0x19;
constexpr uint16_t kStatusByteSubCommand = 0x27;
constexpr uint16_t kCloseStatusSubCommand = 0x0C;
constexpr uint8_t kStatusRequestType = 4;
constexpr uint32_t kDeadHue = 0x4001;
constexpr size_t kNameBytes = 30;
constexpr int32_t kMiniModelHealthBarColor = 27;

enum Vital
{
    kVitalHealth,
    kVitalMana,
    kVitalStamina,
};

// The status message: the head, then the groups its version carries.
struct StatusRecord
{
    uint32_t serial = 0;
    std::string name;
    uint16_t currentHealth = 0;
    uint16_t maxHealth = 0;
    uint8_t mayRename = 0;
    uint8_t version = 0;
    uint16_t currentStamina = 0;
    uint16_t maxStamina = 0;
    uint16_t currentMana = 0;
    uint16_t maxMana = 0;
    uint8_t race = 0;
    QMPlayerCharacterSheet sheet;
};

uint16_t ReadStatusU16(QMNetMessageReceive& message)
{
    uint16_t value = 0;
    message.ReadUInt16(value);
    return value;
}

uint32_t ReadU32(QMNetMessageReceive& message)
{
    uint32_t value = 0;
    message.ReadUInt32(value);
    return value;
}

uint8_t ReadU8(QMNetMessageReceive& message)
{
    uint8_t value = 0;
    message.ReadUInt8(value);
    return value;
}

StatusRecord ReadStatus(QMNetMessageReceive& message)
{
    StatusRecord r;
    r.sheet.StatCap = 225;
    r.sheet.MaxFollowers = 5;
    r.serial = ReadU32(message);
    message.ReadString(kNameBytes, r.name);
    r.currentHealth = ReadStatusU16(message);
    r.maxHealth = ReadStatusU16(message);
    r.mayRename = ReadU8(message);
    r.version = ReadU8(message);
    const uint8_t version = r.version > 6 ? 6 : r.version;
    QMPlayerCharacterSheet& s = r.sheet;
    // Groups follow on the wire in the order 1, 5, 2, 3, 4, 6.
    if (version >= 1)
    {
        ReadU8(message); // sex and race
        s.Strength = ReadStatusU16(message);
        s.Dexterity = ReadStatusU16(message);
        s.Intelligence = ReadStatusU16(message);
        r.currentStamina = ReadStatusU16(message);
        r.maxStamina = ReadStatusU16(message);
        r.currentMana = ReadStatusU16(message);
        r.maxMana = ReadStatusU16(message);
        s.Gold = ReadU32(message);
        s.PhysicalResist = ReadStatusU16(message);
        s.Weight = ReadStatusU16(message);
    }
    if (version >= 5)
    {
        s.MaxWeight = ReadStatusU16(message);
        r.race = ReadU8(message);
    }
    if (version >= 2)
    {
        message.ReadUInt16(s.StatCap);
    }
    if (version >= 3)
    {
        uint8_t followers = 0;
        uint8_t maxFollowers = 0;
        if (message.GetRemaining() >= 1)
        {
            message.ReadUInt8(followers);
            s.Followers = followers;
        }
        if (message.GetRemaining() >= 1)
        {
            message.ReadUInt8(maxFollowers);
            s.MaxFollowers = maxFollowers;
        }
    }
    if (version >= 4)
    {
        for (uint16_t* field : {&s.FireResist, &s.ColdResist, &s.PoisonResist, &s.EnergyResist, &s.Luck,
                                &s.Damage, &s.MaxDamage})
        {
            *field = ReadStatusU16(message);
        }
        s.TithingPoints = ReadU32(message);
        for (uint16_t* field :
             {&s.MaxPhysicalResist, &s.MaxFireResist, &s.MaxColdResist, &s.MaxPoisonResist,
              &s.MaxEnergyResist, &s.DefenseChanceIncrease, &s.MaxDefenseChanceIncrease, &s.HitChanceIncrease,
              &s.SwingSpeedIncrease, &s.DamageChanceIncrease, &s.LowerReagentCost, &s.SpellDamageIncrease,
              &s.FasterCastRecovery, &s.FasterCasting, &s.LowerManaCost})
        {
            *field = ReadStatusU16(message);
        }
    }
    if (version >= 6)
    {
        for (uint16_t* field :
             {&s.HitPointRegen, &s.StamRegen, &s.ManaRegen, &s.ReflectPhysicalDamage, &s.EnhancePotions,
              &s.IncreaseStr, &s.IncreaseDex, &s.IncreaseInt, &s.IncreaseHitPoints, &s.IncreaseStam,
              &s.IncreaseMana, &s.IncreaseHitPointsMax, &s.IncreaseStamMax, &s.IncreaseManaMax})
        {
            *field = ReadStatusU16(message);
        }
    }
    return r;
}

// Server names are 8-bit and widened byte by byte, capitalised and cut to 29 characters.
std::u16string ConvertName(const std::string& name)
{
    std::u16string wide;
    for (size_t i = 0; i < name.size() && i < QMMobileStatusBlock::kNameLength - 1; ++i)
    {
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(name[i])));
    }
    CapitalizeWords(wide);
    return wide;
}

void PublishStatusEvent(int32_t type, uint64_t id)
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
    {
        gameInterface->UpdateMiniModel(id, type);
    }
}

// The player-status mini-model, when the serial is the player's.
void PublishPlayer(uint32_t serial)
{
    std::shared_ptr<IQMObject> player = GetWorldPlayer();
    if (player != nullptr && player->GetId() == serial)
    {
        PublishStatusEvent(kMiniModelPlayerStatus, 0);
    }
}

// The mobile (or player) status of the object with the serial, null for an unknown object or
// one whose status is an item's.
QMObjectComponentMobileStatus* FindStatus(uint32_t serial, std::shared_ptr<IQMObject>* objectOut = nullptr)
{
    std::shared_ptr<IQMObject> object = FindWorldObject(serial);
    if (objectOut != nullptr)
    {
        *objectOut = object;
    }
    return FindMobileStatus(object);
}

bool StoreName(QMObjectComponentMobileStatus& status, const std::string& name)
{
    const std::u16string converted = ConvertName(name);
    QMMobileStatusBlock& block = status.GetStatusBlock();
    const bool changed = converted != std::u16string(block.MobName);
    block.SetMobName(converted);
    return changed;
}

IHandlerInterface* Interface()
{
    return ServiceSlot<IHandlerInterface>::GetInstalled();
}

} // namespace

void MobileStatusPacketHandler::RegisterHandlers(LuaScriptHost* interfaceHost)
{
    using Handler = MobileStatusPacketHandler;
    const std::pair<uint8_t, void (Handler::*)(QMNetMessageReceivePtr)> bindings[] = {
        {kStatus, &Handler::HandleStatus},
        {kMobileAttributes, &Handler::HandleMobileAttributes},
        {kHealthUpdate, &Handler::HandleHealthUpdate},
        {kManaUpdate, &Handler::HandleManaUpdate},
        {kStaminaUpdate, &Handler::HandleStaminaUpdate},
        {kHealthBarStatus, &Handler::HandleHealthBarStatus},
        {kHealthBarUpdate, &Handler::HandleHealthBarUpdate},
        {kMobileName, &Handler::HandleMobileName},
    };
    for (const auto& [id, method] : bindings)
    {
        RegisterMessageHandler(id, MakeClassCallback(this, method));
    }
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(kExtendedStatusSubCommand,
                                    MakeClassCallback(this, &Handler::HandleExtendedStatus));
        dispatcher->RegisterHandler(kStatusByteSubCommand,
                                    MakeClassCallback(this, &Handler::HandleStatusByte));
    }
    if (interfaceHost != nullptr)
    {
        interfaceHost->RegisterFunction("UpdateStatLock", &MobileStatusPacketHandler::UpdateStatLock);
    }
}

void MobileStatusPacketHandler::HandleStatus(QMNetMessageReceivePtr message)
{
    const StatusRecord record = ReadStatus(*message);
    if (!HandlerIsInPlayState())
    {
        return;
    }
    bool nameChanged = false;
    if (QMObjectComponentMobileStatus* status = FindStatus(record.serial))
    {
        QMMobileStatusBlock& block = status->GetStatusBlock();
        block.CurrentHealth = record.currentHealth;
        block.MaxHealth = record.maxHealth;
        block.CurrentMana = record.currentMana;
        block.MaxMana = record.maxMana;
        block.CurrentStamina = record.currentStamina;
        block.MaxStamina = record.maxStamina;
        if (record.version != 0)
        {
            block.Race = record.race;
        }
        block.MyPet = record.mayRename != 0 ? 1 : 0;
        nameChanged = StoreName(*status, record.name);
        if (status->GetStatusKind() == kStatusPlayer)
        {
            static_cast<QMObjectComponentPlayerStatus*>(status)->GetCharacterSheet() = record.sheet;
            PublishStatusEvent(kMiniModelPlayerStatus, 0);
        }
    }
    PublishStatusEvent(kMiniModelMobileStatus, record.serial);
    if (nameChanged)
    {
        PublishStatusEvent(kMiniModelMobileName, record.serial);
    }
}

void MobileStatusPacketHandler::HandleMobileAttributes(QMNetMessageReceivePtr message)
{
    const uint32_t serial = ReadU32(*message);
    uint16_t values[6] = {};
    for (uint16_t& value : values)
    {
        value = ReadStatusU16(*message);
    }
    if (!HandlerIsInPlayState())
    {
        return;
    }
    QMObjectComponentMobileStatus* status = FindStatus(serial);
    if (status == nullptr)
    {
        return;
    }
    QMMobileStatusBlock& block = status->GetStatusBlock();
    block.MaxHealth = values[0];
    block.CurrentHealth = values[1];
    block.MaxMana = values[2];
    block.CurrentMana = values[3];
    block.MaxStamina = values[4];
    block.CurrentStamina = values[5];
    PublishPlayer(serial);
    PublishStatusEvent(kMiniModelMobileStatus, serial);
}

void MobileStatusPacketHandler::HandleVitalUpdate(const QMNetMessageReceivePtr& message, int vital)
{
    const uint32_t serial = ReadU32(*message);
    const uint16_t maximum = ReadStatusU16(*message);
    const uint16_t current = ReadStatusU16(*message);
    if (!HandlerIsInPlayState())
    {
        return;
    }
    std::shared_ptr<IQMObject> object;
    QMObjectComponentMobileStatus* status = FindStatus(serial, &object);
    if (object == nullptr)
    {
        if (vital == kVitalHealth && Interface() != nullptr)
        {
            Interface()->NotifyHealthBarMobileGone(serial);
            Interface()->ClosePaperdollWindow(serial);
        }
        return;
    }
    if (status == nullptr)
    {
        return;
    }
    QMMobileStatusBlock& block = status->GetStatusBlock();
    uint32_t* const fields[3][2] = {{&block.MaxHealth, &block.CurrentHealth},
                                    {&block.MaxMana, &block.CurrentMana},
                                    {&block.MaxStamina, &block.CurrentStamina}};
    *fields[vital][0] = maximum;
    *fields[vital][1] = current;
    PublishPlayer(serial);
    PublishStatusEvent(kMiniModelMobileStatus, serial);
}

void MobileStatusPacketHandler::HandleHealthUpdate(QMNetMessageReceivePtr message)
{
    HandleVitalUpdate(message, kVitalHealth);
}

void MobileStatusPacketHandler::HandleManaUpdate(QMNetMessageReceivePtr message)
{
    HandleVitalUpdate(message, kVitalMana);
}

void MobileStatusPacketHandler::HandleStaminaUpdate(QMNetMessageReceivePtr message)
{
    HandleVitalUpdate(message, kVitalStamina);
}

void MobileStatusPacketHandler::HandleMobileName(QMNetMessageReceivePtr message)
{
    const uint32_t serial = ReadU32(*message);
    std::string name;
    message->ReadString(kNameBytes, name);
    if (!HandlerIsInPlayState())
    {
        return;
    }
    if (QMObjectComponentMobileStatus* status = FindStatus(serial))
    {
        StoreName(*status, name);
    }
    PublishStatusEvent(kMiniModelMobileName, serial);
}

void MobileStatusPacketHandler::HandleHealthBar(const QMNetMessageReceivePtr& message, bool clearFirst)
{
    const uint32_t serial = ReadU32(*message);
    const uint16_t count = ReadStatusU16(*message);
    std::shared_ptr<IQMObject> object;
    QMObjectComponentMobileStatus* status = FindStatus(serial, &object);
    if (object == nullptr || !object->IsMobile() || status == nullptr)
    {
        return;
    }
    QMMobileStatusBlock& block = status->GetStatusBlock();
    if (clearFirst)
    {
        ClearHealthBarFlags(block);
    }
    for (uint32_t i = 0; i < count && message->GetRemaining() >= 3; ++i)
    {
        const uint16_t type = ReadStatusU16(*message);
        const uint8_t flag = ReadU8(*message);
        if (type < 3)
        {
            SetHealthBarFlag(block, type, flag);
        }
    }
    PublishPlayer(serial);
    PublishStatusEvent(kMiniModelHealthBarColor, serial);
}

void MobileStatusPacketHandler::HandleHealthBarStatus(QMNetMessageReceivePtr message)
{
    HandleHealthBar(message, true);
}

void MobileStatusPacketHandler::HandleHealthBarUpdate(QMNetMessageReceivePtr message)
{
    HandleHealthBar(message, false);
}

void MobileStatusPacketHandler::HandleExtendedStatus(QMNetMessageReceivePtr message)
{
    ReadU8(*message); // kind
    const uint32_t serial = ReadU32(*message);
    const uint8_t dead = ReadU8(*message);
    const uint8_t locks = ReadU8(*message);
    const bool frozen = ReadU8(*message) != 0;
    const uint16_t poseAnimation = ReadStatusU16(*message);
    const uint16_t poseWord = ReadStatusU16(*message);
    const uint16_t poseFrame = ReadStatusU16(*message);

    std::shared_ptr<IQMObject> object;
    QMObjectComponentMobileStatus* status = FindStatus(serial, &object);
    if (status == nullptr)
    {
        return;
    }
    QMMobileStatusBlock& block = status->GetStatusBlock();
    block.StatLock[0] = (locks >> 4) & 3;
    block.StatLock[1] = (locks >> 2) & 3;
    block.StatLock[2] = locks & 3;
    status->SetPose(frozen, poseAnimation, poseWord);
    if (object->IsMobile())
    {
        if (std::shared_ptr<IQMMobileAnimation> animation = object->GetMobileAnimation())
        {
            animation->SetHoldPose(frozen);
            if (frozen)
            {
                animation->HoldPose(poseAnimation, poseFrame);
            }
        }
    }
    if (frozen && Interface() != nullptr)
    {
        Interface()->CloseOverheadTextWindow(serial);
    }
    block.Dead = dead;
    if (dead != 0 && object->GetHue() != kDeadHue)
    {
        object->SetHue(kDeadHue);
    }
    PublishPlayer(serial);
    PublishStatusEvent(kMiniModelMobileStatus, serial);
}

void MobileStatusPacketHandler::HandleStatusByte(QMNetMessageReceivePtr message)
{
    const uint32_t serial = ReadU32(*message);
    // A text nothing reads, up to its 0.
    while (message->GetRemaining() > 0 && ReadU8(*message) != 0)
    {
    }
    const uint8_t statusByte = ReadU8(*message);
    if (QMObjectComponentMobileStatus* status = FindStatus(serial))
    {
        status->SetStatusByte(statusByte);
    }
}

int MobileStatusPacketHandler::UpdateStatLock(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
    {
        return 0;
    }
    LuaData argument(LuaData::kNumber);
    if (lua_gettop(state) != 1)
    {
        return host->ReportInvalidParameters(state, &MobileStatusPacketHandler::UpdateStatLock,
                                             lua_gettop(state), &argument, 1);
    }
    if (!host->GetParameters(state, &MobileStatusPacketHandler::UpdateStatLock, 1, &argument))
    {
        return 0;
    }
    // The message takes the numbers' low byte; a number beyond 32 bits sends nothing.
    const std::optional<uint32_t> statBits = ScriptNumberBits(argument.GetNumber());
    if (!statBits)
    {
        return 0;
    }
    const auto stat = static_cast<uint8_t>(*statBits);
    // The interface stores the new lock there before it calls.
    const std::string name = "WindowData.PlayerStatus.StatLock[" + std::to_string(stat) + "]";
    LuaVariablePath path;
    if (!host->MakeVariablePath(0, path, name.c_str()))
    {
        return 0;
    }
    LuaData value(LuaData::kNumber);
    host->ReadAtPath(path, LuaData::kNumber, value);
    if (const std::optional<uint32_t> lock = ScriptNumberBits(value.GetNumber()))
    {
        SendStatLockChange(stat, static_cast<uint8_t>(*lock));
    }
    return 0;
}

bool SendStatusRequest(uint32_t serial)
{
    return SendGameMessage(BuildStatusRequest(kStatusRequestType, serial));
}

bool SendCloseStatusRequest(uint32_t serial)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kCloseStatusSubCommand);
    message->WriteUInt32(serial);
    return SendGameMessage(message);
}
