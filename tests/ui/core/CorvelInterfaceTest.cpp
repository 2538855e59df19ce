#include "InterfaceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace InterfaceTest;
using CorvUi::CorvelInterface;
using CorvUi::Window;

constexpr uint32_t kEventA = 0x30005;
constexpr uint32_t kEventB = 0x30006;
constexpr uint32_t kEventC = 0x30007;

class InterfaceEvents : public InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        for (uint32_t id : {kEventA, kEventB, kEventC})
            ui->AddKnownEvent(id);
        Define("Listener");
        ASSERT_NE(ui->CreateWindow("Listener", true), nullptr);
        ASSERT_TRUE(
            Run("Seen = {} function Record(v) Seen[#Seen + 1] = (SystemData.ActiveWindow.name) .. ':' .. "
                "tostring(v) end"));
    }
    std::string Seen() { return String("table.concat(Seen, ',')"); }
};

TEST_F(InterfaceEvents, QueuedEventsSkipRepeatsAndDeliverWhatHandlersQueueInTheSameUpdate)
{
    ASSERT_TRUE(Run("WindowRegisterEventHandler('Listener', 0x30005, 'OnA')"
                    "WindowRegisterEventHandler('Listener', 0x30006, 'OnB')"
                    "WindowRegisterEventHandler('Listener', 0x30007, 'OnC')"
                    "function OnA() Seen[#Seen + 1] = 'A' end "
                    "function OnB() Seen[#Seen + 1] = 'B' QueueC = true end "
                    "function OnC() Seen[#Seen + 1] = 'C' end"));
    // The handler of B queues C through the host.
    ui->QueueEvent(kEventA);
    ui->QueueEvent(kEventA);
    ui->QueueEvent(kEventB);
    ui->QueueEvent(kEventA);
    ui->Update(0.016f);
    EXPECT_EQ(Seen(), "A,B,A");

    ASSERT_TRUE(Run("Seen = {} function OnB() Seen[#Seen + 1] = 'B' end"));
    struct Queuer final : BaseProcessorObj
    {
        CorvelInterface* ui = nullptr;
        void HandleEvent(Event&) override { ui->QueueEvent(kEventC); }
    } queuer;
    queuer.ui = ui.get();
    bus.AddHandler(&queuer, kEventB, &queuer);
    ui->QueueEvent(kEventB);
    ui->Update(0.016f);
    EXPECT_EQ(Seen(), "B,C");
    bus.RemoveHandler(kEventB, &queuer);
}

TEST_F(InterfaceEvents, AHandlerThatQueuesItsOwnEventForeverDoesNotHangTheUpdate)
{
    struct Queuer final : BaseProcessorObj
    {
        CorvelInterface* ui = nullptr;
        void HandleEvent(Event&) override { ui->QueueEvent(kEventA); }
    } queuer;
    queuer.ui = ui.get();
    bus.AddHandler(&queuer, kEventA, &queuer);
    ui->QueueEvent(kEventA);
    ui->Update(0.016f);
    EXPECT_TRUE(LogContains("keep queueing"));
    bus.RemoveHandler(kEventA, &queuer);
}

TEST_F(InterfaceEvents, OnlyKnownIdsTakeHandlersAndTheSetSurvivesAReload)
{
    constexpr uint32_t kModelEvent = 0x50001;
    ASSERT_TRUE(Run("WindowRegisterEventHandler('Listener', 0x50001, 'Record')"));
    EXPECT_TRUE(
        LogContains("Error in function call 'WindowRegisterEventHandler': Event ID 327681 is not valid"));
    EXPECT_FALSE(ui->HasEventHandler(*ui->FindWindow("Listener"), kModelEvent));
    EXPECT_EQ(bus.SubscriberCount(kModelEvent), 0u);

    ui->AddKnownEvent(kModelEvent); // a model publishes its id
    ASSERT_TRUE(Run("WindowRegisterEventHandler('Listener', 0x50001, 'Record')"));
    EXPECT_TRUE(ui->HasEventHandler(*ui->FindWindow("Listener"), kModelEvent));
    EXPECT_EQ(bus.SubscriberCount(kModelEvent), 1u);

    ui->ReloadInterface();
    EXPECT_EQ(bus.SubscriberCount(kModelEvent), 0u) << "the window went with the reload";
    EXPECT_TRUE(ui->IsKnownEvent(CorvUi::kEventReloadInterface));
    EXPECT_TRUE(ui->IsKnownEvent(kModelEvent));
    EXPECT_EQ(Number("SystemData.Events.RELOAD_INTERFACE"), 0x40003);
    Define("Again");
    ASSERT_NE(ui->CreateWindow("Again", true), nullptr);
    ASSERT_TRUE(Run("WindowRegisterEventHandler('Again', SystemData.Events.RELOAD_INTERFACE, 'X')"));
    EXPECT_TRUE(ui->HasEventHandler(*ui->FindWindow("Again"), CorvUi::kEventReloadInterface));
}

