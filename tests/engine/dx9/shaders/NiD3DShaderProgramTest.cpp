// Programs and their creators on the recording device: HLSL defaults and compile reports, the
// assembler's flags, object files, constant writes through HLSL tables and into the register
// caches, and device objects made again after they were released.
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/core/NiFile.h"
#include "engine/dx9/shaders/NiD3DHLSLShaderProgram.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "engine/dx9/shaders/NiShaderConstantMapEntry.h"
#include "platform/d3dx/D3DXShader.h"
#include "tests/engine/dx9/shaders/ShaderProgramTestScope.h"

#include <cstdio>
#include <cstring>

namespace dx9test
{
namespace d3dx = plat::d3dx;
namespace
{

const char* const kProgramVertexSource = R"(
float4x4 transform;
row_major float4x4 rowTransform;
float4 tint;
float4 main(float4 position : POSITION) : POSITION
{
    return mul(position, transform) * tint + mul(position, rowTransform);
}
)";

const char* const kPixelSource = R"(
float4x4 colorTransform;
row_major float4x4 rowColorTransform;
float4 main(float4 color : COLOR0) : COLOR
{
    return mul(color, colorTransform) + mul(color, rowColorTransform);
}
)";

const char* const kAssemblySource = "vs_1_1\ndcl_position v0\nmov oPos, v0\n";

class NiD3DShaderProgramTest : public ShaderProgramTest
{
protected:
    void SetUp() override
    {
        ShaderProgramTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
    }
    void TearDown() override
    {
        NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(nullptr, nullptr);
        NiD3DProgramFactory::SetUniversalShaderCreationFlags(0);
        NiFile::SetFileCreateFunc(nullptr);
        ShaderProgramTest::TearDown();
    }

    NiD3DShaderProgramCreatorHLSL* Hlsl()
    {
        return static_cast<NiD3DShaderProgramCreatorHLSL*>(NiD3DProgramFactory::GetProgramCreator("hlsl"));
    }

    NiD3DHLSLVertexShaderPtr VertexProgram()
    {
        const std::string file = WriteFile("program.hlsl", kProgramVertexSource);
        return static_cast<NiD3DHLSLVertexShader*>(Hlsl()->CreateVertexShaderFromFile(
            file.c_str(), "Vertex", nullptr, nullptr, nullptr, 7, false, true));
    }
    NiD3DHLSLPixelShaderPtr PixelProgram()
    {
        const std::string file = WriteFile("program.hlsl", kPixelSource);
        return static_cast<NiD3DHLSLPixelShader*>(
            Hlsl()->CreatePixelShaderFromFile(file.c_str(), "Pixel", nullptr, "ps_2_0", true));
    }

    static NiShaderConstantMapEntryPtr MatrixEntry(const char* name)
    {
        NiShaderConstantMapEntryPtr entry = new NiShaderConstantMapEntry(name);
        entry->SetFlags(NiShaderConstantMapEntry::SCME_MAP_CONSTANT |
                        NiShaderConstantMapEntry::ATTRIB_TYPE_MATRIX4);
        return entry;
    }
};

const float kCountingMatrix[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::vector<float> Transposed(const float* m)
{
    std::vector<float> out(16);
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            out[r * 4 + c] = m[c * 4 + r];
        }
    }
    return out;
}

