// Building and sending the gump reply 0xB1 through the shared reply writers.
#include "game_ui/gumps/GenericGumpReply.h"

#include "game/handlers/GumpReplies.h"
#include "game/handlers/PlayerRequests.h"

namespace qm_gumps
{
void InitGumpReply(GumpReply& reply, uint32_t serial, uint32_t gumpId, uint32_t buttonId)
{
    reply = GumpReply{};
    reply.serial = serial;
    reply.gumpId = gumpId;
    reply.buttonId = buttonId;
}

QMNetMessageSendPtr BuildGumpReplyMessage(GumpReply& reply)
{
    PrepareGumpReply(reply);
    QMNetMessageSendPtr message = CreateGameMessage(kGumpReplyMessageId, true);
    if (message)
    {
        WriteGumpReply(*message, reply);
    }
    return message;
}

void FreeGumpReply(GumpReply& reply)
{
    reply = GumpReply{};
}

bool SendGumpReply(GumpReply& reply)
{
    if (reply.serial == 0)
    {
        FreeGumpReply(reply);
        return false;
    }
    const QMNetMessageSendPtr message = BuildGumpReplyMessage(reply);
    FreeGumpReply(reply);
    return message && SendGameMessage(message);
}
} // namespace qm_gumps
