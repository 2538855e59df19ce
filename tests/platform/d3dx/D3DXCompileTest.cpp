// HLSL compilation through the D3DX substitute: the registers and constant tables Direct3D 9 would
// give, macros and includes, errors, profile limits, and the blob the devices take.
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/HlslTranslator.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace d3d = plat::d3d9;
namespace dx = plat::d3dx;

namespace
{

// Releases a reference-counted object at the end of a scope.
template <class T> struct Held
{
    T* object = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (object != nullptr)
        {
            object->Release();
        }
    }
    T** operator&() { return &object; }
    T* operator->() const { return object; }
    T* get() const { return object; }
};

std::string Text(dx::Buffer* buffer)
{
    if (buffer == nullptr)
    {
        return {};
    }
    return std::string(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
}

struct Compiled
{
    Held<dx::Buffer> code;
    Held<dx::Buffer> errors;
    Held<dx::ConstantTable> table;
    dx::Result result = dx::kErrorFail;
};

void Compile(Compiled& out, const std::string& source, const char* profile, const dx::Macro* macros = nullptr,
             dx::Include* include = nullptr, const char* entry = "main")
{
    out.result = dx::D3DXCompileShader(source.c_str(), static_cast<uint32_t>(source.size()), macros, include,
                                       entry, profile, 0, &out.code, &out.errors, &out.table);
}

struct Expected
{
    const char* name;
    dx::RegisterSet set;
    uint32_t index;
    uint32_t count;
    dx::ParameterClass parameterClass;
    uint32_t rows;
    uint32_t columns;
    uint32_t elements;
};

void ExpectTable(dx::ConstantTable* table, const std::vector<Expected>& expected)
{
    ASSERT_NE(table, nullptr);
    dx::ConstantTableDesc desc;
    ASSERT_EQ(table->GetDesc(desc), dx::kOk);
    EXPECT_EQ(desc.constants, expected.size());
    for (const Expected& want : expected)
    {
        SCOPED_TRACE(want.name);
        const dx::ConstantHandle handle = table->GetConstantByName(nullptr, want.name);
        ASSERT_NE(handle, nullptr);
        dx::ConstantDesc got;
        uint32_t count = 1;
        ASSERT_EQ(table->GetConstantDesc(handle, &got, &count), dx::kOk);
        EXPECT_EQ(count, 1u);
        EXPECT_STREQ(got.name, want.name);
        EXPECT_EQ(got.registerSet, want.set);
        EXPECT_EQ(got.registerIndex, want.index);
        EXPECT_EQ(got.registerCount, want.count);
        EXPECT_EQ(got.parameterClass, want.parameterClass);
        EXPECT_EQ(got.rows, want.rows);
        EXPECT_EQ(got.columns, want.columns);
        EXPECT_EQ(got.elements, want.elements);
    }
}

// Every constant of one table, by index, as "name set index count".
std::vector<std::string> Listing(dx::ConstantTable* table)
{
    std::vector<std::string> lines;
    dx::ConstantTableDesc desc;
    table->GetDesc(desc);
    for (uint32_t i = 0; i < desc.constants; ++i)
    {
        dx::ConstantDesc got;
        uint32_t count = 1;
        table->GetConstantDesc(table->GetConstant(nullptr, i), &got, &count);
        lines.push_back(std::string(got.name) + " " + std::to_string(static_cast<int>(got.registerSet)) +
                        " " + std::to_string(got.registerIndex) + " " + std::to_string(got.registerCount) +
                        " " + std::to_string(static_cast<int>(got.parameterClass)) + " " +
                        std::to_string(got.elements));
    }
    return lines;
}

const char* const kSpriteVertex = R"(
float4x4 viewProjMatrix;
float4x3 worldTransform;
float4 spriteTransform[3];
float4 neverRead;
struct VSIn { float3 position : POSITION; float2 uv : TEXCOORD0; float2 hue : TEXCOORD1; float4 color : COLOR0; };
struct VSOut { float4 position : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR0; float hue : TEXCOORD1; };
VSOut main(VSIn input)
{
    VSOut output;
    float3 world = mul(float4(input.position, 1), worldTransform);
    world.xy += spriteTransform[0].xy * spriteTransform[1].zw + spriteTransform[2].xy;
    output.position = mul(float4(world, 1), viewProjMatrix);
    output.uv = input.uv;
    output.color = input.color;
    output.hue = input.hue.x;
    return output;
}
)";

