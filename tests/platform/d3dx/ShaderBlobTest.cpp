// The shader blob: a written blob reads back whole; every cut, stretched or damaged blob is
// refused with a reason by the one reader, never read past its bytes.
#include "platform/d3dx/ShaderBlob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dx = plat::d3dx;

namespace
{

dx::ShaderBlob MakeVertexBlob()
{
    dx::ShaderBlob blob;
    blob.stage = dx::ShaderStage::Vertex;
    blob.profile = dx::ShaderProfile::vs_2_0;
    blob.translatorVersion = 7;
    blob.blockName = "VertexConstants";
    blob.blockSize = 128;

    dx::BlobConstant matrix;
    matrix.name = "viewProjMatrix";
    matrix.registerSet = dx::RegisterSet::Float4;
    matrix.registerIndex = 0;
    matrix.registerCount = 4;
    matrix.parameterClass = dx::ParameterClass::MatrixColumns;
    matrix.type = dx::ParameterType::Float;
    matrix.rows = 4;
    matrix.columns = 4;
    matrix.bytes = 64;
    matrix.blockOffset = 0;
    matrix.blockStride = 16;
    matrix.copyBytes = 16;
    blob.constants.push_back(matrix);

    dx::BlobConstant scalar;
    scalar.name = "fade";
    scalar.registerIndex = 4;
    scalar.registerCount = 1;
    scalar.parameterClass = dx::ParameterClass::Scalar;
    scalar.bytes = 4;
    scalar.blockOffset = 64;
    scalar.copyBytes = 4;
    scalar.blockScalar = dx::BlockScalar::Int;
    blob.constants.push_back(scalar);

    dx::BlobConstant sampler;
    sampler.name = "DiffuseSampler";
    sampler.registerSet = dx::RegisterSet::Sampler;
    sampler.registerIndex = 2;
    sampler.registerCount = 1;
    sampler.parameterClass = dx::ParameterClass::Object;
    sampler.type = dx::ParameterType::Sampler2D;
    sampler.bytes = 4;
    sampler.glslName = "vs_DiffuseSampler";
    blob.constants.push_back(sampler);

    blob.semantics.push_back(
        {dx::SemanticDirection::Input, dx::SemanticUsage::Position, 0, 0, "in_POSITION0"});
    blob.semantics.push_back(
        {dx::SemanticDirection::Input, dx::SemanticUsage::TexCoord, 1, 1, "in_TEXCOORD1"});
    blob.semantics.push_back(
        {dx::SemanticDirection::Output, dx::SemanticUsage::Position, 0, dx::kBuiltInLocation, "gl_Position"});
    blob.semantics.push_back({dx::SemanticDirection::Output, dx::SemanticUsage::Color, 0, 0, "var_COLOR0"});
    blob.glsl = "#version 330\nlayout(std140) uniform VertexConstants { mat4 m; float fade; };\n"
                "void main() { gl_Position = vec4(fade); }\n";
    return blob;
}

std::vector<uint8_t> Written(const dx::ShaderBlob& blob)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(dx::WriteShaderBlob(blob, bytes, &error)) << error;
    return bytes;
}

TEST(ShaderBlob, AWrittenBlobReadsBackWhole)
{
    const dx::ShaderBlob blob = MakeVertexBlob();
    const std::vector<uint8_t> bytes = Written(blob);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.size() % 4, 0u);
    EXPECT_TRUE(dx::HasShaderBlobMagic(bytes.data(), bytes.size()));
    EXPECT_FALSE(dx::IsDirect3DShaderBytecode(bytes.data(), bytes.size()));

    dx::ShaderBlob read;
    std::string error;
    ASSERT_TRUE(dx::ReadShaderBlob(bytes.data(), bytes.size(), read, &error)) << error;
    EXPECT_EQ(read.stage, dx::ShaderStage::Vertex);
    EXPECT_EQ(read.profile, dx::ShaderProfile::vs_2_0);
    EXPECT_EQ(read.translatorVersion, 7u);
    EXPECT_EQ(read.blockName, "VertexConstants");
    EXPECT_EQ(read.blockSize, 128u);
    EXPECT_EQ(read.glsl, blob.glsl);
    ASSERT_EQ(read.constants.size(), 3u);
    EXPECT_EQ(read.constants[0].name, "viewProjMatrix");
    EXPECT_EQ(read.constants[0].parameterClass, dx::ParameterClass::MatrixColumns);
    EXPECT_EQ(read.constants[0].registerCount, 4u);
    EXPECT_EQ(read.constants[1].blockOffset, 64u);
    EXPECT_EQ(read.constants[1].copyBytes, 4u);
    EXPECT_EQ(read.constants[1].blockScalar, dx::BlockScalar::Int);
    EXPECT_EQ(read.constants[2].registerSet, dx::RegisterSet::Sampler);
    EXPECT_EQ(read.constants[2].registerIndex, 2u);
    EXPECT_EQ(read.constants[2].type, dx::ParameterType::Sampler2D);
    EXPECT_EQ(read.constants[2].glslName, "vs_DiffuseSampler");
    ASSERT_EQ(read.semantics.size(), 4u);
    EXPECT_EQ(read.semantics[1].usage, dx::SemanticUsage::TexCoord);
    EXPECT_EQ(read.semantics[1].usageIndex, 1u);
    EXPECT_EQ(read.semantics[2].location, dx::kBuiltInLocation);
    EXPECT_EQ(read.semantics[3].direction, dx::SemanticDirection::Output);
    EXPECT_EQ(read.semantics[3].glslName, "var_COLOR0");
}

