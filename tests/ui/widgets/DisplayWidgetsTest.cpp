// The display widgets built from templates by the window factory: the cooldown sweep, the colour
// picker and its click, the mask window's clip, the map display's icons and pins, the dockable
// window's tab and the model display's transforms, with their script families.
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiNode.h"
#include "engine/core/math/NiMatrix3.h"
#include "tests/support/render/ArgbTexture.h"
#include "tests/ui/widgets/BarsTestSupport.h"
#include "ui/core/UiRect.h"
#include "ui/core/WindowTree.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/UiDrawList.h"
#include "ui/widgets/ColorPicker.h"
#include "ui/widgets/ContainerWindows.h"
#include "ui/widgets/CooldownDisplay.h"
#include "ui/widgets/ImageWidgets.h"
#include "ui/widgets/MapDisplay.h"
#include "ui/widgets/NifDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace BarsTest;
using namespace CorvUi;

class DisplayWidgetsTest : public BarsFixture
{
protected:
    // Reads a template file with assets and windows (each file once).
    void LoadFile(const std::string& assets, const std::string& windows, const std::string& file)
    {
        ASSERT_TRUE(working.Folder().WriteFile("ui/" + file, "<I><Assets>" + assets + "</Assets><Windows>" +
                                                                 windows + "</Windows></I>"));
        ASSERT_TRUE(resources->LoadResources("ui", "ui", file));
    }
    void AddSolidTexture(const char* name, uint32_t width, uint32_t height)
    {
        m_textures.push_back(
            qm::test::MakeTexture(width, height, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
        resources->GetFactory().AddTexture(name, m_textures.back());
    }
    // What the window alone adds to a fresh draw list.
    static DrawList DrawnBy(Window& window)
    {
        DrawList list;
        window.Draw(list);
        return list;
    }

    std::vector<NiPointer<NiSourceTexture>> m_textures;
};

TEST_F(DisplayWidgetsTest, CooldownShapeAndSegments)
{
    struct Case
    {
        const char* attributes;
        bool circular;
        int32_t segments;
    };
    const Case cases[] = {
        {"", false, 8},
        {R"(cooldownshape="circle")", true, 8},
        {R"(cooldownshape="circle" segments="4")", true, 8},
        {R"(cooldownshape="circle" segments="1000")", true, 360},
        {R"(cooldownshape="circle" segments="90")", true, 90},
        // Letter case counts: not circular, so the count is not clamped.
        {R"(cooldownshape="Circle" segments="4")", false, 4},
    };
    std::string windows;
    for (size_t i = 0; i < std::size(cases); ++i)
        windows += "<CooldownDisplay name=\"Cd" + std::to_string(i) + "\" " + cases[i].attributes + ">" +
                   Size(32, 32) + "</CooldownDisplay>";
    LoadTemplates(windows);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].attributes);
        auto& cooldown = Create<CooldownDisplay>("Cd" + std::to_string(i));
        EXPECT_EQ(cooldown.IsCircular(), cases[i].circular);
        EXPECT_EQ(cooldown.GetSegments(), cases[i].segments);
    }
}