TEST_F(NiD3DShaderProgramTest, ANullEntryPointCompilesMainAndANullTargetTakesTheDeviceProfile)
{
    const NiD3DHLSLVertexShaderPtr program = VertexProgram();
    ASSERT_NE(program, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    EXPECT_STREQ(program->GetEntryPoint(), "main");
    EXPECT_STREQ(program->GetShaderTarget(), d3dx::D3DXGetVertexShaderProfile(m_spRenderer->GetD3DDevice()));
    EXPECT_STREQ(program->GetName(), "Vertex");
    EXPECT_EQ(program->GetUsage(), 7u);
    EXPECT_EQ(program->GetCreator(), Hlsl());
    EXPECT_NE(program->GetShaderHandle(), nullptr);
    EXPECT_NE(program->GetCode(), nullptr);
    EXPECT_GT(program->GetCodeSize(), 0u);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < program->GetConstantCount(); ++i)
    {
        names.emplace_back(program->GetConstantName(i));
    }
    EXPECT_EQ(program->GetConstantName(program->GetConstantCount()), nullptr);
    EXPECT_NE(std::find(names.begin(), names.end(), "tint"), names.end());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NiD3DShaderProgramTest, AProgramFileIsFoundThroughTheDirectories)
{
    WriteFile("Shaders/found.hlsl", kProgramVertexSource);
    NiD3DProgramFactory::GetInstance()->AddProgramDirectory(Folder("Shaders").c_str());
    const NiD3DVertexShaderPtr program = NiD3DProgramFactory::CreateVertexShaderFromFile(
        "Found", "found.hlsl", "main", "vs_2_0", nullptr, 0, false, true);
    ASSERT_NE(program, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    EXPECT_STREQ(program->GetShaderProgramName(), "found.hlsl");
}

TEST_F(NiD3DShaderProgramTest, CompileFailuresReportTheirErrorTextOrNoneReported)
{
    const std::string file = WriteFile("broken.hlsl", "float4 main() : POSITION { return undefined; }");
    EXPECT_EQ(Hlsl()->CreateVertexShaderFromFile(file.c_str(), "Broken", nullptr, "vs_2_0", nullptr, 0, false,
                                                 true),
              nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].rfind("Failed to compile shader main in file " + file + "\nError: ", 0), 0u)
        << Reports()[0];
    EXPECT_GT(Reports()[0].size(), ("Failed to compile shader main in file " + file + "\nError: \n").size());

    // A compiler that gives no error buffer, then one whose buffer holds no text.
    Reports().clear();
    NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(nullptr,
                                                       [](const char*, const char*, const char*, uint32_t,
                                                          d3dx::Buffer**, d3dx::Buffer** errors,
                                                          d3dx::ConstantTable**) -> int32_t
                                                       {
                                                           *errors = nullptr;
                                                           return d3dx::kErrorFail;
                                                       });
    EXPECT_EQ(Hlsl()->CreatePixelShaderFromFile(file.c_str(), "Broken", "entry", "ps_2_0", true), nullptr);
    EXPECT_EQ(Reports(), std::vector<std::string>({"Failed to compile shader entry in file " + file +
                                                   "\nError: NONE REPORTED\n"}));
    Reports().clear();
    NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(nullptr,
                                                       [](const char*, const char*, const char*, uint32_t,
                                                          d3dx::Buffer**, d3dx::Buffer** errors,
                                                          d3dx::ConstantTable**) -> int32_t
                                                       {
                                                           d3dx::D3DXCreateBuffer(4, errors);
                                                           return d3dx::kErrorFail;
                                                       });
    EXPECT_EQ(Hlsl()->CreatePixelShaderFromFile(file.c_str(), "Broken", "entry", "ps_2_0", true), nullptr);
    EXPECT_TRUE(Reports().empty());
}

// A compiler that answers pixel code whatever it is asked for.
int32_t CompilePixelCode(const char*, const char*, const char*, uint32_t flags, d3dx::Buffer** code,
                         d3dx::Buffer** errors, d3dx::ConstantTable** constants)
{
    return d3dx::D3DXCompileShader(kPixelSource, static_cast<uint32_t>(std::strlen(kPixelSource)), nullptr,
                                   nullptr, "main", "ps_2_0", flags, code, errors, constants);
}

TEST_F(NiD3DShaderProgramTest, CodeTheDeviceRefusesIsReportedAndNothingIsKept)
{
    const std::string file = WriteFile("refused.hlsl", kProgramVertexSource);
    NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(nullptr, &CompilePixelCode);
    EXPECT_EQ(NiD3DProgramFactory::CreateVertexShaderFromFile("Refused", file.c_str(), nullptr, "vs_2_0",
                                                              nullptr, 0, false, true),
              nullptr);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "Failed to create vertex shader\nError 0x%08x\n",
                  static_cast<uint32_t>(plat::d3d9::kErrorInvalidCall));
    EXPECT_EQ(Reports(), std::vector<std::string>({expected, "Failed CreateVertexShader call on Refused\n"}));
    EXPECT_EQ(NiD3DProgramFactory::GetInstance()->FindVertexShader("Refused"), nullptr);
}

// Compiled code for `profile`, held until the test ends.
struct CompiledCode
{
    CompiledCode(const char* source, const char* profile)
    {
        d3dx::D3DXCompileShader(source, static_cast<uint32_t>(std::strlen(source)), nullptr, nullptr, "main",
                                profile, 0, &code, nullptr, nullptr);
    }
    ~CompiledCode()
    {
        if (code != nullptr)
        {
            code->Release();
        }
    }
    CompiledCode(const CompiledCode&) = delete;
    CompiledCode& operator=(const CompiledCode&) = delete;
    d3dx::Buffer* code = nullptr;
};