TEST(D3DXCompile, SpriteLikeVertexProgramGetsRegistersForUsedConstantsOnly)
{
    Compiled compiled;
    Compile(compiled, kSpriteVertex, "vs_2_0");
    ASSERT_EQ(compiled.result, dx::kOk) << Text(compiled.errors.get());
    ExpectTable(
        compiled.table.get(),
        {
            {"viewProjMatrix", dx::RegisterSet::Float4, 0, 4, dx::ParameterClass::MatrixColumns, 4, 4, 1},
            {"worldTransform", dx::RegisterSet::Float4, 4, 3, dx::ParameterClass::MatrixColumns, 4, 3, 1},
            {"spriteTransform", dx::RegisterSet::Float4, 7, 3, dx::ParameterClass::Vector, 1, 4, 3},
        });
    EXPECT_EQ(compiled.table->GetConstantByName(nullptr, "neverRead"), nullptr);
}

TEST(D3DXCompile, PixelProgramSamplersKeepExplicitRegistersAndFillTheLowestFreeOnes)
{
    const std::string source = R"(
sampler2D SpriteSampler;
sampler2D HueSampler : register(s0);
sampler2D MaskSampler : register(s2);
sampler2D UnusedSampler;
samplerCUBE EnvSampler;
float4 tint;
float4 main(float2 uv : TEXCOORD0, float4 color : COLOR0, float3 normal : TEXCOORD2) : COLOR
{
    return tex2D(SpriteSampler, uv) * tex2D(HueSampler, uv) * tex2D(MaskSampler, uv) *
           texCUBE(EnvSampler, normal) * color * tint;
}
)";
    Compiled compiled;
    Compile(compiled, source, "ps_2_0");
    ASSERT_EQ(compiled.result, dx::kOk) << Text(compiled.errors.get());
    ExpectTable(compiled.table.get(),
                {
                    {"HueSampler", dx::RegisterSet::Sampler, 0, 1, dx::ParameterClass::Object, 1, 1, 1},
                    {"MaskSampler", dx::RegisterSet::Sampler, 2, 1, dx::ParameterClass::Object, 1, 1, 1},
                    {"SpriteSampler", dx::RegisterSet::Sampler, 1, 1, dx::ParameterClass::Object, 1, 1, 1},
                    {"EnvSampler", dx::RegisterSet::Sampler, 3, 1, dx::ParameterClass::Object, 1, 1, 1},
                    {"tint", dx::RegisterSet::Float4, 0, 1, dx::ParameterClass::Vector, 1, 4, 1},
                });
    dx::ConstantDesc env;
    uint32_t count = 1;
    compiled.table->GetConstantDesc(compiled.table->GetConstantByName(nullptr, "EnvSampler"), &env, &count);
    EXPECT_EQ(env.type, dx::ParameterType::SamplerCube);
}

TEST(D3DXCompile, RowAndColumnMajorMatricesBoolsAndIntsTakeTheirRegisters)
{
    const std::string source = R"(
row_major float4x3 rowBones[2];
column_major float3x4 columnTransform;
float4x4 plainMatrix : register(c20);
bool useFog;
int lightCount;
float scale;
float4 main(float4 position : POSITION, float4 weights : BLENDWEIGHT) : POSITION
{
    float3 bone = mul(position, rowBones[0]) * weights.x + mul(position, rowBones[1]) * weights.y;
    float4 moved = float4(mul(columnTransform, float4(bone, 1)), 1);
    float4 result = mul(moved, plainMatrix) * scale;
    for (int i = 0; i < lightCount; ++i)
    {
        result.x += 0.5;
    }
    if (useFog)
    {
        result.w *= 2;
    }
    return result;
}
)";
    Compiled compiled;
    Compile(compiled, source, "vs_3_0");
    ASSERT_EQ(compiled.result, dx::kOk) << Text(compiled.errors.get());
    ExpectTable(
        compiled.table.get(),
        {
            {"rowBones", dx::RegisterSet::Float4, 0, 8, dx::ParameterClass::MatrixRows, 4, 3, 2},
            {"columnTransform", dx::RegisterSet::Float4, 8, 4, dx::ParameterClass::MatrixColumns, 3, 4, 1},
            {"plainMatrix", dx::RegisterSet::Float4, 20, 4, dx::ParameterClass::MatrixColumns, 4, 4, 1},
            {"useFog", dx::RegisterSet::Bool, 0, 1, dx::ParameterClass::Scalar, 1, 1, 1},
            {"lightCount", dx::RegisterSet::Int4, 0, 1, dx::ParameterClass::Scalar, 1, 1, 1},
            {"scale", dx::RegisterSet::Float4, 12, 1, dx::ParameterClass::Scalar, 1, 1, 1},
        });
}