TEST_F(InterfaceEvents, HandlersGetTheEventValuesInTheirWindowContext)
{
    ASSERT_TRUE(Run("SystemData.ActiveWindow.name = 'Outer'"
                    "WindowRegisterEventHandler('Listener', 0x30005, 'Record')"));
    LuaScriptEvent event(kEventA);
    LuaData value;
    value.SetNumber(42.0);
    event.AddValue(value);
    bus.Dispatch(static_cast<Event&>(event));
    EXPECT_EQ(Seen(), "Listener:42");
    EXPECT_EQ(String("SystemData.ActiveWindow.name"), "Outer");
}

// Plain windows and subclassed ones (whose own update may run anything between handlers).
class UpdateContext : public InterfaceEvents, public testing::WithParamInterface<bool>
{
};

TEST_P(UpdateContext, EachUpdateHandlerSeesItsOwnWindowWhateverTheOneBeforeDidToTheContext)
{
    // In attach order: a handler that overwrites the name, one that replaces the ActiveWindow
    // table, one in which a program event's handler runs nested, one that fails.
    const std::pair<const char*, const char*> windows[] = {
        {"Scribbler", "Scribble"}, {"Plain1", "Rec"},  {"Swapper", "Swap"}, {"Plain2", "Rec"},
        {"Nester", "Nest"},        {"Failer", "Fail"}, {"Plain3", "Rec"},
    };
    for (size_t i = 0; i < std::size(windows); ++i)
    {
        AddHandlerDef(Define(windows[i].first), "OnUpdate", windows[i].second);
        // Plain and subclassed windows alternate in pairs, starting with either kind.
        if ((i / 2 % 2 == 0) == GetParam())
            factory.plainWindows.insert(windows[i].first);
    }
    ASSERT_TRUE(Run("SystemData.ActiveWindow.name = 'Outer' Log = {} "
                    "function Rec() Log[#Log + 1] = SystemData.ActiveWindow.name end "
                    "function Scribble() Rec() SystemData.ActiveWindow.name = 'scribbled' end "
                    "function Swap() Rec() Old = SystemData.ActiveWindow "
                    "  SystemData.ActiveWindow = {name = 'fresh'} end "
                    "function Nest() Rec() BroadcastEvent(0x30005) Rec() end "
                    "function Fail() Rec() error('tick failed') end "
                    "WindowRegisterEventHandler('Listener', 0x30005, 'Rec')"));
    for (const auto& [name, function] : windows)
        ASSERT_NE(ui->CreateWindow(name, true), nullptr) << name;
    ui->Update(0.016f);
    EXPECT_EQ(String("table.concat(Log, ',')"),
              "Scribbler,Plain1,Swapper,Plain2,Nester,Listener,Nester,Failer,Plain3");
    EXPECT_TRUE(LogContains("tick failed"));
    // Each table got back what it held before the handlers wrote to it.
    EXPECT_EQ(String("Old.name"), "Outer");
    EXPECT_EQ(String("SystemData.ActiveWindow.name"), "fresh");

    // Without an ActiveWindow table the handlers still run, and the one made meanwhile keeps
    // what the scripts put there.
    ASSERT_TRUE(Run("Log = {} SystemData.ActiveWindow = nil Scribble = nil "
                    "function Rec() Log[#Log + 1] = SystemData.ActiveWindow and SystemData.ActiveWindow.name "
                    "  or 'none' end "
                    "function Scribble() Rec() end "
                    "function Swap() Rec() SystemData.ActiveWindow = {name = 'late'} end"));
    ui->Update(0.016f);
    EXPECT_EQ(String("table.concat(Log, ',')"), "none,none,none,Plain2,Nester,Listener,Nester,Failer,Plain3");
    EXPECT_EQ(String("SystemData.ActiveWindow.name"), "late");
}
INSTANTIATE_TEST_SUITE_P(WindowKinds, UpdateContext, testing::Bool());

