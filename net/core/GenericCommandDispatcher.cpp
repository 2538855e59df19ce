// General-command dispatch by sub-command.
#include "net/core/GenericCommandDispatcher.h"

#include "net/core/GameServerConnection.h"

#include <memory>

namespace
{
std::unique_ptr<GenericCommandDispatcher> s_dispatcher;
} // namespace

bool GenericCommandDispatcher::RegisterHandlers()
{
    return RegisterMessageHandler(kGeneralMessageId,
                                  MakeClassCallback(this, &GenericCommandDispatcher::DispatchCommand));
}

void GenericCommandDispatcher::RegisterHandler(uint16_t subCommand, MessageCallbackPtr callback)
{
    m_handlers[subCommand] = std::move(callback);
}

void GenericCommandDispatcher::DispatchCommand(QMNetMessageReceivePtr message)
{
    if (!message)
    {
        return;
    }
    uint16_t subCommand = 0;
    if (!message->ReadUInt16(subCommand))
    {
        subCommand = 0;
    }
    const auto found = m_handlers.find(subCommand);
    if (found != m_handlers.end() && found->second)
    {
        // A copy: the handler may rebind its own sub-command while it runs.
        MessageCallbackPtr callback = found->second;
        callback->Invoke(message);
    }
}

GenericCommandDispatcher* CreateGenericCommandDispatcher()
{
    if (!s_dispatcher)
    {
        s_dispatcher = std::make_unique<GenericCommandDispatcher>();
    }
    return s_dispatcher.get();
}

GenericCommandDispatcher* GetGenericCommandDispatcher()
{
    return s_dispatcher.get();
}

void DestroyGenericCommandDispatcher()
{
    s_dispatcher.reset();
}
