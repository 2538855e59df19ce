// Translated programs on the OpenGL device: blobs written with the D3DX blob writer from GLSL in
// the translator's conventions. A pixel program shows a register's constant; a program pair draws
// the same picture as the fixed-function pipeline; programs meet the fixed-function other stage;
// bytecode, broken blobs and GLSL that does not compile are refused.
#include "platform/d3d9/D3D9States.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/ShaderBlob.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace d3d = plat::d3d9;
namespace d3dx = plat::d3dx;
using qm::test::Image;

namespace
{

std::vector<uint32_t> Words(const d3dx::ShaderBlob& blob)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(d3dx::WriteShaderBlob(blob, bytes, &error)) << error;
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

d3dx::BlobConstant FloatConstant(const char* name, uint16_t reg, uint16_t count, uint32_t offset,
                                 const char* glsl)
{
    d3dx::BlobConstant c;
    c.name = name;
    c.registerSet = d3dx::RegisterSet::Float4;
    c.registerIndex = reg;
    c.registerCount = count;
    c.parameterClass = count > 1 ? d3dx::ParameterClass::MatrixColumns : d3dx::ParameterClass::Vector;
    c.rows = count > 1 ? 4 : 1;
    c.columns = 4;
    c.bytes = 16u * count;
    c.blockOffset = offset;
    c.glslName = glsl;
    return c;
}

d3dx::BlobSemantic Semantic(d3dx::SemanticDirection direction, d3dx::SemanticUsage usage, uint8_t index,
                            uint8_t location, const char* name)
{
    d3dx::BlobSemantic s;
    s.direction = direction;
    s.usage = usage;
    s.usageIndex = index;
    s.location = location;
    s.glslName = name;
    return s;
}

// A pixel program that writes the constant "tint" (register c3) times COLOR0.
d3dx::ShaderBlob TintPixelProgram()
{
    d3dx::ShaderBlob blob;
    blob.stage = d3dx::ShaderStage::Pixel;
    blob.profile = d3dx::ShaderProfile::ps_3_0;
    blob.blockName = "PixelConstants";
    blob.blockSize = 16;
    blob.constants.push_back(FloatConstant("tint", 3, 1, 0, "tint"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Input, d3dx::SemanticUsage::Color, 0, 0, "qm_COLOR0"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Output, d3dx::SemanticUsage::Color, 0, 0, "qm_Target0"));
    blob.glsl = R"(#version 330 core
layout(std140) uniform PixelConstants
{
    vec4 tint;
};
uniform vec4 qm_AlphaTest;
in vec4 qm_COLOR0;
layout(location = 0) out vec4 qm_Target0;
void main()
{
    qm_Target0 = tint * qm_COLOR0;
    if (qm_AlphaTest.x == 7.0 && !(qm_Target0.a >= qm_AlphaTest.y))
        discard;
}
)";
    return blob;
}

// mul(position, transform) with the matrix in c0..c3 (column-major), colour and one coordinate set passed on.
d3dx::ShaderBlob TransformVertexProgram()
{
    d3dx::ShaderBlob blob;
    blob.stage = d3dx::ShaderStage::Vertex;
    blob.profile = d3dx::ShaderProfile::vs_3_0;
    blob.blockName = "VertexConstants";
    blob.blockSize = 64;
    blob.constants.push_back(FloatConstant("transform", 0, 4, 0, "transform"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Input, d3dx::SemanticUsage::Position, 0, 0, "in_POSITION0"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Input, d3dx::SemanticUsage::Color, 0, 1, "in_COLOR0"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Input, d3dx::SemanticUsage::TexCoord, 0, 2, "in_TEXCOORD0"));
    blob.semantics.push_back(Semantic(d3dx::SemanticDirection::Output, d3dx::SemanticUsage::Position, 0,
                                      d3dx::kBuiltInLocation, "gl_Position"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Output, d3dx::SemanticUsage::Color, 0, 0, "qm_COLOR0"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Output, d3dx::SemanticUsage::TexCoord, 0, 1, "qm_TEXCOORD0"));
    blob.glsl = R"(#version 330 core
layout(std140) uniform VertexConstants
{
    mat4 transform;
};
uniform vec4 qm_ClipAdjust;
layout(location = 0) in vec4 in_POSITION0;
layout(location = 1) in vec4 in_COLOR0;
layout(location = 2) in vec4 in_TEXCOORD0;
out vec4 qm_COLOR0;
out vec4 qm_TEXCOORD0;
void main()
{
    gl_Position = in_POSITION0 * transform;
    qm_COLOR0 = in_COLOR0;
    qm_TEXCOORD0 = in_TEXCOORD0;
    gl_Position.xy += qm_ClipAdjust.xy * gl_Position.w;
}
)";
    return blob;
}

// tex2D(base, uv) * colour with the sampler on s1.
d3dx::ShaderBlob TexturePixelProgram()
{
    d3dx::ShaderBlob blob;
    blob.stage = d3dx::ShaderStage::Pixel;
    blob.profile = d3dx::ShaderProfile::ps_2_0;
    d3dx::BlobConstant sampler;
    sampler.name = "base";
    sampler.registerSet = d3dx::RegisterSet::Sampler;
    sampler.registerIndex = 1;
    sampler.registerCount = 1;
    sampler.parameterClass = d3dx::ParameterClass::Object;
    sampler.type = d3dx::ParameterType::Sampler2D;
    sampler.bytes = 4;
    sampler.glslName = "ps_base";
    blob.constants.push_back(sampler);
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Input, d3dx::SemanticUsage::Color, 0, 0, "qm_COLOR0"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Input, d3dx::SemanticUsage::TexCoord, 0, 1, "qm_TEXCOORD0"));
    blob.semantics.push_back(
        Semantic(d3dx::SemanticDirection::Output, d3dx::SemanticUsage::Color, 0, 0, "qm_Target0"));
    blob.glsl = R"(#version 330 core
uniform sampler2D ps_base;
in vec4 qm_COLOR0;
in vec4 qm_TEXCOORD0;
layout(location = 0) out vec4 qm_Target0;
void main()
{
    qm_Target0 = texture(ps_base, qm_TEXCOORD0.xy) * qm_COLOR0;
}
)";
    return blob;
}

class GlProgramTest : public qm::test::GlDeviceFixture
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::SetUp();
        ASSERT_TRUE(CreateDevice());
        m_device->SetRenderState(22, 1);
        m_device->SetRenderState(7, 0);
        m_device->SetRenderState(137, 0); // no lighting: vertex colours pass
    }

    struct Vertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    static constexpr uint32_t kFvf = d3d::FVF_XYZ | d3d::FVF_DIFFUSE | d3d::FVF_TEX1;

    // A triangle over the left part of the frame and a quad on the right, coloured per vertex.
    void DrawScene()
    {
        const Vertex vertices[9] = {
            {-1.0f, 1.0f, 0.5f, 0xFFFF0000, 0, 0},  {0.0f, 1.0f, 0.5f, 0xFF00FF00, 1, 0},
            {-1.0f, -1.0f, 0.5f, 0xFF0000FF, 0, 1}, {0.2f, 0.8f, 0.5f, 0xFFFFFFFF, 0, 0},
            {0.9f, 0.8f, 0.5f, 0xFFFFFFFF, 1, 0},   {0.2f, -0.8f, 0.5f, 0xFFFFFFFF, 0, 1},
            {0.9f, 0.8f, 0.5f, 0xFFFFFFFF, 1, 0},   {0.9f, -0.8f, 0.5f, 0xFFFFFFFF, 1, 1},
            {0.2f, -0.8f, 0.5f, 0xFFFFFFFF, 0, 1}};
        DrawVertices(vertices, 9, d3d::PT_TRIANGLELIST, 3, 0xFF202020);
    }

    // The vertices in a managed buffer bound as stream 0 (the caller releases it); null on failure.
    d3d::VertexBuffer* BindVertices(const Vertex* vertices, size_t count)
    {
        d3d::VertexBuffer* buffer = nullptr;
        const auto bytes = static_cast<uint32_t>(count * sizeof(Vertex));
        EXPECT_EQ(m_device->CreateVertexBuffer(bytes, 0, kFvf, d3d::POOL_MANAGED, &buffer), d3d::kOk);
        if (buffer == nullptr)
            return nullptr;
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices, bytes);
        buffer->Unlock();
        m_device->SetFVF(kFvf);
        m_device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        return buffer;
    }

    // One scene: a clear to `clear`, then the vertices drawn as `primitives` of `type`.
    void DrawVertices(const Vertex* vertices, size_t count, d3d::PrimitiveType type, uint32_t primitives,
                      uint32_t clear)
    {
        d3d::VertexBuffer* buffer = BindVertices(vertices, count);
        ASSERT_NE(buffer, nullptr);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, clear, 1.0f, 0);
        EXPECT_EQ(m_device->DrawPrimitive(type, 0, primitives), d3d::kOk) << m_device->GetLastShaderLog();
        m_device->EndScene();
        m_device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    d3d::Texture* Checker()
    {
        d3d::Texture* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture),
                  d3d::kOk);
        d3d::LockedRect locked;
        texture->LockRect(0, locked, nullptr, 0);
        for (int y = 0; y < 4; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            for (int x = 0; x < 4; ++x)
            {
                row[x] = ((x + y) % 2) != 0 ? 0xFFFFFFFF : 0xFF406080;
            }
        }
        texture->UnlockRect(0);
        return texture;
    }
};

