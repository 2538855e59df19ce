// Draws that repeat the device's state make no OpenGL work for it (no block upload, no raster
// state, no attribute set-up, no texture bind), while every real change still reaches the picture.
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlHeaders.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace d3d = plat::d3d9;

namespace
{

struct SceneVertex
{
    float x, y, z;
    float u, v;
};
constexpr uint32_t kSceneFvf = d3d::FVF_XYZ | d3d::FVF_TEX1;

d3d::Matrix Identity()
{
    d3d::Matrix matrix{};
    for (int i = 0; i < 4; ++i)
    {
        matrix.m[i][i] = 1.0f;
    }
    return matrix;
}

class GlDeviceRepeatTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        GlDeviceFixture::SetUp();
        ASSERT_TRUE(CreateDevice());
        // A quad over the left half of the frame, in clip space (identity transforms), and after it
        // one over the right half, which the draws reach only through an offset stream.
        const SceneVertex quad[4] = {
            {-1, 1, 0.5f, 0, 0}, {0, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {0, -1, 0.5f, 1, 1}};
        ASSERT_EQ(m_device->CreateVertexBuffer(2 * sizeof(quad), d3d::USAGE_WRITEONLY, kSceneFvf,
                                               d3d::POOL_MANAGED, &m_buffer),
                  d3d::kOk);
        WriteQuad(quad);
        WriteQuad(kRightQuad, 4);
        m_red = SolidTexture(0xFFFF0000);
        m_blue = SolidTexture(0xFF0000FF);
        m_device->SetFVF(kSceneFvf);
        m_device->SetStreamSource(0, m_buffer, 0, sizeof(SceneVertex));
        m_device->SetRenderState(137, 0);        // LIGHTING off
        m_device->SetRenderState(22, 1);         // CULLMODE NONE
        m_device->SetTextureStageState(0, 1, 2); // COLOROP SELECTARG1 (texture)
        m_device->SetTransform(d3d::TS_VIEW, Identity());
        m_device->SetTransform(d3d::TS_PROJECTION, Identity());
        m_device->SetTransform(d3d::TransformWorldMatrix(0), Identity());
        m_device->SetTexture(0, m_red);
    }

    void TearDown() override
    {
        if (m_device != nullptr)
        {
            m_device->SetTexture(0, nullptr);
            m_device->SetStreamSource(0, nullptr, 0, 0);
        }
        for (d3d::Unknown* object : {static_cast<d3d::Unknown*>(m_buffer), static_cast<d3d::Unknown*>(m_red),
                                     static_cast<d3d::Unknown*>(m_blue)})
        {
            if (object != nullptr)
            {
                object->Release();
            }
        }
        GlDeviceFixture::TearDown();
    }

    void WriteQuad(const SceneVertex (&quad)[4], uint32_t firstVertex = 0)
    {
        WriteQuadInto(m_buffer, quad, firstVertex);
    }

    static void WriteQuadInto(d3d::VertexBuffer* buffer, const SceneVertex (&quad)[4], uint32_t firstVertex)
    {
        void* data = nullptr;
        ASSERT_EQ(
            buffer->Lock(static_cast<uint32_t>(firstVertex * sizeof(SceneVertex)), sizeof(quad), &data, 0),
            d3d::kOk);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
    }

    static constexpr SceneVertex kRightQuad[4] = {
        {0, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {0, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};

    d3d::Texture* SolidTexture(uint32_t argb)
    {
        d3d::Texture* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture),
                  d3d::kOk);
        Fill(texture, argb);
        return texture;
    }

    static void Fill(d3d::Texture* texture, uint32_t argb)
    {
        d3d::LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), d3d::kOk);
        for (uint32_t y = 0; y < 4; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            for (uint32_t x = 0; x < 4; ++x)
            {
                row[x] = argb;
            }
        }
        texture->UnlockRect(0);
    }

    // Clears to black, draws the quad once, and reads the frame back.
    qm::test::Image Frame()
    {
        EXPECT_EQ(m_device->BeginScene(), d3d::kOk);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        Draw();
        m_device->EndScene();
        return ReadBackBuffer();
    }

    void Draw() { EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk); }

    d3d::VertexBuffer* m_buffer = nullptr;
    d3d::Texture* m_red = nullptr;
    d3d::Texture* m_blue = nullptr;
};

