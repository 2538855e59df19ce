// The mod manager's Lua functions and loading: directories, list files, single descriptors,
// restricted mods, duplicates and the reports of each failure.
#include "ModTestSupport.h"

#include "ui/mods/ModDefs.h"

namespace ModTest
{
namespace
{
using Manager = ModFixture;

struct ReportCase
{
    const char* lua;
    const char* report;
};

TEST_F(Manager, LuaFunctionsReportTheirFailuresWithTheirOwnTexts)
{
    const ReportCase cases[] = {
        {R"(ModulesLoadFromDirectory("", towstring("S")))",
         "Error in function call 'ModulesLoadFromDirectory': No directory specified"},
        {R"(ModulesLoadFromDirectory("Nowhere", towstring("S")))",
         "Error in function call 'ModulesLoadFromDirectory': Directory path Nowhere does not exist"},
        {R"(ModulesLoadFromListFile("none.txt", towstring("S"), true))",
         "Error in function call 'ModulesLoadFromListFile': file none.txt not not exist."},
        {R"(ModuleLoad("none.mod", towstring("S"), true))",
         "Error in function call 'ModuleLoad': file none.mod not not exist."},
        {R"(ModuleRestrictedLoad("none.mod", true))",
         "Error in function call 'ModuleRestrictedLoad': file none.mod not not exist."},
        {R"(ModuleInitialize("Ghost"))",
         "Error in function call 'ModuleInitialize': Ghost is not a valid UiMod name."},
        {R"(ModuleSetEnabled("Ghost", true))",
         "Error in function call 'ModuleSetEnabled': Ghost is not a valid UiMod name."},
    };
    for (const ReportCase& c : cases)
    {
        ClearLog();
        EXPECT_TRUE(Run(c.lua)) << c.lua;
        EXPECT_EQ(Errors(), std::vector<std::string>{c.report}) << c.lua;
    }
}

TEST_F(Manager, MistypedArgumentsDoNothing)
{
    Descriptor("Mods/A/A.mod", R"(name="A")");
    // The set name must be a wide string.
    EXPECT_FALSE(Run(R"(ModuleLoad("Mods/A/A.mod", "S", true))"));
    EXPECT_EQ(mods->FindModule("A"), nullptr);
}

TEST_F(Manager, ADirectoryIsScannedRecursivelyForModFilesOfAnyCaseSkippingDotNames)
{
    Descriptor("Mods/a.MOD", R"(name="A")");
    Descriptor("Mods/Sub/b.mod", R"(name="B")");
    Descriptor("Mods/.hidden/c.mod", R"(name="C")");
    Descriptor("Mods/.d.mod", R"(name="D")");
    Descriptor("Mods/e.txt", R"(name="E")");
    ASSERT_TRUE(Run(R"(ModulesLoadFromDirectory("Mods", towstring("Mine")))"));
    EXPECT_NE(mods->FindModule("A"), nullptr);
    ASSERT_NE(mods->FindModule("B"), nullptr);
    EXPECT_EQ(mods->FindModule("C"), nullptr);
    EXPECT_EQ(mods->FindModule("D"), nullptr);
    EXPECT_EQ(mods->FindModule("E"), nullptr);
    EXPECT_EQ(mods->FindModule("B")->GetSetName(), u"Mine");
    EXPECT_EQ(mods->FindModule("B")->GetDirectory(), "Mods/Sub");
}

TEST_F(Manager, TheSameDescriptorTwiceKeepsOneModAndReportsOnceButRestrictedIsApart)
{
    Descriptor("Mods/A/A.mod", R"(name="A" version="1")");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true))"));
    CorvUi::UiModule* first = mods->FindModule("A");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true))"));
    EXPECT_EQ(mods->FindModule("A"), first);
    EXPECT_EQ(Errors(),
              std::vector<std::string>{
                  "Error loading 'A' from 'Mods/A/A.mod, your are already using a mod with this name."});
    ASSERT_TRUE(Run(R"(ModuleRestrictedLoad("Mods/A/A.mod", true))"));
    CorvUi::UiModule* restricted = mods->FindRestrictedModule("A");
    ASSERT_NE(restricted, nullptr);
    EXPECT_NE(restricted, first);
    EXPECT_TRUE(restricted->IsRestricted());
    EXPECT_EQ(restricted->GetSetName(), u"Restricted");
    EXPECT_EQ(mods->GetModules().size(), 1u);
    EXPECT_EQ(mods->GetRestrictedModules().size(), 1u);
}

TEST_F(Manager, LooseFilesCountOnlyWhenAllowed)
{
    Descriptor("Mods/A/A.mod", R"(name="A")");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), false))"));
    EXPECT_EQ(mods->FindModule("A"), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "Error in function call 'ModuleLoad': file Mods/A/A.mod not not exist."});
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true))"));
    EXPECT_NE(mods->FindModule("A"), nullptr);
}

