// Initialization of UI mods: the dependency walk with its three reports, the files a mod loads,
// its start-up actions and its update functions.
#include "ModTestSupport.h"

#include "ui/core/Window.h"

namespace ModTest
{
namespace
{
using Initialize = ModFixture;
using CorvUi::UiModuleState;

TEST_F(Initialize, ACycleFailsBothModsWithTheLoadOrderWhenTracked)
{
    Descriptor("Mods/A/A.mod", R"(name="A")", R"(<Dependencies><Dependency name="B"/></Dependencies>)");
    Descriptor("Mods/B/B.mod", R"(name="B")", R"(<Dependencies><Dependency name="A"/></Dependencies>)");
    ASSERT_TRUE(Run(R"(
        SetCheckForCircularDependencies(true)
        ModuleLoad("Mods/A/A.mod", towstring("S"), true)
        ModuleLoad("Mods/B/B.mod", towstring("S"), true)
        ModuleInitialize("A"))"));
    const std::vector<std::string> expected = {
        "Error Loading UiMod B: Circular Dependency detected with A. Load Order = (A->B->A)",
        "Error Loading UiMod A: Dependency B failed to Initialize."};
    EXPECT_EQ(Errors(), expected);
    EXPECT_EQ(mods->FindModule("A")->GetState(), UiModuleState::Failed);
    EXPECT_EQ(mods->FindModule("B")->GetState(), UiModuleState::Failed);
}

TEST_F(Initialize, ACycleWithoutTrackingSaysNotTracked)
{
    Descriptor("Mods/A/A.mod", R"(name="A")", R"(<Dependencies><Dependency name="A"/></Dependencies>)");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleInitialize("A"))"));
    EXPECT_EQ(Errors(),
              std::vector<std::string>{
                  "Error Loading UiMod A: Circular Dependency detected with A. Load Order = Not Tracked"});
    EXPECT_EQ(mods->FindModule("A")->GetState(), UiModuleState::Failed);
}

TEST_F(Initialize, DependenciesAreInitializedFirstInDocumentOrder)
{
    Loose("Mods/A/a.lua", "table.insert(Order, 'A')");
    Loose("Mods/B/b.lua", "table.insert(Order, 'B')");
    Loose("Mods/C/c.lua", "table.insert(Order, 'C')");
    Descriptor(
        "Mods/A/A.mod", R"(name="A")",
        R"(<Dependencies><Dependency name="C"/><Dependency name="B"/></Dependencies><Files><File name="a.lua"/></Files>)");
    Descriptor("Mods/B/B.mod", R"(name="B")",
               R"(<Dependencies><Dependency name="C"/></Dependencies><Files><File name="b.lua"/></Files>)");
    Descriptor("Mods/C/C.mod", R"(name="C")", R"(<Dependencies/><Files><File name="c.lua"/></Files>)");
    ASSERT_TRUE(Run(R"(
        Order = {}
        ModuleLoad("Mods/A/A.mod", towstring("S"), true)
        ModuleLoad("Mods/B/B.mod", towstring("S"), true)
        ModuleLoad("Mods/C/C.mod", towstring("S"), true)
        ModulesInitializeAllEnabled())"));
    EXPECT_EQ(Global("table.concat(Order)"), "CBA");
    EXPECT_TRUE(Errors().empty());
    const std::vector<std::string> loading = Lines(6);
    EXPECT_NE(std::find(loading.begin(), loading.end(), "UiMod A Initialized."), loading.end());
}

struct FailureCase
{
    const char* descriptors[2][2]; // path, text
    const char* setup;
    const char* report;
    UiModuleState dependencyState;
};

TEST_F(Initialize, MissingAndDisabledDependenciesFailTheMod)
{
    const char* dependent =
        R"(<ModuleFile><UiMod name="A"><Dependencies><Dependency name="B"/></Dependencies></UiMod></ModuleFile>)";
    const FailureCase cases[] = {
        {{{"Mods/A/A.mod", dependent}, {"Mods/B/B.mod", R"(<M><UiMod name="Other"/></M>)"}},
         R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleInitialize("A"))",
         "Error Loading UiMod A: Dependency B not found.",
         UiModuleState::NotInitialized},
        {{{"Mods/A/A.mod", dependent}, {"Mods/B/B.mod", R"(<M><UiMod name="B" autoenabled="no"/></M>)"}},
         R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleLoad("Mods/B/B.mod", towstring("S"), true)
            ModuleInitialize("A"))",
         "Error Loading UiMod A: Dependency B failed to Initialize.",
         UiModuleState::NotInitialized},
        // Restricted mods depend only on restricted mods.
        {{{"Mods/A/A.mod", dependent}, {"Mods/B/B.mod", R"(<M><UiMod name="B"/></M>)"}},
         R"(ModuleLoad("Mods/B/B.mod", towstring("S"), true) ModuleRestrictedLoad("Mods/A/A.mod", true)
            ModulesInitializeRestricted())",
         "Error Loading UiMod A: Dependency B not found.",
         UiModuleState::NotInitialized},
    };
    for (const FailureCase& c : cases)
    {
        mods->UnloadAll();
        ClearLog();
        for (const auto& [path, text] : c.descriptors)
            Loose(path, text);
        ASSERT_TRUE(Run(c.setup)) << c.setup;
        EXPECT_EQ(Errors(), std::vector<std::string>{c.report}) << c.setup;
        CorvUi::UiModule* a = mods->FindModule("A") ? mods->FindModule("A") : mods->FindRestrictedModule("A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetState(), UiModuleState::Failed);
        if (CorvUi::UiModule* b = mods->FindModule("B"))
        {
            EXPECT_EQ(b->GetState(), c.dependencyState);
        }
    }
    // Enabling the dependency later does not revive the failed mod.
    ASSERT_TRUE(Run(R"(ModuleSetEnabled("B", true) ModuleInitialize("B"))"));
    ClearLog();
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleInitialize("A"))"));
    EXPECT_EQ(mods->FindModule("A")->GetState(), UiModuleState::Initialized);
}