TEST_F(GlDeviceRepeatTest, ADrawRepeatingEveryStateDoesNoOpenGlWorkForIt)
{
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    Draw();
    const d3d::GlDeviceStats first = m_device->GetStats();
    EXPECT_GE(first.fixedUploads, 1u);
    EXPECT_GE(first.attributeSetups, 2u);
    EXPECT_GE(first.textureBinds, 1u);

    // The same values set again, as a renderer does for each object.
    m_device->SetTransform(d3d::TransformWorldMatrix(0), Identity());
    m_device->SetRenderState(22, 1);
    m_device->SetTextureStageState(0, 1, 2);
    m_device->SetSamplerState(0, 5, 1);
    m_device->SetTexture(0, m_red);
    m_device->SetStreamSource(0, m_buffer, 0, sizeof(SceneVertex));
    Draw();
    m_device->EndScene();
    const d3d::GlDeviceStats second = m_device->GetStats();
    EXPECT_EQ(second.draws, first.draws + 1);
    EXPECT_EQ(second.fixedUploads, first.fixedUploads);
    EXPECT_EQ(second.rasterApplies, first.rasterApplies);
    EXPECT_EQ(second.attributeSetups, first.attributeSetups);
    EXPECT_EQ(second.textureBinds, first.textureBinds);
    EXPECT_EQ(second.programsLinked, first.programsLinked);
    EXPECT_EQ(second.programCacheHits, first.programCacheHits + 1);
    const qm::test::Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(16, 32)[0], 255);
    EXPECT_EQ(frame.At(48, 32)[0], 0);
}

// Each change between two draws of one scene, the work it must cause, and what the second draw shows.
enum class Change
{
    WorldMoved,
    BlendOn,
    OtherTexture,
    TexelsRewritten,
    VerticesRewritten,
    OtherStream,
    StreamOffset,
    StageOperationChanged,
    ClipPlaneOn,
    AlphaTestOn,
};

struct ChangeCase
{
    const char* name;
    Change change;
};

