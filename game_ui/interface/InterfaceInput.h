// The interface's input handlers: the event processor that answers the UI's requests and the
// system's events, the character handler that sends typed keys to the chat or the UI, the raw
// device handler that passes keyboard and mouse through key recording, house customisation,
// the freeform container views, the UI windows and then the world, and the device-lost handler.
// All of it runs on the main thread, inside the event processor's dispatch or the input poll.
#pragma once

#include "core/events/Event.h"

#include <cstdint>
#include <string>

namespace qm_interface
{
struct InterfaceRawInput;
struct KeyRecord;

// Bits of the modifier word.
constexpr uint32_t kModifierShift = 0x04;
constexpr uint32_t kModifierCtrl = 0x08;
constexpr uint32_t kModifierAlt = 0x20;
// Sides of the last modifier pressed; kSideNone after the keyboard was lost.
constexpr int32_t kSideLeft = 0;
constexpr int32_t kSideRight = 1;
constexpr int32_t kSideNone = 2;
// Global chat stanzas are sent only up to this many bytes of text.
constexpr size_t kMaxStanzaBytes = 10000;

// What the input system hands the character handler: a typed character (kind 0) or the virtual
// key of a navigation key (kind 1).
class InterfaceCharacterEvent final : public Event
{
public:
    static constexpr uint32_t kId = 0x30001;
    InterfaceCharacterEvent(char16_t character, int32_t kind)
        : Event(kId), m_character(character), m_kind(kind)
    {
    }
    char16_t GetCharacter() const { return m_character; }
    int32_t GetKind() const { return m_kind; }

private:
    char16_t m_character;
    int32_t m_kind;
};

// A device the input system lost: 1 the keyboard, 2 the mouse.
class InterfaceDeviceLostEvent final : public Event
{
public:
    static constexpr uint32_t kId = 0x10003;
    explicit InterfaceDeviceLostEvent(int32_t deviceKind) : Event(kId), m_deviceKind(deviceKind) {}
    int32_t GetDeviceKind() const { return m_deviceKind; }

private:
    int32_t m_deviceKind;
};

// The four handlers' work.
void ProcessInterfaceEvent(uint32_t eventId);
void ProcessCharacter(char16_t character, int32_t kind);
// True when the input was consumed.
bool ProcessRawDeviceData(const InterfaceRawInput& input);
void ProcessDeviceLost(int32_t deviceKind);

// The input state.
uint32_t GetModifierWord();
int32_t GetModifierSide();
bool IsKeyboardCaptured();
bool IsKeyRecording();
int32_t GetTargetCursorMode();
uint64_t GetLeftPressedObject();
uint64_t GetRightPressedObject();
// Back to the state at program start (interface shutdown, tests).
void ResetInputState();
// A log-out a script asked for (LOG_OUT while the interface's Lua ran) waits until no script
// runs; the interface update does it first thing.
void RunPendingLogOut();

// A keyboard record of the key with the held modifiers; Escape (1) gives an empty record.
KeyRecord BuildKeyboardRecord(uint16_t key);
KeyRecord BuildMouseRecord(uint16_t button);

// The global chat stanzas as sent: the XML text printed without formatting.
std::string BuildPresenceStanza(const std::string& ownId, int32_t show);
std::string BuildAddFriendStanza();
std::string BuildRemoveFriendStanza(const std::string& ownId, uint32_t seconds, const std::string& jid,
                                    const std::string& name);
} // namespace qm_interface