TEST_F(DisplayWidgetsTest, CooldownSweepRunsDownWithTheUpdateTime)
{
    LoadTemplates(R"(<CooldownDisplay name="Cd" cooldownshape="circle" segments="40">)" + Size(40, 40) +
                  TopLeftAt(100, 100) + "</CooldownDisplay>");
    auto& cooldown = Create<CooldownDisplay>("Cd");
    // Ready: nothing is drawn.
    EXPECT_EQ(DrawnBy(cooldown).GetVertices().size(), 0u);

    ASSERT_TRUE(Run("CooldownDisplaySetCooldown('Cd', 8, 8)"));
    EXPECT_FLOAT_EQ(cooldown.GetRemainingFraction(), 1.0f);
    {
        // 100 %: the whole disc, 40 segments from the top round to the top.
        const DrawList list = DrawnBy(cooldown);
        ASSERT_EQ(list.GetVertices().size(), 42u);
        EXPECT_NEAR(list.GetVertices()[1].x, 120.0f, 1e-3f);
        EXPECT_NEAR(list.GetVertices()[1].y, 100.0f, 1e-3f);
    }
    ui->Update(6.0f);
    EXPECT_FLOAT_EQ(cooldown.GetRemaining(), 2.0f);
    EXPECT_FLOAT_EQ(cooldown.GetRemainingFraction(), 0.25f);
    EXPECT_FLOAT_EQ(cooldown.GetSweepStartAngle(), 270.0f);
    {
        // 25 %: the last quarter before the top, from the left middle (270 degrees) to the top.
        const DrawList list = DrawnBy(cooldown);
        ASSERT_EQ(list.GetVertices().size(), 12u);
        const DrawVertex& center = list.GetVertices()[0];
        EXPECT_NEAR(center.x, 120.0f, 1e-3f);
        EXPECT_NEAR(center.y, 120.0f, 1e-3f);
        EXPECT_NEAR(list.GetVertices()[1].x, 100.0f, 1e-3f);
        EXPECT_NEAR(list.GetVertices()[1].y, 120.0f, 1e-3f);
        EXPECT_NEAR(list.GetVertices().back().x, 120.0f, 1e-3f);
        EXPECT_NEAR(list.GetVertices().back().y, 100.0f, 1e-3f);
        EXPECT_FLOAT_EQ(center.color.a, CooldownDisplay::kSweepColor.a);
    }
    ui->Update(5.0f);
    EXPECT_FLOAT_EQ(cooldown.GetRemaining(), 0.0f);
    EXPECT_FLOAT_EQ(cooldown.GetRemainingFraction(), 0.0f);
    EXPECT_EQ(DrawnBy(cooldown).GetVertices().size(), 0u);

    // A remaining time beyond the total is clamped; a total of 0 ends the cooldown.
    cooldown.SetCooldown(20.0f, 10.0f);
    EXPECT_FLOAT_EQ(cooldown.GetRemainingFraction(), 1.0f);
    cooldown.SetCooldown(5.0f, 0.0f);
    EXPECT_FLOAT_EQ(cooldown.GetRemainingFraction(), 0.0f);
    cooldown.SetCooldown(std::nanf(""), 10.0f);
    EXPECT_FLOAT_EQ(cooldown.GetRemaining(), 0.0f);
}

TEST_F(DisplayWidgetsTest, SquareCooldownIsTheSweepCutToTheWindow)
{
    LoadTemplates(R"(<CooldownDisplay name="Cd">)" + Size(40, 20) + TopLeftAt(10, 10) + "</CooldownDisplay>");
    auto& cooldown = Create<CooldownDisplay>("Cd");
    cooldown.SetCooldown(5.0f, 10.0f);
    const DrawList list = DrawnBy(cooldown);
    ASSERT_EQ(list.GetBatches().size(), 1u);
    const DrawBatch& batch = list.GetBatches()[0];
    ASSERT_TRUE(batch.clipped);
    EXPECT_EQ(batch.clip, (ClipRect{10, 10, 50, 30}));
    // Half: from the bottom (180 degrees) round through the left to the top; the fan reaches past
    // every corner of the window.
    const DrawVertex& first = list.GetVertices()[1];
    EXPECT_NEAR(first.x, 30.0f, 1e-3f);
    EXPECT_GT(first.y, 30.0f);
    for (size_t i = 1; i < list.GetVertices().size(); ++i)
    {
        const float dx = list.GetVertices()[i].x - 30.0f;
        const float dy = list.GetVertices()[i].y - 20.0f;
        EXPECT_GT(std::hypot(dx, dy), std::hypot(20.0f, 10.0f));
    }
}

