// The property messages of the test shard: the revision announcements (0xDC) and the property
// lists (0xD6) of the scripted objects, which the shard sends when the client asks for them.
#pragma once

#include "tools/shardlib/WorldMessages.h"

#include <cstdint>
#include <string>
#include <vector>

struct PropertyLineBytes
{
    uint32_t id = 0;
    // Sent as UTF-16, big-endian; tokens separated by tabs.
    std::u16string args;
};

// A whole property list with its closing id-0 record.
MessageBytes BuildPropertyListMessage(uint32_t serial, uint32_t revision,
                                      const std::vector<PropertyLineBytes>& lines);
MessageBytes BuildPropertyRevisionMessage(uint32_t serial, uint32_t revision);

namespace scripted_world
{
// The string ids of the scripted lists: a name line with the name as its one token, and a
// weight line with the weight as its one token.
constexpr uint32_t kPropertyNameText = 1050000;
constexpr uint32_t kPropertyWeightText = 1050001;
constexpr uint32_t kPropertyRevision = 3;
} // namespace scripted_world

// The lines of a scripted object; empty for a serial the scripted world does not describe.
std::vector<PropertyLineBytes> ScriptedPropertyLines(uint32_t serial);
// The serials the properties step announces, ascending.
std::vector<uint32_t> ScriptedPropertySerials();
// The shard's answer to the client's request (0xD6 with its serials): one list for each serial
// it describes, in the request's order.
std::vector<MessageBytes> AnswerPropertyRequest(const std::vector<uint8_t>& request);
