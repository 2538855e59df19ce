// The character-creation screen and the race-change window keep the player's choices in script
// tables and raise UI events; the character system copies those choices into the creation
// record, keeps the creation paperdoll picture up to date and asks the login road to create the
// character.
#pragma once

#include "core/events/BaseProcessorObj.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class LuaScriptHost;

namespace PaperdollTextures
{
class IPaperdollPicture;
}

namespace QMCharacterSystemEvent
{

constexpr uint32_t kRetrieveTemplateEvent = 0x1001D;
constexpr uint32_t kRetrievePlayerEvent = 0x1001E;
constexpr uint32_t kUpdatePaperdollEvent = 0x10030;
constexpr uint32_t kTokenUpdatePaperdollEvent = 0x1003A;
// The events the processor is subscribed to.
inline constexpr uint32_t kSubscribedEvents[] = {kRetrieveTemplateEvent, kRetrievePlayerEvent,
                                                 kUpdatePaperdollEvent, kTokenUpdatePaperdollEvent};
// The numbers of the redraw events (category 1): 0x10031 and 0x1003B.
constexpr uint32_t kPaperdollUpdated = 0x31;
constexpr uint32_t kTokenPaperdollUpdated = 0x3B;
constexpr int kEquipSlotCount = 24;

class CharacterSystemEventProcessor final : public BaseProcessorObj
{
public:
    // Acts on the four events of category 1 above; everything else is ignored.
    void HandleEvent(Event& event) override;
};

// The program's one processor; the shell subscribes it to the four events.
CharacterSystemEventProcessor& GetEventProcessor();

// Equip slots 0 to 23 set to (0, 0) and the creation picture taken from the texture cache; the
// tables are read from this host (not owned).
void Initialize(LuaScriptHost* host);
// Forgets the script host (the interface is going away).
void DetachScriptHost();
void SendCreateCharacter();
void UpdatePaperdoll();
void UpdateRaceChangePaperdoll();
// Redraws the picture and queues the UI event (1 << 16) | number; nothing without a picture.
void RefreshPaperdoll(uint32_t number);
// Body of a gender and race; outside the table race 1 of the same gender, gender 0 above 1.
int32_t GetBodyId(uint32_t gender, uint32_t race);
int32_t GetEquipSlotType(uint8_t slot);
int32_t GetEquipSlotHue(uint8_t slot);
const char* GetTableName();
// Empties the equip slots and drops the picture (the cache's too when nobody else holds it).
void Shutdown();
std::shared_ptr<PaperdollTextures::IPaperdollPicture> GetPaperdollTexture();

} // namespace QMCharacterSystemEvent

// Reads a bound string variable of the script host into the buffer (at most 99 characters);
// false, with the buffer untouched, when it is not bound or not a string.
bool ScriptVarGetStringByName(LuaScriptHost& host, const char* name, char (&buffer)[100]);
