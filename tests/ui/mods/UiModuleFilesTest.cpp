// A mod's per-user files across runs (saved variables, version changes, the settings root), the
// layouts of its windows across interface reloads and unloads, and the containment of a mod whose
// update keeps failing.
#include "ModTestSupport.h"

#include "tests/support/ManualClock.h"

#include "ui/core/Window.h"
#include "ui/core/WindowAnchor.h"

namespace ModTest
{
namespace
{
using CorvUi::UiModuleState;

class ModFiles : public ModFixture
{
protected:
    void WriteMod(const std::string& version, const std::string& extra = "")
    {
        Loose("Mods/A/a.lua", "A = A or {}");
        Descriptor("Mods/A/A.mod", "name=\"A\" version=\"" + version + "\"",
                   R"(<Files><File name="a.lua"/></Files>
                      <SavedVariables><SavedVariable name="A.Saved"/><SavedVariable name="Plain"/></SavedVariables>)" +
                       extra);
    }
    void LoadAndInitialize()
    {
        ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleInitialize("A"))"));
        ASSERT_NE(mods->FindModule("A"), nullptr);
        ASSERT_EQ(mods->FindModule("A")->GetState(), UiModuleState::Initialized);
    }
};

TEST_F(ModFiles, SavedVariablesComeBackNextRunAndOnlyTheListedOnes)
{
    mods->SetSettingsPath("User");
    WriteMod("1");
    LoadAndInitialize();
    ASSERT_TRUE(Run(R"(A.Saved = { x = 1, s = "t\n\"q\"", w = towstring("wide"), nested = { true, 2.5 } }
                       Plain = 5 Other = 7)"));
    mods->UnloadAll();
    ASSERT_TRUE(Exists("User/A/SavedVariables.lua"));
    EXPECT_NE(Read("User/A/ModSettings.xml").find(R"(lastLoadedVersion="1")"), std::string::npos);
    // The file is the user's: whatever else it says stays out of the interface.
    Loose("User/A/SavedVariables.lua", Read("User/A/SavedVariables.lua") +
                                           "Other = 99\nfunction Evil() end\nA.Saved.f = function() end\n"
                                           "Plain2 = 3\nsetmetatable = nil\n");
    ASSERT_TRUE(Run("A = nil Plain = nil Other = nil"));
    LoadAndInitialize();
    EXPECT_EQ(Global("A.Saved.x"), "1");
    EXPECT_EQ(Global("A.Saved.s"), "t\n\"q\"");
    EXPECT_EQ(Global("tostring(A.Saved.w)"), "wide");
    EXPECT_EQ(Global("A.Saved.nested[1]"), "true");
    EXPECT_EQ(Global("A.Saved.nested[2]"), "2.5");
    EXPECT_EQ(Global("A.Saved.f"), "nil");
    EXPECT_EQ(Global("Plain"), "5");
    EXPECT_EQ(Global("Other"), "nil");
    EXPECT_EQ(Global("Evil"), "nil");
    EXPECT_EQ(Global("Plain2"), "nil");
    EXPECT_EQ(Global("type(setmetatable)"), "function");
}

TEST_F(ModFiles, AVersionChangeSkipsTheSavedVariablesOnceAndTheNextRunRestoresThem)
{
    mods->SetSettingsPath("User");
    WriteMod("1");
    LoadAndInitialize();
    ASSERT_TRUE(Run("Plain = 'one'"));
    mods->UnloadAll();
    ASSERT_TRUE(Run("Plain = nil"));
    WriteMod("2");
    LoadAndInitialize();
    EXPECT_TRUE(mods->FindModule("A")->IsVersionChanged());
    EXPECT_EQ(Global("Plain"), "nil");
    ASSERT_TRUE(Run("Plain = 'two'"));
    mods->UnloadAll();
    ASSERT_TRUE(Run("Plain = nil"));
    LoadAndInitialize();
    EXPECT_FALSE(mods->FindModule("A")->IsVersionChanged());
    EXPECT_EQ(Global("Plain"), "two");
}

TEST_F(ModFiles, AFailingOrEndlessSavedVariablesFileIsReportedAndTheModRuns)
{
    mods->SetSettingsPath("User");
    WriteMod("1");
    Loose("User/A/ModSettings.xml", R"(<UiModuleSettings xmlVersion="1.0" lastLoadedVersion="1"/>)");
    for (const char* text : {"Plain = ", "while true do end"})
    {
        mods->UnloadAll();
        Loose("User/A/SavedVariables.lua", text);
        ClearLog();
        LoadAndInitialize();
        const std::vector<std::string> errors = Errors("Error");
        ASSERT_EQ(errors.size(), 1u) << text;
        EXPECT_NE(errors[0].find("SavedVariables.lua"), std::string::npos) << errors[0];
        // The next run writes the file afresh.
        Loose("User/A/ModSettings.xml", R"(<UiModuleSettings xmlVersion="1.0" lastLoadedVersion="1"/>)");
    }
}

