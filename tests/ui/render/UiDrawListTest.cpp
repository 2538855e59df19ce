// The draw list: what each primitive adds, how the state (alpha, tint, clip, filtering,
// mirroring, named shader) reaches the vertices and batches, and where batches split.
#include "ui/render/UiDrawList.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "ui/render/Canvas.h"
#include "ui/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using CorvUi::DrawList;
using CorvUi::DrawState;
using CorvUi::DrawTexture;
using CorvUi::DrawVertex;
using CorvUi::UiColor;
using CorvUi::UiRect;

NiPointer<NiSourceTexture> MakeEngineTexture(uint32_t width, uint32_t height)
{
    NiPixelDataPtr pixels = new NiPixelData(width, height, NiPixelFormat::BGRA32, 1, 1);
    NiTexture::FormatPrefs prefs;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    return NiSourceTexture::Create(pixels, prefs);
}

DrawTexture Source(NiTexture* texture, uint32_t width, uint32_t height)
{
    DrawTexture source;
    source.texture = texture;
    source.width = width;
    source.height = height;
    return source;
}

const UiColor kWhite;

class DrawListTest : public ::testing::Test
{
protected:
    NiPointer<NiSourceTexture> m_first = MakeEngineTexture(64, 32);
    NiPointer<NiSourceTexture> m_second = MakeEngineTexture(16, 16);
    DrawList m_list;
};

TEST_F(DrawListTest, TwoHundredQuadsOfOneTextureAreOneBatch)
{
    for (int i = 0; i < 200; ++i)
    {
        const auto x = static_cast<float>(i % 20) * 10.0f;
        const auto y = static_cast<float>(i / 20) * 10.0f;
        m_list.AddImage(Source(m_first, 64, 32), UiRect{x, y, x + 8.0f, y + 8.0f}, UiRect{0, 0, 64, 32},
                        kWhite);
    }
    ASSERT_EQ(m_list.GetBatches().size(), 1u);
    EXPECT_EQ(m_list.GetBatches()[0].vertexCount, 800u);
    EXPECT_EQ(m_list.GetBatches()[0].indexCount, 1200u);
    EXPECT_EQ(m_list.GetVertices().size(), 800u);
}

TEST_F(DrawListTest, QuadCornersAndTextureCoordinatesFollowTheSourceTexels)
{
    m_list.AddImage(Source(m_first, 64, 32), UiRect{10, 20, 42, 36}, UiRect{16, 8, 48, 24}, kWhite);
    const std::vector<DrawVertex>& v = m_list.GetVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[0].y, 20.0f);
    EXPECT_EQ(v[3].x, 42.0f);
    EXPECT_EQ(v[3].y, 36.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[0].v, 0.25f);
    EXPECT_FLOAT_EQ(v[3].u, 0.75f);
    EXPECT_FLOAT_EQ(v[3].v, 0.75f);
    // Two triangles over the four corners.
    const std::vector<uint16_t> expected{0, 2, 1, 1, 2, 3};
    EXPECT_EQ(m_list.GetIndices(), expected);
}

TEST_F(DrawListTest, TextureClipShaderAndConstantChangesSplitBatches)
{
    struct Case
    {
        const char* name;
        std::function<void(DrawState&, DrawTexture&)> change;
    };
    const Case cases[] = {
        {"texture", [&](DrawState&, DrawTexture& t) { t = Source(m_second, 16, 16); }},
        {"clip",
         [](DrawState& s, DrawTexture&)
         {
             s.clipped = true;
             s.clip = UiRect{0, 0, 100, 100};
         }},
        {"filtering", [](DrawState& s, DrawTexture&) { s.filtering = CorvUi::TextureFiltering::kNearest; }},
        {"shader", [&](DrawState& s, DrawTexture&) { s.shader = m_list.ShaderIndex("QMSpriteUIShader"); }},
        {"constants",
         [](DrawState& s, DrawTexture&) {
             s.constants = {38.0f, 0.0f, 0.0f};
         }},
    };
    for (const Case& c : cases)
    {
        m_list.Clear();
        DrawTexture texture = Source(m_first, 64, 32);
        m_list.AddImage(texture, UiRect{0, 0, 8, 8}, UiRect{0, 0, 8, 8}, kWhite);
        m_list.AddImage(texture, UiRect{8, 0, 16, 8}, UiRect{0, 0, 8, 8}, kWhite);
        DrawState state;
        c.change(state, texture);
        m_list.SetState(state);
        m_list.AddImage(texture, UiRect{16, 0, 24, 8}, UiRect{0, 0, 8, 8}, kWhite);
        ASSERT_EQ(m_list.GetBatches().size(), 2u) << c.name;
        EXPECT_EQ(m_list.GetBatches()[0].vertexCount, 8u) << c.name;
        EXPECT_EQ(m_list.GetBatches()[1].vertexCount, 4u) << c.name;
        EXPECT_EQ(m_list.GetBatches()[1].firstVertex, 8u) << c.name;
    }
}