TEST_F(DisplayWidgetsTest, ColorPickerCellsAndSizes)
{
    LoadTemplates(R"(<ColorPicker name="Plain" texture="NoSuchPalette">)" + Size(100, 100) + TopLeftAt(0, 0) +
                  R"(<ColorSize x="10" y="6"/></ColorPicker>)" +
                  R"(<ColorPicker name="Grid" columnsPerRow="3">)" + Size(100, 100) + TopLeftAt(200, 100) +
                  R"(<ColorSize x="10" y="8"/><ColorSpacing x="2" y="4"/></ColorPicker>)" +
                  R"(<ColorPicker name="Negative"><ColorSize x="-5" y="7"/><ColorTexDims x="-1" y="-2"/>)" +
                  Size(10, 10) + "</ColorPicker>");
    EXPECT_FALSE(LogContains("NoSuchPalette"));

    auto& plain = Create<ColorPicker>("Plain");
    EXPECT_EQ(plain.GetColumnsPerRow(), 1);
    plain.AddColor(255, 0, 0, 1);
    plain.AddColor(0, 255, 0, 2);
    // One a row: the second cell below the first.
    EXPECT_EQ(plain.GetCellRect(1), (UiRect{0.0f, 6.0f, 10.0f, 12.0f}));
    // No texture: plain colour rectangles.
    const DrawList drawn = DrawnBy(plain);
    ASSERT_EQ(drawn.GetVertices().size(), 8u);
    EXPECT_FLOAT_EQ(drawn.GetVertices()[4].color.g, 1.0f);
    EXPECT_FLOAT_EQ(drawn.GetVertices()[4].color.r, 0.0f);

    auto& grid = Create<ColorPicker>("Grid");
    for (int i = 0; i < 5; ++i)
        grid.AddColor(300, -4, i, i);
    // Channels clamp to 0-255.
    EXPECT_EQ(grid.GetColors()[0].r, 255);
    EXPECT_EQ(grid.GetColors()[0].g, 0);
    // Row by row, three a row, cells 12 apart across and 12 down.
    EXPECT_EQ(grid.GetCellRect(2), (UiRect{224.0f, 100.0f, 234.0f, 108.0f}));
    EXPECT_EQ(grid.GetCellRect(4), (UiRect{212.0f, 112.0f, 222.0f, 120.0f}));
    EXPECT_EQ(grid.CellAt(213.0f, 113.0f), 4);
    // The gap between cells and the place of a sixth cell are no cell.
    EXPECT_EQ(grid.CellAt(211.0f, 101.0f), -1);
    EXPECT_EQ(grid.CellAt(225.0f, 113.0f), -1);

    auto& negative = Create<ColorPicker>("Negative");
    EXPECT_FLOAT_EQ(negative.GetCellWidth(), 0.0f);
    EXPECT_FLOAT_EQ(negative.GetCellHeight(), 7.0f);
}

