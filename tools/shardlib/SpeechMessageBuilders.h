// The test shard's speech: the speech message (0xAE) a speaker's line goes out in, and the
// player's speech requests (0xAD, and the older 8-bit 0x03) read back into a line.
#pragma once

#include "tools/shardlib/WorldMessages.h"

#include <cstdint>
#include <string>

struct ShardSpeech
{
    uint32_t speaker = 0;
    uint16_t body = 0;
    uint8_t type = 0;
    uint16_t hue = 0;
    uint16_t font = 3;
    // At most 30 bytes of it are sent.
    std::string name;
    std::u16string text;
};

// 0xAE: speaker, body, type, hue, font, "ENU", the name (30 bytes, NUL-padded), then the text in
// wide characters, high byte first, with a terminating zero character.
MessageBytes BuildSpeechMessage(const ShardSpeech& speech);

// The type, hue, font and text of a speech request: 0xAD with a wide text or, when its type
// carries the keyword bits (0xC0), a keyword block and a UTF-8 text; 0x03 with an 8-bit text.
// The keyword bits are cleared from the type. False for any other message and for a request too
// short to hold its fields or its keyword block.
bool ReadSpeechRequest(const MessageBytes& message, ShardSpeech& speech);
