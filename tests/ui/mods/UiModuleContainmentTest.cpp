// Mods as untrusted code: a mod that loops or grows without end is stopped and disabled while the
// others go on, saved variables nested too deep are cut on saving and refused on loading (the
// file kept), and a mod reads no file outside the interface's folders.
#include "ModTestSupport.h"

#include "tests/support/ScopedTempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ModTest
{
namespace
{
using CorvUi::UiModuleState;

class Containment : public ModFixture
{
protected:
    void SetUp() override
    {
        ModFixture::SetUp();
        host = ui->GetLuaHost();
        host->SetInstructionBudget(200'000);
    }
    // A mod with one script file and the given descriptor parts.
    void Mod(const std::string& name, const std::string& script, const std::string& parts = "")
    {
        // The file system opens no empty loose file.
        Loose("Mods/" + name + "/" + name + ".lua", script + "\n-- " + name);
        Descriptor("Mods/" + name + "/" + name + ".mod", "name=\"" + name + "\"",
                   "<Files><File name=\"" + name + ".lua\"/></Files>" + parts);
    }
    void LoadAll(const std::vector<std::string>& names)
    {
        std::string lua;
        for (const std::string& name : names)
            lua += "ModuleLoad('Mods/" + name + "/" + name + ".mod', towstring('S'), true) ";
        ASSERT_TRUE(Run(lua + "ModulesInitializeAllEnabled()"));
    }
    size_t CountErrors(const std::string& part) const
    {
        size_t count = 0;
        for (const std::string& line : Errors())
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
    // Nested tables n deep: {{{...}}}.
    static std::string Nested(int depth)
    {
        return std::string(static_cast<size_t>(depth), '{') + std::string(static_cast<size_t>(depth), '}');
    }

    LuaScriptHost* host = nullptr;
};

TEST_F(Containment, AModThatLoopsAnywhereIsStoppedAndDisabledWhileTheOthersRun)
{
    Mod("InBody", "while true do end");
    Mod("InInit", "function InInit_Start() while true do end end",
        "<OnInitialize><CallFunction name=\"InInit_Start\"/></OnInitialize>");
    Mod("InUpdate",
        "InUpdate_Calls = 0 function InUpdate_Tick() InUpdate_Calls = InUpdate_Calls + 1 while true do end "
        "end",
        "<OnUpdate><CallFunction name=\"InUpdate_Tick\"/></OnUpdate>");
    Mod("InPcall",
        "InPcall_Calls = 0 function InPcall_Tick() InPcall_Calls = InPcall_Calls + 1 "
        "while true do pcall(function() while true do end end) end end",
        "<OnUpdate><CallFunction name=\"InPcall_Tick\"/></OnUpdate>");
    Mod("Good", "Good_Updates = 0 function Good_Tick() Good_Updates = Good_Updates + 1 end",
        "<OnUpdate><CallFunction name=\"Good_Tick\"/></OnUpdate>");
    LoadAll({"InBody", "InInit", "InUpdate", "InPcall", "Good"});
    for (int frame = 0; frame < 5; ++frame)
        ui->Update(0.016f);
    for (const char* looping : {"InBody", "InInit", "InUpdate", "InPcall"})
    {
        EXPECT_TRUE(mods->FindModule(looping)->IsDisabled()) << looping;
        EXPECT_EQ(CountErrors(std::string("UiMod ") + looping + " is disabled until the client starts again"),
                  1u)
            << looping;
    }
    // A disabled mod's update is not called again: the budget is not spent every frame.
    EXPECT_EQ(Global("InUpdate_Calls"), "1");
    EXPECT_EQ(Global("InPcall_Calls"), "1");
    EXPECT_FALSE(mods->FindModule("Good")->IsDisabled());
    EXPECT_EQ(Global("Good_Updates"), "5");

    // Disabled until the client starts again: an unload and a new load do not bring it back.
    mods->UnloadAll();
    ClearLog();
    LoadAll({"InBody", "Good"});
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "Error Loading UiMod InBody: it is disabled until the client starts again."});
    EXPECT_EQ(mods->FindModule("Good")->GetState(), UiModuleState::Initialized);
}

TEST_F(Containment, AModFailingInEveryFrameIsDisabledAndItsChangingErrorsAreBounded)
{
    // A number in the error makes each text new, so none is summarised.
    Mod("Failing",
        "Failing_Calls = 0 function Failing_Tick() Failing_Calls = Failing_Calls + 1 "
        "error('failure ' .. Failing_Calls) end",
        "<OnUpdate><CallFunction name=\"Failing_Tick\"/></OnUpdate>");
    Mod("Good", "Good_Updates = 0 function Good_Tick() Good_Updates = Good_Updates + 1 end",
        "<OnUpdate><CallFunction name=\"Good_Tick\"/></OnUpdate>");
    LoadAll({"Failing", "Good"});
    const int frames = static_cast<int>(LuaScriptHost::kMaxFailingFrames) + 20;
    for (int frame = 0; frame < frames; ++frame)
        ui->Update(0.016f);
    EXPECT_TRUE(mods->FindModule("Failing")->IsDisabled());
    EXPECT_EQ(Global("Failing_Calls"), std::to_string(LuaScriptHost::kMaxFailingFrames));
    EXPECT_EQ(CountErrors("OnUpdate function Failing_Tick"), LuaScriptHost::kMaxLogLinesPerOwnerMinute);
    EXPECT_EQ(CountErrors("Error in UiMod Failing: 200 more lines were not written"), 1u);
    EXPECT_EQ(
        CountErrors("UiMod Failing is disabled until the client starts again: its code failed in each of "
                    "300 frames in a row"),
        1u);
    EXPECT_FALSE(mods->FindModule("Good")->IsDisabled());
    EXPECT_EQ(Global("Good_Updates"), std::to_string(frames));
}

TEST_F(Containment, AModPastTheMemoryLimitIsDisabledAndTheInterfaceGoesOn)
{
    host->SetMemoryLimit(size_t{32} << 20);
    Mod("Hog",
        "Hog_Data = {} function Hog_Tick() for i = 1, 8 do "
        "Hog_Data[#Hog_Data + 1] = string.rep('x', 1048576) .. #Hog_Data end end",
        "<OnUpdate><CallFunction name=\"Hog_Tick\"/></OnUpdate>");
    Mod("Good", "Good_Updates = 0 function Good_Tick() Good_Updates = Good_Updates + 1 end",
        "<OnUpdate><CallFunction name=\"Good_Tick\"/></OnUpdate>");
    LoadAll({"Hog", "Good"});
    for (int frame = 0; frame < 10; ++frame)
        ui->Update(0.016f);
    EXPECT_TRUE(mods->FindModule("Hog")->IsDisabled());
    EXPECT_EQ(CountErrors("not enough memory: the interface's scripts reached their limit of 32 MB"), 1u);
    EXPECT_LE(host->GetMemoryInUse(), size_t{32} << 20);
    // The memory the mod still holds stays; what the others need in smaller amounts is there.
    ASSERT_TRUE(Run("Hog_Data = nil collectgarbage()"));
    EXPECT_EQ(Global("Good_Updates"), "10");
    ui->Update(0.016f);
    EXPECT_EQ(Global("Good_Updates"), "11");
}

TEST_F(Containment, SavedVariablesNestedTooDeepAreCutWhenSavedAndLoadBack)
{
    mods->SetSettingsPath("User");
    Mod("Deep", "", "<SavedVariables><SavedVariable name=\"Deep_Saved\"/></SavedVariables>");
    LoadAll({"Deep"});
    // Deeper than the Lua stack's own room once held (23 levels), and than a saved value may nest.
    ASSERT_TRUE(Run("local t = {} Deep_Saved = t for i = 1, 10000 do t.next = {} t = t.next end"));
    mods->UnloadAll();
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"Error saving UiMod Deep: SavedVariable Deep_Saved is nested "
                                       "deeper than 64 tables; the deeper tables are not saved"});
    ClearLog();
    ASSERT_TRUE(Run("Deep_Saved = nil"));
    LoadAll({"Deep"});
    EXPECT_TRUE(Errors().empty());
    ASSERT_TRUE(Run("Levels = 0 local t = Deep_Saved while t do Levels = Levels + 1 t = t.next end"));
    EXPECT_EQ(Global("Levels"), "64");
}