TEST_F(Initialize, ADisabledModReportsNothingAndAnInitializedOneIsLeftAlone)
{
    Loose("Mods/A/a.lua", "Runs = (Runs or 0) + 1");
    Descriptor("Mods/A/A.mod", R"(name="A" autoenabled="false")", R"(<Files><File name="a.lua"/></Files>)");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleInitialize("A"))"));
    EXPECT_EQ(mods->FindModule("A")->GetState(), UiModuleState::NotInitialized);
    EXPECT_TRUE(Errors().empty());
    ASSERT_TRUE(Run(R"(ModuleSetEnabled("A", true) ModuleInitialize("A") ModuleInitialize("A"))"));
    EXPECT_EQ(Global("Runs"), "1");
    // Switched off while running, it keeps running for the rest of the run.
    ASSERT_TRUE(Run(R"(ModuleSetEnabled("A", false))"));
    EXPECT_EQ(mods->FindModule("A")->GetState(), UiModuleState::Initialized);
}

TEST_F(Initialize, FilesLoadByExtensionInOrderAndStayInsideTheModFolder)
{
    Loose("Mods/A/Main.LUA", "table.insert(Loaded, 'main')");
    Loose("Mods/A/Source/More.lua", "table.insert(Loaded, 'more')");
    Loose("Mods/A/readme.txt", "table.insert(Loaded, 'txt')");
    Loose("Mods/A/noext", "table.insert(Loaded, 'noext')");
    Loose("Mods/outside.lua", "table.insert(Loaded, 'outside')");
    Loose("Mods/A/Layout.Xml", R"(<I><Windows><Window name="ModWin"/></Windows></I>)");
    Descriptor("Mods/A/A.mod", R"(name="A")",
               R"(<Files><File name="Main.LUA"/><File name="readme.txt"/><File name="noext"/>
                  <File name="../outside.lua"/><File name="/etc/passwd.lua"/><File name="Source\More.lua"/>
                  <File name="Layout.Xml"/></Files>
                  <OnInitialize><CreateWindow name="ModWin"/><CallFunction name="Mod.Start"/></OnInitialize>)");
    ASSERT_TRUE(Run(R"(
        Loaded = {}
        Mod = { Start = function() table.insert(Loaded, 'start') end }
        ModuleLoad("Mods/A/A.mod", towstring("S"), true)
        ModuleInitialize("A"))"));
    EXPECT_EQ(Global("table.concat(Loaded, ',')"), "main,more,start");
    const std::vector<std::string> expected = {
        "Error Loading UiMod A: File ../outside.lua is not inside the mod's folder.",
        "Error Loading UiMod A: File /etc/passwd.lua is not inside the mod's folder."};
    EXPECT_EQ(Errors("Error"), expected);
    CorvUi::Window* window = ui->FindWindow("ModWin");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShowing());
    EXPECT_EQ(window->GetOwner(), mods->FindModule("A"));
    EXPECT_EQ(ui->GetCurrentMod(), nullptr);
}