TEST_F(ModFiles, WithoutASettingsRootNothingIsReadOrWritten)
{
    WriteMod("1");
    LoadAndInitialize();
    mods->UnloadAll();
    EXPECT_FALSE(Exists("A"));
    EXPECT_FALSE(Exists("/A"));
    EXPECT_FALSE(Exists("User"));
}

TEST_F(ModFiles, AnEmptySavedVariablesListMakesTheFolderButNoFile)
{
    mods->SetSettingsPath("User");
    Descriptor("Mods/B/B.mod", R"(name="B")", "<SavedVariables/>");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/B/B.mod", towstring("S"), true) ModuleInitialize("B"))"));
    mods->UnloadAll();
    EXPECT_TRUE(Exists("User/B"));
    EXPECT_TRUE(Exists("User/B/ModSettings.xml"));
    EXPECT_FALSE(Exists("User/B/SavedVariables.lua"));
}

TEST_F(ModFiles, AModNameBecomesOneSafeFolderUnderTheRoot)
{
    mods->SetSettingsPath("User");
    Descriptor("Mods/E/E.mod", R"(name="../../Escape")");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/E/E.mod", towstring("S"), true) ModulesInitializeAllEnabled())"));
    CorvUi::UiModule* mod = mods->FindModule("../../Escape");
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->GetSettingsPath("User"), "User/.._.._Escape/ModSettings.xml");
    mods->UnloadAll();
    EXPECT_TRUE(Exists("User/.._.._Escape/ModSettings.xml"));
    EXPECT_FALSE(Exists("../Escape"));
}

TEST_F(ModFiles, ChangingTheRootSavesUnderTheOldOneAndReadsUnderTheNew)
{
    Descriptor("Mods/A/A.mod", R"(name="A")");
    Loose("Second/A/ModSettings.xml", R"(<UiModuleSettings xmlVersion="1.0" enabled="false"/>)");
    mods->SetSettingsPath("First");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true))"));
    EXPECT_TRUE(mods->FindModule("A")->GetSettings().enabled);
    mods->SetSettingsPath("First");
    EXPECT_FALSE(Exists("First/A/ModSettings.xml"));
    mods->SetSettingsPath("Second");
    EXPECT_NE(Read("First/A/ModSettings.xml").find(R"(enabled="true")"), std::string::npos);
    EXPECT_FALSE(mods->FindModule("A")->GetSettings().enabled);
}

TEST_F(ModFiles, SwitchedOffAModStaysOffInTheNextRun)
{
    mods->SetSettingsPath("User");
    Descriptor("Mods/A/A.mod", R"(name="A")");
    ASSERT_TRUE(Run(
        R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleInitialize("A") ModuleSetEnabled("A", false))"));
    mods->UnloadAll();
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModulesInitializeAllEnabled())"));
    EXPECT_EQ(mods->FindModule("A")->GetState(), UiModuleState::NotInitialized);
}

// ---- Window layouts ----------------------------------------------------------------------------

class ModWindows : public ModFixture
{
protected:
    void SetUp() override
    {
        ModFixture::SetUp();
        Loose("Data/Interface/InterfaceCore/InterfaceCore.lua",
              "InterfaceCore = { Initialize = function() end, Update = function(dt) CoreUpdates = "
              "(CoreUpdates or 0) + 1 end }");
        Loose("Mods/W/Layout.xml", R"(<I><Windows>
            <Window name="ModWin" movable="true"><Size><AbsPoint x="100" y="40"/></Size>
              <Anchors><Anchor point="topleft" relativePoint="topleft" relativeTo="Root"><AbsPoint x="5" y="5"/></Anchor></Anchors></Window>
            <Window name="NoSave" savesettings="false"><Size><AbsPoint x="10" y="10"/></Size></Window>
            </Windows></I>)");
        Descriptor("Mods/W/W.mod", R"(name="W" version="1")",
                   R"(<Files><File name="Layout.xml"/></Files>
                      <OnInitialize><CreateWindow name="ModWin"/><CreateWindow name="NoSave"/></OnInitialize>)");
        mods->SetSettingsPath("User");
    }
    CorvUi::Window* StartMod(bool restricted = false)
    {
        const std::string lua =
            restricted ? R"(ModuleRestrictedLoad("Mods/W/W.mod", true) ModulesInitializeRestricted())"
                       : R"(ModuleLoad("Mods/W/W.mod", towstring("S"), true) ModuleInitialize("W"))";
        EXPECT_TRUE(Run(lua));
        return ui->FindWindow("ModWin");
    }
    static void Move(CorvUi::Window& window)
    {
        window.ClearAnchors();
        window.AddAnchor(CorvUi::WindowAnchor("bottomright", "Root", "bottomright", -30.0f, -20.0f));
        window.SetDimensions(150.0f, 60.0f);
        window.SetAlpha(0.5f);
    }
    static void ExpectMoved(const CorvUi::Window& window)
    {
        ASSERT_EQ(window.GetAnchors().size(), 1u);
        EXPECT_EQ(window.GetAnchors()[0].GetPointName(), "bottomright");
        EXPECT_EQ(window.GetAnchors()[0].GetRelativeTo(), "Root");
        EXPECT_EQ(window.GetAnchors()[0].GetX(), -30.0f);
        EXPECT_EQ(window.GetAnchors()[0].GetY(), -20.0f);
        EXPECT_EQ(window.GetWidth(), 150.0f);
        EXPECT_EQ(window.GetHeight(), 60.0f);
        EXPECT_EQ(window.GetAlpha(), 0.5f);
    }
};