TEST_F(GlProgramTest, PixelProgramShowsTheConstantOfItsRegister)
{
    const std::vector<uint32_t> code = Words(TintPixelProgram());
    d3d::PixelShader* shader = nullptr;
    ASSERT_EQ(m_device->CreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader), d3d::kOk)
        << m_device->GetLastShaderLog();
    m_device->SetPixelShader(shader);
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float other[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_device->SetPixelShaderConstantF(2, other, 1);
    m_device->SetPixelShaderConstantF(3, tint, 1);
    DrawScene();
    const Image frame = ReadBackBuffer();
    // The quad is white, so the tint shows unchanged.
    EXPECT_NEAR(frame.At(48, 32)[0], 64, 1);
    EXPECT_NEAR(frame.At(48, 32)[1], 128, 1);
    EXPECT_NEAR(frame.At(48, 32)[2], 191, 1);
    m_device->SetPixelShader(nullptr);
    shader->Release();
}

TEST_F(GlProgramTest, AlphaTestAppliesToAPixelProgramsOutput)
{
    const std::vector<uint32_t> code = Words(TintPixelProgram());
    d3d::PixelShader* shader = nullptr;
    ASSERT_EQ(m_device->CreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader),
              d3d::kOk);
    m_device->SetPixelShader(shader);
    const float tint[4] = {1.0f, 1.0f, 1.0f, 0.25f};
    m_device->SetPixelShaderConstantF(3, tint, 1);
    m_device->SetRenderState(15, 1);
    m_device->SetRenderState(25, 7);
    m_device->SetRenderState(24, 0x80);
    DrawScene();
    EXPECT_EQ(ReadBackBuffer().At(48, 32)[0], 0x20) << "alpha 0.25 fails GREATEREQUAL 0x80";
    m_device->SetPixelShader(nullptr);
    shader->Release();
}

TEST_F(GlProgramTest, ProgramPairDrawsTheFixedFunctionPicture)
{
    d3d::Texture* texture = Checker();
    m_device->SetTexture(1, texture);
    m_device->SetTexture(0, texture);
    // Fixed function: texture times diffuse through stage 0 (coordinates from set 0).
    m_device->SetRenderState(137, 0);
    DrawScene();
    const Image fixedFrame = ReadBackBuffer();

    const std::vector<uint32_t> vertexCode = Words(TransformVertexProgram());
    const std::vector<uint32_t> pixelCode = Words(TexturePixelProgram());
    d3d::VertexShader* vertex = nullptr;
    d3d::PixelShader* pixel = nullptr;
    ASSERT_EQ(
        m_device->CreateVertexShader(vertexCode.data(), static_cast<uint32_t>(vertexCode.size()), &vertex),
        d3d::kOk)
        << m_device->GetLastShaderLog();
    ASSERT_EQ(m_device->CreatePixelShader(pixelCode.data(), static_cast<uint32_t>(pixelCode.size()), &pixel),
              d3d::kOk)
        << m_device->GetLastShaderLog();
    m_device->SetVertexShader(vertex);
    m_device->SetPixelShader(pixel);
    // Identity transform: registers are the matrix's columns.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m_device->SetVertexShaderConstantF(0, identity, 4);
    DrawScene();
    const Image programFrame = ReadBackBuffer();
    EXPECT_TRUE(qm::test::ImagesMatch(fixedFrame, programFrame));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/platform/d3d9/golden"), "program_pair",
                                        programFrame));

    // A vertex program with the fixed-function pixel stage, and the other way round.
    m_device->SetPixelShader(nullptr);
    DrawScene();
    EXPECT_TRUE(qm::test::ImagesMatch(fixedFrame, ReadBackBuffer()));
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(pixel);
    DrawScene();
    EXPECT_TRUE(qm::test::ImagesMatch(fixedFrame, ReadBackBuffer()));

    // A translation by half the frame moves the picture right by 32 pixels.
    m_device->SetVertexShader(vertex);
    const float moved[16] = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m_device->SetVertexShaderConstantF(0, moved, 4);
    DrawScene();
    const Image movedFrame = ReadBackBuffer();
    EXPECT_EQ(movedFrame.At(20, 32)[0], fixedFrame.At(4, 32)[0]);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(0, nullptr);
    m_device->SetTexture(1, nullptr);
    vertex->Release();
    pixel->Release();
    texture->Release();
}

// Two program pairs of one vertex program alternating between draws, as hued and unhued sprites
// do. Each draw shows its own pair's picture; once both are made, the device finds each among its
// recent choices (no key built, nothing linked). A pixel program released and another made, perhaps
// at the freed one's address, a cleared program cache, and a changed stage state or texture kind
// that picks the fixed-function stage each give the new draw its own program, never a remembered
// one.
TEST_F(GlProgramTest, AlternatingProgramPairsEachDrawTheirOwnPicture)
{
    d3d::Texture* texture = Checker();
    m_device->SetTexture(0, texture);
    m_device->SetTexture(1, texture);
    const std::vector<uint32_t> vertexCode = Words(TransformVertexProgram());
    const std::vector<uint32_t> tintCode = Words(TintPixelProgram());
    d3dx::ShaderBlob swapped = TintPixelProgram();
    const std::string product = "tint * qm_COLOR0";
    swapped.glsl.replace(swapped.glsl.find(product), product.size(), "tint.bgra * qm_COLOR0");
    const std::vector<uint32_t> swappedCode = Words(swapped);
    const std::vector<uint32_t> textureCode = Words(TexturePixelProgram());
    d3d::VertexShader* vertex = nullptr;
    d3d::PixelShader* tint = nullptr;
    d3d::PixelShader* textured = nullptr;
    ASSERT_EQ(
        m_device->CreateVertexShader(vertexCode.data(), static_cast<uint32_t>(vertexCode.size()), &vertex),
        d3d::kOk);
    ASSERT_EQ(m_device->CreatePixelShader(tintCode.data(), static_cast<uint32_t>(tintCode.size()), &tint),
              d3d::kOk);
    ASSERT_EQ(
        m_device->CreatePixelShader(textureCode.data(), static_cast<uint32_t>(textureCode.size()), &textured),
        d3d::kOk);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float red[4] = {1, 0, 0, 1};
    m_device->SetVertexShaderConstantF(0, identity, 4);
    m_device->SetPixelShaderConstantF(3, red, 1);
    m_device->SetVertexShader(vertex);

    // The pictures of each pair drawn alone.
    m_device->SetPixelShader(textured);
    DrawScene();
    const Image texturedFrame = ReadBackBuffer();
    m_device->SetPixelShader(tint);
    DrawScene();
    const Image tintFrame = ReadBackBuffer();
    ASSERT_FALSE(qm::test::ImagesMatch(texturedFrame, tintFrame, {2, 0.0}));
    // The right quad is white: the tint shows as it is.
    EXPECT_EQ(tintFrame.At(48, 32)[0], 255);
    EXPECT_EQ(tintFrame.At(48, 32)[2], 0);

    const d3d::GlDeviceStats before = m_device->GetStats();
    for (int round = 0; round < 4; ++round)
    {
        const bool tinted = round % 2 == 0;
        m_device->SetPixelShader(tinted ? tint : textured);
        DrawScene();
        EXPECT_TRUE(qm::test::ImagesMatch(tinted ? tintFrame : texturedFrame, ReadBackBuffer(), {0, 0.0}))
            << "round " << round;
    }
    const d3d::GlDeviceStats alternated = m_device->GetStats();
    EXPECT_EQ(alternated.programsLinked, before.programsLinked);
    EXPECT_EQ(alternated.programSelections, before.programSelections + 4);
    EXPECT_EQ(alternated.recentProgramHits, before.recentProgramHits + 4);

    // The tint program released while the textured pair is set, and another made in its place.
    m_device->SetPixelShader(textured);
    tint->Release();
    d3d::PixelShader* other = nullptr;
    ASSERT_EQ(
        m_device->CreatePixelShader(swappedCode.data(), static_cast<uint32_t>(swappedCode.size()), &other),
        d3d::kOk);
    for (int round = 0; round < 2; ++round)
    {
        m_device->SetPixelShader(other);
        DrawScene();
        const Image frame = ReadBackBuffer();
        EXPECT_EQ(frame.At(48, 32)[0], 0) << "round " << round;
        EXPECT_EQ(frame.At(48, 32)[2], 255) << "round " << round;
        m_device->SetPixelShader(textured);
        DrawScene();
        EXPECT_TRUE(qm::test::ImagesMatch(texturedFrame, ReadBackBuffer(), {0, 0.0})) << "round " << round;
    }
    EXPECT_EQ(m_device->GetStats().programsLinked, alternated.programsLinked + 1);

    // A cleared cache: both pairs are made again, and still draw their own pictures.
    m_device->ClearProgramCache();
    const d3d::GlDeviceStats cleared = m_device->GetStats();
    m_device->SetPixelShader(other);
    DrawScene();
    EXPECT_EQ(ReadBackBuffer().At(48, 32)[2], 255);
    m_device->SetPixelShader(textured);
    DrawScene();
    EXPECT_TRUE(qm::test::ImagesMatch(texturedFrame, ReadBackBuffer(), {0, 0.0}));
    EXPECT_EQ(m_device->GetStats().programsLinked, cleared.programsLinked + 2);
    EXPECT_EQ(m_device->GetStats().recentProgramHits, cleared.recentProgramHits);

    // The vertex program with the fixed-function pixel stage (texture times colour), alternating
    // with the textured pair; then stage 0 selects the colour alone, between two draws of the pair.
    m_device->SetPixelShader(nullptr);
    DrawScene();
    const Image stageFrame = ReadBackBuffer();
    m_device->SetPixelShader(textured);
    DrawScene();
    // Stage 0's texture taken away and given back, as a pass turning unused stages off does: the
    // pixel program keeps its recent choice.
    const d3d::GlDeviceStats kept = m_device->GetStats();
    m_device->SetTexture(0, nullptr);
    m_device->SetTexture(0, texture);
    DrawScene();
    EXPECT_TRUE(qm::test::ImagesMatch(texturedFrame, ReadBackBuffer(), {0, 0.0}));
    EXPECT_EQ(m_device->GetStats().recentProgramHits, kept.recentProgramHits + 1);
    // Without it the fixed-function stage is chosen again, and shows no checker.
    m_device->SetTexture(0, nullptr);
    m_device->SetPixelShader(nullptr);
    const d3d::GlDeviceStats bare = m_device->GetStats();
    DrawScene();
    const Image bareFrame = ReadBackBuffer();
    EXPECT_EQ(m_device->GetStats().recentProgramHits, bare.recentProgramHits);
    bool checkered = false;
    for (int x = 40; x < 58; x += 3)
    {
        checkered = checkered || stageFrame.At(x, 32)[0] != stageFrame.At(40, 32)[0];
        EXPECT_EQ(bareFrame.At(x, 32)[0], bareFrame.At(40, 32)[0]) << "x " << x;
    }
    EXPECT_TRUE(checkered);
    m_device->SetTexture(0, texture);
    m_device->SetPixelShader(textured);
    DrawScene();
    m_device->SetTextureStageState(0, d3d::TSS_COLOROP, 3); // SELECTARG2: the diffuse colour
    DrawScene();
    EXPECT_TRUE(qm::test::ImagesMatch(texturedFrame, ReadBackBuffer(), {0, 0.0}));
    m_device->SetPixelShader(nullptr);
    DrawScene();
    const Image colourFrame = ReadBackBuffer();
    EXPECT_FALSE(qm::test::ImagesMatch(stageFrame, colourFrame, {2, 0.0}));
    for (int x = 40; x < 58; x += 3)
    {
        EXPECT_EQ(colourFrame.At(x, 32)[0], 255) << "x " << x;
        EXPECT_EQ(colourFrame.At(x, 32)[1], 255) << "x " << x;
    }

    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(0, nullptr);
    m_device->SetTexture(1, nullptr);
    vertex->Release();
    textured->Release();
    other->Release();
    texture->Release();
}

