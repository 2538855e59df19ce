// Reading of the scrollbar, slider bar, status bar, scroll, page, combo box, dockable and mask
// window elements: their defaults and set flags, the values written in odd ways, and the merges
// of template inheritance.
#include "tests/ui/definitions/TemplateTestSupport.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/definitions/ScrollbarDefs.h"

#include <gtest/gtest.h>

using namespace CorvUi;

namespace
{
template <class D> std::shared_ptr<D> AsDefOf(const std::shared_ptr<WindowDef>& def)
{
    auto typed = std::dynamic_pointer_cast<D>(def);
    EXPECT_NE(typed, nullptr);
    return typed;
}
} // namespace

TEST_F(TemplateReadTest, ScrollbarsReadTheirPartsAndOffsets)
{
    for (const char* element : {"VerticalScrollbar", "HorizontalScrollbar"})
    {
        const std::string xml =
            std::string("<") + element +
            R"( name="Bar" up="UpT" down="DownT" thumb="ThumbT" gutter="GutterT" texture="X">
            <UpOffset x="1" y="2"/><UpOffset x="3" y="4"/>
            <DownOffset x="-5" y="6"/><ThumbOffset x="7"/><ActiveZoneOffset y="8"/>
          </)" +
            element + ">";
        const auto def = ReadWindow(xml);
        ASSERT_TRUE(def) << element;
        // Both classes carry the same fields; read them through whichever class was made.
        const auto check = [&](const auto& bar)
        {
            EXPECT_EQ(bar.up, "UpT");
            EXPECT_EQ(bar.down, "DownT");
            EXPECT_EQ(bar.thumb, "ThumbT");
            EXPECT_EQ(bar.gutter, "GutterT");
            // The second UpOffset replaces the first.
            ASSERT_TRUE(bar.upOffset);
            EXPECT_EQ(bar.upOffset->x.value, 3);
            EXPECT_EQ(bar.upOffset->y.value, 4);
            ASSERT_TRUE(bar.downOffset);
            EXPECT_EQ(bar.downOffset->x.value, -5);
            ASSERT_TRUE(bar.thumbOffset);
            EXPECT_FALSE(bar.thumbOffset->y.isSet);
            ASSERT_TRUE(bar.activeZoneOffset);
            EXPECT_EQ(bar.activeZoneOffset->y.value, 8);
        };
        if (def->GetTag() == VerticalScrollbarDef::kTag)
            check(*AsDefOf<VerticalScrollbarDef>(def));
        else
        {
            ASSERT_EQ(def->GetTag(), HorizontalScrollbarDef::kTag);
            check(*AsDefOf<HorizontalScrollbarDef>(def));
        }
    }
}

TEST_F(TemplateReadTest, SliderAndStatusBarValuesAsWritten)
{
    struct Case
    {
        const char* xml;
        void (*check)(const WindowDef& def);
    };
    const Case cases[] = {
        // The defaults, with their flags clear.
        {R"(<StatusBar name="S0"/>)",
         [](const WindowDef& def)
         {
             const auto& bar = static_cast<const StatusBarDef&>(def);
             EXPECT_FLOAT_EQ(bar.interpolaterate.value, 150.0f);
             EXPECT_FALSE(bar.interpolaterate.isSet);
             EXPECT_FALSE(bar.reverseFill.value);
             EXPECT_FALSE(bar.reverseFill.isSet);
             EXPECT_FALSE(bar.interpolate.isSet);
             EXPECT_EQ(bar.foregroundOffset, nullptr);
         }},
        // "1" is no boolean truth, yet it counts as written.
        {R"(<StatusBar name="S1" reverseFill="1"/>)",
         [](const WindowDef& def)
         {
             const auto& bar = static_cast<const StatusBarDef&>(def);
             EXPECT_FALSE(bar.reverseFill.value);
             EXPECT_TRUE(bar.reverseFill.isSet);
         }},
        {R"(<StatusBar name="S2" REVERSEFILL="TRUE" interpolate="true" interpolaterate="42.5"
              background="Empty" foreground="Full"><ForegroundOffset x="2" y="3"/></StatusBar>)",
         [](const WindowDef& def)
         {
             const auto& bar = static_cast<const StatusBarDef&>(def);
             EXPECT_TRUE(bar.reverseFill.value);
             EXPECT_TRUE(bar.interpolate.value);
             EXPECT_FLOAT_EQ(bar.interpolaterate.value, 42.5f);
             EXPECT_EQ(bar.background, "Empty");
             EXPECT_EQ(bar.foreground, "Full");
             ASSERT_TRUE(bar.foregroundOffset);
             EXPECT_EQ(bar.foregroundOffset->y.value, 3);
         }},
        // locktoticks and orientation stay text exactly as written.
        {R"(<SliderBar name="L1" locktoticks="TRUE" orientation="Vertical" numticks="0"
              background="Track" tickmark="Tick" sliderbutton="Knob"/>)",
         [](const WindowDef& def)
         {
             const auto& slider = static_cast<const SliderBarDef&>(def);
             EXPECT_EQ(slider.locktoticks, "TRUE");
             EXPECT_EQ(slider.orientation, "Vertical");
             EXPECT_EQ(slider.numticks.value, 0);
             EXPECT_TRUE(slider.numticks.isSet);
             EXPECT_EQ(slider.background, "Track");
             EXPECT_EQ(slider.tickmark, "Tick");
             EXPECT_EQ(slider.sliderbutton, "Knob");
         }},
        {R"(<SliderBar name="L2" numticks=" -7x"/>)",
         [](const WindowDef& def)
         {
             const auto& slider = static_cast<const SliderBarDef&>(def);
             EXPECT_EQ(slider.numticks.value, -7);
             EXPECT_TRUE(slider.numticks.isSet);
             EXPECT_EQ(slider.locktoticks, "");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto def = ReadWindow(c.xml);
        ASSERT_TRUE(def);
        c.check(*def);
    }
}