TEST_F(ModWindows, AMovedWindowIsBackAtItsPlaceAfterAnInterfaceReload)
{
    CorvUi::Window* window = StartMod();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetOwner(), mods->FindModule("W"));
    Move(*window);
    // The reload destroys the windows before the mods unload: the layout is taken then.
    ui->ReloadInterface();
    EXPECT_EQ(ui->FindWindow("ModWin"), nullptr);
    EXPECT_NE(Read("User/W/ModSettings.xml").find(R"(name="ModWin")"), std::string::npos);
    CorvUi::Window* again = StartMod();
    ASSERT_NE(again, nullptr);
    ExpectMoved(*again);
}

TEST_F(ModWindows, AnUnloadKeepsTheLayoutOfAWindowStillOpen)
{
    CorvUi::Window* window = StartMod();
    ASSERT_NE(window, nullptr);
    Move(*window);
    // The unload runs the mods' shutdown before the windows go.
    ui->UnloadInterface();
    CorvUi::UiModuleSettings saved;
    ASSERT_TRUE(CorvUi::ReadSettingsFile(saved, (working.Path() + "/User/W/ModSettings.xml").c_str()));
    ASSERT_EQ(saved.windows.count("ModWin"), 1u);
    EXPECT_EQ(saved.windows["ModWin"].sizeX, 150.0f);
    ASSERT_EQ(saved.windows["ModWin"].anchors.size(), 1u);
    EXPECT_EQ(saved.windows["ModWin"].anchors[0].point, "bottomright");
    EXPECT_EQ(saved.windows["ModWin"].scale, 1.0f);
    EXPECT_EQ(saved.windows.count("NoSave"), 0u);
}

TEST_F(ModWindows, AWindowThatKeepsNoSettingsNeitherGivesNorTakesALayout)
{
    Loose("User/W/ModSettings.xml", R"(<UiModuleSettings xmlVersion="1.0" lastLoadedVersion="1"><Windows>
        <WindowSettings xmlVersion="1.0" name="NoSave" sizeX="77" sizeY="77" scale="1"/></Windows></UiModuleSettings>)");
    StartMod();
    CorvUi::Window* noSave = ui->FindWindow("NoSave");
    ASSERT_NE(noSave, nullptr);
    EXPECT_EQ(noSave->GetWidth(), 10.0f);
}

TEST_F(ModWindows, ALayoutWithoutScaleLeavesTheScaleAlone)
{
    Loose("User/W/ModSettings.xml", R"(<UiModuleSettings xmlVersion="1.0" lastLoadedVersion="1"><Windows>
        <WindowSettings xmlVersion="1.0" name="ModWin" sizeX="120" sizeY="30" alpha="1" fontAlpha="1" showing="true"/>
        </Windows></UiModuleSettings>)");
    CorvUi::Window* window = StartMod();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWidth(), 120.0f);
    EXPECT_EQ(window->GetScale(), 1.0f);
}

TEST_F(ModWindows, AVersionChangeStartsWindowsFromTheirDefinition)
{
    Loose("User/W/ModSettings.xml", R"(<UiModuleSettings xmlVersion="1.0" lastLoadedVersion="0"><Windows>
        <WindowSettings xmlVersion="1.0" name="ModWin" sizeX="120" sizeY="30" scale="1"/></Windows></UiModuleSettings>)");
    CorvUi::Window* window = StartMod();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWidth(), 100.0f);
}

TEST_F(ModWindows, ARestrictedModKeepsLayoutsInMemoryOnly)
{
    CorvUi::Window* window = StartMod(true);
    ASSERT_NE(window, nullptr);
    Move(*window);
    ui->DestroyWindow(window, false);
    // Made again on the mod's behalf (as while its scripts load).
    ui->SetCurrentMod(mods->FindRestrictedModule("W"));
    CorvUi::Window* again = ui->CreateWindow("ModWin", true);
    ui->SetCurrentMod(nullptr);
    ASSERT_NE(again, nullptr);
    ExpectMoved(*again);
    mods->UnloadAll();
    EXPECT_FALSE(Exists("User/W"));
}

