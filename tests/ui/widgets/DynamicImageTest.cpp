// The dynamic image: the part of the texture it draws, its filtering, one-to-one pixels, the
// named shader, and the `DynamicImage` script family.
#include "ui/widgets/DynamicImage.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/UiDrawList.h"

#include <gtest/gtest.h>

namespace
{
using namespace InterfaceTest;
using CorvUi::DynamicImage;

class DynamicImageTest : public InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        sheet = uidraw::MakeTexture(64, 32, [](uint32_t, uint32_t) { return 0xFF405060u; });
        resources.AddTexture("Sheet", sheet);
    }

    std::shared_ptr<CorvUi::DynamicImageDef> MakeDef(const std::string& name)
    {
        auto def = std::make_shared<CorvUi::DynamicImageDef>();
        def->name = name;
        def->size = WindowTest::MakeDef(name, 32, 16)->size;
        def->texture = "Sheet";
        WindowTest::AddAnchorDef(*def, "topleft", "", "topleft", 10, 20);
        return def;
    }

    DynamicImage& Add(const std::shared_ptr<CorvUi::DynamicImageDef>& def, float uiScale = 1.0f)
    {
        defs.push_back(def);
        CorvUi::WindowCreationInfo info = ui->MakeCreationInfo(ui->GetRootWindow());
        info.factory = &resources;
        info.uiScale = uiScale;
        auto made = CorvUi::MakeWindow<DynamicImage>(*def, info);
        DynamicImage& image = *made;
        ui->GetRootWindow()->AttachChild(std::move(made));
        ui->GetRootWindow()->ProcessLayout();
        return image;
    }

    static CorvUi::DrawList Drawn(DynamicImage& image)
    {
        CorvUi::DrawList list;
        image.Draw(list);
        return list;
    }

    CorvUi::ResourceFactory resources;
    NiPointer<NiSourceTexture> sheet;
    std::vector<std::shared_ptr<CorvUi::DynamicImageDef>> defs;
};

TEST_F(DynamicImageTest, WithoutTexDimsTheAreaIsTheSizeOverTheTextureScale)
{
    auto def = MakeDef("Picture");
    def->textureScale.Set(2.0f);
    DynamicImage& image = Add(def);
    EXPECT_FLOAT_EQ(image.GetTextureWidth(), 16.0f);
    EXPECT_FLOAT_EQ(image.GetTextureHeight(), 8.0f);
    EXPECT_TRUE(image.IsFiltering());

    const CorvUi::DrawList list = Drawn(image);
    ASSERT_EQ(list.GetVertices().size(), 4u);
    ASSERT_EQ(list.GetBatches().size(), 1u);
    EXPECT_EQ(list.GetBatches()[0].filtering, CorvUi::TextureFiltering::kLinear);
    // The right edge samples texel 16 of 64.
    float maxU = 0.0f;
    for (const CorvUi::DrawVertex& vertex : list.GetVertices())
        maxU = std::max(maxU, vertex.u);
    EXPECT_FLOAT_EQ(maxU, 0.25f);
}

// Mirrored texture coordinates swap the left and right edges of the texture area, not the place.
TEST_F(DynamicImageTest, MirrorTexCoordsSwapsTheAreaLeftToRight)
{
    for (const bool mirrored : {false, true})
    {
        auto def = MakeDef(mirrored ? "Mirrored" : "Plain");
        def->mirrorTexCoords.Set(mirrored);
        auto point = std::make_shared<CorvUi::AbsPointDef>();
        point->x.Set(8);
        def->texCoords = point;
        DynamicImage& image = Add(def);
        const CorvUi::DrawList list = Drawn(image);
        ASSERT_EQ(list.GetVertices().size(), 4u) << mirrored;
        // Vertices: top-left, top-right, bottom-left, bottom-right; texels 8 to 40 of 64.
        const auto& vertices = list.GetVertices();
        EXPECT_FLOAT_EQ(vertices[0].x, 10.0f);
        EXPECT_FLOAT_EQ(vertices[1].x, 42.0f);
        EXPECT_FLOAT_EQ(vertices[0].u, mirrored ? 40.0f / 64.0f : 8.0f / 64.0f) << mirrored;
        EXPECT_FLOAT_EQ(vertices[1].u, mirrored ? 8.0f / 64.0f : 40.0f / 64.0f) << mirrored;
        EXPECT_FLOAT_EQ(vertices[2].u, vertices[0].u);
        EXPECT_FLOAT_EQ(vertices[3].u, vertices[1].u);
    }
}

