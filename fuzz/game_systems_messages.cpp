// Fuzz target for the game systems' messages: the first byte, modulo 14, picks the party command
// (0xBF sub-command 0x06), the pet list (0x31), the target request (0x6C), the multi target
// request (0x99), the attack confirmation (0xAA), the buff change (0xDF), war mode (0x72), damage
// (0x0B), the race change (0xBF sub-command 0x2A), the paperdoll opening (0x88), the house
// information (0xBF sub-command 0x2F) or the multi-template edit (0xBF sub-command 0x20, read as
// the multi manager reads it and applied to a customisable house), the hotbar's spell icon
// highlight or bandage delay (0xBF sub-commands 0x25 and 0x31, whose missing fields read 0); the
// rest is the message
// body behind the id (and, for the variable messages, the length field and the sub-command). The lists and
// records must stay within what a message can carry.
#include "fuzz/HotbarFuzz.h"
#include "game/handlers/AbilityUpdateMessageHandler.h"
#include "game/handlers/CChangeRaceManager.h"
#include "game/handlers/CombatPacketHandler.h"
#include "game/handlers/DamagePacketHandler.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/HousingMessageHandlers.h"
#include "game/handlers/MultiPreview.h"
#include "game/handlers/PartyPacketHandler.h"
#include "game/handlers/TargetPacketHandler.h"
#include "game/systems/BuffDebuffSystem.h"
#include "game/systems/HousingSystem.h"
#include "game/systems/PartyList.h"
#include "net/buffers/BasicNetBuffer.h"
#include "tests/support/net/FakeHousingServices.h"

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
    // The race-change window opens and closes; the paperdoll title stays within its field.
    bool FindNumberedWindow(const char*, int32_t) override { return m_windowOpen; }
    bool CreateNumberedWindow(const char*, int32_t) override { return m_windowOpen = true; }
    void DestroyNumberedWindow(const char*, int32_t) override { m_windowOpen = false; }
    void OpenPaperdollWindow(uint32_t serial, const std::string& title, uint8_t) override
    {
        if (serial == 0 || title.size() > OpenPaperdollPacketHandler::kTitleBytes)
            __builtin_trap();
    }
    bool FindItemPropertiesName(uint64_t id, std::u16string& name) override
    {
        // Names of every shape the trimming meets: short, bracketed early and late.
        static const std::u16string kNames[] = {u"", u"<", u"[x", u"<Bob> [Guild]", u"<Ann>", u"a[b"};
        name = kNames[id % std::size(kNames)];
        return true;
    }

private:
    bool m_windowOpen = false;
};

// Requests open and cancel nothing; every attacked id is in range and becomes the target.
class FuzzTargeting final : public ITargetingService
{
public:
    void BeginServerTargetCursor(uint32_t cursorId, uint8_t, uint8_t) override { m_cursor = cursorId; }
    void CancelTargetCursor() override { m_cursor = 0; }
    uint32_t GetServerCursorId() override { return m_cursor; }
    bool IsObjectInRange(int32_t range, uint64_t id) override
    {
        if (range != kAttackConfirmRange || (id >> 32) != 0)
            __builtin_trap();
        return true;
    }
    void MarkAttackedMobile(uint64_t) override {}
    void SetCurrentTarget(uint64_t id, int32_t) override { m_target = id; }
    uint64_t GetCurrentTarget() override { return m_target; }
    void ClearCurrentTarget() override { m_target = 0; }
    void ResetActiveAbility(bool) override {}

private:
    uint32_t m_cursor = 0;
    uint64_t m_target = 0;
};

// A message as framing hands it over: a variable one with its length field (and the general
// command's sub-command), a fixed one as it came.
QMNetMessageReceivePtr Message(uint8_t id, bool variable, int subCommand, const uint8_t* data, size_t size)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    buffer->Append(&id, 1);
    uint32_t position = 1;
    if (variable)
    {
        const size_t total = size + 3 + (subCommand >= 0 ? 2 : 0);
        const uint8_t length[2] = {static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total)};
        buffer->Append(length, 2);
        position = 3;
    }
    if (subCommand >= 0)
    {
        const uint8_t sub[2] = {static_cast<uint8_t>(subCommand >> 8), static_cast<uint8_t>(subCommand)};
        buffer->Append(sub, 2);
        position = 5;
    }
    if (size > 0)
        buffer->Append(data, static_cast<uint32_t>(size));
    return std::make_shared<QMNetMessageReceive>(buffer, position, id);
}

// The body's big-endian field at the offset, with the bytes past its end read as 0.
uint32_t FieldOrZero(const uint8_t* body, size_t size, size_t offset, size_t width)
{
    uint32_t value = 0;
    for (size_t i = offset; i < offset + width; ++i)
        value = (value << 8) | (i < size ? body[i] : 0u);
    return value;
}

// What a script would read; -1 when the variable is absent.
double ReadScriptNumber(const char* dottedName)
{
    LuaVariablePath path;
    double value = -1;
    if (!GetScriptVarHost()->MakeVariablePath(0, path, dottedName) ||
        !GetScriptVarHost()->ReadNumber(path, value))
        return -1;
    return value;
}