TEST_F(InterfaceEvents, AFailingHandlerIsPostedAndTheOthersStillRun)
{
    Define("Second");
    ASSERT_NE(ui->CreateWindow("Second", true), nullptr);
    ASSERT_TRUE(Run("function Broken() error('boom') end "
                    "WindowRegisterEventHandler('Listener', 0x30005, 'Broken')"
                    "WindowRegisterEventHandler('Second', 0x30005, 'Record')"));
    ui->QueueEvent(kEventA);
    ui->Update(0.016f);
    EXPECT_EQ(Seen(), "Second:nil");
    EXPECT_TRUE(LogContains("boom"));
}

TEST_F(InterfaceEvents, BroadcastRefusesUnknownIds)
{
    ASSERT_TRUE(Run("WindowRegisterEventHandler('Listener', 0x30006, 'Record') BroadcastEvent(0x30006)"));
    EXPECT_EQ(Seen(), "Listener:nil");
    ASSERT_TRUE(Run("BroadcastEvent(12345)"));
    EXPECT_TRUE(LogContains("Error in function call 'LuaBroadcastEvent': Event ID 12345 is not valid"));
}

TEST_F(InterfaceEvents, AWindowDestroyingItselfFromItsHandlerGoesAtTheNextUpdate)
{
    ASSERT_TRUE(Run("function SelfDestruct() DestroyWindow(SystemData.ActiveWindow.name) "
                    "StillThere = WindowGetShowing('Listener') end "
                    "WindowRegisterEventHandler('Listener', 0x30005, 'SelfDestruct')"));
    ui->BroadcastEvent(kEventA);
    Window* listener = ui->FindWindow("Listener");
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(ui->IsDestroyPending(*listener));
    EXPECT_FALSE(listener->IsShowing());
    EXPECT_EQ(String("StillThere"), "false");
    ui->Update(0.016f);
    EXPECT_EQ(ui->FindWindow("Listener"), nullptr);
    EXPECT_EQ(bus.SubscriberCount(kEventA), 0u);
}

TEST_F(InterfaceFixture, DisplayEventsComeOnlyFromTopLevelWindows)
{
    auto& def = Define("Panel");
    WindowTest::AddChildDef(def, WindowTest::MakeDef("PanelChild", 10, 10));
    Window* panel = ui->CreateWindow("Panel", true);
    ASSERT_NE(panel, nullptr);
    Window* child = ui->FindWindow("PanelChild");
    ASSERT_NE(child, nullptr);
    child->SetShowing(false);
    child->SetShowing(true);
    ui->SetShowing("Panel", false);
    ui->SetShowing("Panel", true);
    ui->DestroyWindow(panel, false);
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {0x40019, "Panel"}, {0x4001C, "Panel"}, {0x4001B, "Panel"}, {0x4001C, "Panel"}, {0x4001A, "Panel"}};
    EXPECT_EQ(bus.displayEvents, expected);
    EXPECT_EQ(ui->FindWindow("PanelChild"), nullptr);
}

TEST_F(InterfaceFixture, CreationByNameAndFromTemplates)
{
    Define("Known");
    Window* first = ui->CreateWindow("Known", false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsTopLevel());
    EXPECT_FALSE(first->IsShowing());
    EXPECT_EQ(ui->CreateWindow("Known", true), first) << "an existing window is kept";
    EXPECT_EQ(ui->CreateWindow("Unknown", true), nullptr);
    EXPECT_TRUE(LogContains("ERROR: Unable to create window: Unknown"));

    factory.templates["RowTemplate"] = [](const std::string& name)
    { return WindowTest::MakeDef(name, 20, 5); };
    Window* row = ui->CreateWindowFromTemplate("Row1", "RowTemplate", "Known", true);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetParent(), first);
    EXPECT_EQ(ui->FindWindow("Row1"), row);
    EXPECT_EQ(ui->CreateWindowFromTemplate("Row2", "Missing", "Known", true), nullptr);
    EXPECT_TRUE(LogContains("ERROR: Unable to create window: Row2, from template Missing"));
    EXPECT_EQ(ui->CreateWindowFromTemplate("Row3", "RowTemplate", "NoParent", true), nullptr);
    // Under a parent in hand: the same window as by the parent's name.
    Window* held = ui->CreateWindowFromTemplate("Row4", "RowTemplate", *first, false);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetParent(), first);
    EXPECT_EQ(ui->FindWindow("Row4"), held);
    EXPECT_FALSE(held->IsShowing());
    EXPECT_EQ(held->GetWidth(), row->GetWidth());
    EXPECT_EQ(ui->CreateWindowFromTemplate("Row5", "Missing", *first, true), nullptr);
    EXPECT_TRUE(LogContains("ERROR: Unable to create window: Row5, from template Missing"));

    // Deferred: still found until the next update.
    ui->DestroyWindow(row, true);
    EXPECT_EQ(ui->FindWindow("Row1"), row);
    ui->Update(0.0f);
    EXPECT_EQ(ui->FindWindow("Row1"), nullptr);
    ui->DestroyWindow(first, false);
    EXPECT_EQ(ui->FindWindow("Known"), nullptr);
}

