// The gump reply 0xB1 as the generic gumps, the virtue items and the interface's event processor
// build it: a reply record started with the gump's serial, id and button, made into a message
// and sent on the game connection.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

struct GumpReply;

namespace qm_gumps
{
constexpr uint8_t kGumpReplyMessageId = 0xB1;

// Serial, gump id and button; no switches, no text entries.
void InitGumpReply(GumpReply& reply, uint32_t serial, uint32_t gumpId, uint32_t buttonId);
// Counts and entry lengths from the record, then message 0xB1 (variable length) ready to send.
QMNetMessageSendPtr BuildGumpReplyMessage(GumpReply& reply);
// Empties the record.
void FreeGumpReply(GumpReply& reply);
// Builds and sends the reply on the game connection, then empties it; false when there is no
// connection (serial 0 sends nothing and answers false).
bool SendGumpReply(GumpReply& reply);
} // namespace qm_gumps