class GlDeviceChangeTest : public GlDeviceRepeatTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(GlDeviceChangeTest, AChangeBetweenDrawsReachesThePicture)
{
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    Draw();
    const d3d::GlDeviceStats before = m_device->GetStats();
    // Where the second draw's quad lies, and its red and blue there.
    int x = 16;
    uint8_t red = 255;
    uint8_t blue = 0;
    d3d::VertexBuffer* other = nullptr;
    switch (GetParam().change)
    {
    case Change::WorldMoved:
    {
        d3d::Matrix moved = Identity();
        moved.m[3][0] = 1.0f;
        m_device->SetTransform(d3d::TransformWorldMatrix(0), moved);
        x = 48;
        break;
    }
    case Change::BlendOn:
        // ONE + ONE over the first draw's red: blue added beside it.
        m_device->SetRenderState(27, 1);
        m_device->SetRenderState(19, 2);
        m_device->SetRenderState(20, 2);
        m_device->SetTexture(0, m_blue);
        blue = 255;
        break;
    case Change::OtherTexture:
        m_device->SetTexture(0, m_blue);
        red = 0;
        blue = 255;
        break;
    case Change::TexelsRewritten:
        Fill(m_red, 0xFF0000FF);
        red = 0;
        blue = 255;
        break;
    case Change::StageOperationChanged:
        // SELECTARG2 of the current colour: the vertices have none, so white.
        m_device->SetTextureStageState(0, 1, 3);
        blue = 255;
        break;
    case Change::ClipPlaneOn:
    {
        // Keeps x <= -0.5: the quad's left half only.
        const float plane[4] = {-1, 0, 0, -0.5f};
        m_device->SetClipPlane(0, plane);
        m_device->SetRenderState(d3d::RS_CLIPPLANEENABLE, 1);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        x = 24;
        red = 0;
        break;
    }
    case Change::AlphaTestOn:
        // Alpha test NEVER: the second draw leaves the cleared target black.
        m_device->SetRenderState(d3d::RS_ALPHAFUNC, 1);
        m_device->SetRenderState(d3d::RS_ALPHATESTENABLE, 1);
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        red = 0;
        break;
    case Change::VerticesRewritten:
        WriteQuad(kRightQuad);
        x = 48;
        break;
    case Change::OtherStream:
        ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(kRightQuad), d3d::USAGE_WRITEONLY, kSceneFvf,
                                               d3d::POOL_MANAGED, &other),
                  d3d::kOk);
        WriteQuadInto(other, kRightQuad, 0);
        m_device->SetStreamSource(0, other, 0, sizeof(SceneVertex));
        x = 48;
        break;
    case Change::StreamOffset:
        m_device->SetStreamSource(0, m_buffer, 4 * sizeof(SceneVertex), sizeof(SceneVertex));
        x = 48;
        break;
    }
    Draw();
    m_device->EndScene();
    const d3d::GlDeviceStats after = m_device->GetStats();
    switch (GetParam().change)
    {
    case Change::WorldMoved:
        EXPECT_EQ(after.fixedUploads, before.fixedUploads + 1);
        EXPECT_EQ(after.rasterApplies, before.rasterApplies);
        break;
    case Change::BlendOn:
        EXPECT_EQ(after.rasterApplies, before.rasterApplies + 1);
        EXPECT_EQ(after.attributeSetups, before.attributeSetups);
        // Blending is no part of the program: it is not even looked up again.
        EXPECT_EQ(after.programSelections, before.programSelections);
        break;
    case Change::OtherTexture:
    case Change::TexelsRewritten:
        EXPECT_EQ(after.textureBinds, before.textureBinds + 1);
        EXPECT_EQ(after.fixedUploads, before.fixedUploads);
        break;
    case Change::VerticesRewritten:
    case Change::OtherStream:
    case Change::StreamOffset:
        EXPECT_GT(after.attributeSetups, before.attributeSetups);
        EXPECT_EQ(after.textureBinds, before.textureBinds);
        break;
    case Change::StageOperationChanged:
        EXPECT_EQ(after.programsLinked, before.programsLinked + 1);
        EXPECT_EQ(after.programSelections, before.programSelections + 1);
        break;
    case Change::AlphaTestOn:
        EXPECT_EQ(after.programSelections, before.programSelections + 1);
        break;
    case Change::ClipPlaneOn:
        EXPECT_EQ(after.fixedUploads, before.fixedUploads + 1);
        EXPECT_EQ(after.textureBinds, before.textureBinds);
        EXPECT_EQ(ReadBackBuffer().At(8, 32)[0], 255);
        break;
    }
    if (GetParam().change != Change::StageOperationChanged && GetParam().change != Change::AlphaTestOn)
    {
        EXPECT_EQ(after.programsLinked, before.programsLinked);
    }
    const qm::test::Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(x, 32)[0], red);
    EXPECT_EQ(frame.At(x, 32)[2], blue);
    if (other != nullptr)
    {
        m_device->SetStreamSource(0, m_buffer, 0, sizeof(SceneVertex));
        other->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, GlDeviceChangeTest,
                         ::testing::Values(ChangeCase{"WorldMoved", Change::WorldMoved},
                                           ChangeCase{"BlendOn", Change::BlendOn},
                                           ChangeCase{"OtherTexture", Change::OtherTexture},
                                           ChangeCase{"TexelsRewritten", Change::TexelsRewritten},
                                           ChangeCase{"VerticesRewritten", Change::VerticesRewritten},
                                           ChangeCase{"OtherStream", Change::OtherStream},
                                           ChangeCase{"StreamOffset", Change::StreamOffset},
                                           ChangeCase{"StageOperationChanged", Change::StageOperationChanged},
                                           ChangeCase{"ClipPlaneOn", Change::ClipPlaneOn},
                                           ChangeCase{"AlphaTestOn", Change::AlphaTestOn}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST_F(GlDeviceRepeatTest, OpenGlStateChangedBetweenScenesByOtherCodeIsSetAgain)
{
    const qm::test::Image first = Frame();
    ASSERT_EQ(first.At(16, 32)[0], 255);
    // Other code on the context: its own texture on unit 0, blending on, another program and vertex
    // array, and its own uniform buffer on the fixed block's binding.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint32_t green[16] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u,
                                0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u,
                                0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, green);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferData(GL_UNIFORM_BUFFER, 4096, nullptr, GL_STATIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, buffer);
    glUseProgram(0);

    const qm::test::Image second = Frame();
    EXPECT_EQ(second.At(16, 32)[0], 255);
    EXPECT_EQ(second.At(16, 32)[1], 0);
    EXPECT_EQ(second.At(48, 32)[0], 0);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
}

// Blending switched on and off between draws, as every tenth object of a scene does: after the first
// time only the switch itself reaches OpenGL, and the picture still follows it.
TEST_F(GlDeviceRepeatTest, BlendSwitchedBetweenDrawsSendsOnlyTheSwitch)
{
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(d3d::RS_ZENABLE, 0);
    Draw();
    m_device->SetRenderState(d3d::RS_SRCBLEND, 2); // ONE + ONE
    m_device->SetRenderState(d3d::RS_DESTBLEND, 2);
    m_device->SetTexture(0, m_blue);
    m_device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
    Draw();
    const d3d::GlDeviceStats firstBlend = m_device->GetStats();
    m_device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    m_device->SetTexture(0, m_red);
    Draw();
    const d3d::GlDeviceStats off = m_device->GetStats();
    m_device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
    m_device->SetTexture(0, m_blue);
    Draw();
    m_device->EndScene();
    const d3d::GlDeviceStats on = m_device->GetStats();
    EXPECT_EQ(off.rasterApplies, firstBlend.rasterApplies + 1);
    EXPECT_EQ(off.rasterCalls, firstBlend.rasterCalls + 1);
    EXPECT_EQ(on.rasterApplies, off.rasterApplies + 1);
    EXPECT_EQ(on.rasterCalls, off.rasterCalls + 1);
    // Blending is no part of the fixed-function block either: it is not even rebuilt.
    EXPECT_EQ(on.fixedFills, firstBlend.fixedFills);
    // Red drawn over by red, then blue added.
    const qm::test::Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(16, 32)[0], 255);
    EXPECT_EQ(frame.At(16, 32)[2], 255);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// A clear sets its own scissor and write masks; the next draw's are those of its states again.
TEST_F(GlDeviceRepeatTest, AClearBetweenDrawsLeavesTheDrawsMasksAndScissor)
{
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Red writes off and the scissor around the quad's lower quarter.
    m_device->SetRenderState(d3d::RS_COLORWRITEENABLE, 0xE);
    m_device->SetScissorRect(d3d::Rect{0, 48, 32, 64});
    m_device->SetRenderState(d3d::RS_SCISSORTESTENABLE, 1);
    m_device->SetRenderState(d3d::RS_ZWRITEENABLE, 0);
    Draw();
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The same states as before the clear: red still masked off.
    Draw();
    m_device->SetTexture(0, m_blue);
    m_device->SetRenderState(d3d::RS_COLORWRITEENABLE, 0xF);
    Draw();
    m_device->EndScene();
    const qm::test::Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(16, 56)[0], 0);
    EXPECT_EQ(frame.At(16, 56)[2], 255);
    EXPECT_EQ(frame.At(16, 16)[2], 0);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_FALSE);
}

