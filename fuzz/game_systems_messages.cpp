// Fuzz target for the game systems' messages: the first byte picks the party command (0xBF
// sub-command 0x06) or the pet list (0x31); the rest is the message body behind the length field
// (and the sub-command). The lists must stay within what a message can carry.
#include "net/buffers/BasicNetBuffer.h"
#include "net/handlers/HandlerServices.h"
#include "net/handlers/PartyPacketHandler.h"
#include "net/systems/PartyList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

// Every name known; chat lines are checked and dropped.
class FuzzServices final : public IHandlerShell, public IHandlerInterface
{
public:
    bool IsInPlayState() override { return true; }
    int32_t GetCursorKind() override { return 0; }
    void ClosePaperdollWindow(uint32_t) override {}
    void NotifyHealthBarMobileGone(uint32_t) override {}
    void CloseOverheadTextWindow(uint32_t) override {}
    void ShowTrackingPointer(uint32_t) override {}
    void RemoveTrackingPointer(uint32_t) override {}
    void AddChatText(const std::u16string& name, int32_t, int32_t channel, uint32_t, bool,
                     const std::u16string& text, uint32_t) override
    {
        if (channel != kPartyChatChannel || name.size() > 16 || text.size() > kMaxPartyTextUnits)
            __builtin_trap();
    }
    void GetScreenMetrics(float& width, float& height, float& scale) override
    {
        width = 800.0f;
        height = 600.0f;
        scale = 1.0f;
    }
    bool FindItemPropertiesName(uint64_t id, std::u16string& name) override
    {
        // Names of every shape the trimming meets: short, bracketed early and late.
        static const std::u16string kNames[] = {u"", u"<", u"[x", u"<Bob> [Guild]", u"<Ann>", u"a[b"};
        name = kNames[id % std::size(kNames)];
        return true;
    }
};

QMNetMessageReceivePtr Message(uint8_t id, bool general, const uint8_t* data, size_t size)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    buffer->Append(&id, 1);
    const size_t total = size + 3 + (general ? 2 : 0);
    const uint8_t length[2] = {static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total)};
    buffer->Append(length, 2);
    uint32_t position = 3;
    if (general)
    {
        const uint8_t subCommand[2] = {0x00, static_cast<uint8_t>(kPartySubCommand)};
        buffer->Append(subCommand, 2);
        position = 5;
    }
    if (size > 0)
        buffer->Append(data, static_cast<uint32_t>(size));
    return std::make_shared<QMNetMessageReceive>(buffer, position, id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFF0)
        return 0;
    static FuzzServices services;
    static PartyPacketHandler* handler = []
    {
        GetHandlerServices().shell = &services;
        GetHandlerServices().gameInterface = &services;
        CreatePartyList();
        CreatePetList();
        return new PartyPacketHandler();
    }();

    if (data[0] & 1)
        handler->HandlePetList(Message(kPetListMessageId, false, data + 1, size - 1));
    else
        handler->HandlePartyCommand(Message(0xBF, true, data + 1, size - 1));

    // A count byte and 4-byte ids: never more than 255 entries, each with a high half of 0.
    for (const ObjectIdList* list :
         {static_cast<const ObjectIdList*>(GetPartyList()), static_cast<const ObjectIdList*>(GetPetList())})
    {
        if (list->GetCount() > 255)
            __builtin_trap();
        for (uint64_t id : *list)
            if ((id >> 32) != 0)
                __builtin_trap();
    }
    return 0;
}