TEST_F(InterfaceFixture, InitialisationRunsTheTemplateHandlersAndShutdownGoesChildrenFirst)
{
    auto& def = Define("Framed");
    AddHandlerDef(def, "OnInitialize", "Framed.Init");
    AddHandlerDef(def, "OnInitializeCustomSettings", "Framed.Custom");
    AddHandlerDef(def, "OnShutdown", "Framed.Down");
    AddHandlerDef(def, "OnUpdate", "Framed.Tick");
    auto child = WindowTest::MakeDef("FramedChild", 5, 5);
    AddHandlerDef(*child, "OnShutdown", "Framed.ChildDown");
    WindowTest::AddChildDef(def, child);
    ASSERT_TRUE(Run("Order = {} Framed = {} "
                    "function Framed.Init() Order[#Order + 1] = 'init' end "
                    "function Framed.Custom() Order[#Order + 1] = 'custom' end "
                    "function Framed.Down() Order[#Order + 1] = 'down' end "
                    "function Framed.ChildDown() Order[#Order + 1] = 'childdown' end "
                    "function Framed.Tick(dt) Order[#Order + 1] = 'tick' .. dt end"));
    Window* framed = ui->CreateWindow("Framed", true);
    ASSERT_NE(framed, nullptr);
    ui->Update(0.5f);
    ui->DestroyWindow(framed, false);
    EXPECT_EQ(String("table.concat(Order, ',')"), "init,custom,tick0.5,childdown,down");
}

TEST_F(InterfaceFixture, ATemplateHandlerLooksItsFunctionUpByNameOnEveryCall)
{
    for (const char* name : {"Ticker", "Other"})
        AddHandlerDef(Define(name), "OnUpdate", "Deep.Ticks.Step");
    ASSERT_TRUE(Run("Log = {} Deep = {Ticks = {}} "
                    "function Deep.Ticks.Step(dt) Log[#Log + 1] = SystemData.ActiveWindow.name .. dt end"));
    Window* ticker = ui->CreateWindow("Ticker", true);
    ASSERT_NE(ticker, nullptr);
    ASSERT_NE(ui->CreateWindow("Other", true), nullptr);
    ui->Update(0.5f);
    EXPECT_EQ(String("table.concat(Log, ',')"), "Ticker0.5,Other0.5");
    // Redefined, then a missing step on the way, then back: each call finds what is there now.
    ASSERT_TRUE(Run("Log = {} Deep.Ticks.Step = function(dt) Log[#Log + 1] = 'new' .. dt end"));
    ui->Update(0.25f);
    ASSERT_TRUE(Run("Deep.Ticks = 5"));
    ui->Update(0.25f);
    EXPECT_TRUE(LogContains("function does not exist"));
    ASSERT_TRUE(Run("Deep.Ticks = {Step = 7}"));
    ui->Update(0.25f);
    EXPECT_TRUE(LogContains("Error in handler Deep.Ticks.Step of window Other: value is not a function"));
    ASSERT_TRUE(Run("Deep.Ticks = {Step = function(dt) Log[#Log + 1] = SystemData.ActiveWindow.name end}"));
    ui->Update(0.25f);
    EXPECT_EQ(String("table.concat(Log, ',')"), "new0.25,new0.25,Ticker,Other");
    // Windows made again after one went, and after a reload's new state, call theirs as well.
    ui->DestroyWindow(ticker, false);
    ASSERT_NE(ui->CreateWindow("Ticker", true), nullptr);
    ASSERT_TRUE(Run("Log = {}"));
    ui->Update(0.1f);
    EXPECT_EQ(String("table.concat(Log, ',')"), "Other,Ticker");
    ui->ReloadInterface();
    ASSERT_TRUE(Run("Log = {} Deep = {Ticks = {}} "
                    "function Deep.Ticks.Step(dt) Log[#Log + 1] = SystemData.ActiveWindow.name .. dt end"));
    ASSERT_NE(ui->CreateWindow("Other", true), nullptr);
    const std::string outside = String("SystemData.ActiveWindow.name");
    ui->Update(0.5f);
    EXPECT_EQ(String("table.concat(Log, ',')"), "Other0.5");
    EXPECT_EQ(String("SystemData.ActiveWindow.name"), outside);
}

