// A colour picker, two cooldown sweeps, a circular map with icons and a pin, and a mask window
// clipping its child, built from templates and drawn by the interface's render operation on the
// OpenGL device (Mesa llvmpipe), compared with their reference. The cells, the swept quarters,
// the map's quadrants, the icon hidden outside the circle and the clipped child are checked from
// the frame itself too.
#include "engine/core/NiNode.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "tests/ui/widgets/BarsTestSupport.h"
#include "tests/ui/widgets/WidgetFrameFixture.h"
#include "ui/definitions/ResourceFactory.h"

#include <gtest/gtest.h>

namespace
{
using namespace BarsTest;
using uidraw::Rgb;

constexpr uint32_t kDisplaysFrameWidth = 192;
constexpr uint32_t kDisplaysFrameHeight = 128;

// Whether each channel is within a few steps of the colour.
bool NearColor(uint32_t actual, uint32_t expected, int tolerance = 4)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        if (a - e > tolerance || e - a > tolerance)
            return false;
    }
    return true;
}

class DisplayWidgetsFrameGlTest : public WidgetFrameFixture<BarsFixture>
{
protected:
    void SetUp() override
    {
        StartFrames(kDisplaysFrameWidth, kDisplaysFrameHeight);
        if (HasFatalFailure())
            return;
        CorvUi::ResourceFactory& factory = resources->GetFactory();
        AddTexture(factory, "Palette", 8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
        AddTexture(factory, "Green", 8, 8, [](uint32_t, uint32_t) { return 0xFF00C000u; });
        AddTexture(factory, "Orange", 8, 8, [](uint32_t, uint32_t) { return 0xFFFF8000u; });
        AddTexture(factory, "Magenta", 8, 8, [](uint32_t, uint32_t) { return 0xFFFF00FFu; });
        AddTexture(factory, "Pin", 4, 8, [](uint32_t, uint32_t) { return 0xFFFFFF00u; });
        // Red on the left half, green on the right.
        AddTexture(factory, "Icons", 16, 8,
                   [](uint32_t x, uint32_t) { return x < 8 ? 0xFFFF0000u : 0xFF00FF00u; });
        // Four quadrants: blue, teal / grey, white.
        AddTexture(factory, "WorldMap", 128, 128,
                   [](uint32_t x, uint32_t y)
                   {
                       if (y < 64)
                           return x < 64 ? 0xFF0000FFu : 0xFF008080u;
                       return x < 64 ? 0xFF808080u : 0xFFFFFFFFu;
                   });
    }
};

std::string DisplayImage(const char* name, const char* texture, int width, int height, int x, int y)
{
    return std::string("<DynamicImage name=\"") + name + "\" texture=\"" + texture + "\">" +
           Size(width, height) + TopLeftAt(x, y) + "</DynamicImage>";
}

TEST_F(DisplayWidgetsFrameGlTest, PickerCooldownsCircularMapAndMask)
{
    ASSERT_TRUE(working.Folder().WriteFile(
        "ui/displays.xml",
        std::string(
            "<I><Assets>"
            R"(<MapIcon id="1" texture="Icons" textureX="0" textureY="0" sizeX="8" sizeY="8" pointX="4" pointY="4"/>)"
            R"(<MapIcon id="2" texture="Icons" textureX="8" textureY="0" sizeX="8" sizeY="8" pointX="4" pointY="4"/>)"
            "</Assets><Windows>") +
            // Two rows of four 12 x 12 cells, 4 apart.
            R"(<ColorPicker name="Picker" texture="Palette" columnsPerRow="4">)" + Size(64, 32) +
            TopLeftAt(8, 8) +
            R"(<ColorTexDims x="8" y="8"/><ColorSize x="12" y="12"/><ColorSpacing x="4" y="4"/></ColorPicker>)" +
            DisplayImage("Under", "Green", 48, 48, 8, 56) +
            R"(<CooldownDisplay name="Round" cooldownshape="circle" segments="64">)" + Size(48, 48) +
            TopLeftAt(8, 56) + "</CooldownDisplay>" + DisplayImage("UnderSquare", "Orange", 32, 32, 64, 56) +
            R"(<CooldownDisplay name="Square">)" + Size(32, 32) + TopLeftAt(64, 56) + "</CooldownDisplay>" +
            // Texels 24 to 104 of the map: the four quadrants meet in the middle of the disc.
            R"(<MapDisplay name="Map" shape="circle" pinTexture="Pin">)" + Size(80, 80) + TopLeftAt(104, 8) +
            R"(<TexCoords x="24" y="24"/></MapDisplay>)" + R"(<MaskWindow name="Mask">)" + Size(80, 24) +
            TopLeftAt(104, 96) + "<Windows>" + DisplayImage("$parentChild", "Magenta", 120, 40, -20, -8) +
            "</Windows></MaskWindow></Windows></I>"));
    ASSERT_TRUE(resources->LoadResources("ui", "ui", "displays.xml"));
    for (const char* name : {"Picker", "Under", "Round", "UnderSquare", "Square", "Map", "Mask"})
        Create(name);
    ASSERT_TRUE(Run(R"(
        for i, c in ipairs({{255,0,0},{0,255,0},{0,0,255},{255,255,0},{0,255,255},{255,0,255},{255,255,255},{255,128,0}}) do
            ColorPickerAddColor('Picker', c[1], c[2], c[3], i)
        end
        CooldownDisplaySetCooldown('Round', 10, 10)
        CooldownDisplaySetCooldown('Square', 15, 15)
        MapDisplaySetTexture('Map', 'WorldMap')
        MapDisplayAddIcon('Map', 1, 44, 44)
        MapDisplayAddIcon('Map', 2, 26, 26)
        MapDisplayAddPin('Map', 84, 64))"));
    // The injected UI clock: 7.5 s of 10 (a quarter left) and of 15 (a half left).
    ui->Update(7.5f);

    const qm::test::Image frame = Frame();
    // The picker's cells, row by row.
    EXPECT_EQ(Rgb(frame, 14, 14), 0xFF0000u);
    EXPECT_EQ(Rgb(frame, 62, 14), 0xFFFF00u);
    EXPECT_EQ(Rgb(frame, 30, 30), 0xFF00FFu);
    EXPECT_EQ(Rgb(frame, 62, 30), 0xFF8000u);
    // The round sweep darkens the quarter left of the top only.
    EXPECT_TRUE(NearColor(Rgb(frame, 22, 70), 0x004D00u)) << std::hex << Rgb(frame, 22, 70);
    EXPECT_EQ(Rgb(frame, 42, 70), 0x00C000u);
    EXPECT_EQ(Rgb(frame, 22, 90), 0x00C000u);
    // The square sweep darkens its left half, to the corners.
    EXPECT_TRUE(NearColor(Rgb(frame, 66, 58), 0x663300u)) << std::hex << Rgb(frame, 66, 58);
    EXPECT_TRUE(NearColor(Rgb(frame, 66, 86), 0x663300u)) << std::hex << Rgb(frame, 66, 86);
    EXPECT_EQ(Rgb(frame, 92, 58), 0xFF8000u);
    // The map's quadrants round its middle; the first icon at (124, 28), the second outside the
    // circle hidden; the pin above (164, 48).
    EXPECT_EQ(Rgb(frame, 134, 40), 0x0000FFu);
    EXPECT_EQ(Rgb(frame, 154, 40), 0x008080u);
    EXPECT_EQ(Rgb(frame, 134, 60), 0x808080u);
    EXPECT_EQ(Rgb(frame, 154, 60), 0xFFFFFFu);
    EXPECT_EQ(Rgb(frame, 124, 28), 0xFF0000u);
    EXPECT_NE(Rgb(frame, 106, 10), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 164, 44), 0xFFFF00u);
    // The mask's child shows only inside the mask.
    EXPECT_EQ(Rgb(frame, 120, 104), 0xFF00FFu);
    EXPECT_NE(Rgb(frame, 100, 104), 0xFF00FFu);
    EXPECT_NE(Rgb(frame, 120, 92), 0xFF00FFu);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/ui/widgets/golden"), "display_widgets", frame));
}
} // namespace