// ---- Containment -------------------------------------------------------------------------------

TEST_F(ModWindows, AnUpdateFunctionInATableIsLookedUpAtEveryCall)
{
    ASSERT_TRUE(ui->LoadInterface());
    Descriptor("Mods/T/T.mod", R"(name="T")",
               R"(<OnUpdate><CallFunction name="Ticker.OnUpdate"/></OnUpdate>)");
    ASSERT_TRUE(Run(R"(
        Calls = ""
        Ticker = {}
        function Ticker.OnUpdate(dt) Calls = Calls .. "a" end
        ModuleLoad("Mods/T/T.mod", towstring("S"), true)
        ModulesInitializeAllEnabled())"));
    struct Step
    {
        const char* change;
        const char* calls;
        const char* error;
    };
    const Step steps[] = {
        {"", "a", nullptr},
        {"function Ticker.OnUpdate(dt) Calls = Calls .. 'b' end", "ab", nullptr},
        {"Ticker.OnUpdate = 5", "ab", "value is not a function"},
        {"Ticker = nil", "ab", "function does not exist"},
        {"Ticker = {OnUpdate = function(dt) Calls = Calls .. 'c' end}", "abc", nullptr},
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(Run(step.change)) << step.change;
        ClearLog();
        ui->Update(0.016f);
        EXPECT_EQ(Global("Calls"), step.calls) << step.change;
        const std::vector<std::string> expected =
            step.error == nullptr
                ? std::vector<std::string>{}
                : std::vector<std::string>{
                      std::string("Error in UiMod T: OnUpdate function Ticker.OnUpdate: ") + step.error};
        EXPECT_EQ(Errors(), expected) << step.change;
    }
}

TEST_F(ModWindows, AnUpdateThatFailsEveryFrameIsPostedOnceThenCountedWhileTheRestRuns)
{
    ScopedManualClock clock;
    ASSERT_TRUE(ui->LoadInterface());
    Descriptor("Mods/Bad/Bad.mod", R"(name="Bad")",
               R"(<OnUpdate><CallFunction name="BadUpdate"/></OnUpdate>)");
    Descriptor("Mods/Good/Good.mod", R"(name="Good")",
               R"(<OnUpdate><CallFunction name="GoodUpdate"/></OnUpdate>)");
    ASSERT_TRUE(Run(R"(
        Failure = "boom"
        GoodUpdates = 0
        function BadUpdate(dt) if Failure then error(Failure, 0) end end
        function GoodUpdate(dt) GoodUpdates = GoodUpdates + 1 end
        ModuleLoad("Mods/Bad/Bad.mod", towstring("S"), true)
        ModuleLoad("Mods/Good/Good.mod", towstring("S"), true)
        ModulesInitializeAllEnabled())"));
    ClearLog();
    ASSERT_TRUE(Run("CoreUpdates = 0"));
    for (int frame = 0; frame < 100; ++frame)
        ui->Update(0.016f);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Error in UiMod Bad: OnUpdate function BadUpdate: boom"});
    EXPECT_EQ(Global("GoodUpdates"), "100");
    EXPECT_EQ(Global("CoreUpdates"), "100");
    EXPECT_EQ(mods->FindModule("Bad")->GetState(), UiModuleState::Initialized);

    // A minute on, the count is written once; another error is written at once, and its count
    // once its own minute has passed, also after the error stopped.
    clock->AdvanceMs(LuaScriptHost::kErrorSummaryIntervalMs);
    ui->Update(0.016f);
    ASSERT_TRUE(Run("Failure = 'bang'"));
    ui->Update(0.016f);
    ui->Update(0.016f);
    ASSERT_TRUE(Run("Failure = nil"));
    ui->Update(0.016f);
    clock->AdvanceMs(LuaScriptHost::kErrorSummaryIntervalMs);
    ui->Update(0.016f);
    const std::vector<std::string> expected = {"Error in UiMod Bad: OnUpdate function BadUpdate: boom",
                                               "Error in UiMod Bad: the error \"Error in UiMod Bad: OnUpdate "
                                               "function BadUpdate: boom\" came 100 more times",
                                               "Error in UiMod Bad: OnUpdate function BadUpdate: bang",
                                               "Error in UiMod Bad: the error \"Error in UiMod Bad: OnUpdate "
                                               "function BadUpdate: bang\" came 1 more times"};
    EXPECT_EQ(Errors(), expected);
    EXPECT_EQ(Global("GoodUpdates"), "105");
}
} // namespace
} // namespace ModTest