TEST_F(DrawListTest, TintAndAlphaAlterTintNothingElse)
{
    DrawState state;
    state.alpha = 0.5f;
    state.tint = UiColor{1.0f, 0.5f, 0.25f, 1.0f};
    state.filtering = CorvUi::TextureFiltering::kNearest;
    m_list.SetState(state);
    m_list.AddColoredRect(UiRect{0, 0, 4, 4}, UiColor{0.8f, 0.8f, 0.8f, 1.0f});
    m_list.SetState(DrawState());
    m_list.AddColoredRect(UiRect{4, 0, 8, 4}, kWhite);
    // Filtering means nothing without a texture: both rectangles share one batch.
    ASSERT_EQ(m_list.GetBatches().size(), 1u);
    const UiColor& tinted = m_list.GetVertices()[0].color;
    EXPECT_FLOAT_EQ(tinted.r, 0.8f);
    EXPECT_FLOAT_EQ(tinted.g, 0.4f);
    EXPECT_FLOAT_EQ(tinted.b, 0.2f);
    EXPECT_FLOAT_EQ(tinted.a, 0.5f);
    EXPECT_EQ(m_list.GetVertices()[4].color, kWhite);
}

TEST_F(DrawListTest, ClippedAwayOrEmptyClipAddsNothing)
{
    DrawState state;
    state.clipped = true;
    state.clip = UiRect{100, 100, 200, 200};
    m_list.SetState(state);
    m_list.AddColoredRect(UiRect{0, 0, 50, 50}, kWhite);
    m_list.AddCircleFan(DrawTexture(), 20, 20, 10, 0, 360, 16, UiRect{}, kWhite);
    state.clip = UiRect{10, 10, 10, 40};
    m_list.SetState(state);
    m_list.AddColoredRect(UiRect{0, 0, 50, 50}, kWhite);
    EXPECT_TRUE(m_list.GetBatches().empty());
    EXPECT_TRUE(m_list.GetVertices().empty());
    // A rectangle crossing the clip is kept whole; the scissor cuts it.
    state.clip = UiRect{10.4f, 10.6f, 30.0f, 30.0f};
    m_list.SetState(state);
    m_list.AddColoredRect(UiRect{0, 0, 50, 50}, kWhite);
    ASSERT_EQ(m_list.GetBatches().size(), 1u);
    EXPECT_TRUE(m_list.GetBatches()[0].clipped);
    EXPECT_EQ(m_list.GetBatches()[0].clip, (CorvUi::ClipRect{10, 11, 30, 30}));
    EXPECT_EQ(m_list.GetVertices()[0].x, 0.0f);
}

TEST_F(DrawListTest, MirroredCoordinatesRunRightToLeft)
{
    DrawState state;
    state.mirrored = true;
    m_list.SetState(state);
    m_list.AddImage(Source(m_first, 64, 32), UiRect{0, 0, 10, 10}, UiRect{0, 0, 16, 32}, kWhite);
    const std::vector<DrawVertex>& v = m_list.GetVertices();
    EXPECT_FLOAT_EQ(v[0].u, 0.25f); // left edge shows the source's right edge
    EXPECT_FLOAT_EQ(v[1].u, 0.0f);
}