TEST(D3DXCompile, TheTableOfTheCodeIsTheTableOfTheCompile)
{
    Compiled compiled;
    Compile(compiled, kSpriteVertex, "vs_2_0");
    ASSERT_EQ(compiled.result, dx::kOk) << Text(compiled.errors.get());
    Held<dx::ConstantTable> again;
    ASSERT_EQ(dx::D3DXGetShaderConstantTable(compiled.code->GetBufferPointer(),
                                             compiled.code->GetBufferSize(), &again),
              dx::kOk);
    EXPECT_EQ(Listing(again.get()), Listing(compiled.table.get()));
    dx::ConstantTableDesc desc;
    again->GetDesc(desc);
    EXPECT_EQ(desc.version, 0xFFFE0200u);
}

TEST(D3DXCompile, TheBlobCarriesStageSemanticsAndGlslInTheDeviceConventions)
{
    Compiled compiled;
    Compile(compiled, kSpriteVertex, "vs_2_0");
    ASSERT_EQ(compiled.result, dx::kOk) << Text(compiled.errors.get());
    dx::ShaderBlob blob;
    std::string error;
    ASSERT_TRUE(
        dx::ReadShaderBlob(compiled.code->GetBufferPointer(), compiled.code->GetBufferSize(), blob, &error))
        << error;
    EXPECT_EQ(blob.stage, dx::ShaderStage::Vertex);
    EXPECT_EQ(blob.profile, dx::ShaderProfile::vs_2_0);
    EXPECT_EQ(blob.translatorVersion, dx::kTranslatorVersion);
    EXPECT_EQ(blob.blockName, "VertexConstants");

    std::map<std::string, const dx::BlobSemantic*> byName;
    for (const dx::BlobSemantic& semantic : blob.semantics)
    {
        byName[semantic.glslName] = &semantic;
    }
    ASSERT_TRUE(byName.count("in_POSITION0"));
    EXPECT_EQ(byName["in_POSITION0"]->direction, dx::SemanticDirection::Input);
    ASSERT_TRUE(byName.count("in_TEXCOORD1"));
    EXPECT_EQ(byName["in_TEXCOORD1"]->usage, dx::SemanticUsage::TexCoord);
    EXPECT_EQ(byName["in_TEXCOORD1"]->usageIndex, 1u);
    ASSERT_TRUE(byName.count("gl_Position"));
    EXPECT_EQ(byName["gl_Position"]->location, dx::kBuiltInLocation);
    ASSERT_TRUE(byName.count("qm_COLOR0"));
    ASSERT_TRUE(byName.count("qm_TEXCOORD1"));

    EXPECT_EQ(blob.glsl.rfind("#version 330", 0), 0u);
    EXPECT_NE(blob.glsl.find("uniform VertexConstants"), std::string::npos);
    EXPECT_NE(blob.glsl.find("gl_Position"), std::string::npos);
    EXPECT_NE(blob.glsl.find("out vec4 qm_TEXCOORD1;"), std::string::npos);
    EXPECT_NE(blob.glsl.find("uniform vec4 qm_ClipAdjust;"), std::string::npos);
    EXPECT_EQ(blob.glsl.find("#extension"), std::string::npos);

    // Each constant's registers land inside the block.
    for (const dx::BlobConstant& constant : blob.constants)
    {
        EXPECT_LE(constant.blockOffset + (constant.registerCount - 1u) * constant.blockStride +
                      constant.copyBytes,
                  blob.blockSize)
            << constant.name;
    }
}

