// The pet and boat commands: speech actions that say one localized phrase, fixed when the
// command is made (in the language of that moment) and kept when it is saved, so that a later
// change of language leaves made commands as they are. They run as Say does.
#pragma once

#include "game_ui/actions/QMUserActionSpeech.h"

#include <cstdint>
#include <span>

namespace qm_actions
{
using QMUserActionPetCommandAllKill = QMUserActionSpeechKind<71>;
using QMUserActionPetCommandCome = QMUserActionSpeechKind<72>;
using QMUserActionPetCommandFollow = QMUserActionSpeechKind<73>;
using QMUserActionPetCommandFollowMe = QMUserActionSpeechKind<74>;
using QMUserActionPetCommandGuardMe = QMUserActionSpeechKind<75>;
using QMUserActionPetCommandStay = QMUserActionSpeechKind<76>;
using QMUserActionPetCommandStop = QMUserActionSpeechKind<77>;
using QMUserActionBoatCommandForwardLeft = QMUserActionSpeechKind<78>;
using QMUserActionBoatCommandForwardRight = QMUserActionSpeechKind<79>;
using QMUserActionBoatCommandBackwardLeft = QMUserActionSpeechKind<80>;
using QMUserActionBoatCommandBackwardRight = QMUserActionSpeechKind<81>;
using QMUserActionBoatCommandBackwards = QMUserActionSpeechKind<82>;
using QMUserActionBoatCommandLeft = QMUserActionSpeechKind<83>;
using QMUserActionBoatCommandRight = QMUserActionSpeechKind<84>;
using QMUserActionBoatCommandTurnLeft = QMUserActionSpeechKind<85>;
using QMUserActionBoatCommandTurnRight = QMUserActionSpeechKind<86>;
using QMUserActionBoatCommandTurnAround = QMUserActionSpeechKind<87>;
using QMUserActionBoatCommandDoracron = QMUserActionSpeechKind<88>;
using QMUserActionBoatCommandSueacron = QMUserActionSpeechKind<89>;
using QMUserActionBoatCommandForward = QMUserActionSpeechKind<90>;
using QMUserActionBoatCommandStop = QMUserActionSpeechKind<91>;
using QMUserActionBoatCommandStart = QMUserActionSpeechKind<92>;
using QMUserActionBoatCommandContinue = QMUserActionSpeechKind<93>;
using QMUserActionBoatCommandDropAnchor = QMUserActionSpeechKind<94>;
using QMUserActionBoatCommandRaiseAnchor = QMUserActionSpeechKind<95>;

// A command's type and the localized string id of its phrase.
struct SpokenCommandRow
{
    int32_t typeId;
    uint32_t textId;
};
// The pet commands (71-77) and the boat commands (78-95) in type order. Start and Continue say
// ForwardLeft's phrase.
std::span<const SpokenCommandRow> GetSpokenCommandTable();

// The phrase of a localized string id in the current language (language 1 when the current one
// lacks it; empty when neither has it or there are no language settings).
std::u16string GetSpokenCommandPhrase(uint32_t textId);

// Makes the command with its phrase; rebuilds a saved one as every speech factory does.
template <int32_t kType, uint32_t kTextId>
class QMUserActionSpokenCommandFactory final : public QMUserActionSpeechFactory
{
public:
    UserActionPtr Create() const override
    {
        auto action = std::make_shared<QMUserActionSpeechKind<kType>>();
        action->SetText(GetSpokenCommandPhrase(kTextId));
        return action;
    }
    const char* GetName() const override { return GetUserActionFactoryName(kType); }
};
} // namespace qm_actions
