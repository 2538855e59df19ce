// Buff changes into the buff store and the BuffDebuff mini-model; the ability reset into the
// user actions.
#include "game/handlers/AbilityUpdateMessageHandler.h"

#include "files/strings/LanguageSettings.h"
#include "game/handlers/HandlerServices.h"
#include "game/systems/BuffDebuffSystem.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/QMCallback.h"
#include "world/objects/ObjectServices.h"

#include <string>

namespace
{

void Skip(QMNetMessageReceive& message, uint32_t count)
{
    uint8_t ignored = 0;
    for (uint32_t i = 0; i < count; ++i)
        message.ReadUInt8(ignored);
}

std::u16string ReadCountedText(QMNetMessageReceive& message)
{
    uint16_t length = 0;
    message.ReadUInt16(length);
    std::u16string text;
    message.ReadWideString(length, text);
    return text;
}

std::u16string Localize(uint32_t textId, bool hasArguments, const std::u16string& arguments)
{
    LanguageSettings* language = GetLanguageSettings();
    if (language == nullptr)
        return std::u16string();
    std::u16string text = language->GetString(textId, language->GetCurrentLanguage());
    if (hasArguments)
        language->ReplaceTokensFromArgs(arguments, text);
    return text;
}

void PublishBuffs()
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
        gameInterface->UpdateMiniModel(0, kBuffDebuffMiniModel);
}

} // namespace

void AbilityUpdateMessageHandler::RegisterHandlers()
{
    RegisterMessageHandler(kBuffUpdateMessageId,
                           MakeClassCallback(this, &AbilityUpdateMessageHandler::OnBuffUpdate));
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
        dispatcher->RegisterHandler(kAbilityResetSubCommand,
                                    MakeClassCallback(this, &AbilityUpdateMessageHandler::OnAbilityReset));
}

BuffDebuffRecord AbilityUpdateMessageHandler::ReadBuffRecord(QMNetMessageReceive& message, uint16_t& count)
{
    uint32_t objectId = 0;
    uint16_t buffId = 0;
    count = 0;
    message.ReadUInt32(objectId);
    message.ReadUInt16(buffId);
    message.ReadUInt16(count);

    BuffDebuffRecord record;
    record.buffId = buffId;
    for (uint32_t entry = 0; entry < count && message.GetRemaining() >= kBuffEntryHeadBytes; ++entry)
    {
        Skip(message, 2 * 4 + 4);
        uint16_t duration = 0;
        message.ReadUInt16(duration);
        Skip(message, 3);
        uint32_t nameId = 0;
        uint32_t tooltipId = 0;
        uint32_t ignored = 0;
        message.ReadUInt32(nameId);
        message.ReadUInt32(tooltipId);
        message.ReadUInt32(ignored);
        // The counts decide whether tokens are replaced, not what the texts hold.
        uint16_t nameCount = 0;
        message.ReadUInt16(nameCount);
        std::u16string nameArguments;
        message.ReadWideString(nameCount, nameArguments);
        uint16_t tooltipCount = 0;
        message.ReadUInt16(tooltipCount);
        std::u16string tooltipArguments;
        message.ReadWideString(tooltipCount, tooltipArguments);
        ReadCountedText(message);

        record.names.push_back(Localize(nameId, nameCount != 0, nameArguments));
        record.tooltips.push_back(Localize(tooltipId, tooltipCount != 0, tooltipArguments));
        if (duration != 0)
        {
            record.hasTimer = true;
            record.timerSeconds = duration;
        }
    }
    return record;
}

void AbilityUpdateMessageHandler::OnBuffUpdate(QMNetMessageReceivePtr message)
{
    uint16_t count = 0;
    const BuffDebuffRecord record = ReadBuffRecord(*message, count);
    if (BuffDebuffSystem* buffs = GetBuffDebuffSystem())
    {
        if (count == 0)
            buffs->RemoveBuff(static_cast<uint32_t>(record.buffId));
        else
            buffs->AddOrUpdateBuff(record);
    }
    PublishBuffs();
}

void AbilityUpdateMessageHandler::OnAbilityReset(QMNetMessageReceivePtr /*message*/)
{
    if (ITargetingService* targeting = ServiceSlot<ITargetingService>::GetInstalled())
        targeting->ResetActiveAbility(true);
}
