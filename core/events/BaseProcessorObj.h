// The base of every event handler: an EventProcessor calls HandleEvent for each event posted
// with an id that the handler was registered for.
#pragma once

class Event;

class BaseProcessorObj
{
public:
    virtual ~BaseProcessorObj() = default;
    virtual void HandleEvent(Event& event) = 0;
};
