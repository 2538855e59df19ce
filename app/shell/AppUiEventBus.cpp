// The UI host's event calls passed on to the application's event processor.
#include "app/shell/AppUiEventBus.h"

#include "app/shell/EventProcessor.h"

bool AppUiEventBus::AddHandler(const void* subscriber, uint32_t eventId, BaseProcessorObj* handler)
{
    return m_processor.AddHandler(subscriber, eventId, handler);
}

bool AppUiEventBus::RemoveHandler(uint32_t eventId, const void* subscriber)
{
    return m_processor.RemoveHandler(eventId, subscriber);
}

void AppUiEventBus::Dispatch(Event& event)
{
    m_processor.Dispatch(event);
}