// Parses both stages' GLSL as desktop GLSL 330 and links them, as an OpenGL driver would.
std::string LinkGlsl(const std::string& vertex, const std::string& pixel)
{
    glslang::InitializeProcess();
    glslang::TShader vertexShader(EShLangVertex);
    glslang::TShader pixelShader(EShLangFragment);
    const char* vertexText = vertex.c_str();
    const char* pixelText = pixel.c_str();
    vertexShader.setStrings(&vertexText, 1);
    pixelShader.setStrings(&pixelText, 1);
    const auto messages = static_cast<EShMessages>(EShMsgDefault);
    std::string log;
    if (!vertexShader.parse(GetDefaultResources(), 330, false, messages))
    {
        log += std::string("vertex: ") + vertexShader.getInfoLog();
    }
    if (!pixelShader.parse(GetDefaultResources(), 330, false, messages))
    {
        log += std::string("pixel: ") + pixelShader.getInfoLog();
    }
    if (log.empty())
    {
        glslang::TProgram program;
        program.addShader(&vertexShader);
        program.addShader(&pixelShader);
        if (!program.link(messages))
        {
            log += std::string("link: ") + program.getInfoLog();
        }
    }
    glslang::FinalizeProcess();
    return log;
}

TEST(D3DXCompile, BothStagesGlslCompilesAndLinksAsGlsl330)
{
    // The pixel program reads varyings narrower than the vertex program writes them.
    const std::string pixelSource = R"(
sampler2D SpriteSampler;
sampler2D HueSampler;
float4 tint;
bool useHue;
float4 main(float2 uv : TEXCOORD0, float4 color : COLOR0, float hue : TEXCOORD1) : COLOR0
{
    float4 texel = tex2D(SpriteSampler, uv) * color * tint;
    if (useHue)
    {
        texel.rgb = tex2D(HueSampler, float2(hue, 0.5)).rgb;
    }
    clip(texel.a - 0.1);
    return texel;
}
)";
    Compiled vertex;
    Compile(vertex, kSpriteVertex, "vs_2_0");
    ASSERT_EQ(vertex.result, dx::kOk) << Text(vertex.errors.get());
    Compiled pixel;
    Compile(pixel, pixelSource, "ps_2_0");
    ASSERT_EQ(pixel.result, dx::kOk) << Text(pixel.errors.get());
    dx::ShaderBlob vertexBlob;
    dx::ShaderBlob pixelBlob;
    ASSERT_TRUE(
        dx::ReadShaderBlob(vertex.code->GetBufferPointer(), vertex.code->GetBufferSize(), vertexBlob));
    ASSERT_TRUE(dx::ReadShaderBlob(pixel.code->GetBufferPointer(), pixel.code->GetBufferSize(), pixelBlob));
    EXPECT_EQ(LinkGlsl(vertexBlob.glsl, pixelBlob.glsl), "") << vertexBlob.glsl << "\n" << pixelBlob.glsl;
    // ps_2_0 has no bool registers: the bool lives in a float register and the block converts it.
    const auto useHue = std::find_if(pixelBlob.constants.begin(), pixelBlob.constants.end(),
                                     [](const dx::BlobConstant& c) { return c.name == "useHue"; });
    ASSERT_NE(useHue, pixelBlob.constants.end());
    EXPECT_EQ(useHue->registerSet, dx::RegisterSet::Float4);
    EXPECT_EQ(useHue->blockScalar, dx::BlockScalar::Bool);
}