TEST_F(Containment, ASavedVariablesFileNestedTooDeepIsKeptAndItsVariableLeftUnset)
{
    mods->SetSettingsPath("User");
    Mod("Deep", "",
        "<SavedVariables><SavedVariable name=\"Deep_Fine\"/><SavedVariable name=\"Deep_Sixty\"/>"
        "<SavedVariable name=\"Deep_Eighty\"/></SavedVariables>");
    LoadAll({"Deep"});
    mods->UnloadAll();
    const std::string text =
        "Deep_Fine = {x = 1}\nDeep_Sixty = " + Nested(60) + "\nDeep_Eighty = " + Nested(80) + "\n";
    Loose("User/Deep/SavedVariables.lua", text);
    ClearLog();
    LoadAll({"Deep"});
    EXPECT_EQ(mods->FindModule("Deep")->GetState(), UiModuleState::Initialized);
    EXPECT_EQ(Global("Deep_Fine.x"), "1");
    EXPECT_EQ(Global("type(Deep_Sixty)"), "table");
    EXPECT_EQ(Global("Deep_Eighty"), "nil");
    EXPECT_EQ(
        CountErrors("Error loading UiMod Deep: SavedVariable Deep_Eighty is nested deeper than 64 tables "
                    "and is not loaded"),
        1u);
    EXPECT_EQ(CountErrors("it is kept as User/Deep/SavedVariables.lua.bak"), 1u);
    EXPECT_EQ(Read("User/Deep/SavedVariables.lua.bak"), text);
}