TEST_F(DisplayWidgetsTest, AClickOnAColourCellSelectsItAndRaisesOnSelChanged)
{
    LoadTemplates(R"(<ColorPicker name="Picker" columnsPerRow="2">)" + Size(40, 40) + TopLeftAt(50, 50) +
                  R"(<ColorSize x="16" y="16"/><ColorSpacing x="4" y="4"/>
                     <EventHandlers><EventHandler event="OnSelChanged" function="Picked"/></EventHandlers>
                     </ColorPicker>)");
    ASSERT_TRUE(Run("Chosen = 0 function Picked(index) Chosen = index end"));
    Create<ColorPicker>("Picker");
    ASSERT_TRUE(Run(R"(ColorPickerAddColor('Picker', 255, 0, 0, 11)
                       ColorPickerAddColor('Picker', 0, 255, 0, 12)
                       ColorPickerAddColor('Picker', 0, 0, 255, 13))"));
    EXPECT_EQ(Global("ColorPickerGetColor('Picker')"), "nil");

    // The third cell: first column, second row (50..66, 70..86).
    EXPECT_TRUE(ui->LButtonDown(0, 58.0f, 78.0f));
    EXPECT_TRUE(ui->LButtonUp(0, 58.0f, 78.0f));
    EXPECT_EQ(Number("Chosen"), 3.0);
    ASSERT_TRUE(Run("R, G, B, Id = ColorPickerGetColor('Picker')"));
    EXPECT_EQ(Number("R"), 0.0);
    EXPECT_EQ(Number("B"), 255.0);
    EXPECT_EQ(Number("Id"), 13.0);

    // A press on the gap between cells, and a press released elsewhere, select nothing new.
    EXPECT_TRUE(ui->LButtonDown(0, 68.0f, 58.0f));
    EXPECT_TRUE(ui->LButtonUp(0, 68.0f, 58.0f));
    EXPECT_TRUE(ui->LButtonDown(0, 78.0f, 58.0f));
    // Released over nothing: the root, not consumed.
    EXPECT_FALSE(ui->LButtonUp(0, 300.0f, 300.0f));
    EXPECT_EQ(Number("Chosen"), 3.0);
    EXPECT_EQ(Number("select(4, ColorPickerGetColor('Picker'))"), 13.0);

    ASSERT_TRUE(Run("ColorPickerClear('Picker')"));
    EXPECT_EQ(Global("ColorPickerGetColor('Picker')"), "nil");
}

TEST_F(DisplayWidgetsTest, ScriptFunctionsCheckTheirWindow)
{
    LoadTemplates(R"(<Window name="Plain">)" + Size(10, 10) + R"(</Window><MapDisplay name="Map">)" +
                  Size(10, 10) + "</MapDisplay>");
    Create("Plain");
    auto& map = Create<MapDisplay>("Map");
    ASSERT_TRUE(Run("CooldownDisplaySetCooldown('Plain', 1, 2)"));
    EXPECT_TRUE(LogContains("Error in function call 'CooldownDisplaySetCooldown': Window Plain is not a "
                            "CooldownDisplay"));
    ASSERT_TRUE(Run("ColorPickerClear('Nowhere')"));
    EXPECT_TRUE(LogContains("Error in function call 'ColorPickerClear': Window Nowhere does not exist"));
    map.SetLocked(true);
    ASSERT_TRUE(Run("MapDisplayAddPin('Map', 1, 2)"));
    EXPECT_TRUE(LogContains("Error in function call 'MapDisplayAddPin': Window Map is locked"));
    EXPECT_TRUE(map.GetPins().empty());
    // A missing argument ends the call.
    EXPECT_FALSE(Run("MapDisplayAddIcon('Map', 1)"));
}

TEST_F(DisplayWidgetsTest, MaskWindowClipsItsDescendants)
{
    LoadTemplates(R"(<MaskWindow name="Mask" texture="Ignored">)" + Size(40, 40) + TopLeftAt(100, 100) +
                  R"(<Windows><Window name="$parentInner" handleinput="true">)" + Size(80, 80) +
                  TopLeftAt(-20, -20) + "</Window></Windows></MaskWindow>");
    auto& mask = Create<MaskWindow>("Mask");
    EXPECT_TRUE(mask.ClipsChildren());
    Window* inner = Find("MaskInner");
    ASSERT_NE(inner, nullptr);
    // The inner window reaches 20 pixels past every edge; only the part inside the mask is hit.
    EXPECT_EQ(&HitTestWindows(*ui->GetRootWindow(), 120.0f, 120.0f, true), inner);
    EXPECT_NE(&HitTestWindows(*ui->GetRootWindow(), 90.0f, 120.0f, true), inner);
    EXPECT_NE(&HitTestWindows(*ui->GetRootWindow(), 120.0f, 145.0f, true), inner);
}

TEST_F(DisplayWidgetsTest, MapDisplayPlacesIconsAndPins)
{
    AddSolidTexture("WorldMap", 256, 256);
    AddSolidTexture("Pin", 4, 8);
    AddSolidTexture("Icons", 32, 32);
    LoadFile(R"(<MapIcon id="7" texture="Icons" textureX="8" textureY="0" sizeX="8" sizeY="6" pointX="4"
                         pointY="3" colorR="255" colorG="0" colorB="0"/>)",
             R"(<AnimatedImage name="Spinner" texture="Icons">)" + Size(8, 8) +
                 R"(<AnimFrames><AnimFrame id="1" x="0" y="0"/></AnimFrames></AnimatedImage>)" +
                 R"(<DynamicImage name="Still" texture="Icons">)" + Size(8, 8) + "</DynamicImage>" +
                 R"(<MapDisplay name="Square" iconScale="2" pinTexture="Pin" loadingAnim="Spinner">)" +
                 Size(64, 64) + TopLeftAt(10, 20) + R"(<TexCoords x="100" y="50"/></MapDisplay>)" +
                 R"(<MapDisplay name="Round" shape="CIRCLE" pinTexture="Pin" loadingAnim="Still">)" +
                 Size(64, 64) + TopLeftAt(200, 20) + "</MapDisplay>",
             "maps.xml");
    auto& square = Create<MapDisplay>("Square");
    EXPECT_FALSE(square.IsCircular());
    EXPECT_FLOAT_EQ(square.GetIconScale(), 2.0f);

    // The loading animation shows until the map's texture is there.
    AnimatedImage* loading = square.GetLoadingAnimation();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetName(), "SquareLoadingAnimation");
    EXPECT_TRUE(loading->IsShowing());
    ASSERT_TRUE(Run("MapDisplaySetTexture('Square', 'NotYet')"));
    ui->Update(0.1f);
    EXPECT_TRUE(loading->IsShowing());
    ASSERT_TRUE(Run("MapDisplaySetTexture('Square', 'WorldMap')"));
    EXPECT_FALSE(loading->IsShowing());

    ASSERT_TRUE(Run(R"(MapDisplayAddIcon('Square', 7, 120, 60)
                       MapDisplayAddIcon('Square', 99, 120, 60)
                       MapDisplayAddPin('Square', 130, 90)
                       MapDisplayAddPin('Square', 99, 90))"));
    ASSERT_EQ(square.GetIcons().size(), 2u);
    // Map (120, 60) is 20, 10 from the shown corner (100, 50): pixel (30, 30); the icon's hot
    // spot (4, 3) x 2 sits there.
    UiRect rect;
    ASSERT_TRUE(square.GetIconRect(square.GetIcons()[0], rect));
    EXPECT_EQ(rect, (UiRect{22.0f, 24.0f, 38.0f, 36.0f}));
    // An id without a map-icon record draws nothing.
    EXPECT_FALSE(square.GetIconRect(square.GetIcons()[1], rect));
    // The pin's bottom middle on (40, 60); 4 x 8 texels twice as large.
    ASSERT_TRUE(square.GetPinRect(square.GetPins()[0], rect));
    EXPECT_EQ(rect, (UiRect{36.0f, 44.0f, 44.0f, 60.0f}));
    // Left of the shown area: hidden.
    EXPECT_FALSE(square.GetPinRect(square.GetPins()[1], rect));
    {
        const DrawList list = DrawnBy(square);
        // The map, one icon and one pin.
        EXPECT_EQ(list.GetVertices().size(), 12u);
        ASSERT_GE(list.GetVertices().size(), 8u);
        EXPECT_FLOAT_EQ(list.GetVertices()[4].color.g, 0.0f);
    }
    ASSERT_TRUE(Run("MapDisplayClearIcons('Square') MapDisplayClearPins('Square')"));
    EXPECT_TRUE(square.GetIcons().empty());
    EXPECT_TRUE(square.GetPins().empty());

    auto& round = Create<MapDisplay>("Round");
    EXPECT_TRUE(round.IsCircular());
    // A dynamic image template is no loading animation.
    EXPECT_EQ(round.GetLoadingAnimation(), nullptr);
    EXPECT_EQ(Find("RoundLoadingAnimation"), nullptr);
    round.SetTexture("WorldMap");
    // Inside the square but outside the circle: the corner is hidden, the middle shown.
    EXPECT_FALSE(round.IsMapPointShown(4.0f, 4.0f));
    EXPECT_TRUE(round.IsMapPointShown(32.0f, 4.0f));
    round.AddPin(4.0f, 4.0f);
    EXPECT_FALSE(round.GetPinRect(round.GetPins()[0], rect));
    // The map as a fan: its centre, then the rim.
    const DrawList list = DrawnBy(round);
    ASSERT_GT(list.GetVertices().size(), 2u);
    EXPECT_NEAR(list.GetVertices()[0].x, 232.0f, 1e-3f);
    EXPECT_NEAR(list.GetVertices()[0].y, 52.0f, 1e-3f);
    EXPECT_NEAR(list.GetVertices()[1].y, 20.0f, 1e-3f);
}