TEST_F(NiD3DShaderProgramTest, CompiledCodeMakesProgramsOfEitherStage)
{
    const CompiledCode vertexCode(kProgramVertexSource, "vs_2_0");
    const CompiledCode pixelCode(kPixelSource, "ps_2_0");
    ASSERT_NE(vertexCode.code, nullptr);
    ASSERT_NE(pixelCode.code, nullptr);

    // A size past the buffer's end reads only the buffer; null names take the defaults.
    const NiD3DVertexShaderPtr vertex =
        Hlsl()->CreateVertexShaderFromD3DXBuffer(vertexCode.code, vertexCode.code->GetBufferSize() + 64,
                                                 "Compiled", nullptr, nullptr, nullptr, 5, true, true);
    ASSERT_NE(vertex, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    auto* hlslVertex = dynamic_cast<NiD3DHLSLVertexShader*>(static_cast<NiD3DVertexShader*>(vertex));
    ASSERT_NE(hlslVertex, nullptr);
    EXPECT_STREQ(hlslVertex->GetName(), "Compiled");
    EXPECT_STREQ(hlslVertex->GetEntryPoint(), "main");
    EXPECT_STREQ(hlslVertex->GetShaderTarget(),
                 d3dx::D3DXGetVertexShaderProfile(m_spRenderer->GetD3DDevice()));
    EXPECT_EQ(hlslVertex->GetUsage(), 5u);
    EXPECT_TRUE(hlslVertex->GetSoftwareVertexProcessing());
    EXPECT_EQ(hlslVertex->GetCodeSize(), vertexCode.code->GetBufferSize());
    EXPECT_EQ(hlslVertex->GetCreator(), Hlsl());
    EXPECT_NE(hlslVertex->GetShaderHandle(), nullptr);
    EXPECT_NE(hlslVertex->GetConstantTable(), nullptr);

    const NiD3DPixelShaderPtr pixel = Hlsl()->CreatePixelShaderFromD3DXBuffer(
        pixelCode.code, pixelCode.code->GetBufferSize(), "CompiledPixel", "entry", "ps_2_0", true);
    ASSERT_NE(pixel, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    auto* hlslPixel = dynamic_cast<NiD3DHLSLPixelShader*>(static_cast<NiD3DPixelShader*>(pixel));
    ASSERT_NE(hlslPixel, nullptr);
    EXPECT_STREQ(hlslPixel->GetEntryPoint(), "entry");
    EXPECT_STREQ(hlslPixel->GetShaderTarget(), "ps_2_0");
    EXPECT_NE(hlslPixel->GetShaderHandle(), nullptr);
    EXPECT_NE(hlslPixel->GetConstantTable(), nullptr);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NiD3DShaderProgramTest, CompiledCodeTheDeviceRefusesOrNoCodeMakesNoProgram)
{
    EXPECT_EQ(Hlsl()->CreatePixelShaderFromD3DXBuffer(nullptr, 16, "None", nullptr, nullptr, true), nullptr);
    EXPECT_TRUE(Reports().empty());

    // Pixel code handed to the vertex stage.
    const CompiledCode pixelCode(kPixelSource, "ps_2_0");
    ASSERT_NE(pixelCode.code, nullptr);
    EXPECT_EQ(Hlsl()->CreateVertexShaderFromD3DXBuffer(pixelCode.code, pixelCode.code->GetBufferSize(),
                                                       "Wrong", nullptr, "vs_2_0", nullptr, 0, false, true),
              nullptr);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "Failed to create vertex shader\nError 0x%08x\n",
                  static_cast<uint32_t>(plat::d3d9::kErrorInvalidCall));
    EXPECT_EQ(Reports(), std::vector<std::string>({expected, "Failed CreateVertexShader call on Wrong\n"}));

    // And vertex code handed to the pixel stage.
    Reports().clear();
    const CompiledCode vertexCode(kProgramVertexSource, "vs_2_0");
    ASSERT_NE(vertexCode.code, nullptr);
    EXPECT_EQ(Hlsl()->CreatePixelShaderFromD3DXBuffer(vertexCode.code, vertexCode.code->GetBufferSize(),
                                                      "WrongPixel", nullptr, "ps_2_0", true),
              nullptr);
    std::snprintf(expected, sizeof(expected), "Failed to create pixel shader\nError 0x%08x\n",
                  static_cast<uint32_t>(plat::d3d9::kErrorInvalidCall));
    EXPECT_EQ(Reports(),
              std::vector<std::string>({expected, "Failed CreatePixelShader call on WrongPixel\n"}));
}

TEST_F(NiD3DShaderProgramTest, BuffersAndMissingFilesAreReported)
{
    EXPECT_EQ(
        Hlsl()->CreateVertexShaderFromBuffer(nullptr, 0, "None", nullptr, nullptr, nullptr, 0, false, true),
        nullptr);
    EXPECT_EQ(Hlsl()->CreatePixelShaderFromFile("", "None", nullptr, nullptr, true), nullptr);
    EXPECT_EQ(Hlsl()->CreatePixelShaderFromFile("nowhere.hlsl", "None", nullptr, nullptr, true), nullptr);
    EXPECT_EQ(Reports(), std::vector<std::string>({"Invalid shader buffer\n", "Invalid shader file name\n",
                                                   "Failed to find shader program file nowhere.hlsl\n"}));
    Reports().clear();
    const char* broken = "float4 main() : POSITION { return nothing; }";
    EXPECT_EQ(Hlsl()->CreateVertexShaderFromBuffer(broken, static_cast<uint32_t>(std::strlen(broken)), "B",
                                                   "main", "vs_2_0", nullptr, 0, false, true),
              nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].rfind("Failed to assemble shader main from memory\nError: ", 0), 0u)
        << Reports()[0];
}