// Each interface or world made again creates its shaders anew, with new ids: the programs linked
// with the released ones must go, or every log-in leaves its programs behind.
TEST_F(GlProgramTest, ProgramsOfReleasedShadersAreDropped)
{
    const std::vector<uint32_t> code = Words(TintPixelProgram());
    DrawScene();
    const size_t fixedOnly = m_device->GetCachedProgramCount();
    std::vector<size_t> whileHeld;
    for (int round = 0; round < 3; ++round)
    {
        d3d::PixelShader* shader = nullptr;
        ASSERT_EQ(m_device->CreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader),
                  d3d::kOk);
        m_device->SetPixelShader(shader);
        const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        m_device->SetPixelShaderConstantF(3, tint, 1);
        DrawScene();
        EXPECT_NEAR(ReadBackBuffer().At(48, 32)[1], 128, 1) << "round " << round;
        whileHeld.push_back(m_device->GetCachedProgramCount());
        m_device->SetPixelShader(nullptr);
        shader->Release();
        // The fixed-function draw after the release is where the device lets its programs go.
        DrawScene();
        EXPECT_EQ(m_device->GetCachedProgramCount(), fixedOnly) << "round " << round;
    }
    EXPECT_GT(whileHeld.front(), fixedOnly);
    EXPECT_EQ(whileHeld.back(), whileHeld.front());
}

TEST_F(GlProgramTest, BytecodeBrokenBlobsAndBadGlslAreRefused)
{
    const uint32_t bytecode[4] = {0xFFFF0200u, 0x0000FFFFu, 0, 0};
    d3d::PixelShader* shader = nullptr;
    EXPECT_EQ(m_device->CreatePixelShader(bytecode, 4, &shader), d3d::kErrorInvalidCall);
    EXPECT_EQ(shader, nullptr);
    EXPECT_NE(m_device->GetLastShaderLog().find("bytecode"), std::string::npos);

    std::vector<uint32_t> code = Words(TintPixelProgram());
    std::vector<uint32_t> cut(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(code.size() / 2));
    EXPECT_EQ(m_device->CreatePixelShader(cut.data(), static_cast<uint32_t>(cut.size()), &shader),
              d3d::kErrorInvalidCall);

    d3d::VertexShader* vertex = nullptr;
    EXPECT_EQ(m_device->CreateVertexShader(code.data(), static_cast<uint32_t>(code.size()), &vertex),
              d3d::kErrorInvalidCall)
        << "a pixel program is not a vertex program";

    d3dx::ShaderBlob outside = TintPixelProgram();
    outside.constants[0].registerIndex = 300;
    code = Words(outside);
    EXPECT_EQ(m_device->CreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader),
              d3d::kErrorInvalidCall);

    d3dx::ShaderBlob broken = TintPixelProgram();
    broken.glsl = "#version 330 core\nvoid main() { undefined_call(); }\n";
    code = Words(broken);
    EXPECT_EQ(m_device->CreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader),
              d3d::kErrorInvalidCall);
    EXPECT_FALSE(m_device->GetLastShaderLog().empty());
}

// HLSL through the D3DX substitute's compiler: the pair draws the fixed-function picture.
std::vector<uint32_t> CompileHlsl(const char* source, const char* profile, std::string& errors)
{
    d3dx::Buffer* code = nullptr;
    d3dx::Buffer* messages = nullptr;
    const d3dx::Result result =
        d3dx::D3DXCompileShader(source, static_cast<uint32_t>(std::strlen(source)), nullptr, nullptr, "main",
                                profile, 0, &code, &messages, nullptr);
    if (messages != nullptr)
    {
        errors.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
        messages->Release();
    }
    std::vector<uint32_t> words;
    if (result == d3dx::kOk && code != nullptr)
    {
        words.resize((code->GetBufferSize() + 3) / 4, 0);
        std::memcpy(words.data(), code->GetBufferPointer(), code->GetBufferSize());
    }
    if (code != nullptr)
    {
        code->Release();
    }
    return words;
}

TEST_F(GlProgramTest, HlslPairDrawsTheFixedFunctionPicture)
{
    d3d::Texture* texture = Checker();
    m_device->SetTexture(0, texture);
    DrawScene();
    const Image fixedFrame = ReadBackBuffer();

    std::string errors;
    const std::vector<uint32_t> vertexCode = CompileHlsl(R"(
float4x4 transform;
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};
Output main(float4 position : POSITION, float4 color : COLOR0, float2 uv : TEXCOORD0)
{
    Output o;
    o.position = mul(position, transform);
    o.color = color;
    o.uv = uv;
    return o;
}
)",
                                                         "vs_2_0", errors);
    ASSERT_FALSE(vertexCode.empty()) << errors;
    const std::vector<uint32_t> pixelCode = CompileHlsl(R"(
sampler2D base : register(s0);
float4 tint : register(c2);
float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(base, uv) * color * tint;
}
)",
                                                        "ps_2_0", errors);
    ASSERT_FALSE(pixelCode.empty()) << errors;
    d3d::VertexShader* vertex = nullptr;
    d3d::PixelShader* pixel = nullptr;
    ASSERT_EQ(
        m_device->CreateVertexShader(vertexCode.data(), static_cast<uint32_t>(vertexCode.size()), &vertex),
        d3d::kOk)
        << m_device->GetLastShaderLog();
    ASSERT_EQ(m_device->CreatePixelShader(pixelCode.data(), static_cast<uint32_t>(pixelCode.size()), &pixel),
              d3d::kOk)
        << m_device->GetLastShaderLog();
    m_device->SetVertexShader(vertex);
    m_device->SetPixelShader(pixel);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    m_device->SetVertexShaderConstantF(0, identity, 4);
    m_device->SetPixelShaderConstantF(2, white, 1);
    DrawScene();
    EXPECT_TRUE(qm::test::ImagesMatch(fixedFrame, ReadBackBuffer()));
    // The register's constant shows: half the red.
    const float halfRed[4] = {0.5f, 1, 1, 1};
    m_device->SetPixelShaderConstantF(2, halfRed, 1);
    DrawScene();
    EXPECT_NEAR(ReadBackBuffer().At(48, 32)[0], fixedFrame.At(48, 32)[0] / 2.0f, 1.5f);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(0, nullptr);
    vertex->Release();
    pixel->Release();
    texture->Release();
}