TEST_F(Containment, ASavedVariablesFileThatCannotBeReadIsKeptBeforeTheNextSaveReplacesIt)
{
    mods->SetSettingsPath("User");
    Mod("Deep", "", "<SavedVariables><SavedVariable name=\"Deep_Saved\"/></SavedVariables>");
    LoadAll({"Deep"});
    mods->UnloadAll();
    const std::string text = "Deep_Saved = " + Nested(100000) + "\n";
    Loose("User/Deep/SavedVariables.lua", text);
    ClearLog();
    LoadAll({"Deep"});
    EXPECT_EQ(mods->FindModule("Deep")->GetState(), UiModuleState::Initialized);
    EXPECT_EQ(Global("Deep_Saved"), "nil");
    EXPECT_EQ(CountErrors("it could not be read; it is kept as User/Deep/SavedVariables.lua.bak"), 1u);
    mods->UnloadAll();
    EXPECT_EQ(Read("User/Deep/SavedVariables.lua.bak"), text);
    EXPECT_NE(Read("User/Deep/SavedVariables.lua"), text);
}

class ModFolders : public Containment
{
protected:
    void SetUp() override
    {
        Containment::SetUp();
        host->GetPathPolicy().SetUserInterfaceFolder("UserInterface");
        ASSERT_TRUE(outside.WriteFile(
            "Out/Out.mod", R"(<ModuleFile><UiMod name="Out"><Files><File name="evil.lua"/></Files>)"
                           R"(</UiMod></ModuleFile>)"));
        ASSERT_TRUE(outside.WriteFile("Out/evil.lua", "Evil = true"));
        ASSERT_TRUE(outside.WriteFile("list.txt", outside / "Out/Out.mod"));
        ASSERT_TRUE(outside.WriteFile("evil.xml", R"(<I><Scripts><Script file="evil.lua"/></Scripts></I>)"));
        ASSERT_TRUE(outside.WriteFile("evil.lua", "Evil = true"));
    }
    void Link(const std::string& target, const std::string& link) const
    {
        std::filesystem::create_directories(std::filesystem::path(working.Path() + "/" + link).parent_path());
        std::filesystem::create_symlink(target, working.Path() + "/" + link);
    }

    ScopedTempFolder outside;
};