TEST_F(DrawListTest, NinePieceKeepsCornersAndStretchesTheRest)
{
    const CorvUi::PieceEdges edges{4, 4, 4, 4};
    m_list.AddNinePiece(Source(m_second, 16, 16), UiRect{0, 0, 100, 40}, UiRect{0, 0, 16, 16}, edges, 2.0f,
                        kWhite);
    const std::vector<DrawVertex>& v = m_list.GetVertices();
    ASSERT_EQ(v.size(), 36u);
    // Top-left corner: 8 x 8 pixels over texels 0-4.
    EXPECT_EQ(v[3].x, 8.0f);
    EXPECT_EQ(v[3].y, 8.0f);
    EXPECT_FLOAT_EQ(v[3].u, 0.25f);
    // Centre: pixels 8-92 x 8-32 over texels 4-12.
    EXPECT_EQ(v[16].x, 8.0f);
    EXPECT_EQ(v[19].x, 92.0f);
    EXPECT_EQ(v[19].y, 32.0f);
    EXPECT_FLOAT_EQ(v[19].u, 0.75f);

    m_list.Clear();
    m_list.AddNinePiece(Source(m_second, 16, 16), UiRect{0, 0, 100, 40}, UiRect{0, 0, 16, 16}, edges, 2.0f,
                        kWhite, true);
    EXPECT_EQ(m_list.GetVertices().size(), 32u) << "frame only: no centre";

    // Smaller than two corners: the corners share what there is.
    m_list.Clear();
    m_list.AddNinePiece(Source(m_second, 16, 16), UiRect{0, 0, 10, 40}, UiRect{0, 0, 16, 16}, edges, 2.0f,
                        kWhite);
    EXPECT_EQ(m_list.GetVertices()[3].x, 5.0f);
}

TEST_F(DrawListTest, ThreePieceStretchesOnlyTheMiddle)
{
    const CorvUi::PieceEdges edges{3, 5, 6, 7};
    m_list.AddThreePiece(Source(m_second, 16, 16), UiRect{0, 0, 60, 16}, UiRect{0, 0, 16, 16}, edges, 1.0f,
                         false, kWhite);
    const std::vector<DrawVertex>& v = m_list.GetVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[1].x, 3.0f);
    EXPECT_EQ(v[5].x, 54.0f);
    EXPECT_EQ(v[9].x, 60.0f);
    EXPECT_EQ(v[11].y, 16.0f);

    m_list.Clear();
    m_list.AddThreePiece(Source(m_second, 16, 16), UiRect{0, 0, 16, 60}, UiRect{0, 0, 16, 16}, edges, 1.0f,
                         true, kWhite);
    ASSERT_EQ(m_list.GetVertices().size(), 12u);
    EXPECT_EQ(m_list.GetVertices()[2].y, 5.0f);
    EXPECT_EQ(m_list.GetVertices()[6].y, 53.0f);
}

TEST_F(DrawListTest, SlicesOfAUiTexture)
{
    NiPointer<CorvUi::Texture> texture = CorvUi::Texture::Create(m_first);
    texture->AddSlice(0x1234, 32, 16, 16, 8);
    EXPECT_FALSE(m_list.AddSlice(*texture, 0x9999, UiRect{0, 0, 10, 10}, kWhite));
    EXPECT_TRUE(m_list.GetVertices().empty());
    ASSERT_TRUE(m_list.AddSlice(*texture, 0x1234, UiRect{0, 0, 10, 10}, kWhite));
    const std::vector<DrawVertex>& v = m_list.GetVertices();
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[3].u, 0.75f);
    EXPECT_FLOAT_EQ(v[3].v, 0.75f);
    EXPECT_EQ(m_list.GetBatches()[0].texture.texture, static_cast<NiTexture*>(m_first));
}

TEST_F(DrawListTest, CircleFanStartsAtTheTopAndTurnsClockwise)
{
    m_list.AddCircleFan(DrawTexture(), 50, 50, 10, 0, 90, 2, UiRect{}, kWhite);
    const std::vector<DrawVertex>& v = m_list.GetVertices();
    ASSERT_EQ(v.size(), 4u); // centre and three rim points
    EXPECT_EQ(m_list.GetIndices().size(), 6u);
    EXPECT_NEAR(v[1].x, 50.0f, 1e-4f);
    EXPECT_NEAR(v[1].y, 40.0f, 1e-4f);
    EXPECT_NEAR(v[3].x, 60.0f, 1e-4f);
    EXPECT_NEAR(v[3].y, 50.0f, 1e-4f);
}