// A bone palette handed whole to a function, as skinning programs do, in both matrix packings:
// the OpenGL device takes the program and reads each bone from its registers.
TEST_F(GlProgramTest, APaletteOfMatricesHandedToAFunctionReadsItsRegisters)
{
    struct Case
    {
        const char* packing;
        int registersPerBone;
        int rowStride; // register step between rows; 0 for a column-major bone (rows across registers)
    };
    const Case cases[] = {{"", 3, 0}, {"row_major ", 4, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.packing);
        const std::string source = std::string(c.packing) + R"(float4x3 bones[30] : register(c10);
float4 pick : register(c0);
float3 Skin(float4 position, float4x3 palette[30], int index)
{
    return mul(position, palette[index]);
}
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
};
Output main(float4 position : POSITION)
{
    Output o;
    o.position = position;
    o.color = float4(Skin(float4(1, 0, 0, 1), bones, (int)pick.x), 1);
    return o;
}
)";
        std::string errors;
        const std::vector<uint32_t> vertexCode = CompileHlsl(source.c_str(), "vs_3_0", errors);
        ASSERT_FALSE(vertexCode.empty()) << errors;
        const std::vector<uint32_t> pixelCode = CompileHlsl(R"(
float4 main(float4 color : COLOR0) : COLOR
{
    return color;
}
)",
                                                            "ps_3_0", errors);
        ASSERT_FALSE(pixelCode.empty()) << errors;
        d3d::VertexShader* vertex = nullptr;
        d3d::PixelShader* pixel = nullptr;
        ASSERT_EQ(m_device->CreateVertexShader(vertexCode.data(), static_cast<uint32_t>(vertexCode.size()),
                                               &vertex),
                  d3d::kOk)
            << m_device->GetLastShaderLog();
        ASSERT_EQ(
            m_device->CreatePixelShader(pixelCode.data(), static_cast<uint32_t>(pixelCode.size()), &pixel),
            d3d::kOk)
            << m_device->GetLastShaderLog();
        m_device->SetVertexShader(vertex);
        m_device->SetPixelShader(pixel);
        // Every bone register is 1 but bone 2's: the colour is its first row plus its last.
        std::vector<float> palette(static_cast<size_t>(30 * c.registersPerBone * 4), 1.0f);
        const float wanted[3] = {0.25f, 0.5f, 0.75f};
        float* bone = palette.data() + 2 * c.registersPerBone * 4;
        std::fill(bone, bone + c.registersPerBone * 4, 0.0f);
        for (int j = 0; j < 3; ++j)
        {
            if (c.rowStride == 0)
            {
                bone[j * 4 + 0] = wanted[j] - 0.125f; // column j: row 0 in x, row 3 in w
                bone[j * 4 + 3] = 0.125f;
            }
            else
            {
                bone[0 * 4 + j] = wanted[j] - 0.125f; // row 0, then row 3
                bone[3 * 4 + j] = 0.125f;
            }
        }
        m_device->SetVertexShaderConstantF(10, palette.data(),
                                           static_cast<uint32_t>(30 * c.registersPerBone));
        const float pick[4] = {2, 0, 0, 0};
        m_device->SetVertexShaderConstantF(0, pick, 1);
        DrawScene();
        const Image frame = ReadBackBuffer();
        EXPECT_NEAR(frame.At(48, 32)[0], 64, 1);
        EXPECT_NEAR(frame.At(48, 32)[1], 128, 1);
        EXPECT_NEAR(frame.At(48, 32)[2], 191, 1);
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
        vertex->Release();
        pixel->Release();
    }
}

} // namespace

namespace
{

// User clip planes: world space for the fixed-function pipeline (so the view moves the cut), the
// program's own clip space for vertex programs (y up, before the device flips rows).
class GlClipPlaneTest : public GlProgramTest
{
protected:
    void DrawFullScreen()
    {
        // Past the frame on every side, so that a view moving it still covers the frame.
        const Vertex vertices[4] = {{-2.0f, 2.0f, 0.5f, 0xFFFFFFFF, 0, 0},
                                    {2.0f, 2.0f, 0.5f, 0xFFFFFFFF, 1, 0},
                                    {-2.0f, -2.0f, 0.5f, 0xFFFFFFFF, 0, 1},
                                    {2.0f, -2.0f, 0.5f, 0xFFFFFFFF, 1, 1}};
        DrawVertices(vertices, 4, d3d::PT_TRIANGLESTRIP, 2, 0xFF000000);
    }

    // The white area's bounds in the frame: left, top, right, bottom (exclusive).
    std::vector<int> WhiteBounds()
    {
        const Image frame = ReadBackBuffer();
        std::vector<int> bounds{64, 64, 0, 0};
        for (int y = 0; y < 64; ++y)
        {
            for (int x = 0; x < 64; ++x)
            {
                if (frame.At(x, y)[0] > 128)
                {
                    bounds[0] = std::min(bounds[0], x);
                    bounds[1] = std::min(bounds[1], y);
                    bounds[2] = std::max(bounds[2], x + 1);
                    bounds[3] = std::max(bounds[3], y + 1);
                }
            }
        }
        return bounds;
    }
};

TEST_F(GlClipPlaneTest, FixedFunctionPlanesCutInWorldSpace)
{
    d3d::Caps caps;
    ASSERT_EQ(m_device->GetDeviceCaps(caps), d3d::kOk);
    EXPECT_EQ(caps.maxUserClipPlanes, 6u);
    const float keepRight[4] = {1, 0, 0, 0};
    const float keepBelowHalf[4] = {0, -1, 0, -0.5f};
    EXPECT_EQ(m_device->SetClipPlane(6, keepRight), d3d::kErrorInvalidCall);
    ASSERT_EQ(m_device->SetClipPlane(0, keepRight), d3d::kOk);
    ASSERT_EQ(m_device->SetClipPlane(3, keepBelowHalf), d3d::kOk);
    float back[4] = {};
    ASSERT_EQ(m_device->GetClipPlane(3, back), d3d::kOk);
    EXPECT_EQ(back[3], -0.5f);
    // The view moves the world half a clip unit to the right, and the cut with it.
    d3d::Matrix view;
    for (int i = 0; i < 4; ++i)
    {
        view.m[i][i] = 1.0f;
    }
    view.m[3][0] = 0.5f;
    m_device->SetTransform(d3d::TS_VIEW, view);

    struct Case
    {
        uint32_t enabled;
        uint32_t clipping;
        std::vector<int> bounds;
    };
    const Case cases[] = {
        {0, 1, {0, 0, 64, 64}},
        {1, 1, {48, 0, 64, 64}},
        // y below -0.5 in world space: the bottom quarter of the rows.
        {8, 1, {0, 48, 64, 64}},
        {9, 1, {48, 48, 64, 64}},
        // Clipping off turns the planes off.
        {9, 0, {0, 0, 64, 64}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.enabled * 10 + c.clipping);
        m_device->SetRenderState(d3d::RS_CLIPPLANEENABLE, c.enabled);
        m_device->SetRenderState(d3d::RS_CLIPPING, c.clipping);
        DrawFullScreen();
        EXPECT_EQ(WhiteBounds(), c.bounds);
    }
}

TEST_F(GlClipPlaneTest, ProgramPlanesCutInTheProgramsClipSpace)
{
    std::string errors;
    const std::vector<uint32_t> vertexCode = CompileHlsl(R"(
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
};
Output main(float4 position : POSITION, float4 color : COLOR0)
{
    Output o;
    o.position = position;
    o.color = color;
    return o;
}
)",
                                                         "vs_3_0", errors);
    ASSERT_FALSE(vertexCode.empty()) << errors;
    d3d::VertexShader* vertex = nullptr;
    ASSERT_EQ(
        m_device->CreateVertexShader(vertexCode.data(), static_cast<uint32_t>(vertexCode.size()), &vertex),
        d3d::kOk)
        << m_device->GetLastShaderLog();
    m_device->SetVertexShader(vertex);
    m_device->SetTextureStageState(0, d3d::TSS_COLOROP, 3); // SELECTARG2: the diffuse colour
    // A view is no part of a program's clip space.
    d3d::Matrix view;
    for (int i = 0; i < 4; ++i)
    {
        view.m[i][i] = 1.0f;
    }
    view.m[3][0] = 0.5f;
    m_device->SetTransform(d3d::TS_VIEW, view);
    const float keepRight[4] = {1, 0, 0, 0};
    const float keepTop[4] = {0, 1, 0, 0};
    m_device->SetClipPlane(0, keepRight);
    m_device->SetClipPlane(1, keepTop);
    m_device->SetRenderState(d3d::RS_CLIPPLANEENABLE, 3);
    DrawFullScreen();
    EXPECT_EQ(WhiteBounds(), (std::vector<int>{32, 0, 64, 32}));
    // A changed plane reaches the program already linked.
    const float keepLeft[4] = {-1, 0, 0, 0};
    m_device->SetClipPlane(0, keepLeft);
    DrawFullScreen();
    EXPECT_EQ(WhiteBounds(), (std::vector<int>{0, 0, 32, 32}));
    m_device->SetVertexShader(nullptr);
    vertex->Release();
}

} // namespace