struct DescriptorCase
{
    const char* text;
    const char* error; // "" when nothing is posted
};

TEST_F(Manager, BadDescriptorsCreateNoModAndSayWhy)
{
    // A mod that would load, but behind an instruction ending at its first '>' and nested deeper
    // than the XML gate lets through.
    std::string deep = "<?x><Root><UiMod name=\"X\"/>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    deep += "</Root>";
    const DescriptorCase cases[] = {
        {deep.c_str(), "nested too deeply: unable to load 'bad.mod' due to error at line 1, column 1"},
        {"", "File 'bad.mod' contains no data"},
        {"<Root><UiMod name=\"X\"></Root>", "unable to load 'bad.mod' due to error at line"},
        {"just text", "unable to load 'bad.mod' due to error at line"},
        // The mod is read from the first element's children only.
        {"<UiMod name=\"X\"/>", ""},
        {"<Root><Other name=\"X\"/></Root>", ""},
    };
    for (const DescriptorCase& c : cases)
    {
        ClearLog();
        Loose("bad.mod", c.text);
        EXPECT_EQ(mods->ReadDescriptor("bad.mod", u"S", true), nullptr) << c.text;
        const std::vector<std::string> errors = Errors();
        if (*c.error == 0)
        {
            EXPECT_TRUE(errors.empty()) << c.text;
        }
        else
        {
            ASSERT_EQ(errors.size(), 1u) << c.text;
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        }
    }
    ClearLog();
    EXPECT_EQ(mods->ReadDescriptor("missing.mod", u"S", true), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Unable to load 'missing.mod'"});
}

TEST_F(Manager, ADescriptorLoadIsAnnouncedAndItsDirectoryKept)
{
    Descriptor("Mods/Win/w.mod", R"(name="W")");
    ClearLog();
    std::unique_ptr<CorvUi::UiModule> mod = mods->ReadDescriptor("Mods\\Win\\w.mod", u"S", true);
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->GetDirectory(), "Mods\\Win");
    EXPECT_EQ(Lines(6), std::vector<std::string>{" Loading XML mod definition for 'Mods\\Win\\w.mod'..."});
    EXPECT_EQ(mod->GetState(), CorvUi::UiModuleState::NotInitialized);
    EXPECT_TRUE(mod->GetSettings().enabled);
}

TEST_F(Manager, AListFileLoadsEveryLineInOrderAndTriesEmptyAndOverlongLines)
{
    Descriptor("Mods/A/A.mod", R"(name="A")");
    Descriptor("Mods/B/B.mod", R"(name="B")");
    const std::string longLine = "Mods/" + std::string(600, 'x') + ".mod";
    Loose("list.txt", "Mods/A/A.mod\r\n\r\n" + longLine + "\nMods/B/B.mod\n");
    ASSERT_TRUE(Run(R"(ModulesLoadFromListFile("list.txt", towstring("L"), true))"));
    EXPECT_NE(mods->FindModule("A"), nullptr);
    EXPECT_NE(mods->FindModule("B"), nullptr);
    const std::vector<std::string> expected = {"Unable to load ''",
                                               "Unable to load '" + longLine.substr(0, 511) + "'"};
    EXPECT_EQ(Errors(), expected);
}

TEST_F(Manager, ModulesGetDataListsOrdinaryModsWithTheirDescriptor)
{
    Descriptor("Mods/A/A.mod", R"(name="A" version="2.1" date="today" autoenabled="false")",
               R"(<Author name="Ann" email="ann@example.test"/><Description text="Does things"/>
                  <Dependencies><Dependency name="B"/></Dependencies>
                  <Files><File name="a.lua"/><File name="a.xml"/></Files>
                  <OnInitialize><CreateWindow name="AWin" show="false"/><CallFunction name="A.Init"/><SystemAction/></OnInitialize>
                  <SavedVariables><SavedVariable name="A.Saved"/></SavedVariables>
                  <Hotkeys><Hotkey name="Go"/></Hotkeys><Options><OptionSection name="General"/></Options>)");
    Descriptor("Mods/R/R.mod", R"(name="R")");
    ASSERT_TRUE(Run(
        R"(ModuleLoad("Mods/A/A.mod", towstring("Set"), true) ModuleRestrictedLoad("Mods/R/R.mod", true))"));
    ASSERT_TRUE(Run("Data = ModulesGetData()"));
    EXPECT_EQ(Global("#Data"), "1");
    EXPECT_EQ(Global("Data[1].name"), "A");
    EXPECT_EQ(Global("tostring(Data[1].setName)"), "Set");
    EXPECT_EQ(Global("Data[1].isLoaded"), "false");
    EXPECT_EQ(Global("Data[1].isEnabled"), "false");
    EXPECT_EQ(Global("Data[1].version"), "2.1");
    EXPECT_EQ(Global("Data[1].date"), "today");
    EXPECT_EQ(Global("Data[1].autoenabled"), "false");
    EXPECT_EQ(Global("Data[1].author.email"), "ann@example.test");
    EXPECT_EQ(Global("Data[1].description.text"), "Does things");
    EXPECT_EQ(Global("Data[1].dependencies[1].name"), "B");
    EXPECT_EQ(Global("Data[1].files[2].name"), "a.xml");
    EXPECT_EQ(Global("Data[1].oninitialize[1].show"), "false");
    EXPECT_EQ(Global("Data[1].oninitialize[2].name"), "A.Init");
    EXPECT_EQ(Global("next(Data[1].oninitialize[3])"), "nil");
    EXPECT_EQ(Global("next(Data[1].onupdate)"), "nil");
    EXPECT_EQ(Global("Data[1].savedvariables[1].name"), "A.Saved");
    EXPECT_EQ(Global("Data[1].hotkeys[1].name"), "Go");
    EXPECT_EQ(Global("Data[1].options[1].name"), "General");
}

