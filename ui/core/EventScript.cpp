// The one installed event-script factory.
#include "ui/core/EventScript.h"

namespace CorvUi
{
namespace
{
EventScriptFactory* g_eventScriptFactory = nullptr;
}

EventScriptFactory* EventScriptFactory::Get()
{
    return g_eventScriptFactory;
}

void EventScriptFactory::Set(EventScriptFactory* factory)
{
    g_eventScriptFactory = factory;
}
} // namespace CorvUi