namespace
{

// The device fogs what a vertex program feeds the fixed pixel stage, and the colour of pixel
// programs below shader model 3, from the program's fog output or its clip w; shader model 3
// pixel programs fog themselves.
class GlProgramFogTest : public GlClipPlaneTest
{
protected:
    template <class Interface> Interface* Create(const char* source, const char* profile)
    {
        std::string errors;
        const std::vector<uint32_t> code = CompileHlsl(source, profile, errors);
        EXPECT_FALSE(code.empty()) << errors;
        Interface* shader = nullptr;
        d3d::Result result = d3d::kErrorInvalidCall;
        if constexpr (std::is_same_v<Interface, d3d::VertexShader>)
        {
            result = m_device->CreateVertexShader(code.data(), static_cast<uint32_t>(code.size()), &shader);
        }
        else
        {
            result = m_device->CreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader);
        }
        EXPECT_EQ(result, d3d::kOk) << m_device->GetLastShaderLog();
        return shader;
    }
};

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST_F(GlProgramFogTest, ProgramsBelowShaderModelThreeAreFogged)
{
    d3d::VertexShader* vertex = Create<d3d::VertexShader>(R"(
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float fog : FOG;
};
Output main(float4 position : POSITION, float4 color : COLOR0)
{
    Output o;
    o.position = position;
    o.color = color;
    o.fog = 0.25;
    return o;
}
)",
                                                          "vs_2_0");
    const char* passColour = R"(
float4 main(float4 color : COLOR0) : COLOR
{
    return color;
}
)";
    d3d::PixelShader* pixel2 = Create<d3d::PixelShader>(passColour, "ps_2_0");
    d3d::PixelShader* pixel3 = Create<d3d::PixelShader>(passColour, "ps_3_0");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel2, nullptr);
    ASSERT_NE(pixel3, nullptr);
    m_device->SetTextureStageState(0, d3d::TSS_COLOROP, 3); // SELECTARG2: the diffuse colour
    m_device->SetRenderState(d3d::RS_FOGCOLOR, 0xFF0000FF);
    m_device->SetRenderState(d3d::RS_FOGSTART, FloatBits(0.0f));

    struct Case
    {
        const char* name;
        bool vertexProgram;
        d3d::PixelShader* pixel;
        uint32_t fog;
        uint32_t tableMode;
        float end;
        // The share of white left: 1 - fog colour.
        float kept;
    };
    // The quad lies at eye depth 0.5 with the generated vertex stage, at clip w 1 with the program.
    const Case cases[] = {
        {"program fog factor to the fixed pixel stage", true, nullptr, 1, 0, 1, 0.25f},
        {"program clip w to table fog", true, nullptr, 1, 3, 2, 0.5f},
        {"fixed vertex fog to a ps_2_0 program", false, pixel2, 1, 0, 1, 0.5f},
        {"fixed eye depth to table fog after a ps_2_0 program", false, pixel2, 1, 3, 4, 0.875f},
        {"program fog factor after a ps_2_0 program", true, pixel2, 1, 0, 1, 0.25f},
        {"program clip w to table fog after a ps_2_0 program", true, pixel2, 1, 3, 2, 0.5f},
        {"a ps_3_0 program fogs itself", false, pixel3, 1, 0, 1, 1.0f},
        {"fog off", true, pixel2, 0, 0, 1, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_device->SetVertexShader(c.vertexProgram ? vertex : nullptr);
        m_device->SetPixelShader(c.pixel);
        m_device->SetRenderState(d3d::RS_FOGENABLE, c.fog);
        m_device->SetRenderState(d3d::RS_FOGTABLEMODE, c.tableMode);
        m_device->SetRenderState(d3d::RS_FOGVERTEXMODE, 3);
        m_device->SetRenderState(d3d::RS_FOGEND, FloatBits(c.end));
        DrawFullScreen();
        const Image frame = ReadBackBuffer();
        EXPECT_NEAR(frame.At(32, 32)[0], 255.0f * c.kept, 2.0f);
        EXPECT_EQ(frame.At(32, 32)[2], 255);
    }
    // sRGB writes encode a program's output after its fog.
    m_device->SetVertexShader(vertex);
    m_device->SetPixelShader(pixel2);
    m_device->SetRenderState(d3d::RS_FOGENABLE, 0);
    m_device->SetRenderState(d3d::RS_SRGBWRITEENABLE, 1);
    DrawFullScreen();
    EXPECT_NEAR(ReadBackBuffer().At(32, 32)[0], 255, 1);
    m_device->SetRenderState(d3d::RS_FOGENABLE, 1);
    m_device->SetRenderState(d3d::RS_FOGTABLEMODE, 0);
    m_device->SetRenderState(d3d::RS_FOGEND, FloatBits(1.0f));
    DrawFullScreen();
    // A quarter of the white kept, then encoded.
    EXPECT_NEAR(ReadBackBuffer().At(32, 32)[0], 137, 1);
    m_device->SetPixelShader(pixel3);
    m_device->SetRenderState(d3d::RS_FOGENABLE, 0);
    DrawFullScreen();
    EXPECT_NEAR(ReadBackBuffer().At(32, 32)[0], 255, 1);
    m_device->SetRenderState(d3d::RS_SRGBWRITEENABLE, 0);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    vertex->Release();
    pixel2->Release();
    pixel3->Release();
}

} // namespace

namespace
{

d3d::Texture* SolidTexture(d3d::Device* device, uint32_t argb)
{
    d3d::Texture* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), d3d::kOk);
    d3d::LockedRect locked;
    texture->LockRect(0, locked, nullptr, 0);
    for (int y = 0; y < 2; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        row[0] = row[1] = argb;
    }
    texture->UnlockRect(0);
    return texture;
}

// Vertex programs sample through samplers 257.., apart from the pixel stage's.
TEST_F(GlProgramFogTest, VertexProgramsSampleTheirOwnTextures)
{
    d3d::VertexShader* vertex = Create<d3d::VertexShader>(R"(
sampler2D heights : register(s0);
sampler2D tints : register(s1);
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
};
Output main(float4 position : POSITION)
{
    Output o;
    o.position = position;
    o.color = tex2Dlod(heights, float4(0.5, 0.5, 0, 0)) + tex2Dlod(tints, float4(0.5, 0.5, 0, 0));
    return o;
}
)",
                                                          "vs_3_0");
    d3d::PixelShader* pixel = Create<d3d::PixelShader>(R"(
sampler2D base : register(s0);
float4 main(float4 color : COLOR0) : COLOR
{
    return color + tex2D(base, float2(0.5, 0.5)) * 0.5;
}
)",
                                                       "ps_3_0");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    d3d::Texture* red = SolidTexture(m_device, 0xFFFF0000);
    d3d::Texture* green = SolidTexture(m_device, 0xFF00FF00);
    d3d::Texture* blue = SolidTexture(m_device, 0xFF000080);
    m_device->SetVertexShader(vertex);
    m_device->SetPixelShader(pixel);
    EXPECT_EQ(m_device->SetTexture(d3d::kVertexSamplerFirst, red), d3d::kOk);
    EXPECT_EQ(m_device->SetTexture(d3d::kVertexSamplerFirst + 4, red), d3d::kErrorInvalidCall);
    EXPECT_EQ(m_device->SetSamplerState(d3d::kVertexSamplerFirst + 1, d3d::SAMP_MINFILTER, 1), d3d::kOk);
    EXPECT_EQ(m_device->SetSamplerState(256, d3d::SAMP_MINFILTER, 1), d3d::kErrorInvalidCall);
    m_device->SetTexture(0, blue);
    m_device->SetTexture(1, green);
    DrawFullScreen();
    Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(32, 32)[0], 255);
    EXPECT_EQ(frame.At(32, 32)[1], 0);
    EXPECT_NEAR(frame.At(32, 32)[2], 64, 1);
    // The second vertex sampler, not the pixel stage's second texture.
    m_device->SetTexture(d3d::kVertexSamplerFirst + 1, green);
    DrawFullScreen();
    frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(32, 32)[0], 255);
    EXPECT_EQ(frame.At(32, 32)[1], 255);
    m_device->SetTexture(d3d::kVertexSamplerFirst, nullptr);
    m_device->SetTexture(d3d::kVertexSamplerFirst + 1, nullptr);
    m_device->SetTexture(0, nullptr);
    m_device->SetTexture(1, nullptr);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    for (d3d::Unknown* object : std::initializer_list<d3d::Unknown*>{vertex, pixel, red, green, blue})
    {
        object->Release();
    }
}

} // namespace

