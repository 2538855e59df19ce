#include "tests/support/ScriptApiReference.h"
#include "script/LuaScriptHost.h"

#include <gtest/gtest.h>
#include <lua.h>

#include <fstream>
#include <sstream>

namespace
{
std::string ReadSourceFile(const char* name)
{
    std::ifstream in(std::string(QM_UI_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const ScriptApiReference& CheckedInReference()
{
    static const ScriptApiReference reference = ParseScriptApi(ReadSourceFile("ScriptApi.txt"));
    return reference;
}

const ScriptApiSection* FindSection(const ScriptApiReference& reference, ScriptApiSection::Kind kind,
                                    const std::string& family)
{
    for (const ScriptApiSection& section : reference.sections)
    {
        if (section.kind == kind && section.family == family)
        {
            return &section;
        }
    }
    return nullptr;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line + "\n";
    }
    return text;
}
} // namespace

TEST(ScriptApiReferenceTest, CheckedInListIsWellFormed)
{
    const ScriptApiReference& reference = CheckedInReference();
    ASSERT_FALSE(reference.sections.empty()) << "ui/ScriptApi.txt is missing or empty";
    EXPECT_TRUE(reference.errors.empty()) << Joined(reference.errors);

    for (const char* family :
         {"Window", "Label", "Button", "TextEditBox", "LogDisplay", "StatusBar", "SliderBar", "ScrollWindow",
          "ComboBox", "ListBox", "DynamicImage", "TextLog", "Module"})
    {
        const ScriptApiSection* section = FindSection(reference, ScriptApiSection::Kind::kFunctions, family);
        ASSERT_NE(section, nullptr) << family;
        // Family functions carry the family's prefix.
        for (const std::string& name : section->names)
        {
            EXPECT_EQ(name.rfind(family, 0), 0u) << name << " in family " << family;
        }
    }
    EXPECT_NE(FindSection(reference, ScriptApiSection::Kind::kEvents, "Window"), nullptr);
    const ScriptApiSection* layers =
        FindSection(reference, ScriptApiSection::Kind::kConstants, "Window.Layers");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->names,
              (std::vector<std::string>{"BACKGROUND", "DEFAULT", "SECONDARY", "POPUP", "OVERLAY"}));
    EXPECT_EQ(layers->values, (std::vector<int64_t>{0, 1, 2, 3, 4}));
}

TEST(ScriptApiReferenceTest, ListsEveryFunctionTheInterfaceIsKnownToRegister)
{
    const NameDifferences differences =
        CompareRegisteredNames(CheckedInReference(), {"WindowSetShowing",
                                                      "ButtonSetText",
                                                      "WindowSetId",
                                                      "WindowGetId",
                                                      "WindowClearAnchors",
                                                      "WindowSetLayer",
                                                      "WindowRegisterEventHandler",
                                                      "WindowUnregisterEventHandler",
                                                      "LoadResources",
                                                      "LoadStringTable",
                                                      "SetCheckForCircularDependencies",
                                                      "GetCheckForCircularDependencies",
                                                      "BroadcastEvent",
                                                      "ModulesLoadFromDirectory",
                                                      "ModulesLoadFromListFile",
                                                      "ModuleLoad",
                                                      "ModuleRestrictedLoad",
                                                      "ModulesInitializeAllEnabled",
                                                      "ModulesInitializeRestricted",
                                                      "ModuleInitialize",
                                                      "ModulesGetData",
                                                      "ModuleSetEnabled"});
    EXPECT_TRUE(differences.unexpected.empty()) << "not in the reference:\n"
                                                << Joined(differences.unexpected);
}

TEST(ScriptApiReferenceTest, EveryListedNameIsDescribedInTheReadme)
{
    const std::string readme = ReadSourceFile("README.md");
    ASSERT_FALSE(readme.empty());
    for (const ScriptApiSection& section : CheckedInReference().sections)
    {
        if (section.kind == ScriptApiSection::Kind::kConstants)
        {
            EXPECT_NE(readme.find("`" + section.family + "`"), std::string::npos) << section.family;
        }
        for (const std::string& name : section.names)
        {
            const std::string quoted =
                section.kind == ScriptApiSection::Kind::kConstants ? name : "`" + name + "`";
            EXPECT_NE(readme.find(quoted), std::string::npos) << quoted << " of " << section.family;
        }
    }
}

TEST(ScriptApiReferenceTest, ScriptHostInstallsExactlyItsFamily)
{
    LuaScriptHost host;
    ASSERT_TRUE(host.OpenState());
    lua_State* state = host.GetState();

    std::vector<std::string> installed;
    for (const char* global : {"towstring", "loadstring", "load", "loadfile", "dofile"})
    {
        lua_getglobal(state, global);
        if (lua_isfunction(state, -1))
        {
            installed.push_back(global);
        }
        lua_pop(state, 1);
    }
    lua_getglobal(state, "wstring");
    ASSERT_TRUE(lua_istable(state, -1));
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        if (lua_type(state, -2) == LUA_TSTRING && lua_isfunction(state, -1))
        {
            installed.push_back(std::string("wstring.") + lua_tostring(state, -2));
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);

    const NameDifferences differences =
        CompareRegisteredNames(CheckedInReference(), installed, {"script-host"});
    EXPECT_TRUE(differences.Empty()) << "missing:\n"
                                     << Joined(differences.missing) << "unexpected:\n"
                                     << Joined(differences.unexpected);
}

TEST(ScriptApiReferenceTest, ParserReportsEachFault)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"WindowSetShowing\n", "line 1: name 'WindowSetShowing' before any section"},
        {"functions Window ui-host\n\n", "line 1: functions Window is empty"},
        {"functions Window\nWindowA\n", "line 1: functions takes 2 word(s) after it"},
        {"events Window extra\nOnA\n", "line 1: events takes 1 word(s) after it"},
        {"functions Window UI_Host\nWindowA\n", "line 1: bad registrant 'UI_Host'"},
        {"functions Win.dow ui-host\nWindowA\n", "line 1: bad family name 'Win.dow'"},
        {"functions Window ui-host\nWindowA\n# note\nWindowA\n",
         "line 4: function WindowA already listed on line 2"},
        {"functions A x\nF\nfunctions B x\nF\n", "line 4: function F already listed on line 2"},
        {"functions A x\nF\nfunctions A y\nG\n", "line 3: functions A appears twice"},
        {"functions Window ui-host\n1Window\n", "line 2: bad function name '1Window'"},
        {"functions Window ui-host\nWindow..A\n", "line 2: bad function name 'Window..A'"},
        {"functions Window ui-host\nwstring.end\n", "line 2: bad function name 'wstring.end'"},
        {"functions Window ui-host\nWindow A\n", "line 2: bad function name 'Window A'"},
        {"events Window\nOn.Click\n", "line 2: bad event name 'On.Click'"},
        {"events Window\nOnA\nOnA\n", "line 3: OnA appears twice in Window"},
        {"constants Window.Layers\nTOP\n", "line 2: a constant is 'NAME value', got 'TOP'"},
        {"constants Window.Layers\nTOP 0x\n", "line 2: a constant is 'NAME value', got 'TOP 0x'"},
        {"constants Window.Layers\nTOP 1x\n", "line 2: a constant is 'NAME value', got 'TOP 1x'"},
        {"constants Window.Layers\nTOP 1\nTOP 2\n", "line 3: TOP appears twice in Window.Layers"},
        {"constants Window..Layers\nTOP 1\n", "line 1: bad family name 'Window..Layers'"},
    };
    for (const Case& c : cases)
    {
        const ScriptApiReference reference = ParseScriptApi(c.text);
        ASSERT_FALSE(reference.errors.empty()) << c.text;
        EXPECT_EQ(reference.errors.front(), c.error) << c.text;
    }
}