TEST_F(Manager, ModuleSetEnabledTakesOnlyOrdinaryModsAndInitializesNothing)
{
    Descriptor("Mods/A/A.mod", R"(name="A" autoenabled="false")");
    ASSERT_TRUE(Run(R"(ModuleRestrictedLoad("Mods/A/A.mod", true))"));
    ASSERT_TRUE(Run(R"(ModuleSetEnabled("A", true))"));
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "Error in function call 'ModuleSetEnabled': A is not a valid UiMod name."});
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true) ModuleSetEnabled("A", true))"));
    ASSERT_NE(mods->FindModule("A"), nullptr);
    EXPECT_TRUE(mods->FindModule("A")->GetSettings().enabled);
    EXPECT_EQ(mods->FindModule("A")->GetState(), CorvUi::UiModuleState::NotInitialized);
}

TEST_F(Manager, InitializeAllIsFollowedByAllModulesInitialized)
{
    Descriptor("Mods/A/A.mod", R"(name="A")");
    ASSERT_TRUE(Run(R"(ModuleLoad("Mods/A/A.mod", towstring("S"), true))"));
    bus.dispatched.clear();
    ASSERT_TRUE(Run("ModulesInitializeAllEnabled()"));
    EXPECT_EQ(mods->FindModule("A")->GetState(), CorvUi::UiModuleState::Initialized);
    EXPECT_EQ(bus.dispatched, std::vector<uint32_t>{CorvUi::UiModuleManager::kEventAllModulesInitialized});
}

TEST_F(Manager, UpdateCallsOnlyInitializedModsRestrictedFirst)
{
    Loose("Mods/Calls.lua", "Calls = {}");
    Descriptor("Mods/A/A.mod", R"(name="A")", R"(<OnUpdate><CallFunction name="UpdateA"/></OnUpdate>)");
    Descriptor("Mods/B/B.mod", R"(name="B" autoenabled="false")",
               R"(<OnUpdate><CallFunction name="UpdateB"/></OnUpdate>)");
    Descriptor("Mods/R/R.mod", R"(name="R")", R"(<OnUpdate><CallFunction name="UpdateR"/></OnUpdate>)");
    ASSERT_TRUE(Run(R"(
        Calls = {}
        function UpdateA(dt) table.insert(Calls, "A" .. dt) end
        function UpdateB(dt) table.insert(Calls, "B" .. dt) end
        function UpdateR(dt) table.insert(Calls, "R" .. dt) end
        ModuleLoad("Mods/A/A.mod", towstring("S"), true)
        ModuleLoad("Mods/B/B.mod", towstring("S"), true)
        ModuleRestrictedLoad("Mods/R/R.mod", true)
        ModulesInitializeAllEnabled()
        ModulesInitializeRestricted())"));
    ui->Update(0.5f);
    EXPECT_EQ(Global("table.concat(Calls, ',')"), "R0.5,A0.5");
}

TEST_F(Manager, UnloadAllShutsDownAndEmptiesBothMaps)
{
    Descriptor("Mods/A/A.mod", R"(name="A")", R"(<OnShutdown><CallFunction name="Bye"/></OnShutdown>)");
    ASSERT_TRUE(Run(R"(
        Byes = 0
        function Bye() Byes = Byes + 1 end
        ModuleLoad("Mods/A/A.mod", towstring("S"), true)
        ModuleRestrictedLoad("Mods/A/A.mod", true)
        ModulesInitializeAllEnabled()
        ModulesInitializeRestricted())"));
    mods->UnloadAll();
    EXPECT_TRUE(mods->GetModules().empty());
    EXPECT_TRUE(mods->GetRestrictedModules().empty());
    EXPECT_EQ(Global("Byes"), "2");
}
} // namespace
} // namespace ModTest
