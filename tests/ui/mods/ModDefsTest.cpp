// The descriptor format: element and attribute names in any case, booleans, the last of a kind
// winning, and what is not read.
#include "ui/mods/ModDefs.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace
{
std::shared_ptr<CorvUi::UiModDef> ReadMod(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.Error()) << text;
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
        return nullptr;
    return CorvUi::ReadModuleFile(*root)->uiMod;
}

TEST(ModDescriptor, AutoenabledIsTrueByDefaultAndOnlyForTheWordTrue)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {R"(autoenabled="TRUE")", true},
        {R"(autoenabled="true")", true},
        {R"(autoenabled="yes")", false},
        {R"(autoenabled="1")", false},
        {R"(AUTOENABLED="false")", false},
    };
    for (const auto& [attribute, expected] : cases)
    {
        const auto mod = ReadMod(std::string("<R><UiMod name=\"M\" ") + attribute + "/></R>");
        ASSERT_NE(mod, nullptr);
        EXPECT_EQ(mod->autoenabled, expected) << attribute;
    }
}

TEST(ModDescriptor, NamesMatchInAnyCaseAndTheLastModWins)
{
    const auto mod = ReadMod(R"(<Anything><UiMod name="First"/><UIMOD NAME="Second" Version="3" DATE="d">
        <author Name="Ann" EMAIL="a@example.test"/></UIMOD></Anything>)");
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->name, "Second");
    EXPECT_EQ(mod->version, "3");
    EXPECT_EQ(mod->date, "d");
    ASSERT_NE(mod->author, nullptr);
    EXPECT_EQ(mod->author->email, "a@example.test");
    EXPECT_EQ(mod->GetTag(), 20);
}

TEST(ModDescriptor, ARootWithoutAModChildHoldsNone)
{
    EXPECT_EQ(ReadMod(R"(<UiMod name="Root"/>)"), nullptr);
}

TEST(ModDescriptor, TheLastFilesElementCountsAndDescriptionsComeFromTheirAttribute)
{
    const auto mod = ReadMod(R"(<R><UiMod name="M">
        <Files><File name="old.lua"/></Files>
        <Files><File name="a.lua"/><Other name="x"/><File name="b.xml"/></Files>
        <Description>content text</Description></UiMod></R>)");
    ASSERT_NE(mod, nullptr);
    ASSERT_NE(mod->files, nullptr);
    ASSERT_EQ(mod->files->files.size(), 2u);
    EXPECT_EQ(mod->files->files[0]->name, "a.lua");
    EXPECT_EQ(mod->files->files[1]->name, "b.xml");
    ASSERT_NE(mod->description, nullptr);
    EXPECT_EQ(mod->description->text, "");
}

TEST(ModDescriptor, ActionsKeepDocumentOrderAndKind)
{
    const auto mod = ReadMod(R"(<R><UiMod name="M"><OnInitialize>
        <CreateWindow name="W"/><SystemAction/><callfunction name="A.B"/><CreateWindow name="H" show="False"/>
        <Unknown/></OnInitialize></UiMod></R>)");
    ASSERT_NE(mod, nullptr);
    ASSERT_NE(mod->onInitialize, nullptr);
    const auto& actions = mod->onInitialize->actions;
    ASSERT_EQ(actions.size(), 4u);
    const std::vector<int32_t> tags = {actions[0]->GetTag(), actions[1]->GetTag(), actions[2]->GetTag(),
                                       actions[3]->GetTag()};
    EXPECT_EQ(tags, (std::vector<int32_t>{8, 7, 9, 8}));
    const auto* shown = dynamic_cast<const CorvUi::CreateWindowDef*>(actions[0].get());
    const auto* hidden = dynamic_cast<const CorvUi::CreateWindowDef*>(actions[3].get());
    ASSERT_TRUE(shown && hidden);
    EXPECT_TRUE(shown->show);
    EXPECT_FALSE(hidden->show);
    EXPECT_EQ(dynamic_cast<const CorvUi::CallFunctionDef*>(actions[2].get())->name, "A.B");
    EXPECT_EQ(mod->onUpdate, nullptr);
}

TEST(ModDescriptor, ListsOfNamesAreRead)
{
    const auto mod = ReadMod(R"(<R><UiMod name="M">
        <Dependencies><Dependency name="D1"/><Dependency name="D2"/></Dependencies>
        <SavedVariables><SavedVariable name="M.Settings"/></SavedVariables>
        <Hotkeys><Hotkey name="K"/></Hotkeys><Options><OptionSection name="O"/></Options></UiMod></R>)");
    ASSERT_NE(mod, nullptr);
    ASSERT_EQ(mod->dependencies->dependencies.size(), 2u);
    EXPECT_EQ(mod->dependencies->dependencies[1]->name, "D2");
    EXPECT_EQ(mod->savedVariables->variables[0]->name, "M.Settings");
    EXPECT_EQ(mod->hotkeys->hotkeys[0]->name, "K");
    EXPECT_EQ(mod->options->sections[0]->name, "O");
}
} // namespace
