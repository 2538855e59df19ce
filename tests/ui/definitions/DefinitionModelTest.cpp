// The definition model: the tag of every class, the registry and the template merge.
#include "TemplateTestSupport.h"

#include "ui/definitions/AssetDefs.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ListDefs.h"
#include "ui/definitions/MapDisplayDefs.h"
#include "ui/definitions/NifDisplayDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/definitions/TextDefs.h"

#include <functional>
#include <set>

namespace
{
using namespace CorvUi;

template <class D> std::pair<int32_t, std::function<std::shared_ptr<BaseDef>()>> Made(int32_t tag)
{
    return {tag, [] { return std::make_shared<D>(); }};
}

TEST(DefinitionModelTest, EveryClassCarriesItsTag)
{
    const std::pair<int32_t, std::function<std::shared_ptr<BaseDef>()>> classes[] = {
        Made<ColorDef>(1),
        Made<IncludeDef>(2),
        Made<ScriptsDef>(3),
        Made<ScriptDef>(4),
        Made<AssetsDef>(5),
        Made<AssetDef>(6),
        Made<EventHandlersDef>(7),
        Made<EventHandlerDef>(8),
        Made<AbsPointDef>(9),
        Made<TexturePointDef>(10),
        Made<WindowDefDef>(11),
        Made<AnimFramesDef>(12),
        Made<AnimFrameDef>(13),
        Made<RelPointDef>(14),
        Made<SizeDef>(15),
        Made<FontDef>(16),
        Made<TextureDef>(17),
        Made<AnchorsDef>(18),
        Made<AnchorDef>(19),
        Made<IconDef>(20),
        Made<MapIconDef>(21),
        Made<TextureSliceDef>(22),
        Made<TextureSliceIDDef>(23),
        Made<SoundDef>(24),
        Made<SoundsDef>(25),
        Made<WindowsDef>(26),
        Made<WindowDef>(27),
        Made<HyperLinkWindowDef>(28),
        Made<EditBoxDef>(29),
        Made<LogDisplayDef>(30),
        Made<LabelDef>(31),
        Made<FixedFontLabelDef>(32),
        Made<ListColumnDef>(33),
        Made<ListColumnsDef>(34),
        Made<ListDataDef>(35),
        Made<ListBoxDef>(36),
        Made<WindowDefNameDef>(37),
        Made<ActionButtonDefsDef>(38),
        Made<ActionButtonGroupDef>(39),
        Made<VerticalScrollbarDef>(40),
        Made<HorizontalScrollbarDef>(41),
        Made<AnimatedImageDef>(42),
        Made<DynamicImageDef>(43),
        Made<MapDisplayDef>(44),
        Made<ColorPickerDef>(45),
        Made<CooldownDef>(46),
        Made<CircleImageDef>(47),
        Made<RenderedImageDef>(48),
        Made<ButtonDef>(49),
        Made<ScrollWindowDef>(50),
        Made<HorizontalScrollWindowDef>(51),
        Made<PageWindowDef>(52),
        Made<ComboBoxDef>(53),
        Made<SliderBarDef>(54),
        Made<StatusBarDef>(55),
        Made<FullResizeImageDef>(56),
        Made<VerticalResizeImageDef>(57),
        Made<HorizontalResizeImageDef>(58),
        Made<NifDisplayDef>(59),
        Made<InterfaceDef>(60),
        Made<TranslationDef>(61),
        Made<RotationDef>(62),
        Made<LightDef>(63),
        Made<DockableWindowDef>(64),
        Made<MaskWindowDef>(65),
    };
    for (const auto& [tag, make] : classes)
    {
        const std::shared_ptr<BaseDef> def = make();
        EXPECT_EQ(def->GetTag(), tag);
        const bool windowKind =
            (tag >= 27 && tag <= 32) || tag == 36 || (tag >= 39 && tag <= 59) || tag >= 64;
        EXPECT_EQ(IsWindowKindTag(tag), windowKind) << tag;
        EXPECT_EQ(dynamic_cast<WindowDef*>(def.get()) != nullptr, windowKind) << tag;
    }
    EXPECT_FALSE(IsWindowKindTag(0));
    EXPECT_FALSE(IsWindowKindTag(66));
}

TEST(DefinitionModelTest, DerivedClassesSitUnderTheirBases)
{
    EXPECT_TRUE((std::is_base_of_v<HyperLinkWindowDef, EditBoxDef>));
    EXPECT_TRUE((std::is_base_of_v<HyperLinkWindowDef, LogDisplayDef>));
    EXPECT_TRUE((std::is_base_of_v<LabelDef, FixedFontLabelDef>));
    EXPECT_TRUE((std::is_base_of_v<AssetDef, TextureDef>));
    EXPECT_TRUE((std::is_base_of_v<AssetDef, FontDef>));
    EXPECT_FALSE((std::is_base_of_v<HyperLinkWindowDef, ButtonDef>));
}

TEST_F(TemplateReadTest, TheRegistryHoldsTheNameReadLastAndBothFilesKeepTheirWindow)
{
    const auto first = ReadFile(R"(<A><Windows><Window name="Shared" id="1"/></Windows></A>)");
    const auto second = ReadFile(R"(<B><Windows><Label name="Shared" id="2"/></Windows></B>)");
    const auto found = std::dynamic_pointer_cast<WindowDef>(m_registry.FindDefinition("Shared"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id.value, 2);
    EXPECT_EQ(found->GetTag(), 31);
    EXPECT_EQ(first->windows->windows[0]->id.value, 1);
    EXPECT_EQ(second->windows->windows[0], found);
}

TEST_F(TemplateReadTest, ANamelessElementIsStoredButNeverFound)
{
    ReadFile(R"(<A><Windows><Window id="4"/></Windows></A>)");
    EXPECT_EQ(m_registry.Size(), 1u);
    EXPECT_TRUE(m_registry.RegisterDefinition(""));
    EXPECT_FALSE(m_registry.FindDefinition(""));
    EXPECT_FALSE(m_registry.FindDefinition("missing"));
}

TEST(DefinitionModelTest, TheGlobalRegistryIsTheDefaultOfAReadAndCanBeCleared)
{
    GetDefinitionRegistry().Clear();
    TiXmlDocument document;
    document.Parse(R"(<A><Windows><Window name="GlobalOne"/></Windows></A>)");
    ReadInterfaceDef(*document.RootElement());
    ASSERT_TRUE(FindDefinition("GlobalOne"));
    TiXmlDocument list;
    list.Parse(R"(<Windows><Label name="GlobalTwo"/></Windows>)");
    ReadWindowsDef(*list.RootElement());
    ASSERT_TRUE(FindDefinition("GlobalTwo"));
    EXPECT_EQ(FindDefinition("GlobalTwo")->GetTag(), 31);
    RegisterDefinition("Slot") = std::make_shared<ColorDef>();
    EXPECT_EQ(FindDefinition("Slot")->GetTag(), 1);
    GetDefinitionRegistry().Clear();
    EXPECT_FALSE(FindDefinition("GlobalOne"));
}

TEST_F(TemplateReadTest, MergeFillsOnlyWhatTheDefinitionDidNotSay)
{
    const auto file = ReadFile(R"(<A><Windows>
        <Window name="Base" layer="popup" movable="true" popable="false" taborder="5" alpha="0.5"
                savesettings="false" gameactionbutton="right">
          <Size><AbsPoint x="10" y="20"/></Size>
          <Anchors><Anchor point="top"/></Anchors>
          <Windows><Label name="$parentText"/></Windows>
          <TintColor r="1"/>
        </Window>
        <Window inherits="Base" movable="false" taborder="9">
          <Anchors><Anchor point="bottom"/></Anchors>
        </Window>
      </Windows></A>)");
    const WindowDef& base = *file->windows->windows[0];
    WindowDef& derived = *file->windows->windows[1];
    ASSERT_TRUE(MergeWindowDef(derived, base));

    EXPECT_EQ(derived.name, "Base"); // a nameless window takes its template's name
    EXPECT_EQ(derived.inherits, "Base");
    EXPECT_EQ(derived.layer, "popup");
    EXPECT_FALSE(derived.movable.value); // set to the default value, still its own
    EXPECT_TRUE(derived.popable.isSet);
    EXPECT_FALSE(derived.popable.value);
    EXPECT_EQ(derived.taborder.value, 9);
    EXPECT_FLOAT_EQ(derived.alpha.value, 0.5f);
    EXPECT_EQ(derived.savesettings, "false");
    EXPECT_EQ(derived.gameactionbutton, "right");
    EXPECT_FALSE(derived.id.isSet);
    // Child definitions are shared whole, never merged inside.
    EXPECT_EQ(derived.size, base.size);
    EXPECT_NE(derived.anchors, base.anchors);
    ASSERT_EQ(derived.anchors->anchors.size(), 1u);
    EXPECT_EQ(derived.anchors->anchors[0]->point, "bottom");
    EXPECT_EQ(derived.windows, base.windows);
    EXPECT_EQ(derived.tint, base.tint);
    EXPECT_FALSE(derived.sounds);
}

TEST_F(TemplateReadTest, MergeOfDerivedKindsEndsWithTheWindowFieldsAndRefusesOtherKinds)
{
    const auto file = ReadFile(R"(<A><Windows>
        <FixedFontLabel name="LabelBase" handleinput="false"><Anchors/></FixedFontLabel>
        <FixedFontLabel inherits="LabelBase"/>
        <Label name="Other" sticky="true"/>
      </Windows></A>)");
    WindowDef& derived = *file->windows->windows[1];
    const WindowDef& other = *file->windows->windows[2];
    ASSERT_TRUE(MergeWindowDef(derived, *file->windows->windows[0]));
    EXPECT_EQ(derived.name, "LabelBase");
    EXPECT_TRUE(derived.handleinput.isSet);
    EXPECT_FALSE(derived.handleinput.value);
    EXPECT_EQ(derived.anchors, file->windows->windows[0]->anchors);

    EXPECT_FALSE(MergeWindowDef(derived, other));
    EXPECT_FALSE(derived.sticky.isSet);
}
} // namespace