// OpenGL dithers unless told not to; the device keeps Direct3D's default (off) and follows the state.
TEST_F(GlDeviceRepeatTest, DitheringFollowsItsRenderState)
{
    glEnable(GL_DITHER);
    Frame();
    EXPECT_FALSE(glIsEnabled(GL_DITHER));
    m_device->SetRenderState(d3d::RS_DITHERENABLE, 1);
    Frame();
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    m_device->SetRenderState(d3d::RS_DITHERENABLE, 0);
    Frame();
    EXPECT_FALSE(glIsEnabled(GL_DITHER));
}

TEST_F(GlDeviceRepeatTest, ASurfaceReadBetweenDrawsLeavesTheSampledTextureBound)
{
    // A rendered texture read back on the device's thread binds it for the copy.
    d3d::Texture* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, d3d::USAGE_RENDERTARGET, d3d::FMT_A8R8G8B8, d3d::POOL_DEFAULT,
                                      &target),
              d3d::kOk);
    d3d::Surface* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), d3d::kOk);
    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(0, &back), d3d::kOk);
    m_device->SetRenderTarget(0, surface);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    m_device->SetRenderTarget(0, back);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    Draw();
    d3d::LockedRect locked;
    ASSERT_EQ(surface->LockRect(locked, nullptr, d3d::LOCK_READONLY), d3d::kOk);
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits) & 0x00FFFFFFu, 0x0000FF00u);
    surface->UnlockRect();
    // The quad moved right and drawn again with the texture the device believes bound.
    d3d::Matrix moved = Identity();
    moved.m[3][0] = 1.0f;
    m_device->SetTransform(d3d::TransformWorldMatrix(0), moved);
    Draw();
    m_device->EndScene();
    const qm::test::Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(48, 32)[0], 255);
    EXPECT_EQ(frame.At(48, 32)[1], 0);
    back->Release();
    surface->Release();
    target->Release();
}

