// The general command (message 0xBF): one binding on the game connection that forwards each
// message to the handler bound to its 16-bit sub-command. Every handler unit binds its
// sub-commands here, the last binding of a sub-command winning.
#pragma once

#include "net/core/Connection.h"
#include "net/core/MessageFieldWriters.h"

#include <cstdint>
#include <unordered_map>

class GenericCommandDispatcher
{
public:
    // Binds the dispatcher to message 0xBF on the game connection; false without one.
    bool RegisterHandlers();
    // Stores the callback under the sub-command, releasing an earlier one.
    void RegisterHandler(uint16_t subCommand, MessageCallbackPtr callback);
    // Reads the sub-command (0 when the message is too short for one) and calls its handler with
    // the message, the read position left behind the sub-command; unbound sub-commands are dropped.
    void DispatchCommand(QMNetMessageReceivePtr message);

    bool HasHandler(uint16_t subCommand) const { return m_handlers.count(subCommand) != 0; }

private:
    std::unordered_map<uint32_t, MessageCallbackPtr> m_handlers;
};

// The program's one dispatcher: created if absent, deleted with the other handler objects.
GenericCommandDispatcher* CreateGenericCommandDispatcher();
GenericCommandDispatcher* GetGenericCommandDispatcher();
void DestroyGenericCommandDispatcher();
