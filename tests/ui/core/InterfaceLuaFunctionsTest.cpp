#include "InterfaceTestSupport.h"

#include "tests/support/ScriptApiReference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
using namespace InterfaceTest;
using CorvUi::Window;

class InterfaceLua : public InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        Define("Frame");
        Define("Other");
        frame = ui->CreateWindow("Frame", true);
        other = ui->CreateWindow("Other", true);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(other, nullptr);
    }
    Window* frame = nullptr;
    Window* other = nullptr;
};

TEST_F(InterfaceLua, TheRegisteredFamiliesMatchTheReferenceList)
{
    std::ifstream in(std::string(QM_UI_SOURCE_DIR) + "/ScriptApi.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ScriptApiReference reference = ParseScriptApi(text);
    ASSERT_TRUE(reference.errors.empty());
    const LuaFunctionRegistry& table = ui->GetLuaHost()->GetRegistrationTable();
    std::vector<std::string> names;
    for (size_t i = 0; i < table.GetCount(); ++i)
        names.emplace_back(table.GetEntry(i).name);
    const NameDifferences differences =
        CompareRegisteredNames(reference, names,
                               {"ui-host", "labels", "buttons-images", "scrolling-bars", "display-widgets",
                                "lists-combo-pages", "text-entry", "mods"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
    EXPECT_TRUE(differences.duplicated.empty());

    // Every constant of the tables the host owns is bound with its value.
    for (const ScriptApiSection& section : reference.sections)
    {
        if (section.kind != ScriptApiSection::Kind::kConstants)
            continue;
        // SystemData.UserAction is the user-action registry's (game_ui), published when it starts.
        const bool owned =
            section.family.rfind("Window.", 0) == 0 || section.family == "Button.ButtonState" ||
            (section.family.rfind("SystemData.", 0) == 0 && section.family != "SystemData.UserAction");
        if (!owned)
            continue;
        for (size_t i = 0; i < section.names.size(); ++i)
            EXPECT_EQ(Number(section.family + "." + section.names[i]), static_cast<double>(section.values[i]))
                << section.family << "." << section.names[i];
    }
}

TEST_F(InterfaceLua, WindowStateRoundTrips)
{
    struct Case
    {
        const char* set;
        const char* get;
        double expected;
    };
    const Case cases[] = {
        {"WindowSetId('Frame', 12.9)", "WindowGetId('Frame')", 12},
        {"WindowSetId('Frame', -0.5)", "WindowGetId('Frame')", 0},
        {"WindowSetLayer('Frame', Window.Layers.POPUP)", "WindowGetLayer('Frame')", 3},
        {"WindowSetLayer('Frame', 9)", "WindowGetLayer('Frame')", 3},
        {"WindowSetDimensions('Frame', 30, 40)", "select(2, WindowGetDimensions('Frame'))", 40},
        {"WindowSetDimensions('Frame', -3, 40)", "WindowGetDimensions('Frame')", 0},
        {"WindowSetAlpha('Frame', 3)", "WindowGetAlpha('Frame')", 1},
        {"WindowSetFontAlpha('Frame', 0.5)", "WindowGetFontAlpha('Frame')", 0.5},
        {"WindowSetTintColor('Frame', 300, 128, -5)", "select(2, WindowGetTintColor('Frame'))", 128},
        {"WindowSetTintColor('Frame', 300, 128, -5)", "WindowGetTintColor('Frame')", 255},
        {"WindowSetScale('Frame', 2)", "WindowGetScale('Frame')", 2},
        {"WindowSetOffsetFromParent('Frame', 5, 6)", "select(2, WindowGetOffsetFromParent('Frame'))", 6},
        {"WindowClearAnchors('Frame') WindowAddAnchor('Frame', 'topleft', 'Other', 'bottomleft', 1, 2)",
         "WindowGetAnchorCount('Frame')", 1},
        {"", "select(5, WindowGetAnchor('Frame', 1))", 2},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Run(c.set)) << c.set;
        EXPECT_DOUBLE_EQ(Number(c.get), c.expected) << c.set << " / " << c.get;
    }
    EXPECT_EQ(String("select(2, WindowGetAnchor('Frame', 1))"), "Other");
    EXPECT_EQ(String("WindowGetParent('Frame')"), "Root");
    ASSERT_TRUE(Run("WindowSetParent('Frame', 'Other')"));
    EXPECT_EQ(String("WindowGetParent('Frame')"), "Other");
    ASSERT_TRUE(Run("WindowSetParent('Other', 'Frame')"));
    EXPECT_TRUE(LogContains("Error in function call 'WindowSetParent': Window Frame is a child of Other"));
    ASSERT_TRUE(Run("WindowSetShowing('Other', false)"));
    EXPECT_EQ(String("WindowIsVisible('Frame')"), "false");
    EXPECT_EQ(String("WindowGetShowing('Frame')"), "true");
    EXPECT_TRUE(LogContains("Argument 2 is out of range"));
}

TEST_F(InterfaceLua, NamesLocksAndArgumentsAreChecked)
{
    ASSERT_TRUE(Run("WindowSetShowing('Nowhere', true)"));
    EXPECT_TRUE(LogContains("Error in function call 'WindowSetShowing': Window Nowhere does not exist"));
    frame->SetLocked(true);
    ASSERT_TRUE(Run("WindowSetDimensions('Frame', 77, 77)"));
    EXPECT_TRUE(LogContains("Error in function call 'WindowSetDimensions': Window Frame is locked"));
    EXPECT_NE(frame->GetWidth(), 77.0f);
    EXPECT_EQ(Number("WindowGetDimensions('Frame')"), frame->GetWidth())
        << "reading works on a locked window";
    // A missing argument ends the script call with the parameter error.
    EXPECT_FALSE(Run("WindowSetId('Other')"));
    EXPECT_TRUE(LogContains("Invalid Parameters to:  WindowSetId(string, number)"));
}

TEST_F(InterfaceLua, CoreEventHandlersAndFocus)
{
    ASSERT_TRUE(Run("Count = 0 function Tick(dt) Count = Count + dt end "
                    "WindowRegisterCoreEventHandler('Frame', 'OnUpdate', 'Tick')"));
    ui->Update(0.25f);
    ui->Update(0.25f);
    EXPECT_DOUBLE_EQ(Number("Count"), 0.5);
    ASSERT_TRUE(Run("WindowUnregisterCoreEventHandler('Frame', 'OnUpdate')"));
    ui->Update(0.25f);
    EXPECT_DOUBLE_EQ(Number("Count"), 0.5);
    ASSERT_TRUE(Run("WindowRegisterCoreEventHandler('Frame', 'OnNothing', 'Tick')"));
    EXPECT_TRUE(
        LogContains("Error in function call 'WindowRegisterCoreEventHandler': Argument 2 is out of range"));

    bus.dispatched.clear();
    ASSERT_TRUE(Run("WindowAssignFocus('Frame', true) WindowAssignFocus('Other', true)"));
    EXPECT_EQ(String("WindowHasFocus('Other')"), "true");
    EXPECT_EQ(String("WindowHasFocus('Frame')"), "false");
    ui->DestroyWindow(other, false);
    EXPECT_EQ(ui->GetFocusWindow(), nullptr);
    const std::vector<uint32_t> expected = {0x40006, 0x40007, 0x40006, 0x40007};
    std::vector<uint32_t> focus;
    for (uint32_t id : bus.dispatched)
    {
        if (id == 0x40006 || id == 0x40007)
            focus.push_back(id);
    }
    EXPECT_EQ(focus, expected);
}

TEST_F(InterfaceLua, AlphaAnimationsRunAndEndAtTheEndAlpha)
{
    ASSERT_TRUE(Run("WindowStartAlphaAnimation('Frame', Window.AnimationType.ONCE, 0, 1, 1, 0.5, 1)"));
    ui->Update(0.25f);
    EXPECT_FLOAT_EQ(frame->GetAlpha(), 0.0f) << "still in the delay";
    ui->Update(0.75f);
    EXPECT_FLOAT_EQ(frame->GetAlpha(), 0.5f);
    ui->Update(1.0f);
    EXPECT_FLOAT_EQ(frame->GetAlpha(), 1.0f);
    EXPECT_FALSE(ui->HasAlphaAnimation(*frame));

    ASSERT_TRUE(Run("WindowStartAlphaAnimation('Frame', Window.AnimationType.PING_PONG, 1, 0, 1, 0, 0)"));
    ui->Update(1.5f);
    EXPECT_FLOAT_EQ(frame->GetAlpha(), 0.5f);
    ASSERT_TRUE(Run("WindowStopAlphaAnimation('Frame')"));
    ui->Update(0.25f);
    EXPECT_FLOAT_EQ(frame->GetAlpha(), 0.5f);
}

TEST_F(InterfaceLua, TextLogFunctions)
{
    ASSERT_TRUE(Run(
        "TextLogCreate('Combat', 2) TextLogAddEntry('Combat', 1, towstring('one')) "
        "TextLogAddEntry('Combat', 2, towstring('two')) TextLogAddEntry('Combat', 3, towstring('three'))"));
    EXPECT_EQ(Number("TextLogGetNumEntries('Combat')"), 2);
    EXPECT_EQ(String("select(3, TextLogGetEntry('Combat', 1))"), "two");
    EXPECT_EQ(Number("select(2, TextLogGetEntry('Combat', 2))"), 3);
    EXPECT_EQ(String("TextLogGetEntry('Combat', 1)"), "[09:05:07]");
    ASSERT_TRUE(Run("TextLogGetEntry('Combat', 3)"));
    EXPECT_TRUE(LogContains("Error in function call 'TextLogGetEntry': Argument 2 is out of range"));
    ASSERT_TRUE(Run("TextLogClear('Combat')"));
    EXPECT_EQ(Number("TextLogGetNumEntries('Combat')"), 0);
    ASSERT_TRUE(Run("TextLogClear('Nope')"));
    EXPECT_TRUE(LogContains("Error in function call 'TextLogClear': TextLog Nope does not exist"));
    EXPECT_NE(ui->FindTextLog("UiLog"), nullptr);
}

TEST_F(InterfaceLua, InterfaceFunctions)
{
    Define("Made");
    EXPECT_EQ(String("CreateWindow('Made', false)"), "true");
    EXPECT_FALSE(ui->IsShowing("Made"));
    factory.templates["T"] = [](const std::string& name) { return WindowTest::MakeDef(name, 1, 1); };
    EXPECT_EQ(String("CreateWindowFromTemplate('FromT', 'T', 'Made', true)"), "true");
    EXPECT_EQ(String("CreateWindowFromTemplate('FromU', 'U', 'Made', true)"), "false");
    ASSERT_TRUE(Run("DestroyWindow('Made')"));
    EXPECT_EQ(ui->FindWindow("FromT"), nullptr);
    ASSERT_TRUE(Run("LoadResources(nil, 'override', 'file.xml') "
                    "LoadStringTable('Default', 'folder', 'strings.txt', 'cache')"));
    EXPECT_TRUE(ui->AreResourcesLoaded());
    EXPECT_EQ(factory.calls, (std::vector<std::string>{"load ", "table Default"}));
    EXPECT_EQ(String("GetCheckForCircularDependencies()"), "false");
    ASSERT_TRUE(Run("SetCheckForCircularDependencies(true)"));
    EXPECT_TRUE(ui->GetCheckForCircularDependencies());
}
} // namespace