TEST(D3DXCompile, PixelOutputsAreTargetsAndSamplersArePrefixedByStage)
{
    const std::string source = R"(
sampler2D DiffuseSampler;
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(DiffuseSampler, uv); }
)";
    Compiled compiled;
    Compile(compiled, source, "ps_3_0");
    ASSERT_EQ(compiled.result, dx::kOk) << Text(compiled.errors.get());
    dx::ShaderBlob blob;
    ASSERT_TRUE(dx::ReadShaderBlob(compiled.code->GetBufferPointer(), compiled.code->GetBufferSize(), blob));
    EXPECT_EQ(blob.stage, dx::ShaderStage::Pixel);
    ASSERT_EQ(blob.constants.size(), 1u);
    EXPECT_EQ(blob.constants[0].glslName, "ps_DiffuseSampler");
    EXPECT_NE(blob.glsl.find("uniform sampler2D ps_DiffuseSampler;"), std::string::npos);
    EXPECT_NE(blob.glsl.find("in vec4 qm_TEXCOORD0;"), std::string::npos);
    EXPECT_NE(blob.glsl.find("layout(location = 0) out vec4 qm_Target0;"), std::string::npos);
    EXPECT_NE(blob.glsl.find("uniform vec4 qm_AlphaTest;"), std::string::npos);
}

// Serves includes from a map; counts opens and closes.
class MemoryInclude : public dx::Include
{
public:
    std::map<std::string, std::string> files;
    int opens = 0;
    int closes = 0;
    std::vector<const void*> parents;

    dx::Result Open(dx::IncludeType, const char* name, const void* parent, const void** data,
                    uint32_t* bytes) override
    {
        const auto found = files.find(name);
        if (found == files.end())
        {
            return dx::kErrorFail;
        }
        ++opens;
        parents.push_back(parent);
        *data = found->second.data();
        *bytes = static_cast<uint32_t>(found->second.size());
        return dx::kOk;
    }
    dx::Result Close(const void*) override
    {
        ++closes;
        return dx::kOk;
    }
};

TEST(D3DXCompile, IncludesComeFromTheCallersHandlerAndMacrosChooseThePaths)
{
    MemoryInclude include;
    include.files["Lighting.hlsl"] =
        "#include \"Constants.hlsl\"\nfloat4 Light(float4 c) { return c * LIGHT_SCALE; }\n";
    include.files["Constants.hlsl"] = "#define LIGHT_SCALE lightScale\nfloat4 lightScale;\n";
    const std::string source = R"(
#include "Lighting.hlsl"
float4 tint;
float4 main(float4 color : COLOR0) : COLOR0
{
#if USE_LIGHT
    return Light(color);
#else
    return color * tint;
#endif
}
)";
    const dx::Macro lit[] = {{"USE_LIGHT", "1"}, {nullptr, nullptr}};
    const dx::Macro unlit[] = {{"USE_LIGHT", "0"}, {nullptr, nullptr}};

    Compiled withLight;
    Compile(withLight, source, "ps_2_0", lit, &include);
    ASSERT_EQ(withLight.result, dx::kOk) << Text(withLight.errors.get());
    EXPECT_NE(withLight.table->GetConstantByName(nullptr, "lightScale"), nullptr);
    EXPECT_EQ(withLight.table->GetConstantByName(nullptr, "tint"), nullptr);
    EXPECT_EQ(include.opens, 2);
    EXPECT_EQ(include.closes, 2);
    ASSERT_EQ(include.parents.size(), 2u);
    EXPECT_EQ(include.parents[0], nullptr);
    EXPECT_EQ(include.parents[1], include.files["Lighting.hlsl"].data());

    Compiled withoutLight;
    Compile(withoutLight, source, "ps_2_0", unlit, &include);
    ASSERT_EQ(withoutLight.result, dx::kOk) << Text(withoutLight.errors.get());
    EXPECT_EQ(withoutLight.table->GetConstantByName(nullptr, "lightScale"), nullptr);
    EXPECT_NE(withoutLight.table->GetConstantByName(nullptr, "tint"), nullptr);
}