namespace
{

// Wrapping applies to a vertex program's texture-coordinate outputs by their set number.
TEST_F(GlProgramFogTest, WrappedProgramCoordinatesTakeTheShortWayAcrossTheSeam)
{
    d3d::VertexShader* vertex = Create<d3d::VertexShader>(R"(
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD1;
};
Output main(float4 position : POSITION, float4 color : COLOR0)
{
    Output o;
    o.position = position;
    o.color = color;
    // u runs from 0.875 at the left edge to 0.125 at the right one.
    o.uv = float2(0.5 - position.x * 0.375, 0.5);
    return o;
}
)",
                                                          "vs_2_0");
    d3d::PixelShader* pixel = Create<d3d::PixelShader>(R"(
sampler2D columns : register(s0);
float4 main(float2 uv : TEXCOORD1) : COLOR
{
    return tex2D(columns, uv);
}
)",
                                                       "ps_2_0");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    d3d::Texture* texture = SetSeamColumnsTexture();
    ASSERT_NE(texture, nullptr);
    m_device->SetVertexShader(vertex);
    m_device->SetPixelShader(pixel);
    // A quad over the frame only (DrawFullScreen's reaches past it, which would move the seam).
    const Vertex quad[4] = {{-1.0f, 1.0f, 0.5f, 0xFFFFFFFF, 0, 0},
                            {1.0f, 1.0f, 0.5f, 0xFFFFFFFF, 1, 0},
                            {-1.0f, -1.0f, 0.5f, 0xFFFFFFFF, 0, 1},
                            {1.0f, -1.0f, 0.5f, 0xFFFFFFFF, 1, 1}};
    d3d::VertexBuffer* buffer = BindVertices(quad, 4);
    ASSERT_NE(buffer, nullptr);
    struct Case
    {
        uint32_t state;
        uint32_t value;
        uint32_t left;
        uint32_t right;
    };
    const Case cases[] = {
        {d3d::RS_WRAP0 + 1, 0, kSeamColumns[2], kSeamColumns[1]},
        {d3d::RS_WRAP0 + 1, 1, kSeamColumns[3], kSeamColumns[0]},
        // Set 0's wrapping is not set 1's.
        {d3d::RS_WRAP0, 1, kSeamColumns[2], kSeamColumns[1]},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state * 10 + c.value);
        m_device->SetRenderState(d3d::RS_WRAP0, 0);
        m_device->SetRenderState(d3d::RS_WRAP0 + 1, 0);
        m_device->SetRenderState(c.state, c.value);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk)
            << m_device->GetLastShaderLog();
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        for (const auto& [x, argb] : {std::pair<uint32_t, uint32_t>{16, c.left}, {48, c.right}})
        {
            EXPECT_EQ(frame.At(x, 32)[0], static_cast<uint8_t>(argb >> 16)) << x;
            EXPECT_EQ(frame.At(x, 32)[1], static_cast<uint8_t>(argb >> 8)) << x;
            EXPECT_EQ(frame.At(x, 32)[2], static_cast<uint8_t>(argb)) << x;
        }
    }
    m_device->SetRenderState(d3d::RS_WRAP0 + 1, 0);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetTexture(0, nullptr);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    buffer->Release();
    texture->Release();
    vertex->Release();
    pixel->Release();
}

} // namespace