TEST_F(Initialize, AMissingStartUpFunctionIsReportedAndTheModStaysInitialized)
{
    Descriptor("Mods/A/A.mod", R"(name="A")",
               R"(<OnInitialize><CallFunction name="Nope.Start"/></OnInitialize>
                  <OnUpdate><CallFunction name="U1"/><CreateWindow name="X"/><CallFunction name="U2"/></OnUpdate>
                  <OnMessage><CallFunction name="M"/></OnMessage>)");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleInitialize("A"))"));
    CorvUi::UiModule* a = mods->FindModule("A");
    EXPECT_EQ(a->GetState(), UiModuleState::Initialized);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Nope.Start"), std::string::npos);
    EXPECT_EQ(a->GetUpdateHandlerCount(), 2u);
    EXPECT_EQ(a->GetMessageHandlerCount(), 1u);
    EXPECT_EQ(Global("ModulesGetData()[1].isLoaded"), "true");
}

TEST_F(Initialize, AFailedModIsListedNotLoadedButEnabled)
{
    Descriptor("Mods/A/A.mod", R"(name="A")", R"(<Dependencies><Dependency name="Gone"/></Dependencies>)");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModulesInitializeAllEnabled())"));
    EXPECT_EQ(Global("ModulesGetData()[1].isLoaded"), "false");
    EXPECT_EQ(Global("ModulesGetData()[1].isEnabled"), "true");
}

TEST_F(Initialize, AModFilePathIsMadeOfSafePartsInsideItsFolder)
{
    struct Case
    {
        const char* name;
        bool ok;
        const char* path;
    };
    const Case cases[] = {
        {"a.lua", true, "Dir\\a.lua"},
        {"Sub/b.lua", true, "Dir\\Sub\\b.lua"},
        {"Sub\\c.lua", true, "Dir\\Sub\\c.lua"},
        {"", false, ""},
        {"../x.lua", false, ""},
        {"Sub/../../x.lua", false, ""},
        {"./x.lua", false, ""},
        {"\\x.lua", false, ""},
        {"C:x.lua", false, ""},
        {"Sub//x.lua", false, ""},
    };
    for (const Case& c : cases)
    {
        std::string path = "unchanged";
        EXPECT_EQ(CorvUi::MakeModFilePath("Dir", c.name, path), c.ok) << c.name;
        EXPECT_EQ(path, c.ok ? std::string(c.path) : std::string("unchanged")) << c.name;
    }
}
} // namespace
} // namespace ModTest

namespace ModTest
{
namespace
{
TEST_F(Initialize, AModsFilesRunWithTheHostsLibrariesOnly)
{
    Loose("Mods/A/a.lua", R"(
        Seen = {
            io = type(io), execute = type(os.execute), getenv = type(os.getenv), clock = type(os.clock),
            date = type(os.date), loadlib = type(package.loadlib), debug = type(debug),
            loadfile = pcall(loadfile, "Mods/A/a.lua"), dofile = pcall(dofile, "Mods/A/a.lua"),
            binary = loadstring("\27Lua\81\0") == nil, text = loadstring("return 1") ~= nil,
            searchers = #package.loaders, wide = type(towstring),
        })");
    Descriptor("Mods/A/A.mod", R"(name="A")", R"(<Files><File name="a.lua"/></Files>)");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleInitialize("A"))"));
    const std::pair<const char*, const char*> expected[] = {
        {"Seen.io", "nil"},         {"Seen.execute", "nil"},    {"Seen.getenv", "nil"},
        {"Seen.clock", "function"}, {"Seen.date", "function"},  {"Seen.loadlib", "nil"},
        {"Seen.debug", "nil"},      {"Seen.loadfile", "false"}, {"Seen.dofile", "false"},
        {"Seen.binary", "true"},    {"Seen.text", "true"},      {"Seen.searchers", "1"},
        {"Seen.wide", "function"},
    };
    for (const auto& [expression, value] : expected)
        EXPECT_EQ(Global(expression), value) << expression;
}
} // namespace
} // namespace ModTest