TEST(D3DXCompile, FailuresFillTheErrorBuffer)
{
    struct Case
    {
        const char* what;
        std::string source;
        const char* profile;
        const char* expectedText;
    };
    std::string tooMany = "float4 many[33];\nfloat4 main(float2 uv : TEXCOORD0) : COLOR0 { float4 s = 0;\n";
    for (int i = 0; i < 33; ++i)
    {
        tooMany += "s += many[" + std::to_string(i) + "];\n";
    }
    tooMany += "return s; }\n";
    const Case cases[] = {
        {"#error", "#error the lights are not ready\nfloat4 main() : COLOR0 { return 0; }\n", "ps_2_0",
         "the lights are not ready"},
        {"missing include", "#include \"Missing.hlsl\"\nfloat4 main() : COLOR0 { return 0; }\n", "ps_2_0",
         "Missing.hlsl"},
        {"syntax", "float4 main() : COLOR0 { return undefinedThing; }\n", "ps_2_0", "undefinedThing"},
        {"33 float registers in ps_2_0", tooMany, "ps_2_0", "registers"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MemoryInclude include;
        Compiled compiled;
        Compile(compiled, c.source, c.profile, nullptr, &include);
        EXPECT_EQ(compiled.result, dx::kErrorFail);
        EXPECT_EQ(compiled.code.get(), nullptr);
        EXPECT_EQ(compiled.table.get(), nullptr);
        EXPECT_NE(Text(compiled.errors.get()).find(c.expectedText), std::string::npos)
            << Text(compiled.errors.get());
    }

    Compiled fits;
    Compile(fits, tooMany, "ps_3_0");
    EXPECT_EQ(fits.result, dx::kOk) << Text(fits.errors.get());

    Compiled unknown;
    Compile(unknown, "float4 main() : COLOR0 { return 0; }", "ps_9_9");
    EXPECT_EQ(unknown.result, dx::kErrorInvalidCall);
    EXPECT_NE(Text(unknown.errors.get()).find("ps_9_9"), std::string::npos);
}

// Includes itself: nesting stops at 32 levels with an error, not a crash.
class EndlessInclude : public dx::Include
{
public:
    std::string text = "#include \"Self.hlsl\"\n";
    dx::Result Open(dx::IncludeType, const char*, const void*, const void** data, uint32_t* bytes) override
    {
        *data = text.data();
        *bytes = static_cast<uint32_t>(text.size());
        return dx::kOk;
    }
    dx::Result Close(const void*) override { return dx::kOk; }
};

TEST(D3DXCompile, IncludesNestAtMost32Deep)
{
    EndlessInclude include;
    Compiled compiled;
    Compile(compiled, "#include \"Self.hlsl\"\nfloat4 main() : COLOR0 { return 0; }\n", "ps_2_0", nullptr,
            &include);
    EXPECT_EQ(compiled.result, dx::kErrorFail);
    EXPECT_NE(Text(compiled.errors.get()).find("32"), std::string::npos) << Text(compiled.errors.get());
}

TEST(D3DXCompile, TheEntryPointMayBeNamed)
{
    Compiled compiled;
    Compile(compiled, "float4 Main(float4 p : POSITION) : POSITION { return p; }", "vs_1_1", nullptr, nullptr,
            "Main");
    EXPECT_EQ(compiled.result, dx::kOk) << Text(compiled.errors.get());
}

TEST(D3DXCompile, DamagedCodeGivesNoTable)
{
    Compiled compiled;
    Compile(compiled, kSpriteVertex, "vs_2_0");
    ASSERT_EQ(compiled.result, dx::kOk);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(compiled.code->GetBufferPointer()),
                               static_cast<uint8_t*>(compiled.code->GetBufferPointer()) +
                                   compiled.code->GetBufferSize());
    dx::ConstantTable* table = nullptr;
    EXPECT_EQ(dx::D3DXGetShaderConstantTable(bytes.data(), static_cast<uint32_t>(bytes.size() / 2), &table),
              dx::kErrorInvalidCall);
    EXPECT_EQ(table, nullptr);
    for (const size_t at : {size_t{4}, size_t{7}, bytes.size() - 8})
    {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= 0xFF;
        EXPECT_EQ(
            dx::D3DXGetShaderConstantTable(damaged.data(), static_cast<uint32_t>(damaged.size()), &table),
            dx::kErrorInvalidCall)
            << at;
    }
    EXPECT_EQ(dx::D3DXGetShaderConstantTable(nullptr, 16, &table), dx::kErrorInvalidCall);
}