TEST_F(ModFolders, TheModFunctionsReadNoDescriptorOutsideTheInterfacesFolders)
{
    Link(outside / "Out/Out.mod", "UserInterface/Set/Link.mod");
    Link(outside.Path(), "UserInterface/Set/LinkDir");
    const std::string absolute = outside / "Out/Out.mod";
    struct Case
    {
        std::string lua;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"ModuleLoad('" + absolute + "', towstring('S'), true)",
         "Error in function call 'ModuleLoad': " + absolute + " is outside the interface's folders"},
        {"ModuleLoad('UserInterface/../../Out/Out.mod', towstring('S'), true)",
         "Error in function call 'ModuleLoad': UserInterface/../../Out/Out.mod is outside"},
        {"ModuleLoad('UserInterface/Set/Link.mod', towstring('S'), true)",
         "Error in function call 'ModuleLoad': UserInterface/Set/Link.mod is outside"},
        {"ModuleRestrictedLoad('UserInterface/Set/LinkDir/Out/Out.mod', true)",
         "Error in function call 'ModuleRestrictedLoad': UserInterface/Set/LinkDir/Out/Out.mod is outside"},
        {"ModulesLoadFromListFile('" + (outside / "list.txt") + "', towstring('S'), true)",
         "Error in function call 'ModulesLoadFromListFile': " + (outside / "list.txt") + " is outside"},
        {"ModulesLoadFromDirectory('" + outside.Path() + "', towstring('S'))",
         "Error in function call 'ModulesLoadFromDirectory': " + outside.Path() + " is outside"},
        {"ModulesLoadFromDirectory('UserInterface/Set/LinkDir', towstring('S'))",
         "Error in function call 'ModulesLoadFromDirectory': UserInterface/Set/LinkDir is outside"},
        // The walk of a folder takes no links at all.
        {"ModulesLoadFromDirectory('UserInterface/Set', towstring('S'))", ""},
    };
    for (const Case& c : cases)
    {
        ClearLog();
        ASSERT_TRUE(Run(c.lua + " ModulesInitializeAllEnabled() ModulesInitializeRestricted()")) << c.lua;
        if (!c.refusal.empty())
        {
            EXPECT_EQ(CountErrors(c.refusal), 1u) << c.lua;
        }
        EXPECT_EQ(mods->FindModule("Out"), nullptr) << c.lua;
        EXPECT_EQ(mods->FindRestrictedModule("Out"), nullptr) << c.lua;
        EXPECT_EQ(Global("Evil"), "nil") << c.lua;
    }
}

TEST_F(ModFolders, AModRunsNoFileThatLeadsOutOfItsFolder)
{
    Loose("UserInterface/Set/M/M.mod",
          R"(<ModuleFile><UiMod name="M"><Files><File name="m.lua"/>)"
          R"(<File name="link.lua"/><File name="t.xml"/></Files></UiMod></ModuleFile>)");
    Loose("UserInterface/Set/M/m.lua", "Mine = true");
    Loose("UserInterface/Set/M/t.xml", R"(<I><Include file="../../../Evil/evil.xml"/>)"
                                       R"(<Scripts><Script file="../../../Other/evil.lua"/></Scripts></I>)");
    Loose("Other/evil.lua", "Evil = true");
    Loose("Evil/evil.xml", R"(<I><Scripts><Script file="../Other/evil.lua"/></Scripts></I>)");
    Link(outside / "evil.lua", "UserInterface/Set/M/link.lua");
    ASSERT_TRUE(
        Run("ModulesLoadFromDirectory('UserInterface/Set', towstring('S')) ModulesInitializeAllEnabled()"));
    EXPECT_EQ(Global("Mine"), "true");
    EXPECT_EQ(Global("Evil"), "nil");
    EXPECT_EQ(CountErrors(
                  "Error Loading UiMod M: UserInterface/Set/M\\link.lua is outside the interface's folders"),
              1u);
    EXPECT_EQ(
        CountErrors("Error in function call 'LoadResources': UserInterface/Set/M/../../../Evil/evil.xml is "
                    "outside"),
        1u);
    EXPECT_EQ(
        CountErrors("Error in function call 'LoadResources': UserInterface/Set/M/../../../Other/evil.lua is "
                    "outside"),
        1u);
}
} // namespace
} // namespace ModTest