TEST_F(DynamicImageTest, SetTextureKeepsTheAreaAndOneToOnePixelsIgnoreTheWindowScale)
{
    auto def = MakeDef("Portrait");
    def->filtering.Set(false);
    def->oneToOnePixels.Set(true);
    def->texDims = std::make_shared<CorvUi::AbsPointDef>();
    def->texDims->x.Set(8);
    def->texDims->y.Set(4);
    DynamicImage& image = Add(def, 2.0f);
    image.SetTexture("Sheet", 4.0f, 2.0f);
    EXPECT_FLOAT_EQ(image.GetTextureWidth(), 8.0f);
    EXPECT_FLOAT_EQ(image.GetTextureX(), 4.0f);

    const CorvUi::DrawList list = Drawn(image);
    ASSERT_EQ(list.GetVertices().size(), 4u);
    EXPECT_EQ(list.GetBatches()[0].filtering, CorvUi::TextureFiltering::kNearest);
    float minX = 1e9f, maxX = -1e9f;
    for (const CorvUi::DrawVertex& vertex : list.GetVertices())
    {
        minX = std::min(minX, vertex.x);
        maxX = std::max(maxX, vertex.x);
    }
    // Eight texels wide at window scale 2: eight pixels, not sixteen.
    EXPECT_FLOAT_EQ(maxX - minX, 8.0f);
}

TEST_F(DynamicImageTest, ANamedShaderReachesTheBatch)
{
    DynamicImage& image = Add(MakeDef("Shaded"));
    image.SetShader("QMSpriteUIShader", {0.5f, 3.0f, 1.0f});
    CorvUi::DrawList list;
    CorvUi::DrawState state;
    state.shader = list.ShaderIndex(image.GetShaderName());
    state.constants = image.GetShaderConstants();
    list.SetState(state);
    image.Draw(list);
    ASSERT_EQ(list.GetBatches().size(), 1u);
    EXPECT_EQ(list.GetShaderName(list.GetBatches()[0].shader), "QMSpriteUIShader");
    EXPECT_FLOAT_EQ(list.GetBatches()[0].constants[1], 3.0f);
}

TEST_F(DynamicImageTest, ScriptFamily)
{
    DynamicImage& image = Add(MakeDef("Scripted"));
    ASSERT_TRUE(Run("DynamicImageSetTexture('Scripted', 'Sheet', 12, 6)"));
    EXPECT_EQ(image.GetTextureName(), "Sheet");
    EXPECT_FLOAT_EQ(image.GetTextureY(), 6.0f);
    ASSERT_TRUE(Run("DynamicImageSetTextureDimensions('Scripted', 20, 10)"));
    EXPECT_FLOAT_EQ(image.GetTextureHeight(), 10.0f);
    ASSERT_TRUE(Run("DynamicImageSetTextureScale('Scripted', 0)"));
    EXPECT_TRUE(
        LogContains("Error in function call 'DynamicImageSetTextureScale': Argument 2 is out of range"));
    EXPECT_FLOAT_EQ(image.GetTextureScale(), 1.0f);
    ASSERT_TRUE(Run("DynamicImageSetTextureScale('Scripted', 1.5)"));
    EXPECT_FLOAT_EQ(image.GetTextureScale(), 1.5f);
    ASSERT_TRUE(Run("DynamicImageSetCustomShader('Scripted', 'QMSpriteUIShader', 38, 2, 1)"));
    EXPECT_EQ(image.GetShaderName(), "QMSpriteUIShader");
    EXPECT_FLOAT_EQ(image.GetShaderConstants()[0], 38.0f);
    ASSERT_TRUE(Run("DynamicImageSetTextureSlice('Scripted', 'Left')"));
    EXPECT_EQ(image.GetTextureSlice(), "Left");

    Define("Plain");
    ASSERT_NE(ui->CreateWindow("Plain", true), nullptr);
    ASSERT_TRUE(Run("DynamicImageSetTextureScale('Plain', 2)"));
    EXPECT_TRUE(LogContains(
        "Error in function call 'DynamicImageSetTextureScale': Window Plain is not a DynamicImage"));
}
} // namespace
