// The speech actions: a text said in one of the game's speech kinds (say, emote, whisper, yell,
// party, guild, alliance, conference, global chat and the rest), the local user commands, and
// the pet and boat commands, which say a fixed phrase. They sit on hotbar slots and in macros
// like every action, and the chat line sends what the player types through them. Main thread.
#pragma once

#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/QMUserActionFactory.h"

#include <cstdint>
#include <string>

namespace qm_actions
{
// The speech kinds' type ids.
constexpr int32_t kTypeSpeechSay = 52;
constexpr int32_t kTypeSpeechEmote = 53;
constexpr int32_t kTypeSpeechWhisper = 54;
constexpr int32_t kTypeSpeechYell = 55;
constexpr int32_t kTypeSpeechBroadcast = 56;
constexpr int32_t kTypeSpeechTell = 57;
// No action: the reply channel of the chat line.
constexpr int32_t kTypeSpeechReply = 58;
constexpr int32_t kTypeSpeechTalk = 59;
constexpr int32_t kTypeSpeechGMCommand = 60;
constexpr int32_t kTypeSpeechUserCommand = 61;
constexpr int32_t kTypeSpeechEcho = 62;
constexpr int32_t kTypeSpeechEBark = 63;
constexpr int32_t kTypeSpeechReqSay = 64;
constexpr int32_t kTypeSpeechParty = 65;
constexpr int32_t kTypeSpeechGesture = 66;
constexpr int32_t kTypeSpeechGuild = 67;
constexpr int32_t kTypeSpeechAlliance = 68;
constexpr int32_t kTypeSpeechFaction = 69;
constexpr int32_t kTypeSpeechConf = 70;
constexpr int32_t kTypeFirstPetCommand = 71;
constexpr int32_t kTypeLastPetCommand = 77;
constexpr int32_t kTypeFirstBoatCommand = 78;
constexpr int32_t kTypeLastBoatCommand = 95;

// The types the scripts and the chat line treat as speech: 52-57, 59-68, 70, 71-95 and 118, not
// 69 (Faction), although a Faction action speaks when it runs.
bool IsSpeechType(int32_t typeId);
bool IsPetCommandType(int32_t typeId);
bool IsBoatCommandType(int32_t typeId);
// The mode byte of the kind's plain speech request and the id a new action carries: 0 for Say
// and for the pet and boat commands, 19 for the global chat.
uint8_t GetSpeechMode(int32_t typeId);

// Saved texts hold at most this many UTF-8 bytes; loaded texts at most this many characters.
constexpr size_t kMaxSavedSpeechBytes = 255;
constexpr size_t kMaxLoadedSpeechCharacters = 255;

class QMUserActionSpeech : public QMUserAction
{
public:
    explicit QMUserActionSpeech(uint32_t mode) : QMUserAction(mode) {}

    bool HasTargetType() const override { return false; }
    // The common attributes, then "text" in UTF-8 (at most 255 bytes, whole characters).
    bool Save(TiXmlElement& element) const override;
    // Sends what the kind says at once; 1, or 2 when the global chat cannot carry it. The kind
    // comes from the type, never from the id, so a loaded id changes nothing that is sent.
    int32_t Execute(float elapsedSeconds, bool interrupt) override;

    const std::u16string& GetText() const { return m_text; }
    void SetText(std::u16string text) { m_text = std::move(text); }

private:
    std::u16string m_text;
};

// One speech kind, pet command or boat command: nothing but its type.
template <int32_t kType> class QMUserActionSpeechKind final : public QMUserActionSpeech
{
public:
    static constexpr int32_t kTypeId = kType;
    QMUserActionSpeechKind() : QMUserActionSpeech(GetSpeechMode(kType)) {}
    int32_t GetType() const override { return kType; }
};

// A local command; nothing goes to the server: "script ..." runs the rest in the interface's
// script state, "debugwindow" shows or hides the window "DebugWindow", a word beginning with "/"
// does nothing and anything else tells the player the command is unknown.
class QMUserActionUserCommand final : public QMUserActionSpeech
{
public:
    static constexpr int32_t kTypeId = kTypeSpeechUserCommand;
    QMUserActionUserCommand() : QMUserActionSpeech(GetSpeechMode(kTypeId)) {}
    int32_t GetType() const override { return kTypeId; }
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

// Every speech, pet and boat factory reads a saved action alike: the common attributes, then the
// "text" (absent reads as empty) decoded from UTF-8, at most 255 characters.
class QMUserActionSpeechFactory : public QMUserActionFactory
{
public:
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
};

template <typename Action> class QMUserActionSpeechFactoryFor final : public QMUserActionSpeechFactory
{
public:
    UserActionPtr Create() const override { return std::make_shared<Action>(); }
    const char* GetName() const override { return GetUserActionFactoryName(Action::kTypeId); }
};

// A new speech action of the type with the text; null for a type that is not speech.
std::shared_ptr<QMUserActionSpeech> CreateSpeechAction(int32_t typeId);

// The global chat: the text to the friend chosen in WindowData.GChatIndex (1-based) as a
// one-line stanza 0xF9, shown in the chat; 2 with a notice when that cannot be.
int32_t SayInGlobalChat(const std::u16string& text);
} // namespace qm_actions