namespace
{
// A red square of side 6 in the model's y-z plane, facing a camera that looks along +x, drawn by
// the given material.
NiPointer<NiNode> RedSquareModel(NiMaterial* material)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 3, -3), NiPoint3(0, 3, 3), NiPoint3(0, -3, -3),
                                             NiPoint3(0, -3, 3)};
    const std::vector<NiColorA> colors(4, NiColorA(1.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3};
    auto* data =
        new NiTriShapeData(4, geomtest::EngineArray(positions), nullptr, geomtest::EngineArray(colors),
                           nullptr, 0, 0, 2, geomtest::EngineArray(triangles));
    auto* shape = new NiTriShape(data);
    // Unlit: the vertex colours are the emissive colour.
    auto* vertexColors = new NiVertexColorProperty;
    vertexColors->SetFlags(0x10);
    shape->AttachProperty(vertexColors);
    auto* twoSided = new NiStencilProperty;
    twoSided->SetDrawMode(NiStencilProperty::DRAW_BOTH);
    shape->AttachProperty(twoSided);
    shape->ApplyAndSetActiveMaterial(material);
    NiPointer<NiNode> model = new NiNode;
    model->AttachChild(shape);
    return model;
}
} // namespace

TEST_F(DisplayWidgetsFrameGlTest, AModelDisplayDrawsItsModelBetweenTheWindowsBelowAndAbove)
{
    resources->GetFactory().AddNif("Square", RedSquareModel(m_renderer->GetDefaultShaderMaterial()));
    ASSERT_TRUE(working.Folder().WriteFile(
        "ui/model.xml",
        std::string("<I><Windows>") + DisplayImage("Panel", "Green", 160, 112, 8, 8) +
            // 10 units away at 60 degrees: the square covers 6 / (2 tan 30 x 10) of the display.
            R"(<NifDisplay name="Model" nif="Square" fov="60">)" + Size(96, 96) + TopLeftAt(16, 16) +
            R"(<translation x="10" y="0" z="0"/><rotation x="45"/></NifDisplay>)" +
            DisplayImage("Over", "Magenta", 16, 16, 56, 56) + "</Windows></I>"));
    ASSERT_TRUE(resources->LoadResources("ui", "ui", "model.xml"));
    for (const char* name : {"Panel", "Model", "Over"})
        Create(name);

    const qm::test::Image frame = Frame();
    // The square turned 45 degrees about the view axis: a diamond round the display's centre.
    EXPECT_EQ(Rgb(frame, 48, 64), 0xFF0000u);
    EXPECT_EQ(Rgb(frame, 80, 64), 0xFF0000u);
    EXPECT_EQ(Rgb(frame, 64, 40), 0xFF0000u);
    // The display's corners lie outside the diamond: the panel beneath shows.
    EXPECT_EQ(Rgb(frame, 22, 22), 0x00C000u);
    EXPECT_EQ(Rgb(frame, 106, 106), 0x00C000u);
    // The window added after the display covers the model.
    EXPECT_EQ(Rgb(frame, 64, 64), 0xFF00FFu);
    // Outside the display, only the panel.
    EXPECT_EQ(Rgb(frame, 140, 64), 0x00C000u);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/ui/widgets/golden"), "model_display", frame));
}