// The highlight writes the spell and the flag under the input its flag picks; the delay is
// published for a bandage's kind only.
void CheckHotbarNotice(bool highlight, const uint8_t* body, size_t size)
{
    qm_hotbar::HotbarSystem& hotbars = FreshFuzzHotbars();
    if (highlight)
    {
        hotbars.OnHighlightSpellIcon(
            Message(0xBF, true, qm_hotbar::HotbarSystem::kHighlightSpellIconCommand, body, size));
        const uint32_t flag = FieldOrZero(body, size, 2, 1);
        const std::string base = flag != 0 ? "SystemData.HotbarSystem.HighlightSpellIconInput"
                                           : "SystemData.HotbarSystem.UnhighlightSpellIconInput";
        if (ReadScriptNumber((base + ".highlightSpellID").c_str()) != FieldOrZero(body, size, 0, 2) ||
            ReadScriptNumber((base + ".highlightSpellEnabled").c_str()) != flag)
            __builtin_trap();
        return;
    }
    LuaVariablePath delay;
    GetScriptVarHost()->MakeVariablePath(0, delay, "SystemData.Hotbar.BandageDelay");
    ScriptVarRemove(delay);
    hotbars.OnBandageDelay(Message(0xBF, true, qm_hotbar::HotbarSystem::kBandageDelayCommand, body, size));
    const uint32_t type = FieldOrZero(body, size, 2, 4);
    const bool bandage = FieldOrZero(body, size, 0, 2) == 1 && (type == 0x0E21 || type == 0x0EE9);
    const double time = ReadScriptNumber("SystemData.Hotbar.BandageDelay.time");
    if (bandage ? time != FieldOrZero(body, size, 6, 4) : time != -1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFF0)
        return 0;
    static FuzzServices services;
    static FuzzTargeting targeting;
    static PartyPacketHandler* handler = []
    {
        ServiceSlot<IHandlerShell>::Install(&services);
        ServiceSlot<IHandlerInterface>::Install(&services);
        ServiceSlot<ITargetingService>::Install(&targeting);
        CreatePartyList();
        CreatePetList();
        CreateBuffDebuffSystem();
        return new PartyPacketHandler();
    }();
    static TargetPacketHandler target;
    static AbilityUpdateMessageHandler abilities;
    static CombatPacketHandler combat;
    static DamagePacketHandler damage;
    static CChangeRaceManager raceChange;
    static OpenPaperdollPacketHandler paperdoll;

    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    static qm::test::FakeHousingServices housingServices;
    static HousingSystem* housing = []
    {
        housingServices.PlaceHouse(8, 8);
        housingServices.definitions[100] = 0x1FFF;
        auto* made = new HousingSystem();
        made->SetTileTableEntry(100, 4, 0);
        SetHousingSystem(made);
        return made;
    }();
    static GC_HouseInfoChangeMessageHandler houseInfo;
    switch (data[0] % 14)
    {
    case 0:
        handler->HandlePartyCommand(Message(0xBF, true, kPartySubCommand, body, bodySize));
        break;
    case 1:
        handler->HandlePetList(Message(kPetListMessageId, true, -1, body, bodySize));
        break;
    case 2:
        target.OnTargetRequest(Message(kTargetMessageId, false, -1, body, bodySize));
        break;
    case 3:
        // No multi collection is known: the preview stays as it was.
        target.OnMultiTargetRequest(Message(kMultiTargetMessageId, false, -1, body, bodySize));
        if (GetMultiPreview().HasTiles())
            __builtin_trap();
        break;
    case 4:
        target.OnAttackConfirmed(Message(kAttackConfirmedMessageId, false, -1, body, bodySize));
        break;
    case 5:
    {
        abilities.OnBuffUpdate(Message(kBuffUpdateMessageId, true, -1, body, bodySize));
        // This message's record (the store keeps earlier ones): one name and one tooltip per entry
        // that the body had room for.
        BuffDebuffRecord record;
        const BuffDebuffSystem* buffs = GetBuffDebuffSystem();
        if (!buffs->FindBuff(buffs->GetCurrentBuffId(), record) &&
            (record.buffId < 0 || record.buffId > 0xFFFF || record.names.size() != record.tooltips.size() ||
             record.names.size() > bodySize / kBuffEntryHeadBytes))
            __builtin_trap();
        break;
    }
    case 6:
        combat.OnWarMode(Message(kWarModeMessageId, false, -1, body, bodySize));
        break;
    case 7:
        damage.OnDamage(Message(kDamageMessageId, false, -1, body, bodySize));
        break;
    case 8:
        raceChange.OnRaceChange(Message(0xBF, true, kRaceChangeSubCommand, body, bodySize));
        break;
    case 10:
        houseInfo.OnHouseInfoChange(Message(0xBF, true, kHouseInfoChangeSubCommand, body, bodySize));
        break;
    case 11:
    {
        const QMNetMessageReceivePtr message =
            Message(0xBF, true, kMultiTemplateEditSubCommand, body, bodySize);
        uint32_t serial = 0;
        uint8_t action = 0;
        uint16_t id = 0;
        uint16_t x = 0;
        uint16_t y = 0;
        uint8_t z = 0;
        message->ReadUInt32(serial);
        message->ReadUInt8(action);
        message->ReadUInt16(id);
        message->ReadUInt16(x);
        message->ReadUInt16(y);
        message->ReadUInt8(z);
        housing->HandleTemplateEdit(serial, action, id, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                    static_cast<int8_t>(z));
        break;
    }
    case 12:
    case 13:
        CheckHotbarNotice(data[0] % 14 == 12, body, bodySize);
        break;
    default:
        paperdoll.HandleOpenPaperdoll(
            Message(OpenPaperdollPacketHandler::kMessageId, false, -1, body, bodySize));
        break;
    }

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