TEST_F(InterfaceFixture, LoadUpdateWindowSetsAndReload)
{
    files[CorvelInterface::kInterfaceCoreFile] =
        "InterfaceCore = {} Calls = Calls or {} "
        "function InterfaceCore.Initialize() Calls[#Calls + 1] = 'init' end "
        "function InterfaceCore.Update(dt) Calls[#Calls + 1] = 'update' end "
        "function InterfaceCore.LoadWindowSet(n) Calls[#Calls + 1] = 'set' .. n .. ':' .. "
        "SystemData.InterfaceMode end";
    ASSERT_TRUE(ui->LoadInterface());
    ui->Update(0.1f);
    ui->LoadWindowSet(CorvUi::kWindowSetLogin);
    EXPECT_EQ(String("table.concat(Calls, ',')"), "init,update,set1:1");
    EXPECT_EQ(ui->GetMode(), 1);

    // Bound variables keep their values across the new Lua state; registrations come back.
    LuaScriptHost& host = *ui->GetLuaHost();
    LuaVariablePath path;
    ASSERT_TRUE(host.MakeVariablePath(0, path, "SystemData.Sample.value"));
    ASSERT_TRUE(host.RegisterNumber(path, 0, 1.0));
    ASSERT_TRUE(Run("SystemData.Sample.value = 7 Unbound = 3"));
    Define("Gone");
    ASSERT_NE(ui->CreateWindow("Gone", true), nullptr);
    ui->LoadWindowSet(CorvUi::kWindowSetInGame);
    ui->ReloadInterface();
    EXPECT_EQ(ui->FindWindow("Gone"), nullptr);
    ASSERT_NE(ui->FindWindow("Root"), nullptr);
    EXPECT_EQ(Number("SystemData.Sample.value"), 7);
    EXPECT_EQ(String("Unbound"), "nil");
    EXPECT_EQ(Number("SystemData.InterfaceMode"), 2);
    EXPECT_EQ(Number("SystemData.screenResolution.x"), 800);
    EXPECT_EQ(Number("Window.Layers.SECONDARY"), 2);
    EXPECT_EQ(String("table.concat(Calls, ',')"), "init");
    EXPECT_EQ(String("type(WindowSetShowing)"), "function");
    EXPECT_EQ(factory.calls.back(), "reload tables");
    // The template files are forgotten, so that loading them in the new state runs their
    // scripts again.
    ASSERT_GE(factory.calls.size(), 2u);
    EXPECT_EQ(factory.calls[factory.calls.size() - 2], "clear");
}

TEST_F(InterfaceFixture, EachFrameCallsTheInterfaceUpdateThatIsThereNow)
{
    files[CorvelInterface::kInterfaceCoreFile] =
        "InterfaceCore = {} Calls = {} function InterfaceCore.Initialize() end "
        "function InterfaceCore.Update(dt) Calls[#Calls + 1] = 'first' .. dt end";
    ASSERT_TRUE(ui->LoadInterface());
    ui->Update(0.5f);
    ASSERT_TRUE(Run("InterfaceCore.Update = function(dt) Calls[#Calls + 1] = 'second' .. dt end"));
    ui->Update(0.25f);
    // Gone for a frame: nothing to call and nothing to complain about.
    ASSERT_TRUE(Run("InterfaceCore = nil"));
    ui->Update(0.25f);
    ASSERT_TRUE(Run("InterfaceCore = {Update = function(dt) Calls[#Calls + 1] = 'third' .. dt end}"));
    ui->Update(0.125f);
    EXPECT_EQ(String("table.concat(Calls, ',')"), "first0.5,second0.25,third0.125");
    EXPECT_FALSE(LogContains("Error calling"));
    // The reopened state has its own names.
    ui->ReloadInterface();
    ui->Update(0.5f);
    EXPECT_EQ(String("table.concat(Calls, ',')"), "first0.5");
}

