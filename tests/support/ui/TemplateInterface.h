// For benchmarks and fuzz targets that build windows from templates of their own: an event bus
// that drops everything, and the start of an interface that has read the given templates.
#pragma once

#include "core/events/Event.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptPathPolicy.h"
#include "tests/support/ScopedTempFolder.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/InterfaceServices.h"
#include "ui/definitions/InterfaceResources.h"

#include <string>

class NullUiEventBus final : public CorvUi::IUiEventBus
{
public:
    bool AddHandler(const void*, uint32_t, BaseProcessorObj*) override { return true; }
    bool RemoveHandler(uint32_t, const void*) override { return true; }
    using CorvUi::IUiEventBus::Dispatch;
    void Dispatch(Event&) override {}
};

// Initializes the interface on an 800 x 600 screen with the bus and the resources, and loads the
// templates (an interface XML text) from "ui/Templates.xml" in the folder, which must be the
// current working folder while this runs.
inline void StartTemplateInterface(CorvUi::CorvelInterface& ui, CorvUi::IUiEventBus& bus,
                                   CorvUi::InterfaceResources& resources, const ScopedTempFolder& working,
                                   const std::string& templates)
{
    CorvUi::InterfaceServices services;
    services.events = &bus;
    resources.Install(services);
    ui.Initialize(services);
    ui.SetScreenSize(800.0f, 600.0f);
    ui.GetLuaHost()->GetPathPolicy().SetUserInterfaceFolder(".");
    working.WriteFile("ui/Templates.xml", templates);
    const std::string load = R"(LoadResources("ui", "ui", "Templates.xml"))";
    ui.GetLuaHost()->RunString(load.c_str(), load.size(), "templates");
}