// Shapes of one vertex layout each hold a declaration of their own: switching between them keeps
// the program, while a declaration of another layout still has it chosen again.
TEST_F(GlDeviceRepeatTest, AnotherDeclarationOfTheSameLayoutKeepsTheProgram)
{
    // Position (three floats) and one coordinate set (two floats), as kSceneFvf; then position only.
    const d3d::VertexElement textured[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}, d3d::kDeclarationEnd};
    const d3d::VertexElement bare[] = {{0, 0, 2, 0, 0, 0}, d3d::kDeclarationEnd};
    d3d::VertexDeclaration* first = nullptr;
    d3d::VertexDeclaration* second = nullptr;
    d3d::VertexDeclaration* other = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(textured, &first), d3d::kOk);
    ASSERT_EQ(m_device->CreateVertexDeclaration(textured, &second), d3d::kOk);
    ASSERT_EQ(m_device->CreateVertexDeclaration(bare, &other), d3d::kOk);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetVertexDeclaration(first);
    Draw();
    const d3d::GlDeviceStats afterFirst = m_device->GetStats();
    m_device->SetVertexDeclaration(second);
    Draw();
    const d3d::GlDeviceStats afterSecond = m_device->GetStats();
    m_device->SetVertexDeclaration(other);
    Draw();
    const d3d::GlDeviceStats afterOther = m_device->GetStats();
    // Back to the textured layout, with the blue texture: the coordinates reach the program again.
    m_device->SetTexture(0, m_blue);
    m_device->SetVertexDeclaration(second);
    Draw();
    m_device->EndScene();
    const d3d::GlDeviceStats last = m_device->GetStats();
    EXPECT_EQ(afterSecond.draws, afterFirst.draws + 1);
    EXPECT_EQ(afterSecond.programSelections, afterFirst.programSelections);
    EXPECT_EQ(afterOther.programSelections, afterSecond.programSelections + 1);
    EXPECT_EQ(last.programSelections, afterOther.programSelections + 1);
    const qm::test::Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(16, 32)[0], 0);
    EXPECT_EQ(frame.At(16, 32)[2], 255);
    m_device->SetVertexDeclaration(nullptr);
    for (d3d::VertexDeclaration* declaration : {first, second, other})
    {
        declaration->Release();
    }
}

// A render state that the fixed-function block holds still has it rebuilt and reaches the picture.
TEST_F(GlDeviceRepeatTest, ATextureFactorChangeRebuildsTheFixedBlock)
{
    m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_TFACTOR);
    m_device->SetRenderState(d3d::RS_TEXTUREFACTOR, 0xFFFF0000);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(d3d::RS_ZENABLE, 0);
    Draw();
    const d3d::GlDeviceStats red = m_device->GetStats();
    m_device->SetRenderState(d3d::RS_TEXTUREFACTOR, 0xFF0000FF);
    Draw();
    m_device->EndScene();
    const d3d::GlDeviceStats blue = m_device->GetStats();
    EXPECT_EQ(blue.fixedFills, red.fixedFills + 1);
    EXPECT_EQ(blue.fixedUploads, red.fixedUploads + 1);
    const qm::test::Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(16, 32)[0], 0);
    EXPECT_EQ(frame.At(16, 32)[2], 255);
}

// The target's texels are read back from OpenGL only when it was drawn into since the last read:
// a draw after a read must mark it again, though the draws before it had marked it already.
TEST_F(GlDeviceRepeatTest, ADrawAfterAReadBackIsReadBackToo)
{
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(d3d::RS_ZENABLE, 0);
    Draw();
    Draw();
    m_device->EndScene();
    const qm::test::Image red = ReadBackBuffer();
    EXPECT_EQ(red.At(16, 32)[0], 255);
    EXPECT_EQ(red.At(16, 32)[2], 0);
    ASSERT_EQ(m_device->BeginScene(), d3d::kOk);
    m_device->SetTexture(0, m_blue);
    Draw();
    m_device->EndScene();
    const qm::test::Image blue = ReadBackBuffer();
    EXPECT_EQ(blue.At(16, 32)[0], 0);
    EXPECT_EQ(blue.At(16, 32)[2], 255);
}

} // namespace