namespace
{

// Texture reads of the named samplers are wrapped in the decode; nothing else is.
TEST(SrgbReadDecodeTest, WrapsTheReadsOfTheNamedSamplersOnly)
{
    const std::string glsl =
        "#version 330 core\n"
        "#extension GL_ARB_separate_shader_objects : enable\n"
        "uniform sampler2D ps_a;\nuniform sampler2D ps_b;\nuniform sampler2D ps_c[2];\n"
        "in vec4 qm_TEXCOORD0;\n"
        "void main()\n{\n"
        "    vec4 x = texture(ps_a, texture(ps_b, qm_TEXCOORD0.xy).xy);\n"
        "    vec4 y = textureLod ( ps_b , vec2(0.5), 0.0) + texture(ps_c[1], vec2(0.0));\n"
        "    vec4 z = texture(ps_c[0], vec2(0.0));\n"
        "    ivec2 size = textureSize(ps_a, 0);\n"
        "    vec4 my_texture = vec4(0.0);\n"
        "}\n";
    const std::string decoded = d3d::DecodeSrgbReads(glsl, {"ps_b", "ps_c[1]"});
    EXPECT_NE(decoded.find("vec4 x = texture(ps_a, qm_SrgbTexel(texture(ps_b, qm_TEXCOORD0.xy)).xy);"),
              std::string::npos)
        << decoded;
    EXPECT_NE(decoded.find("vec4 y = qm_SrgbTexel(textureLod ( ps_b , vec2(0.5), 0.0)) + "
                           "qm_SrgbTexel(texture(ps_c[1], vec2(0.0)));"),
              std::string::npos)
        << decoded;
    EXPECT_NE(decoded.find("vec4 z = texture(ps_c[0], vec2(0.0));"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("ivec2 size = textureSize(ps_a, 0);"), std::string::npos) << decoded;
    // The functions come once, after the directives and before their first use.
    const size_t functions = decoded.find("vec4 qm_SrgbTexel(vec4 c)");
    ASSERT_NE(functions, std::string::npos);
    EXPECT_EQ(decoded.find("vec4 qm_SrgbTexel(vec4 c)", functions + 1), std::string::npos);
    EXPECT_GT(functions, decoded.find("#extension"));
    EXPECT_LT(functions, decoded.find("uniform sampler2D ps_a;"));
    EXPECT_LT(decoded.find("vec3 qm_SrgbToLinear"), functions);
    // No sampler named, or none read: the text as it was.
    EXPECT_EQ(d3d::DecodeSrgbReads(glsl, {}), glsl);
    EXPECT_EQ(d3d::DecodeSrgbReads(glsl, {"ps_d"}), glsl);
    // Text from a cache file may nest reads deeply: each is wrapped, in one pass.
    std::string deep;
    constexpr int kDepth = 50000;
    for (int i = 0; i < kDepth; ++i)
    {
        deep += "texture(s, ";
    }
    deep += "v" + std::string(kDepth, ')');
    const std::string deepDecoded = d3d::DecodeSrgbReads(deep, {"s"});
    size_t wraps = 0;
    for (size_t at = deepDecoded.find("qm_SrgbTexel(texture("); at != std::string::npos;
         at = deepDecoded.find("qm_SrgbTexel(texture(", at + 1))
    {
        ++wraps;
    }
    EXPECT_EQ(wraps, static_cast<size_t>(kDepth));
    EXPECT_EQ(deepDecoded.size() - deepDecoded.find("v)"), 1 + 2 * static_cast<size_t>(kDepth));
}

// Across a sprite the named coordinate inputs become globals set from the point coordinate before
// the program runs; other inputs stay.
TEST(SrgbReadDecodeTest, SpriteCoordinatesReplaceTheirInputs)
{
    const std::string glsl =
        "#version 330 core\n"
        "in vec4 qm_TEXCOORD0;\n#define qm_w_TEXCOORD0 qm_TEXCOORD0.xy\n"
        "layout(location = 3) in  vec4 qm_TEXCOORD1;\n"
        "in vec4 qm_COLOR0;\n"
        "layout(location = 0) out vec4 qm_Target0;\n"
        "void main()\n{\n    qm_Target0 = qm_COLOR0 + qm_w_TEXCOORD0.xyxy + qm_TEXCOORD1;\n}\n";
    d3d::PixelProgramEnding ending;
    ending.spriteCoords = {"qm_TEXCOORD0", "qm_TEXCOORD1", "qm_TEXCOORD5"};
    const std::string text = d3d::AppendPixelProgramEnding(glsl, ending);
    EXPECT_EQ(text.find("in vec4 qm_TEXCOORD0;"), std::string::npos) << text;
    EXPECT_NE(text.find("\nvec4 qm_TEXCOORD0;\n#define qm_w_TEXCOORD0"), std::string::npos) << text;
    EXPECT_NE(text.find("\nvec4 qm_TEXCOORD1;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("in vec4 qm_COLOR0;"), std::string::npos) << text;
    EXPECT_EQ(text.find("qm_TEXCOORD5"), std::string::npos) << text;
    const size_t setup = text.find("    qm_TEXCOORD0 = vec4(gl_PointCoord, 0.0, 1.0);\n"
                                   "    qm_TEXCOORD1 = vec4(gl_PointCoord, 0.0, 1.0);\n"
                                   "    qm_unfogged();\n");
    EXPECT_NE(setup, std::string::npos) << text;
    EXPECT_GT(setup, text.find("void main()"));
}

// SRGBTEXTURE on a sampler decodes what a translated pixel program reads through it: two grey
// textures, only one of them decoded; alpha is never decoded.
TEST_F(GlProgramFogTest, TranslatedPixelProgramsDecodeTheirSrgbSamplers)
{
    // Reads in the entry point, and through a helper handed the sampler.
    const char* const sources[] = {R"(
sampler2D first : register(s1);
sampler2D second : register(s2);
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float4 a = tex2D(first, uv);
    return float4(a.r, tex2D(second, uv).g, a.a, 1);
}
)",
                                   R"(
sampler2D first : register(s1);
sampler2D second : register(s2);
float4 Read(sampler2D s, float2 uv)
{
    return tex2D(s, uv);
}
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float4 a = Read(first, uv);
    return float4(a.r, Read(second, uv).g, a.a, 1);
}
)"};
    d3d::Texture* grey = SolidTexture(m_device, 0x80808080);
    m_device->SetTexture(1, grey);
    m_device->SetTexture(2, grey);
    for (const char* source : sources)
    {
        d3d::PixelShader* pixel = Create<d3d::PixelShader>(source, "ps_2_0");
        ASSERT_NE(pixel, nullptr);
        m_device->SetPixelShader(pixel);
        struct Case
        {
            uint32_t first;
            uint32_t second;
            uint32_t write;
            int red;
            int green;
        };
        const Case cases[] = {
            {0, 0, 0, 128, 128},
            {1, 0, 0, 55, 128},
            {0, 1, 0, 128, 55},
            {1, 1, 0, 55, 55},
            // Decoded on reading, encoded on writing: the grey again.
            {1, 0, 1, 128, 188},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(source);
            SCOPED_TRACE(c.first * 100 + c.second * 10 + c.write);
            m_device->SetSamplerState(1, d3d::SAMP_SRGBTEXTURE, c.first);
            m_device->SetSamplerState(2, d3d::SAMP_SRGBTEXTURE, c.second);
            m_device->SetRenderState(d3d::RS_SRGBWRITEENABLE, c.write);
            DrawFullScreen();
            const Image frame = ReadBackBuffer();
            EXPECT_NEAR(frame.At(32, 32)[0], c.red, 1);
            EXPECT_NEAR(frame.At(32, 32)[1], c.green, 1);
            // Alpha 0x80 shown in blue, linear whatever the sampler says (encoded when writes are).
            EXPECT_NEAR(frame.At(32, 32)[2], c.write != 0 ? 188 : 128, 1);
        }
        m_device->SetSamplerState(1, d3d::SAMP_SRGBTEXTURE, 0);
        m_device->SetSamplerState(2, d3d::SAMP_SRGBTEXTURE, 0);
        m_device->SetRenderState(d3d::RS_SRGBWRITEENABLE, 0);
        m_device->SetPixelShader(nullptr);
        pixel->Release();
    }
    m_device->SetTexture(1, nullptr);
    m_device->SetTexture(2, nullptr);
    grey->Release();
}

// A vertex program's own samplers decode sRGB by their own SRGBTEXTURE state, with or without the
// wrapping geometry stage behind it.
TEST_F(GlProgramFogTest, VertexProgramSamplersDecodeSrgbByTheirOwnState)
{
    d3d::VertexShader* vertex = Create<d3d::VertexShader>(R"(
sampler2D heights : register(s1);
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};
Output main(float4 position : POSITION)
{
    Output o;
    o.position = position;
    o.color = tex2Dlod(heights, float4(0.5, 0.5, 0, 0));
    o.uv = position.xy;
    return o;
}
)",
                                                          "vs_3_0");
    ASSERT_NE(vertex, nullptr);
    d3d::Texture* grey = SolidTexture(m_device, 0xFF808080);
    m_device->SetVertexShader(vertex);
    m_device->SetTexture(d3d::kVertexSamplerFirst + 1, grey);
    m_device->SetTextureStageState(0, d3d::TSS_COLOROP, 3); // SELECTARG2: the diffuse colour
    struct Case
    {
        uint32_t sampler; // the sampler whose SRGBTEXTURE is set
        uint32_t wrap;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 128},
        {d3d::kVertexSamplerFirst + 1, 0, 55},
        {d3d::kVertexSamplerFirst + 1, 1, 55},
        {d3d::kVertexSamplerFirst, 0, 128},
        {1, 0, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sampler * 10 + c.wrap);
        for (uint32_t sampler : {0u, 1u, d3d::kVertexSamplerFirst, d3d::kVertexSamplerFirst + 1})
        {
            m_device->SetSamplerState(sampler, d3d::SAMP_SRGBTEXTURE, 0);
        }
        if (c.sampler != 0)
        {
            m_device->SetSamplerState(c.sampler, d3d::SAMP_SRGBTEXTURE, 1);
        }
        m_device->SetRenderState(d3d::RS_WRAP0, c.wrap);
        DrawFullScreen();
        EXPECT_NEAR(ReadBackBuffer().At(32, 32)[0], c.expected, 1);
    }
    m_device->SetSamplerState(d3d::kVertexSamplerFirst + 1, d3d::SAMP_SRGBTEXTURE, 0);
    m_device->SetRenderState(d3d::RS_WRAP0, 0);
    m_device->SetTexture(d3d::kVertexSamplerFirst + 1, nullptr);
    m_device->SetVertexShader(nullptr);
    vertex->Release();
    grey->Release();
}

// A vertex program gives each point its size by PSIZE (within POINTSIZE_MIN and _MAX); without
// one the state's size holds. Sprites span the texture from the top left, read by the fixed pixel
// stage or by a translated program's texture coordinates.
TEST_F(GlProgramFogTest, VertexProgramsSizePointsAndSpritesSpanTheirTexture)
{
    d3d::VertexShader* sized = Create<d3d::VertexShader>(R"(
float4 size : register(c0);
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
    float size : PSIZE;
};
Output main(float4 position : POSITION, float4 color : COLOR0)
{
    Output o;
    o.position = position;
    o.color = color;
    o.uv = float2(0.25, 0.25);
    o.size = size.x;
    return o;
}
)",
                                                         "vs_2_0");
    d3d::VertexShader* unsized = Create<d3d::VertexShader>(R"(
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};
Output main(float4 position : POSITION, float4 color : COLOR0)
{
    Output o;
    o.position = position;
    o.color = color;
    o.uv = float2(0.25, 0.25);
    return o;
}
)",
                                                           "vs_2_0");
    d3d::PixelShader* pixel = Create<d3d::PixelShader>(R"(
sampler2D base : register(s0);
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(base, uv);
}
)",
                                                       "ps_2_0");
    ASSERT_NE(sized, nullptr);
    ASSERT_NE(unsized, nullptr);
    ASSERT_NE(pixel, nullptr);
    const uint32_t texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFF00}};
    d3d::Texture* texture = SetTexelTexture(2, 2, &texels[0][0]);
    ASSERT_NE(texture, nullptr);
    m_device->SetTextureStageState(0, d3d::TSS_COLOROP, 2); // SELECTARG1: the texture
    m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, 2);
    // The point's centre on a pixel corner: clip (-1/64, 1/64) is pixel (31.5, 31.5).
    const Vertex point[1] = {{-1.0f / 64.0f, 1.0f / 64.0f, 0.5f, 0xFFFFFFFF, 0, 0}};
    d3d::VertexBuffer* buffer = BindVertices(point, 1);
    ASSERT_NE(buffer, nullptr);

    struct Case
    {
        const char* name;
        d3d::VertexShader* vertex;
        d3d::PixelShader* pixel;
        float size;      // the program's PSIZE
        float state;     // POINTSIZE
        float most;      // POINTSIZE_MAX
        uint32_t sprite; // POINTSPRITEENABLE
        int width;
    };
    const Case cases[] = {
        {"program size, fixed pixel stage", sized, nullptr, 16, 3, 64, 0, 16},
        {"program size, sprite, fixed pixel stage", sized, nullptr, 16, 3, 64, 1, 16},
        {"program size, sprite, pixel program", sized, pixel, 16, 3, 64, 1, 16},
        {"program size, no sprite, pixel program", sized, pixel, 8, 3, 64, 0, 8},
        {"program size within the maximum", sized, pixel, 16, 3, 8, 1, 8},
        {"no program size: the state's", unsized, pixel, 16, 6, 64, 0, 6},
        {"no program size: the state's within the maximum", unsized, nullptr, 16, 12, 4, 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_device->SetVertexShader(c.vertex);
        m_device->SetPixelShader(c.pixel);
        const float size[4] = {c.size, 0, 0, 0};
        m_device->SetVertexShaderConstantF(0, size, 1);
        m_device->SetRenderState(d3d::RS_POINTSIZE, FloatBits(c.state));
        m_device->SetRenderState(d3d::RS_POINTSIZE_MAX, FloatBits(c.most));
        m_device->SetRenderState(d3d::RS_POINTSPRITEENABLE, c.sprite);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_POINTLIST, 0, 1), d3d::kOk) << m_device->GetLastShaderLog();
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        auto lit = [&](uint32_t x, uint32_t y)
        { return frame.At(x, y)[0] != 0 || frame.At(x, y)[1] != 0 || frame.At(x, y)[2] != 0; };
        int width = 0;
        int height = 0;
        for (uint32_t i = 0; i < 64; ++i)
        {
            width += lit(i, 31) ? 1 : 0;
            height += lit(31, i) ? 1 : 0;
        }
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.width);
        // The corners' colours: the first texel everywhere, or each quadrant its own on a sprite.
        const int reach = c.width / 2 - 1;
        const uint32_t places[4][2] = {
            {static_cast<uint32_t>(32 - reach), static_cast<uint32_t>(32 - reach)},
            {static_cast<uint32_t>(31 + reach), static_cast<uint32_t>(32 - reach)},
            {static_cast<uint32_t>(32 - reach), static_cast<uint32_t>(31 + reach)},
            {static_cast<uint32_t>(31 + reach), static_cast<uint32_t>(31 + reach)}};
        for (int q = 0; q < 4; ++q)
        {
            const uint32_t expected = c.sprite != 0 ? texels[q / 2][q % 2] : texels[0][0];
            const uint8_t* p = frame.At(places[q][0], places[q][1]);
            EXPECT_EQ(p[0], static_cast<uint8_t>(expected >> 16)) << q;
            EXPECT_EQ(p[1], static_cast<uint8_t>(expected >> 8)) << q;
            EXPECT_EQ(p[2], static_cast<uint8_t>(expected)) << q;
        }
    }
    m_device->SetRenderState(d3d::RS_POINTSPRITEENABLE, 0);
    m_device->SetRenderState(d3d::RS_POINTSIZE, FloatBits(1.0f));
    m_device->SetRenderState(d3d::RS_POINTSIZE_MAX, FloatBits(64.0f));
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetTexture(0, nullptr);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    for (d3d::Unknown* object : std::initializer_list<d3d::Unknown*>{buffer, texture, sized, unsized, pixel})
    {
        object->Release();
    }
}