TEST_F(TemplateReadTest, ScrollPageComboDockableAndMaskValuesAsWritten)
{
    struct Case
    {
        const char* xml;
        int32_t tag;
        void (*check)(const WindowDef& def);
    };
    const Case cases[] = {
        {R"(<ScrollWindow name="W0" childscrollwindow="$parentChild" scrollbar="$parentBar"/>)",
         ScrollWindowDef::kTag,
         [](const WindowDef& def)
         {
             const auto& scroll = static_cast<const ScrollWindowDef&>(def);
             EXPECT_EQ(scroll.childscrollwindow, "$parentChild");
             EXPECT_EQ(scroll.scrollbar, "$parentBar");
             EXPECT_TRUE(scroll.autoHideScrollBar.value);
             EXPECT_FALSE(scroll.autoHideScrollBar.isSet);
             EXPECT_EQ(scroll.lineheight.value, 0);
             EXPECT_FALSE(scroll.lineheight.isSet);
         }},
        {R"(<ScrollWindow name="W1" autoHideScrollBar="0" lineheight="20"/>)", ScrollWindowDef::kTag,
         [](const WindowDef& def)
         {
             const auto& scroll = static_cast<const ScrollWindowDef&>(def);
             EXPECT_FALSE(scroll.autoHideScrollBar.value);
             EXPECT_TRUE(scroll.autoHideScrollBar.isSet);
             EXPECT_EQ(scroll.lineheight.value, 20);
         }},
        // The horizontal window reads linewidth only.
        {R"(<HorizontalScrollWindow name="W2" lineheight="9"/>)", HorizontalScrollWindowDef::kTag,
         [](const WindowDef& def)
         {
             const auto& scroll = static_cast<const HorizontalScrollWindowDef&>(def);
             EXPECT_EQ(scroll.linewidth.value, 0);
             EXPECT_FALSE(scroll.linewidth.isSet);
         }},
        {R"(<HorizontalScrollWindow name="W3" linewidth="12"/>)", HorizontalScrollWindowDef::kTag,
         [](const WindowDef& def)
         { EXPECT_EQ(static_cast<const HorizontalScrollWindowDef&>(def).linewidth.value, 12); }},
        {R"(<PageWindow name="P0"/>)", PageWindowDef::kTag,
         [](const WindowDef& def)
         {
             const auto& page = static_cast<const PageWindowDef&>(def);
             EXPECT_EQ(page.pagesdisplayed.value, 2);
             EXPECT_FALSE(page.pagesdisplayed.isSet);
         }},
        {R"(<PageWindow name="P1" pagesdisplayed="0" guttersize="6" childcontentswindow="$parentPages"
              pagenumbertemplate="Num"/>)",
         PageWindowDef::kTag,
         [](const WindowDef& def)
         {
             const auto& page = static_cast<const PageWindowDef&>(def);
             EXPECT_EQ(page.pagesdisplayed.value, 0);
             EXPECT_TRUE(page.pagesdisplayed.isSet);
             EXPECT_EQ(page.guttersize.value, 6);
             EXPECT_EQ(page.childcontentswindow, "$parentPages");
             EXPECT_EQ(page.pagenumbertemplate, "Num");
         }},
        {R"(<ComboBox name="C0" selectedbutton="Sel" menuitembutton="Item" menubackground="Back"
              scrollbar="Bar" maxvisibleitems="5"><MenuButtonOffset x="1" y="2"/>
              <MenuButtonOffset x="4" y="5"/></ComboBox>)",
         ComboBoxDef::kTag,
         [](const WindowDef& def)
         {
             const auto& combo = static_cast<const ComboBoxDef&>(def);
             EXPECT_EQ(combo.selectedbutton, "Sel");
             EXPECT_EQ(combo.menuitembutton, "Item");
             EXPECT_EQ(combo.menubackground, "Back");
             EXPECT_EQ(combo.scrollbar, "Bar");
             EXPECT_EQ(combo.maxvisibleitems.value, 5);
             ASSERT_TRUE(combo.menuButtonOffset);
             EXPECT_EQ(combo.menuButtonOffset->x.value, 4);
         }},
        {R"(<ComboBox name="C1"/>)", ComboBoxDef::kTag,
         [](const WindowDef& def)
         {
             const auto& combo = static_cast<const ComboBoxDef&>(def);
             EXPECT_EQ(combo.maxvisibleitems.value, 0);
             EXPECT_FALSE(combo.maxvisibleitems.isSet);
         }},
        {R"(<DockableWindow name="D0" szTabDef="TabT"/>)", DockableWindowDef::kTag,
         [](const WindowDef& def)
         { EXPECT_EQ(static_cast<const DockableWindowDef&>(def).szTabDef, "TabT"); }},
        // A mask window takes the window fields only; another widget's attribute is passed over.
        {R"(<MaskWindow name="M0" texture="Sheet" alpha="0.5"/>)", MaskWindowDef::kTag,
         [](const WindowDef& def) { EXPECT_FLOAT_EQ(def.alpha.value, 0.5f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto def = ReadWindow(c.xml);
        ASSERT_TRUE(def);
        ASSERT_EQ(def->GetTag(), c.tag);
        c.check(*def);
    }
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(TemplateReadTest, BarsAndScrollWindowsInheritWhatTheyDoNotSay)
{
    const auto file = ReadFile(R"(<Interface><Windows>
        <StatusBar name="BaseStatus" interpolaterate="30" background="Empty">
          <ForegroundOffset x="2" y="2"/></StatusBar>
        <StatusBar name="OwnStatus" inherits="BaseStatus" background="Mine"/>
        <ScrollWindow name="BaseScroll" autoHideScrollBar="false" lineheight="15" scrollbar="$parentBar"/>
        <ScrollWindow name="OwnScroll" inherits="BaseScroll" lineheight="5"/>
        <VerticalScrollbar name="BaseBar" up="UpT"><UpOffset x="1" y="1"/></VerticalScrollbar>
        <VerticalScrollbar name="OwnBar" inherits="BaseBar" down="DownT"/>
        <SliderBar name="BaseSlider" numticks="4" locktoticks="true"/>
        <SliderBar name="OwnSlider" inherits="BaseSlider" numticks="0"/>
        <ComboBox name="BaseCombo" maxvisibleitems="8"><MenuButtonOffset x="3" y="3"/></ComboBox>
        <ComboBox name="OwnCombo" inherits="BaseCombo"/>
      </Windows></Interface>)");
    ASSERT_TRUE(file && file->windows);
    const auto& windows = file->windows->windows;
    ASSERT_EQ(windows.size(), 10u);
    for (size_t i = 0; i < windows.size(); i += 2)
        ASSERT_TRUE(MergeWindowDef(*windows[i + 1], *windows[i])) << windows[i + 1]->name;

    const auto status = AsDefOf<StatusBarDef>(windows[1]);
    EXPECT_FLOAT_EQ(status->interpolaterate.value, 30.0f);
    EXPECT_TRUE(status->interpolaterate.isSet);
    EXPECT_EQ(status->background, "Mine");
    // The template's point is shared, not copied.
    EXPECT_EQ(status->foregroundOffset, AsDefOf<StatusBarDef>(windows[0])->foregroundOffset);

    const auto scroll = AsDefOf<ScrollWindowDef>(windows[3]);
    EXPECT_FALSE(scroll->autoHideScrollBar.value);
    EXPECT_TRUE(scroll->autoHideScrollBar.isSet);
    EXPECT_EQ(scroll->lineheight.value, 5);
    EXPECT_EQ(scroll->scrollbar, "$parentBar");

    const auto bar = AsDefOf<VerticalScrollbarDef>(windows[5]);
    EXPECT_EQ(bar->up, "UpT");
    EXPECT_EQ(bar->down, "DownT");
    ASSERT_TRUE(bar->upOffset);

    const auto slider = AsDefOf<SliderBarDef>(windows[7]);
    EXPECT_EQ(slider->numticks.value, 0);
    EXPECT_EQ(slider->locktoticks, "true");

    const auto combo = AsDefOf<ComboBoxDef>(windows[9]);
    EXPECT_EQ(combo->maxvisibleitems.value, 8);
    ASSERT_TRUE(combo->menuButtonOffset);
    EXPECT_EQ(combo->menuButtonOffset->x.value, 3);
}
