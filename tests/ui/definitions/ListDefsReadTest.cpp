// List box and action button group elements read into their definitions, with their data,
// column and template-name sub-elements, and their merges with templates.
#include "TemplateTestSupport.h"

#include "ui/definitions/ListDefs.h"

#include <memory>
#include <string>

namespace
{
using namespace CorvUi;

std::shared_ptr<ListBoxDef> AsListBox(const std::shared_ptr<WindowDef>& def)
{
    return std::dynamic_pointer_cast<ListBoxDef>(def);
}

TEST_F(TemplateReadTest, ListBoxNumbersAreReadAsWrittenAndAlwaysSet)
{
    struct Case
    {
        const char* xml;
        int32_t rowspacing;
        bool rowspacingSet;
        int32_t visiblerows;
        bool visiblerowsSet;
    };
    const Case cases[] = {
        {R"(<ListBox name="L0"/>)", 0, false, 0, false},
        {R"(<ListBox name="L1" visiblerows="many" rowspacing="-4"/>)", -4, true, 0, true},
        {R"(<ListBox name="L2" visiblerows="12 rows" rowspacing="  +3"/>)", 3, true, 12, true},
        {R"(<LISTBOX NAME="L3" VISIBLEROWS="7" ROWSPACING="99999999999"/>)", 2147483647, true, 7, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto list = AsListBox(ReadWindow(c.xml));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetTag(), 36);
        EXPECT_EQ(list->rowspacing.value, c.rowspacing);
        EXPECT_EQ(list->rowspacing.isSet, c.rowspacingSet);
        EXPECT_EQ(list->visiblerows.value, c.visiblerows);
        EXPECT_EQ(list->visiblerows.isSet, c.visiblerowsSet);
    }
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(TemplateReadTest, ListDataColumnsAreReadInDocumentOrderWhateverTheLetterCase)
{
    const auto list = AsListBox(ReadWindow(R"(<ListBox name="Skills" rowdef="SkillRow" scrollbar="Bar">
        <ListData table="First" populationfunction="A.B"/>
        <LISTDATA TABLE="SkillData" POPULATIONFUNCTION="Skills.Populate">
          <ListColumns>
            <ListColumn windowname="Name" variable="name" format="wstring"><Child/></ListColumn>
            <Other windowname="Skipped"/>
            <listcolumn WINDOWNAME="Value" Variable="value" FORMAT="Number" style="COMMA"/>
          </ListColumns>
        </LISTDATA>
      </ListBox>)"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowdef, "SkillRow");
    EXPECT_EQ(list->scrollbar, "Bar");
    // The second ListData replaces the first.
    ASSERT_TRUE(list->listData);
    EXPECT_EQ(list->listData->table, "SkillData");
    EXPECT_EQ(list->listData->populationfunction, "Skills.Populate");
    ASSERT_TRUE(list->listData->listColumns);
    const auto& columns = list->listData->listColumns->columns;
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0]->windowname, "Name");
    EXPECT_EQ(columns[0]->variable, "name");
    EXPECT_EQ(columns[0]->format, "wstring");
    EXPECT_TRUE(columns[0]->style.empty());
    EXPECT_EQ(columns[1]->windowname, "Value");
    EXPECT_EQ(columns[1]->variable, "value");
    EXPECT_EQ(columns[1]->format, "Number");
    EXPECT_EQ(columns[1]->style, "COMMA");
    EXPECT_EQ(columns[0]->GetTag(), 33);
    EXPECT_EQ(list->listData->listColumns->GetTag(), 34);
    EXPECT_EQ(list->listData->GetTag(), 35);
    // Sub-definitions are never registered by name; the list box is.
    EXPECT_EQ(m_registry.FindDefinition("Skills"), list);
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(TemplateReadTest, ActionButtonGroupReadsItsGridTemplatesAndSpacing)
{
    const auto def = std::dynamic_pointer_cast<ActionButtonGroupDef>(
        ReadWindow(R"(<ActionButtonGroup name="Bar" numRows="2" numCols="x">
        <ActionButtonDefs>
          <ButtonDef templateName="First"/>
          <IconDef templateName="IconT"/>
          <TextDef templateName="TextT"/>
          <Unknown templateName="Skipped"/>
          <BUTTONDEF TEMPLATENAME="ActionT"/>
          <CooldownDef templateName="CoolT"/>
        </ActionButtonDefs>
        <ButtonSpacing x="4" y="-2"/>
      </ActionButtonGroup>)"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->GetTag(), 39);
    EXPECT_EQ(def->numRows.value, 2);
    EXPECT_TRUE(def->numRows.isSet);
    EXPECT_EQ(def->numCols.value, 0);
    EXPECT_TRUE(def->numCols.isSet);
    ASSERT_TRUE(def->actionButtonDefs);
    EXPECT_EQ(def->actionButtonDefs->GetTag(), 38);
    ASSERT_TRUE(def->actionButtonDefs->buttonDef);
    EXPECT_EQ(def->actionButtonDefs->buttonDef->GetTag(), 37);
    EXPECT_EQ(def->actionButtonDefs->buttonDef->templateName, "ActionT");
    EXPECT_EQ(def->actionButtonDefs->iconDef->templateName, "IconT");
    EXPECT_EQ(def->actionButtonDefs->textDef->templateName, "TextT");
    EXPECT_FALSE(def->actionButtonDefs->timerDef);
    EXPECT_EQ(def->actionButtonDefs->cooldownDef->templateName, "CoolT");
    ASSERT_TRUE(def->buttonSpacing);
    EXPECT_EQ(def->buttonSpacing->x.value, 4);
    EXPECT_EQ(def->buttonSpacing->y.value, -2);

    const auto bare =
        std::dynamic_pointer_cast<ActionButtonGroupDef>(ReadWindow(R"(<ActionButtonGroup name="B"/>)"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->actionButtonDefs);
    EXPECT_FALSE(bare->buttonSpacing);
    EXPECT_FALSE(bare->numRows.isSet);
}

TEST_F(TemplateReadTest, ListBoxesAndButtonGroupsShareOrKeepTheirSubDefinitionsWhenInheriting)
{
    const auto file = ReadFile(R"(<Interface><Windows>
        <ListBox name="BaseList" rowdef="RowT" visiblerows="5" rowspacing="2">
          <ListData table="BaseTable" populationfunction="Base.Fill">
            <ListColumns><ListColumn windowname="Name" variable="name" format="wstring"/></ListColumns>
          </ListData>
        </ListBox>
        <ListBox name="SharedList" inherits="BaseList" visiblerows="0"/>
        <ListBox name="BaseList2" rowdef="RowT">
          <ListData table="BaseTable" populationfunction="Base.Fill">
            <ListColumns><ListColumn windowname="Name" variable="name"/></ListColumns>
          </ListData>
        </ListBox>
        <ListBox name="OwnList" inherits="BaseList2"><ListData populationfunction="Own.Fill"/></ListBox>
        <ActionButtonGroup name="BaseGroup" numRows="3" numCols="4">
          <ActionButtonDefs><ButtonDef templateName="ButtonT"/></ActionButtonDefs>
          <ButtonSpacing x="1" y="1"/>
        </ActionButtonGroup>
        <ActionButtonGroup name="OwnGroup" inherits="BaseGroup" numRows="0"/>
      </Windows></Interface>)");
    ASSERT_TRUE(file && file->windows);
    const auto& windows = file->windows->windows;
    ASSERT_EQ(windows.size(), 6u);
    for (size_t i = 0; i < windows.size(); i += 2)
        ASSERT_TRUE(MergeWindowDef(*windows[i + 1], *windows[i])) << windows[i + 1]->name;

    const auto base = AsListBox(windows[0]);
    const auto shared = AsListBox(windows[1]);
    ASSERT_TRUE(base && shared);
    // Without a ListData of its own the list shares the template's object; its own 0 stays 0.
    EXPECT_EQ(shared->listData, base->listData);
    EXPECT_EQ(shared->visiblerows.value, 0);
    EXPECT_TRUE(shared->visiblerows.isSet);
    EXPECT_EQ(shared->rowspacing.value, 2);
    EXPECT_TRUE(shared->rowspacing.isSet);
    EXPECT_EQ(shared->rowdef, "RowT");

    // Its own ListData is kept whole: no table or columns are taken from the template's.
    const auto own = AsListBox(windows[3]);
    ASSERT_TRUE(own && own->listData);
    EXPECT_NE(own->listData, AsListBox(windows[2])->listData);
    EXPECT_EQ(own->listData->populationfunction, "Own.Fill");
    EXPECT_TRUE(own->listData->table.empty());
    EXPECT_FALSE(own->listData->listColumns);

    const auto group = std::dynamic_pointer_cast<ActionButtonGroupDef>(windows[5]);
    const auto baseGroup = std::dynamic_pointer_cast<ActionButtonGroupDef>(windows[4]);
    ASSERT_TRUE(group && baseGroup);
    EXPECT_EQ(group->numRows.value, 0);
    EXPECT_EQ(group->numCols.value, 4);
    EXPECT_TRUE(group->numCols.isSet);
    EXPECT_EQ(group->actionButtonDefs, baseGroup->actionButtonDefs);
    EXPECT_EQ(group->buttonSpacing, baseGroup->buttonSpacing);
}
} // namespace