TEST_F(DisplayWidgetsTest, DockableWindowBuildsItsTabAndIsDraggedByIt)
{
    LoadTemplates(R"(<Window name="TabT" handleinput="true">)" + Size(30, 10) +
                  R"(<Anchors><Anchor point="bottomleft" relativePoint="topleft"/></Anchors></Window>)" +
                  R"(<DockableWindow name="Dock" szTabDef="TabT">)" + Size(60, 40) + TopLeftAt(100, 100) +
                  "</DockableWindow>" + R"(<DockableWindow name="NoTab" szTabDef="Missing">)" + Size(10, 10) +
                  "</DockableWindow>" + R"(<DockableWindow name="Loop" szTabDef="Loop">)" + Size(10, 10) +
                  "</DockableWindow>");
    auto& dock = Create<DockableWindow>("Dock");
    Window* tab = dock.GetTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetName(), "DockTab");
    EXPECT_EQ(Find("DockTab"), tab);
    // The tab keeps its template's anchor: just above the window's top-left corner.
    EXPECT_FLOAT_EQ(tab->GetScreenX(), 100.0f);
    EXPECT_FLOAT_EQ(tab->GetScreenY(), 90.0f);

    EXPECT_TRUE(ui->LButtonDown(0, 105.0f, 95.0f));
    ui->MouseMove(125.0f, 135.0f);
    EXPECT_TRUE(ui->LButtonUp(0, 125.0f, 135.0f));
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(dock.GetScreenX(), 120.0f);
    EXPECT_FLOAT_EQ(dock.GetScreenY(), 140.0f);
    EXPECT_FLOAT_EQ(tab->GetScreenY(), 130.0f);

    auto& noTab = Create<DockableWindow>("NoTab");
    EXPECT_EQ(noTab.GetTab(), nullptr);

    // A tab built from the window's own template gets no tab of its own: no endless nesting.
    auto& loop = Create<DockableWindow>("Loop");
    ASSERT_NE(loop.GetTab(), nullptr);
    EXPECT_EQ(loop.GetTab()->GetName(), "LoopTab");
    auto* inner = dynamic_cast<DockableWindow*>(loop.GetTab());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetTab(), nullptr);
    EXPECT_EQ(Find("LoopTabTab"), nullptr);
}

