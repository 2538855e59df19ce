// The application's event processor as the UI host sees it.
#pragma once

#include "ui/core/InterfaceServices.h"

class EventProcessor;

class AppUiEventBus final : public CorvUi::IUiEventBus
{
public:
    explicit AppUiEventBus(EventProcessor& processor) : m_processor(processor) {}

    bool AddHandler(const void* subscriber, uint32_t eventId, BaseProcessorObj* handler) override;
    bool RemoveHandler(uint32_t eventId, const void* subscriber) override;
    using CorvUi::IUiEventBus::Dispatch;
    void Dispatch(Event& event) override;

private:
    EventProcessor& m_processor;
};