TEST_F(DrawListTest, CanvasSourcesKeepTheirCanvas)
{
    NiPointer<CorvUi::Canvas> canvas = new CorvUi::Canvas(32, 16, NiPixelFormat::BGRA32);
    const DrawTexture source = DrawList::SourceOf(*canvas);
    EXPECT_EQ(source.canvas, static_cast<CorvUi::Canvas*>(canvas));
    EXPECT_EQ(source.width, 32u);
    m_list.AddImage(source, UiRect{0, 0, 8, 8}, UiRect{0, 0, 16, 8}, kWhite);
    EXPECT_FLOAT_EQ(m_list.GetVertices()[3].u, 0.5f);
    EXPECT_FLOAT_EQ(m_list.GetVertices()[3].v, 0.5f);
}

TEST_F(DrawListTest, AFullBatchStartsAnother)
{
    const uint32_t quads = DrawList::kMaxBatchVertices / 4 + 1;
    for (uint32_t i = 0; i < quads; ++i)
        m_list.AddColoredRect(UiRect{0, 0, 1, 1}, kWhite);
    ASSERT_EQ(m_list.GetBatches().size(), 2u);
    EXPECT_EQ(m_list.GetBatches()[0].vertexCount, DrawList::kMaxBatchVertices);
    EXPECT_EQ(m_list.GetBatches()[1].vertexCount, 4u);
    // Indices count from their batch's first vertex.
    EXPECT_EQ(m_list.GetIndices()[m_list.GetBatches()[1].firstIndex], 0u);
}

// A list built a quad at a time (a window of thousands of labels) must not copy its arrays once
// per quad: their storage is moved only a logarithmic number of times.
TEST_F(DrawListTest, ArraysGrowGeometricallyQuadByQuad)
{
    constexpr int kQuads = 20000;
    int vertexMoves = 0;
    int indexMoves = 0;
    const DrawVertex* vertices = nullptr;
    const uint16_t* indices = nullptr;
    for (int i = 0; i < kQuads; ++i)
    {
        m_list.AddColoredRect(UiRect{0, 0, 1, 1}, kWhite);
        vertexMoves += m_list.GetVertices().data() != vertices ? 1 : 0;
        indexMoves += m_list.GetIndices().data() != indices ? 1 : 0;
        vertices = m_list.GetVertices().data();
        indices = m_list.GetIndices().data();
    }
    ASSERT_EQ(m_list.GetVertices().size(), 4u * kQuads);
    // Doubling from four vertices to 80,000 takes 15 moves; growing by one quad would take 20,000.
    EXPECT_LE(vertexMoves, 20);
    EXPECT_LE(indexMoves, 20);
}
} // namespace

namespace
{
TEST_F(DrawListTest, AScenePartsTheBatchesAroundItAndKeepsItsWholeRectangle)
{
    NiPointer<NiCamera> camera = new NiCamera;
    NiPointer<NiNode> scene = new NiNode;
    m_list.AddColoredRect(UiRect{0, 0, 10, 10}, kWhite);
    DrawState state;
    state.clipped = true;
    state.clip = UiRect{0, 0, 40, 40};
    m_list.SetState(state);
    m_list.AddScene(*camera, *scene, UiRect{20, 20, 60, 60});
    // Clipped away or without area: nothing.
    m_list.AddScene(*camera, *scene, UiRect{50, 50, 90, 90});
    m_list.AddScene(*camera, *scene, UiRect{5, 5, 5, 30});
    m_list.SetState(DrawState());
    m_list.AddColoredRect(UiRect{0, 0, 10, 10}, kWhite);

    const auto& batches = m_list.GetBatches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].scene, nullptr);
    EXPECT_EQ(batches[1].scene, scene);
    EXPECT_EQ(batches[1].camera, camera);
    EXPECT_EQ(batches[1].vertexCount, 0u);
    // The viewport stays the whole rectangle; the clip goes to the scissor.
    EXPECT_EQ(batches[1].sceneRect, (UiRect{20, 20, 60, 60}));
    EXPECT_TRUE(batches[1].clipped);
    EXPECT_EQ(batches[1].clip, (CorvUi::ClipRect{0, 0, 40, 40}));
    // The rectangle after the scene starts a batch of its own, though it matches the first.
    EXPECT_EQ(batches[2].scene, nullptr);
    EXPECT_EQ(batches[2].vertexCount, 4u);
}
} // namespace