class ModelDisplayTest : public DisplayWidgetsTest
{
protected:
    void SetUp() override
    {
        DisplayWidgetsTest::SetUp();
        m_cube = new NiNode();
        m_cube->SetScale(3.0f);
        resources->GetFactory().AddNif("Cube", m_cube);
    }
    NiPointer<NiNode> m_cube;
};

bool SameRotation(const NiMatrix3& a, const NiMatrix3& b)
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            if (std::fabs(a.GetEntry(row, column) - b.GetEntry(row, column)) > 1e-5f)
                return false;
        }
    }
    return true;
}

NiMatrix3 EulerDegrees(float x, float y, float z)
{
    NiMatrix3 matrix;
    matrix.FromEulerAnglesXYZ(x * NifDisplay::kRadiansPerDegree, y * NifDisplay::kRadiansPerDegree,
                              z * NifDisplay::kRadiansPerDegree);
    return matrix;
}

TEST_F(ModelDisplayTest, TheModelIsPlacedTurnedAndScaledFromTheDefinition)
{
    LoadTemplates(R"(<NifDisplay name="Full" nif="Cube" scale="-2" fov="60">)" + Size(64, 64) +
                  R"(<translation x="1.5" y="-2" z="4"/><rotation x="90" z="30"/>
                     <ambient dimmer="0.5" active="true"><ambientColor r="255" g="0" b="51"/></ambient>
                     </NifDisplay>)" +
                  R"(<NifDisplay name="Bare" nif="Cube" scale="0"><ambient/></NifDisplay>)" +
                  R"(<NifDisplay name="Flat" nif="Cube" scale="5" ortho="true"/>)" +
                  R"(<NifDisplay name="Missing" nif="NoSuchModel"/>)");
    auto& full = Create<NifDisplay>("Full");
    NiAVObject* model = full.GetModel();
    ASSERT_NE(model, nullptr);
    // A duplicate of the factory's model, under the display's own scene.
    EXPECT_NE(model, static_cast<NiNode*>(m_cube));
    EXPECT_EQ(model->GetParent(), full.GetScene());
    EXPECT_FLOAT_EQ(model->GetTranslate().x, 1.5f);
    EXPECT_FLOAT_EQ(model->GetTranslate().y, -2.0f);
    EXPECT_FLOAT_EQ(model->GetTranslate().z, 4.0f);
    EXPECT_TRUE(SameRotation(model->GetRotate(), EulerDegrees(90.0f, 0.0f, 30.0f)));
    EXPECT_FLOAT_EQ(model->GetScale(), 2.0f);
    ASSERT_NE(full.GetLight(), nullptr);
    EXPECT_FLOAT_EQ(full.GetLight()->GetAmbientColor().r, 255.0f * NifDisplay::kColorScale);
    EXPECT_FLOAT_EQ(full.GetLight()->GetAmbientColor().b, 51.0f * NifDisplay::kColorScale);
    EXPECT_FLOAT_EQ(full.GetLight()->GetDimmer(), 0.5f);
    EXPECT_TRUE(full.GetLight()->GetSwitch());
    // Colours the light does not give are black.
    EXPECT_EQ(full.GetLight()->GetDiffuseColor(), NiColor(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(full.GetCamera()->GetViewFrustum().m_bOrtho);
    EXPECT_NEAR(full.GetCamera()->GetViewFrustum().m_fRight, std::tan(30.0f * NifDisplay::kRadiansPerDegree),
                1e-5f);

    // Without translation or rotation: at the origin, unturned; scale 0 keeps the model's own.
    auto& bare = Create<NifDisplay>("Bare");
    ASSERT_NE(bare.GetModel(), nullptr);
    EXPECT_EQ(bare.GetModel()->GetTranslate(), NiPoint3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(SameRotation(bare.GetModel()->GetRotate(), EulerDegrees(0.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(bare.GetModel()->GetScale(), 3.0f);
    ASSERT_NE(bare.GetLight(), nullptr);
    EXPECT_FALSE(bare.GetLight()->GetSwitch());
    EXPECT_EQ(bare.GetLight()->GetAmbientColor(), NiColor(0.0f, 0.0f, 0.0f));

    // An orthographic display keeps the model's own scale.
    auto& flat = Create<NifDisplay>("Flat");
    ASSERT_NE(flat.GetModel(), nullptr);
    EXPECT_FLOAT_EQ(flat.GetModel()->GetScale(), 3.0f);
    EXPECT_TRUE(flat.GetCamera()->GetViewFrustum().m_bOrtho);

    // No model of that name: nothing to show, nothing drawn.
    auto& missing = Create<NifDisplay>("Missing");
    EXPECT_EQ(missing.GetModel(), nullptr);
    EXPECT_EQ(missing.GetLight(), nullptr);
    EXPECT_TRUE(DrawnBy(missing).GetBatches().empty());

    // A display with a model draws its scene through its camera into its rectangle.
    const DrawList& drawn = DrawnBy(full);
    ASSERT_EQ(drawn.GetBatches().size(), 1u);
    EXPECT_EQ(drawn.GetBatches()[0].scene, full.GetScene());
    EXPECT_EQ(drawn.GetBatches()[0].camera, full.GetCamera());
    EXPECT_EQ(drawn.GetBatches()[0].sceneRect, full.GetScreenRect());
    EXPECT_EQ(drawn.GetBatches()[0].vertexCount, 0u);
}

TEST_F(ModelDisplayTest, DraggingTurnsTheModelAboutItsAxis)
{
    LoadTemplates(R"(<Window name="Frame" movable="true">)" + Size(80, 80) + TopLeftAt(0, 0) +
                  R"(<Windows><NifDisplay name="Turn" nif="Cube" rotateaxis="2" handleinput="true">)" +
                  Size(64, 64) + TopLeftAt(10, 10) +
                  R"(<rotation x="10" y="20"/></NifDisplay></Windows></Window>)" +
                  R"(<NifDisplay name="Still" nif="Cube" rotateaxis="4" handleinput="true">)" + Size(64, 64) +
                  TopLeftAt(100, 10) + "</NifDisplay>");
    Window& frame = Create("Frame");
    auto* turnWindow = dynamic_cast<NifDisplay*>(Find("Turn"));
    ASSERT_NE(turnWindow, nullptr);
    NifDisplay& turn = *turnWindow;
    EXPECT_EQ(turn.GetRotateAxis(), 2);
    EXPECT_TRUE(ui->LButtonDown(0, 20.0f, 20.0f));
    ui->MouseMove(50.0f, 25.0f);
    ui->MouseMove(45.0f, 30.0f);
    EXPECT_TRUE(ui->LButtonUp(0, 45.0f, 30.0f));
    // 25 pixels to the right in all: 25 degrees more about y; x and z as they were.
    EXPECT_FLOAT_EQ(turn.GetAngles()[0], 10.0f);
    EXPECT_FLOAT_EQ(turn.GetAngles()[1], 45.0f);
    EXPECT_FLOAT_EQ(turn.GetAngles()[2], 0.0f);
    EXPECT_TRUE(SameRotation(turn.GetModel()->GetRotate(), EulerDegrees(10.0f, 45.0f, 0.0f)));
    // The drag turned the model; the movable window holding the display stayed.
    EXPECT_FLOAT_EQ(frame.GetScreenX(), 0.0f);
    EXPECT_FLOAT_EQ(turn.GetScreenX(), 10.0f);

    // An axis other than 1 to 3 turns nothing.
    auto& still = Create<NifDisplay>("Still");
    EXPECT_EQ(still.GetRotateAxis(), 0);
    EXPECT_TRUE(ui->LButtonDown(0, 110.0f, 20.0f));
    ui->MouseMove(150.0f, 20.0f);
    EXPECT_TRUE(ui->LButtonUp(0, 150.0f, 20.0f));
    EXPECT_TRUE(SameRotation(still.GetModel()->GetRotate(), EulerDegrees(0.0f, 0.0f, 0.0f)));
}
} // namespace