TEST(ScriptApiReferenceTest, ParserReadsSectionsValuesAndComments)
{
    const ScriptApiReference reference = ParseScriptApi("# heading\n"
                                                        "functions Window ui-host  # trailing\n"
                                                        "  WindowSetShowing\n"
                                                        "\n"
                                                        "functions Host script-host\n"
                                                        "wstring.len\n"
                                                        "events Window\n"
                                                        "OnShown\n"
                                                        "constants SystemData.Events\n"
                                                        "UPDATE_PROCESSED 0x4000F\n"
                                                        "BELOW -3");
    EXPECT_TRUE(reference.errors.empty()) << Joined(reference.errors);
    ASSERT_EQ(reference.sections.size(), 4u);
    EXPECT_EQ(reference.sections[0].registrant, "ui-host");
    EXPECT_EQ(reference.sections[0].line, 2);
    EXPECT_EQ(reference.sections[0].names, std::vector<std::string>{"WindowSetShowing"});
    EXPECT_EQ(reference.sections[1].names, std::vector<std::string>{"wstring.len"});
    EXPECT_EQ(reference.sections[2].kind, ScriptApiSection::Kind::kEvents);
    EXPECT_EQ(reference.sections[3].values, (std::vector<int64_t>{0x4000F, -3}));
}

TEST(ScriptApiReferenceTest, ComparisonReportsBothWaysForTheChosenRegistrants)
{
    const ScriptApiReference reference = ParseScriptApi("functions Window ui-host\n"
                                                        "WindowA\nWindowB\n"
                                                        "functions Label labels\n"
                                                        "LabelA\n");
    ASSERT_TRUE(reference.errors.empty());

    NameDifferences differences = CompareRegisteredNames(reference, {"WindowB", "WindowA"}, {"ui-host"});
    EXPECT_TRUE(differences.Empty());

    differences = CompareRegisteredNames(reference, {"WindowC", "WindowA", "WindowC"}, {"ui-host"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{"WindowB"});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{"WindowC"});
    EXPECT_EQ(differences.duplicated, std::vector<std::string>{"WindowC"});

    // A name of another registrant's family counts as unexpected for this one.
    differences = CompareRegisteredNames(reference, {"WindowA", "WindowB", "LabelA"}, {"ui-host"});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{"LabelA"});

    // No registrant given: every family.
    differences = CompareRegisteredNames(reference, {"WindowA"});
    EXPECT_EQ(differences.missing, (std::vector<std::string>{"LabelA", "WindowB"}));
}
