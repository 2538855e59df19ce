// The house design messages.
#include "game/handlers/HouseCustomizationMessages.h"

#include "game/handlers/PlayerRequests.h"
#include "net/core/MessageFieldWriters.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

namespace
{

constexpr uint32_t kHouseDesignClosingWord = 0xFFFFFFFFu;

void SendHouseDesign(uint16_t subCommand, const std::vector<uint32_t>& values)
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    if (player == nullptr)
        return;
    SendGameMessage(BuildHouseDesignMessage(static_cast<uint32_t>(player->GetId()), subCommand, values));
}

// Positions relative to the house's centre may be negative; they travel as 32-bit words.
uint32_t HouseDesignWord(int32_t value)
{
    return static_cast<uint32_t>(value);
}

} // namespace

QMNetMessageSendPtr BuildHouseDesignMessage(uint32_t playerSerial, uint16_t subCommand,
                                            const std::vector<uint32_t>& values)
{
    QMNetMessageSendPtr message = CreateGameMessage(kHouseDesignMessageId, true);
    message->WriteUInt32(playerSerial);
    message->WriteUInt16(subCommand);
    for (uint32_t value : values)
    {
        message->WriteUInt8(0);
        message->WriteUInt32(value);
    }
    message->WriteUInt32(kHouseDesignClosingWord);
    if (values.empty())
        message->WriteUInt32(kHouseDesignClosingWord);
    return message;
}

QMNetMessageSendPtr BuildHousingCommand(uint32_t userId, uint32_t houseId, uint32_t command, uint32_t value)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kHousingCommandSubCommand);
    message->WriteUInt32(userId);
    message->WriteUInt32(houseId);
    message->WriteUInt16(static_cast<uint16_t>(command));
    message->WriteUInt32(value);
    return message;
}

void SendHousingCommand02()
{
    SendHouseDesign(0x02, {});
}

void SendHousingCommand03()
{
    SendHouseDesign(0x03, {});
}

void SendHousingCommand04()
{
    SendHouseDesign(0x04, {});
}

void SendHousingCommand0C()
{
    SendHouseDesign(0x0C, {});
}

void SendHousingCommand0E()
{
    SendHouseDesign(0x0E, {});
}

void SendHousingCommand0F()
{
    SendHouseDesign(0x0F, {});
}

void SendHousingCommand10()
{
    SendHouseDesign(0x10, {});
}

void SendHousingCommand1A()
{
    SendHouseDesign(0x1A, {});
}

void SendHousingCommand05(uint32_t componentId, int32_t x, int32_t y, int32_t z)
{
    SendHouseDesign(0x05, {componentId, HouseDesignWord(x), HouseDesignWord(y), HouseDesignWord(z)});
}

void SendHousingCommand06(uint32_t componentId, int32_t x, int32_t y)
{
    SendHouseDesign(0x06, {componentId, HouseDesignWord(x), HouseDesignWord(y)});
}

void SendHousingCommand0D(uint32_t multiId, int32_t x, int32_t y)
{
    SendHouseDesign(0x0D, {multiId, HouseDesignWord(x), HouseDesignWord(y)});
}

void SendHousingCommand13(uint32_t componentId, int32_t x, int32_t y, int32_t z)
{
    SendHouseDesign(0x13, {componentId, HouseDesignWord(x), HouseDesignWord(y), HouseDesignWord(z)});
}

void SendHousingCommand14(uint32_t value)
{
    SendHouseDesign(0x14, {value});
}

void SendHouseFloorView(uint32_t floorIndex)
{
    if (floorIndex > kHighestHouseFloorIndex)
        return;
    SendHouseDesign(0x12, {floorIndex + 1});
}

void SendHousingCommand(uint32_t userId, uint32_t houseId, uint32_t command, uint32_t value)
{
    SendGameMessage(BuildHousingCommand(userId, houseId, command, value));
}