TEST(ShaderBlob, EveryShortenedBlobIsRefused)
{
    const std::vector<uint8_t> bytes = Written(MakeVertexBlob());
    ASSERT_GE(bytes.size(), 32u);
    // Cutting the zero padding alone still leaves a whole blob; any cut into the stream does not.
    size_t padding = 0;
    while (padding < 3 && bytes[bytes.size() - 1 - padding] == 0)
    {
        ++padding;
    }
    for (size_t size = 0; size < bytes.size() - padding; ++size)
    {
        dx::ShaderBlob read;
        std::string error;
        EXPECT_FALSE(dx::ReadShaderBlob(bytes.data(), size, read, &error)) << "size " << size;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ShaderBlob, DamagedFieldsAreRefused)
{
    const std::vector<uint8_t> good = Written(MakeVertexBlob());
    ASSERT_GE(good.size(), 32u);
    struct Case
    {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        {"magic", 0, 'X'},
        {"layout version", 4, 9},
        {"stage against profile", 6, 1},
        {"profile", 7, 200},
        {"constant count", 11, 0x7F},
        {"semantic count", 13, 0x7F},
        {"block size too small for the constants", 16, 8},
        {"GLSL length", 20, 0x01},
        {"deflated length", 25, 0x40},
        {"block name length", 28, 200},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        dx::ShaderBlob read;
        EXPECT_FALSE(dx::ReadShaderBlob(bytes.data(), bytes.size(), read)) << c.what;
    }

    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3, 4});
    dx::ShaderBlob read;
    EXPECT_FALSE(dx::ReadShaderBlob(trailing.data(), trailing.size(), read));

    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() - 8] ^= 0x55;
    EXPECT_FALSE(dx::ReadShaderBlob(flipped.data(), flipped.size(), read));
}

TEST(ShaderBlob, TheWriterRefusesWhatTheReaderWouldRefuse)
{
    std::vector<uint8_t> bytes;
    std::string error;

    dx::ShaderBlob wrongStage = MakeVertexBlob();
    wrongStage.stage = dx::ShaderStage::Pixel;
    EXPECT_FALSE(dx::WriteShaderBlob(wrongStage, bytes, &error));
    EXPECT_TRUE(bytes.empty());

    dx::ShaderBlob outsideBlock = MakeVertexBlob();
    outsideBlock.constants[0].registerCount = 40;
    EXPECT_FALSE(dx::WriteShaderBlob(outsideBlock, bytes, &error));

    dx::ShaderBlob longName = MakeVertexBlob();
    longName.constants[1].name.assign(300, 'a');
    EXPECT_FALSE(dx::WriteShaderBlob(longName, bytes, &error));

    // Text that does not deflate below the cache's 16-bit size limit.
    dx::ShaderBlob large = MakeVertexBlob();
    uint32_t seed = 12345;
    for (int i = 0; i < 120000; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        large.glsl.push_back(static_cast<char>('!' + (seed >> 16) % 90));
    }
    EXPECT_FALSE(dx::WriteShaderBlob(large, bytes, &error));
    EXPECT_NE(error.find("65535"), std::string::npos);
}

TEST(ShaderBlob, BytecodeIsToldFromBlobsByItsVersionToken)
{
    const uint32_t vertex[] = {0xFFFE0101u, 0x0000FFFFu};
    const uint32_t pixel[] = {0xFFFF0200u, 0x0000FFFFu};
    const uint32_t other[] = {0x12345678u};
    EXPECT_TRUE(dx::IsDirect3DShaderBytecode(vertex, sizeof(vertex)));
    EXPECT_TRUE(dx::IsDirect3DShaderBytecode(pixel, sizeof(pixel)));
    EXPECT_FALSE(dx::IsDirect3DShaderBytecode(other, sizeof(other)));
    EXPECT_FALSE(dx::IsDirect3DShaderBytecode(vertex, 3));
    dx::ShaderBlob read;
    EXPECT_FALSE(dx::ReadShaderBlob(vertex, sizeof(vertex), read));
}

TEST(ShaderProfile, NamesStagesAndVersionTokens)
{
    struct Case
    {
        const char* name;
        dx::ShaderStage stage;
        uint32_t token;
    };
    const Case cases[] = {
        {"vs_1_1", dx::ShaderStage::Vertex, 0xFFFE0101u}, {"vs_2_a", dx::ShaderStage::Vertex, 0xFFFE0200u},
        {"vs_3_0", dx::ShaderStage::Vertex, 0xFFFE0300u}, {"ps_1_4", dx::ShaderStage::Pixel, 0xFFFF0104u},
        {"ps_2_b", dx::ShaderStage::Pixel, 0xFFFF0200u},  {"ps_3_0", dx::ShaderStage::Pixel, 0xFFFF0300u},
    };
    for (const Case& c : cases)
    {
        dx::ShaderProfile profile{};
        ASSERT_TRUE(dx::FindShaderProfile(c.name, profile)) << c.name;
        EXPECT_STREQ(dx::GetShaderProfileName(profile), c.name);
        EXPECT_EQ(dx::GetShaderStage(profile), c.stage) << c.name;
        EXPECT_EQ(dx::GetShaderVersionToken(profile), c.token) << c.name;
    }
    dx::ShaderProfile profile{};
    EXPECT_FALSE(dx::FindShaderProfile("vs_4_0", profile));
    EXPECT_FALSE(dx::FindShaderProfile("PS_2_0", profile));
    EXPECT_EQ(dx::GetProfileLimits(dx::ShaderProfile::ps_2_0).floatRegisters, 32u);
    EXPECT_EQ(dx::GetProfileLimits(dx::ShaderProfile::ps_3_0).floatRegisters, 224u);
}

} // namespace