TEST_F(InterfaceFixture, AReloadAskedWhileLuaRunsWaitsForTheNextUpdate)
{
    files[CorvelInterface::kInterfaceCoreFile] = "InterfaceCore = {} Loads = (Loads or 0) + 1 "
                                                 "function InterfaceCore.Initialize() end";
    ASSERT_TRUE(ui->LoadInterface());
    ui->AddKnownEvent(kEventA);
    Define("Asker");
    ASSERT_NE(ui->CreateWindow("Asker", true), nullptr);
    struct Reloader final : BaseProcessorObj
    {
        CorvelInterface* ui = nullptr;
        void HandleEvent(Event&) override { ui->ReloadInterface(); }
    } reloader;
    reloader.ui = ui.get();
    bus.AddHandler(&reloader, kEventB, &reloader);
    ui->AddKnownEvent(kEventB);
    ASSERT_TRUE(Run("function Ask() BroadcastEvent(0x30006) AfterAsk = true end "
                    "WindowRegisterEventHandler('Asker', 0x30005, 'Ask')"));
    ui->BroadcastEvent(kEventA);
    EXPECT_TRUE(ui->IsReloadPending());
    EXPECT_NE(ui->FindWindow("Asker"), nullptr);
    EXPECT_EQ(String("AfterAsk"), "true");
    ui->Update(0.0f);
    EXPECT_FALSE(ui->IsReloadPending());
    EXPECT_EQ(ui->FindWindow("Asker"), nullptr);
    EXPECT_EQ(String("AfterAsk"), "nil");
    bus.RemoveHandler(kEventB, &reloader);
}

TEST_F(InterfaceFixture, UnloadGoesModsFirstAndClearsTheResources)
{
    struct Mods final : CorvUi::IUiModManager
    {
        std::vector<std::string>* calls = nullptr;
        void Update(float) override {}
        void UnloadAll() override { calls->push_back("unload mods"); }
    };
    // A second interface cannot start while one runs; this one is alone after the reset.
    ui.reset();
    std::vector<std::string> calls;
    Mods mods;
    mods.calls = &calls;
    ui = std::make_unique<CorvelInterface>(folder);
    CorvUi::InterfaceServices services;
    services.events = &bus;
    services.windowFactory = &factory;
    services.modManager = &mods;
    ASSERT_TRUE(ui->Initialize(services));
    EXPECT_EQ(CorvelInterface::Get(), ui.get());
    auto& def = Define("Shut");
    AddHandlerDef(def, "OnShutdown", "ShutDown");
    ASSERT_TRUE(Run("function ShutDown() Order = 'down' end"));
    ASSERT_NE(ui->CreateWindow("Shut", true), nullptr);
    ui->UnloadInterface();
    EXPECT_EQ(calls, std::vector<std::string>{"unload mods"});
    EXPECT_EQ(factory.calls.back(), "clear");
    EXPECT_EQ(ui->FindWindow("Shut"), nullptr);
    EXPECT_EQ(String("Order"), "down");
}

TEST_F(InterfaceFixture, FieldsStartAtTheirValues)
{
    EXPECT_FLOAT_EQ(ui->GetUiScale(), 1.0f);
    EXPECT_FLOAT_EQ(ui->GetGenericGumpScale(), 1.06f);
    EXPECT_EQ(ui->GetDefaultSticky(), 0);
    EXPECT_FALSE(ui->IsHidden());
    EXPECT_FALSE(ui->GetCheckForCircularDependencies());
    EXPECT_EQ(ui->GetWindowIdFirst(), 100);
    EXPECT_EQ(ui->GetWindowIdLast(), 200);
    EXPECT_EQ(ui->GetWindowShaders().count("QMSpriteUIShader"), 1u);
    EXPECT_EQ(Number("GameData.ActiveIcon.icon + GameData.ActiveIcon.type + GameData.ActiveIcon.id"), 0);
    ui->SetErrorText("UI Icon Error");
    EXPECT_EQ(ui->GetErrorText(), "UI Icon Error\n");
    EXPECT_EQ(bus.dispatched.back(), 0x40009u);
}
} // namespace