TEST_F(NiD3DShaderProgramTest, AssemblyKeepsOnlyTheTwoLowestFlagBits)
{
    NiD3DShaderProgramCreator* assembly = NiD3DProgramFactory::GetProgramCreator("vsh");
    assembly->SetShaderCreationFlags(0xF4);
    NiD3DProgramFactory::SetUniversalShaderCreationFlags(0x102);
    EXPECT_EQ(assembly->GetEffectiveFlags(), 0x2u);
    EXPECT_EQ(Hlsl()->GetEffectiveFlags(), 0x102u);
    assembly->SetShaderCreationFlags(0);

    const std::string file = WriteFile("plain.vsh", kAssemblySource);
    const NiD3DVertexShaderPtr program = NiD3DProgramFactory::CreateVertexShaderFromFile(
        "Plain", file.c_str(), nullptr, nullptr, nullptr, 3, true, true);
    ASSERT_NE(program, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    EXPECT_TRUE(program->GetSoftwareVertexProcessing());
    EXPECT_EQ(program->GetUsage(), 3u);
    EXPECT_EQ(program->GetConstantCount(), 0u);
}

// A file whose size says more than can be read.
class ShortFile : public NiFile
{
public:
    ShortFile(const char* path, OpenMode mode, uint32_t bufferSize) : NiFile(path, mode, bufferSize) {}
    uint32_t GetFileSize() const override { return NiFile::GetFileSize() + 64; }
};

std::string AssembledBytes()
{
    d3dx::Buffer* code = nullptr;
    EXPECT_EQ(d3dx::D3DXAssembleShader(kAssemblySource, static_cast<uint32_t>(std::strlen(kAssemblySource)),
                                       nullptr, nullptr, 0, &code, nullptr),
              d3dx::kOk);
    std::string bytes(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
    code->Release();
    return bytes;
}

TEST_F(NiD3DShaderProgramTest, ObjectFilesAreReadWholeAndCheckedOrRefused)
{
    const std::string good = WriteFile("good.vso", AssembledBytes());
    const NiD3DVertexShaderPtr program = NiD3DProgramFactory::CreateVertexShaderFromFile(
        "Object", good.c_str(), nullptr, nullptr, nullptr, 0, false, true);
    ASSERT_NE(program, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    EXPECT_EQ(program->GetCodeSize(), AssembledBytes().size());

    const std::string garbage = WriteFile("garbage.vso", "not code at all");
    EXPECT_EQ(NiD3DProgramFactory::CreateVertexShaderFromFile("Garbage", garbage.c_str(), nullptr, nullptr,
                                                              nullptr, 0, false, true),
              nullptr);
    EXPECT_EQ(Reports().back(), "Invalid shader file " + garbage + "\n");

    NiFile::SetFileCreateFunc([](const char* path, NiFile::OpenMode mode, uint32_t size, bool) -> NiFile*
                              { return new ShortFile(path, mode, size); });
    Reports().clear();
    EXPECT_EQ(NiD3DProgramFactory::CreateVertexShaderFromFile("Short", good.c_str(), nullptr, nullptr,
                                                              nullptr, 0, false, true),
              nullptr);
    EXPECT_EQ(NiD3DProgramFactory::GetInstance()->FindVertexShader("Short"), nullptr);
    EXPECT_EQ(Reports(), std::vector<std::string>({"Invalid shader file " + good + "\n"}));
}

TEST_F(NiD3DShaderProgramTest, ASecondWriteThroughAnEntryNeedsNoTableLookup)
{
    const NiD3DHLSLVertexShaderPtr program = VertexProgram();
    ASSERT_NE(program, nullptr);
    NiShaderConstantMapEntryPtr entry = new NiShaderConstantMapEntry("tint");
    entry->SetFlags(NiShaderConstantMapEntry::SCME_MAP_CONSTANT |
                    NiShaderConstantMapEntry::ATTRIB_TYPE_POINT4);
    const float first[4] = {1, 2, 3, 4};
    ASSERT_TRUE(program->SetShaderConstant(entry, first));
    EXPECT_TRUE(entry->IsResolved());
    EXPECT_STREQ(entry->GetVariableName(), "tint") << "the key becomes the variable name";
    const uint32_t reg = entry->GetShaderRegister();
    EXPECT_EQ(VertexRegisters(reg, 1), std::vector<float>(first, first + 4));

    // A name the table lacks: only a look-up could notice.
    entry->SetVariableName("absent");
    const float second[4] = {5, 6, 7, 8};
    EXPECT_TRUE(program->SetShaderConstant(entry, second));
    EXPECT_EQ(VertexRegisters(reg, 1), std::vector<float>(second, second + 4));

    NiShaderConstantMapEntryPtr unknown = new NiShaderConstantMapEntry("absent");
    unknown->SetFlags(NiShaderConstantMapEntry::ATTRIB_TYPE_POINT4);
    EXPECT_FALSE(program->SetShaderConstant(unknown, second));
}

TEST_F(NiD3DShaderProgramTest, VertexProgramsTransposeColumnMajorMatricesAndPixelProgramsEveryMatrix)
{
    const NiD3DHLSLVertexShaderPtr vertex = VertexProgram();
    const NiD3DHLSLPixelShaderPtr pixel = PixelProgram();
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    struct Case
    {
        NiD3DShaderProgram* program;
        const char* name;
        bool transposed;
        bool pixel;
    };
    for (const Case& c :
         {Case{vertex, "transform", true, false}, Case{vertex, "rowTransform", false, false},
          Case{pixel, "colorTransform", true, true}, Case{pixel, "rowColorTransform", true, true}})
    {
        const NiShaderConstantMapEntryPtr entry = MatrixEntry(c.name);
        ASSERT_TRUE(c.program->SetShaderConstant(entry, kCountingMatrix)) << c.name;
        const std::vector<float> written = c.pixel ? PixelRegisters(entry->GetShaderRegister(), 4)
                                                   : VertexRegisters(entry->GetShaderRegister(), 4);
        EXPECT_EQ(written, c.transposed ? Transposed(kCountingMatrix)
                                        : std::vector<float>(kCountingMatrix, kCountingMatrix + 16))
            << c.name;
    }
}

TEST_F(NiD3DShaderProgramTest, WritesPastTheCacheFailOrAreSkipped)
{
    NiD3DVertexShaderPtr program = new NiD3DVertexShader;
    const uint32_t capacity = NiD3DShaderProgram::GetFloatRegisterCapacity(
        m_spRenderer->GetRenderState(), NiD3DShaderProgram::PROGRAM_VERTEX);
    ASSERT_GT(capacity, 4u);
    NiShaderConstantMapEntryPtr entry = MatrixEntry("edge");
    entry->SetShaderRegister(capacity - 2);
    entry->SetRegisterCount(4);
    EXPECT_FALSE(program->SetShaderConstant(entry, kCountingMatrix));
    entry->SetRegisterCount(2);
    EXPECT_TRUE(program->SetShaderConstant(entry, kCountingMatrix));

    // Two elements of two registers: the second would pass the end and is skipped.
    ClearRegisters();
    entry->SetShaderRegister(capacity - 2);
    EXPECT_TRUE(program->SetShaderConstantArray(entry, kCountingMatrix, 2, 2));
    EXPECT_EQ(VertexRegisters(capacity - 2, 2), std::vector<float>(kCountingMatrix, kCountingMatrix + 8));
    const uint16_t indices[2] = {1, 0};
    entry->SetShaderRegister(0);
    EXPECT_TRUE(program->SetShaderConstantArray(entry, kCountingMatrix, 2, 2, indices));
    EXPECT_EQ(VertexRegisters(0, 2), std::vector<float>(kCountingMatrix + 8, kCountingMatrix + 16));
}

// Palettes of 4x4 and 4x3 bones: elements taken through the index list land one after another,
// and those that would pass the end of the cache are skipped while the earlier ones are written.
TEST_F(NiD3DShaderProgramTest, BonePalettesFollowTheirIndexListUpToTheEndOfTheCache)
{
    NiD3DVertexShaderPtr program = new NiD3DVertexShader;
    const uint32_t capacity = NiD3DShaderProgram::GetFloatRegisterCapacity(
        m_spRenderer->GetRenderState(), NiD3DShaderProgram::PROGRAM_VERTEX);
    std::vector<float> bones(3 * 16);
    for (size_t i = 0; i < bones.size(); ++i)
    {
        bones[i] = static_cast<float>(i);
    }
    const uint16_t indices[3] = {2, 0, 1};
    for (const uint32_t perBone : {4u, 3u})
    {
        SCOPED_TRACE(perBone);
        const size_t floats = perBone * 4;
        const auto bone = [&](uint16_t index)
        { return std::vector<float>(bones.begin() + index * floats, bones.begin() + (index + 1) * floats); };
        NiShaderConstantMapEntryPtr entry = MatrixEntry("palette");
        ClearRegisters();
        entry->SetShaderRegister(5);
        EXPECT_TRUE(program->SetShaderConstantArray(entry, bones.data(), 3, perBone, indices));
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(VertexRegisters(5 + i * perBone, perBone), bone(indices[i])) << i;
        }

        // Room for two bones and a half: the third is skipped.
        ClearRegisters();
        const std::vector<float> before = VertexRegisters(capacity - 1, 1);
        entry->SetShaderRegister(capacity - 2 * perBone - 1);
        EXPECT_TRUE(program->SetShaderConstantArray(entry, bones.data(), 3, perBone, indices));
        EXPECT_EQ(VertexRegisters(capacity - 2 * perBone - 1, perBone), bone(2));
        EXPECT_EQ(VertexRegisters(capacity - perBone - 1, perBone), bone(0));
        EXPECT_EQ(VertexRegisters(capacity - 1, 1), before);
    }
}

TEST_F(NiD3DShaderProgramTest, ReleasedDeviceObjectsAreMadeAgainFromTheKeptCode)
{
    const NiD3DHLSLVertexShaderPtr program = VertexProgram();
    ASSERT_NE(program, nullptr);
    const size_t created = Calls("CreateVertexShader").size();
    m_spRenderer->GetRenderState()->SetVertexShader(program->GetShaderHandle());
    program->DestroyRendererData();
    EXPECT_EQ(program->GetShaderHandle(), nullptr);
    EXPECT_EQ(program->GetConstantTable(), nullptr);
    EXPECT_EQ(m_spRenderer->GetRenderState()->GetVertexShader(), nullptr) << "the current program is unbound";
    NiShaderConstantMapEntryPtr entry = MatrixEntry("transform");
    EXPECT_FALSE(program->SetShaderConstant(entry, kCountingMatrix)) << "no table, no write";

    EXPECT_TRUE(program->RecreateRendererData());
    EXPECT_NE(program->GetShaderHandle(), nullptr);
    EXPECT_NE(program->GetConstantTable(), nullptr);
    EXPECT_EQ(Calls("CreateVertexShader").size(), created + 1);
    EXPECT_TRUE(program->SetShaderConstant(entry, kCountingMatrix));
}

TEST_F(NiD3DShaderProgramTest, APixelProgramMadeAgainReadsItsConstantTableAgain)
{
    const NiD3DHLSLPixelShaderPtr program = PixelProgram();
    ASSERT_NE(program, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    program->DestroyRendererData();
    EXPECT_EQ(program->GetShaderHandle(), nullptr);
    EXPECT_EQ(program->GetConstantTable(), nullptr);
    NiShaderConstantMapEntryPtr entry = MatrixEntry("colorTransform");
    EXPECT_FALSE(program->SetShaderConstant(entry, kCountingMatrix)) << "no table, no write";

    EXPECT_TRUE(program->RecreateRendererData());
    EXPECT_NE(program->GetShaderHandle(), nullptr);
    EXPECT_NE(program->GetConstantTable(), nullptr);
    EXPECT_TRUE(program->SetShaderConstant(entry, kCountingMatrix));
}

} // namespace
} // namespace dx9test