TEST(D3DXCompile, TheLargestFixtureStaysWellUnderTheCacheLimit)
{
    // A bone palette of 150 registers and a lit pixel program, the largest programs the renderer
    // compiles.
    std::string source =
        "float4 bonePalette[150];\nfloat4x4 viewProj;\n"
        "float4 main(float4 p : POSITION, float4 w : BLENDWEIGHT, float4 i : BLENDINDICES,"
        " out float4 c : COLOR0, out float4 t0 : TEXCOORD0, out float4 t1 : TEXCOORD1) : POSITION\n{\n"
        "  float4 s = 0;\n";
    for (int k = 0; k < 4; ++k)
    {
        const std::string n = std::to_string(k);
        source += "  s += float4(dot(p, bonePalette[i[" + n + "] * 3]), dot(p, bonePalette[i[" + n +
                  "] * 3 + 1]), dot(p, bonePalette[i[" + n + "] * 3 + 2]), 1) * w[" + n + "];\n";
    }
    source += "  c = s; t0 = s * 2; t1 = s * 3;\n  return mul(s, viewProj);\n}\n";
    Compiled compiled;
    Compile(compiled, source, "vs_3_0");
    ASSERT_EQ(compiled.result, dx::kOk) << Text(compiled.errors.get());
    const uint32_t size = compiled.code->GetBufferSize();
    std::printf("largest fixture blob: %u bytes\n", size);
    EXPECT_LT(size, 65535u);
}

TEST(D3DXProfiles, TheBestProfilesFollowTheCaps)
{
    struct Case
    {
        uint32_t vertexVersion;
        uint32_t pixelVersion;
        const char* vertex;
        const char* pixel;
    };
    const Case cases[] = {
        {0xFFFE0300u, 0xFFFF0300u, "vs_3_0", "ps_3_0"},
        {0xFFFE0200u, 0xFFFF0200u, "vs_2_0", "ps_2_0"},
        {0xFFFE0101u, 0xFFFF0104u, "vs_1_1", "ps_1_4"},
        {0xFFFE0000u, 0xFFFF0000u, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        d3d::AdapterProfile profile = d3d::AdapterProfile::MakeDefault();
        profile.caps.vertexShaderVersion = c.vertexVersion;
        profile.caps.pixelShaderVersion = c.pixelVersion;
        profile.caps.vs20Caps = {};
        profile.caps.ps20Caps = {};
        Held<d3d::Direct3D> direct3D;
        direct3D.object = d3d::CreateRecordingDirect3D(32, profile);
        d3d::PresentParameters parameters;
        parameters.backBufferWidth = 8;
        parameters.backBufferHeight = 8;
        parameters.backBufferFormat = d3d::FMT_X8R8G8B8;
        Held<d3d::Device> device;
        ASSERT_EQ(direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0x44, parameters, &device), d3d::kOk);
        const char* vertex = dx::D3DXGetVertexShaderProfile(device.get());
        const char* pixel = dx::D3DXGetPixelShaderProfile(device.get());
        EXPECT_STREQ(vertex, c.vertex);
        EXPECT_STREQ(pixel, c.pixel);
    }
    EXPECT_EQ(dx::D3DXGetPixelShaderProfile(nullptr), nullptr);
}

TEST(D3DXAssemble, AssemblyBecomesDirect3D9Bytecode)
{
    const std::string source = "vs_1_1\nmov oPos, v0\n";
    Held<dx::Buffer> code;
    Held<dx::Buffer> errors;
    ASSERT_EQ(dx::D3DXAssembleShader(source.c_str(), static_cast<uint32_t>(source.size()), nullptr, nullptr,
                                     0, &code, &errors),
              dx::kOk)
        << Text(errors.get());
    ASSERT_GE(code->GetBufferSize(), 8u);
    uint32_t tokens[2];
    std::memcpy(tokens, code->GetBufferPointer(), sizeof(tokens));
    EXPECT_EQ(tokens[0], 0xFFFE0101u);
    uint32_t last = 0;
    std::memcpy(&last, static_cast<uint8_t*>(code->GetBufferPointer()) + code->GetBufferSize() - 4, 4);
    EXPECT_EQ(last, 0x0000FFFFu);

    Held<dx::ConstantTable> table;
    ASSERT_EQ(dx::D3DXGetShaderConstantTable(code->GetBufferPointer(), code->GetBufferSize(), &table),
              dx::kOk);
    dx::ConstantTableDesc desc;
    table->GetDesc(desc);
    EXPECT_EQ(desc.constants, 0u);
}