// Wrapping takes a line's coordinates the short way across the seam too, from the generated
// vertex stage and from a vertex program.
TEST_F(GlProgramFogTest, WrappedLinesTakeTheShortWayAcrossTheSeam)
{
    d3d::VertexShader* vertex = Create<d3d::VertexShader>(R"(
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};
Output main(float4 position : POSITION, float4 color : COLOR0)
{
    Output o;
    o.position = position;
    o.color = color;
    o.uv = float2(0.5 - position.x * 0.375, 0.5);
    return o;
}
)",
                                                          "vs_2_0");
    ASSERT_NE(vertex, nullptr);
    d3d::Texture* texture = SetSeamColumnsTexture();
    ASSERT_NE(texture, nullptr);
    m_device->SetTextureStageState(0, d3d::TSS_COLOROP, 2); // SELECTARG1: the texture
    m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, 2);
    // Across the frame on row 32, u from 0.875 to 0.125 (the vertex program computes the same).
    const Vertex line[2] = {{-1.0f, 0.0f, 0.5f, 0xFFFFFFFF, 0.875f, 0.5f},
                            {1.0f, 0.0f, 0.5f, 0xFFFFFFFF, 0.125f, 0.5f}};
    d3d::VertexBuffer* buffer = BindVertices(line, 2);
    ASSERT_NE(buffer, nullptr);
    struct Case
    {
        d3d::VertexShader* vertex;
        uint32_t wrap;
        uint32_t left;
        uint32_t right;
    };
    const Case cases[] = {
        {nullptr, 0, kSeamColumns[2], kSeamColumns[1]}, {nullptr, 1, kSeamColumns[3], kSeamColumns[0]},
        {nullptr, 2, kSeamColumns[2], kSeamColumns[1]}, {vertex, 0, kSeamColumns[2], kSeamColumns[1]},
        {vertex, 1, kSeamColumns[3], kSeamColumns[0]},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE((c.vertex != nullptr ? 10 : 0) + c.wrap);
        m_device->SetVertexShader(c.vertex);
        m_device->SetRenderState(d3d::RS_WRAP0, c.wrap);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_LINELIST, 0, 1), d3d::kOk) << m_device->GetLastShaderLog();
        m_device->EndScene();
        const Image frame = ReadBackBuffer();
        for (const auto& [x, argb] : {std::pair<uint32_t, uint32_t>{16, c.left}, {48, c.right}})
        {
            EXPECT_EQ(frame.At(x, 32)[0], static_cast<uint8_t>(argb >> 16)) << x;
            EXPECT_EQ(frame.At(x, 32)[1], static_cast<uint8_t>(argb >> 8)) << x;
            EXPECT_EQ(frame.At(x, 32)[2], static_cast<uint8_t>(argb)) << x;
        }
    }
    // Triangles drawn after the lines still wrap as triangles.
    m_device->SetVertexShader(nullptr);
    m_device->SetRenderState(d3d::RS_WRAP0, 1);
    const Vertex quad[4] = {{-1.0f, 1.0f, 0.5f, 0xFFFFFFFF, 0.875f, 0},
                            {1.0f, 1.0f, 0.5f, 0xFFFFFFFF, 0.125f, 0},
                            {-1.0f, -1.0f, 0.5f, 0xFFFFFFFF, 0.875f, 1},
                            {1.0f, -1.0f, 0.5f, 0xFFFFFFFF, 0.125f, 1}};
    DrawVertices(quad, 4, d3d::PT_TRIANGLESTRIP, 2, 0xFF000000);
    EXPECT_EQ(ReadBackBuffer().At(16, 40)[0], 0xFF);
    EXPECT_EQ(ReadBackBuffer().At(16, 40)[1], 0xFF);
    EXPECT_EQ(ReadBackBuffer().At(48, 40)[1], 0x00);
    m_device->SetRenderState(d3d::RS_WRAP0, 0);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetTexture(0, nullptr);
    buffer->Release();
    texture->Release();
    vertex->Release();
}

// COLOR without an index is COLOR0 between a translated stage and a fixed one, both ways.
TEST_F(GlProgramFogTest, ColourWithoutAnIndexMeetsTheFixedStages)
{
    d3d::VertexShader* vertex = Create<d3d::VertexShader>(R"(
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR;
};
Output main(float4 position : POSITION, float4 color : COLOR)
{
    Output o;
    o.position = position;
    o.color = color * float4(1, 0.5, 0.25, 1);
    return o;
}
)",
                                                          "vs_2_0");
    d3d::PixelShader* pixel = Create<d3d::PixelShader>(R"(
float4 main(float4 color : COLOR) : COLOR
{
    return color.bgra;
}
)",
                                                       "ps_2_0");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    m_device->SetTextureStageState(0, d3d::TSS_COLOROP, 3); // SELECTARG2: the diffuse colour
    const Vertex quad[4] = {{-1.0f, 1.0f, 0.5f, 0xFFFFFFFF, 0, 0},
                            {1.0f, 1.0f, 0.5f, 0xFFFFFFFF, 0, 0},
                            {-1.0f, -1.0f, 0.5f, 0xFFFFFFFF, 0, 0},
                            {1.0f, -1.0f, 0.5f, 0xFFFFFFFF, 0, 0}};
    struct Case
    {
        const char* name;
        d3d::VertexShader* vertex;
        d3d::PixelShader* pixel;
        int rgb[3];
    };
    const Case cases[] = {
        {"vertex program to the fixed pixel stage", vertex, nullptr, {255, 128, 64}},
        {"fixed vertex stage to the pixel program", nullptr, pixel, {255, 255, 255}},
        {"vertex program to the pixel program", vertex, pixel, {64, 128, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_device->SetVertexShader(c.vertex);
        m_device->SetPixelShader(c.pixel);
        DrawVertices(quad, 4, d3d::PT_TRIANGLESTRIP, 2, 0xFF000000);
        const Image frame = ReadBackBuffer();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(frame.At(32, 32)[i], c.rgb[i], 1) << i;
        }
    }
    // The fixed vertex stage's colour reaches the program unchanged (blue and red swapped by it).
    const Vertex tinted[4] = {{-1.0f, 1.0f, 0.5f, 0xFF336699, 0, 0},
                              {1.0f, 1.0f, 0.5f, 0xFF336699, 0, 0},
                              {-1.0f, -1.0f, 0.5f, 0xFF336699, 0, 0},
                              {1.0f, -1.0f, 0.5f, 0xFF336699, 0, 0}};
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(pixel);
    DrawVertices(tinted, 4, d3d::PT_TRIANGLESTRIP, 2, 0xFF000000);
    const Image frame = ReadBackBuffer();
    EXPECT_EQ(frame.At(32, 32)[0], 0x99);
    EXPECT_EQ(frame.At(32, 32)[1], 0x66);
    EXPECT_EQ(frame.At(32, 32)[2], 0x33);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    vertex->Release();
    pixel->Release();
}

} // namespace
