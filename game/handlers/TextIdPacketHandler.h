// The server's text lines into the chat: plain 8-bit text (0x1C), and localized text ids with
// their arguments (0xC1) and with an affix before or after them (0xCC).
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <string>

class TextIdPacketHandler
{
public:
    // The text id whose line closes a pending party invitation.
    static constexpr uint32_t kPartyInviteClosedText = 1008092;

    // Binds 0xC1, 0xCC and 0x1C.
    void RegisterHandlers();

    void HandleText(QMNetMessageReceivePtr message);
    void HandleLocalizedText(QMNetMessageReceivePtr message);
    void HandleLocalizedAffixText(QMNetMessageReceivePtr message);

    // The looked-up text with its tokens filled from the first argument run (units as read in
    // network order) and, for affix flags 0-5, the affix before (odd) or after (even) it.
    static std::u16string BuildLocalizedText(uint32_t textId, bool hasArguments,
                                             const std::u16string& arguments);
    static std::u16string ApplyAffix(const std::u16string& text, const std::u16string& affix, uint8_t flags);
};