TEST(D3DXAssemble, ASyntaxErrorFillsTheErrorBuffer)
{
    const std::string source = "ps_2_0\nthisisnotaninstruction r0, r1\n";
    Held<dx::Buffer> code;
    Held<dx::Buffer> errors;
    EXPECT_EQ(dx::D3DXAssembleShader(source.c_str(), static_cast<uint32_t>(source.size()), nullptr, nullptr,
                                     0, &code, &errors),
              dx::kErrorFail);
    EXPECT_EQ(code.get(), nullptr);
    EXPECT_FALSE(Text(errors.get()).empty());
}

TEST(D3DXBuffer, ABufferHoldsItsZeroedBytes)
{
    Held<dx::Buffer> buffer;
    ASSERT_EQ(dx::D3DXCreateBuffer(24, &buffer), dx::kOk);
    ASSERT_EQ(buffer->GetBufferSize(), 24u);
    const auto* bytes = static_cast<const uint8_t*>(buffer->GetBufferPointer());
    for (uint32_t i = 0; i < 24; ++i)
    {
        EXPECT_EQ(bytes[i], 0u);
    }
    EXPECT_EQ(dx::D3DXCreateBuffer(4, nullptr), dx::kErrorInvalidCall);
}

} // namespace

namespace
{

class D3DXOnRecordingDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_direct3D.object = d3d::CreateRecordingDirect3D(32);
        d3d::PresentParameters parameters;
        parameters.backBufferWidth = 16;
        parameters.backBufferHeight = 16;
        parameters.backBufferFormat = d3d::FMT_X8R8G8B8;
        ASSERT_EQ(m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0x44, parameters, &m_device),
                  d3d::kOk);
    }

    Held<d3d::Direct3D> m_direct3D;
    Held<d3d::Device> m_device;
};

TEST_F(D3DXOnRecordingDevice, TheDeviceTakesCompiledAndAssembledCodeOfItsStageAndRefusesDamagedCode)
{
    Compiled vertex;
    Compile(vertex, kSpriteVertex, "vs_2_0");
    ASSERT_EQ(vertex.result, dx::kOk) << Text(vertex.errors.get());
    const auto* words = static_cast<const uint32_t*>(vertex.code->GetBufferPointer());
    const uint32_t count = vertex.code->GetBufferSize() / 4;

    Held<d3d::VertexShader> shader;
    ASSERT_EQ(m_device->CreateVertexShader(words, count, &shader), d3d::kOk);
    Held<d3d::PixelShader> wrongStage;
    EXPECT_EQ(m_device->CreatePixelShader(words, count, &wrongStage), d3d::kErrorInvalidCall);
    EXPECT_EQ(wrongStage.get(), nullptr);
    Held<d3d::VertexShader> cut;
    EXPECT_EQ(m_device->CreateVertexShader(words, count - 3, &cut), d3d::kErrorInvalidCall);

    std::vector<uint32_t> damaged(words, words + count);
    damaged[count - 2] ^= 0x00FF00FFu;
    Held<d3d::VertexShader> broken;
    EXPECT_EQ(m_device->CreateVertexShader(damaged.data(), count, &broken), d3d::kErrorInvalidCall);

    const std::string assembly = "ps_2_0\nmov oC0, c0\n";
    Held<dx::Buffer> bytecode;
    ASSERT_EQ(dx::D3DXAssembleShader(assembly.c_str(), static_cast<uint32_t>(assembly.size()), nullptr,
                                     nullptr, 0, &bytecode, nullptr),
              dx::kOk);
    Held<d3d::PixelShader> pixel;
    EXPECT_EQ(m_device->CreatePixelShader(static_cast<const uint32_t*>(bytecode->GetBufferPointer()),
                                          bytecode->GetBufferSize() / 4, &pixel),
              d3d::kOk);
}

} // namespace
