// The material program caches on the recording device: profiles and file names from renderer
// slot 77, generated programs and their sources, the program payload in the cache file, and
// names from scene data that must not lead outside the cache directory.
#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiMaterialResource.h"
#include "engine/dx9/shaders/NiD3DHLSLShaderProgram.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "platform/d3dx/D3DXShader.h"
#include "tests/engine/dx9/shaders/ShaderProgramTestScope.h"
#include "tests/support/GPUProgramCacheBytes.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dx9test
{
namespace
{
using Cache = NiD3DGPUProgramCache;
using CachePtr = NiD3DGPUProgramCachePtr;

const char* const kCacheVertexSource = R"(float4x4 WorldViewProj;
float4 Tint;
float4 Unused;
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
};
Output Main(float4 position : POSITION)
{
    Output o;
    o.position = mul(position, WorldViewProj);
    o.color = Tint;
    return o;
}
)";

const char* const kCachePixelSource = R"(float4 Main(float4 color : COLOR0) : COLOR
{
    return color;
}
)";

uint32_t s_compiles = 0;

int32_t CountingCompile(const char* source, uint32_t length, const char* entryPoint, const char* profile,
                        uint32_t flags, plat::d3dx::Buffer** code, plat::d3dx::Buffer** errors,
                        plat::d3dx::ConstantTable** constants)
{
    ++s_compiles;
    return plat::d3dx::D3DXCompileShader(source, length, nullptr, nullptr, entryPoint, profile, flags, code,
                                         errors, constants);
}

NiMaterialResource* Uniform(const char* variable)
{
    auto* resource = new NiMaterialResource;
    resource->SetVariable(NiFixedString(variable));
    resource->SetType(NiFixedString("float4"));
    return resource;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GPUProgramCacheTest : public ShaderProgramTest
{
protected:
    void SetUp() override
    {
        ShaderProgramTest::SetUp();
        s_compiles = 0;
        NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(&CountingCompile, nullptr);
    }
    void TearDown() override
    {
        NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(nullptr, nullptr);
        ShaderProgramTest::TearDown();
    }

    CachePtr MakeCache(Cache::ProgramType type, const char* profile, const char* material = "M",
                       bool autoWrite = false, bool writeSource = false, bool load = false,
                       bool locked = false, uint32_t version = 3)
    {
        return new Cache(version, Folder().c_str(), type, NiFixedString(profile), NiFixedString(material),
                         locked, autoWrite, writeSource, load);
    }

    // A cache file of one program entry whose payload is given.
    void WriteCacheFile(const std::string& name, const std::vector<uint8_t>& payload, uint32_t version = 3)
    {
        gpucachetest::CacheBytes bytes;
        bytes.Header("DX9", "hlsl", "vs_2_0").U32(version).String("P").U8(0).Raw(payload).U32(0);
        std::ofstream(m_folder / name, std::ios::binary) << bytes.Text();
    }
};

TEST(GPUProgramCacheProfiles, EveryProfileAcceptsItsOwnAndTheWeakerOnesOfItsChain)
{
    struct Row
    {
        Cache::ProgramType type;
        const char* profile;
        std::vector<std::string> accepted;
    };
    const Row rows[] = {
        {Cache::PROGRAM_VERTEX, "vs_1_1", {"vs_1_1"}},
        {Cache::PROGRAM_VERTEX, "vs_2_0", {"vs_2_0", "vs_1_1"}},
        {Cache::PROGRAM_VERTEX, "VS_2_A", {"vs_2_a", "vs_2_0", "vs_1_1"}},
        {Cache::PROGRAM_VERTEX, "vs_3_0", {"vs_3_0", "vs_2_a", "vs_2_0", "vs_1_1"}},
        {Cache::PROGRAM_PIXEL, "ps_1_1", {"ps_1_1"}},
        {Cache::PROGRAM_PIXEL, "ps_1_2", {"ps_1_2", "ps_1_1"}},
        {Cache::PROGRAM_PIXEL, "ps_1_3", {"ps_1_3", "ps_1_2", "ps_1_1"}},
        {Cache::PROGRAM_PIXEL, "ps_1_4", {"ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {Cache::PROGRAM_PIXEL, "ps_2_0", {"ps_2_0", "ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {Cache::PROGRAM_PIXEL, "ps_2_a", {"ps_2_a", "ps_2_0", "ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {Cache::PROGRAM_PIXEL, "ps_2_b", {"ps_2_b", "ps_2_0", "ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {Cache::PROGRAM_PIXEL,
         "ps_3_0",
         {"ps_3_0", "ps_2_a", "ps_2_0", "ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {Cache::PROGRAM_PIXEL, "vs_2_0", {}},
        {Cache::PROGRAM_VERTEX, "ps_2_0", {}},
        {Cache::PROGRAM_VERTEX, "vs_4_0", {}},
    };
    for (const Row& row : rows)
    {
        const std::vector<const char*> got = Cache::GetAcceptableProfiles(row.type, row.profile);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), row.accepted) << row.profile;
    }
}

TEST_F(GPUProgramCacheTest, AShaderModelThreeVertexUnitBesideAPixelTwoBUnitGetsVertexProfileTwoA)
{
    // Pixel shaders 2.0 with the 2_b resources, vertex shaders 3.0.
    Profile().caps.pixelShaderVersion = 0xFFFF0200u;
    Profile().caps.ps20Caps.caps = 0;
    Profile().caps.ps20Caps.numTemps = 32;
    Profile().caps.ps20Caps.numInstructionSlots = 512;
    Profile().caps.vertexShaderVersion = 0xFFFE0300u;
    ASSERT_NE(CreateRenderer(), nullptr);

    NiGPUProgramCache* vertex = nullptr;
    NiGPUProgramCache* pixel = nullptr;
    ASSERT_TRUE(m_spRenderer->CreateMaterialGPUProgramCaches(NiFixedString("M"), 5, 6, vertex, pixel,
                                                             Folder().c_str(), false, false, false, false));
    const NiGPUProgramCachePtr holdVertex = vertex;
    const NiGPUProgramCachePtr holdPixel = pixel;
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    EXPECT_STREQ(vertex->GetProfile(), "vs_2_a");
    EXPECT_STREQ(pixel->GetProfile(), "ps_2_b");
    EXPECT_STREQ(vertex->GetBaseFileName(), "M_vs_2_a_DX9.cache");
    EXPECT_STREQ(pixel->GetBaseFileName(), "M_ps_2_b_DX9.cache");
    EXPECT_EQ(vertex->GetVersionStamp(), 5u);
    EXPECT_EQ(pixel->GetVersionStamp(), 6u);
    EXPECT_EQ(static_cast<Cache*>(vertex)->GetProgramType(), Cache::PROGRAM_VERTEX);
    EXPECT_EQ(static_cast<Cache*>(pixel)->GetProgramType(), Cache::PROGRAM_PIXEL);
    // The caches share the engine cache's type record.
    EXPECT_EQ(vertex->GetRTTI(), &NiGPUProgramCache::ms_RTTI);

    // Without a material name there is nothing to name the files after.
    EXPECT_FALSE(m_spRenderer->CreateMaterialGPUProgramCaches(vertex, pixel, Folder().c_str(), false, false,
                                                              false, false));
    EXPECT_EQ(vertex, nullptr);
}

TEST_F(GPUProgramCacheTest, WithoutADirectoryTheEngineWideOneIsUsed)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    ASSERT_TRUE(m_spRenderer->SetDefaultProgramCacheDirectory(Folder("shared").c_str()));
    NiGPUProgramCache* vertex = nullptr;
    NiGPUProgramCache* pixel = nullptr;
    ASSERT_TRUE(m_spRenderer->CreateMaterialGPUProgramCaches(NiFixedString("M"), 1, 1, vertex, pixel));
    const NiGPUProgramCachePtr holdVertex = vertex;
    const NiGPUProgramCachePtr holdPixel = pixel;
    EXPECT_STREQ(vertex->GetWorkingDirectory(), Folder("shared").c_str());
    EXPECT_STREQ(vertex->GetBaseFileName(), "M_vs_3_0_DX9.cache");
    m_spRenderer->SetDefaultProgramCacheDirectory("");
}

TEST_F(GPUProgramCacheTest, ACacheWithoutAFolderKeepsItsProgramsInMemory)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    // Writing the source is asked for, but there is no folder to write to.
    CachePtr cache = new Cache(3, nullptr, Cache::PROGRAM_VERTEX, NiFixedString("vs_2_0"), NiFixedString("M"),
                               false, true, true, false);
    EXPECT_FALSE(cache->GetWorkingDirectory().Exists());
    NiMaterialResourceArray uniforms;
    uniforms.Add(Uniform("Tint"));
    NiGPUProgram* program = cache->GenerateProgram(NiFixedString("P"), kCacheVertexSource, uniforms);
    ASSERT_NE(program, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    EXPECT_EQ(s_compiles, 1u);
    auto* hlsl = dynamic_cast<NiD3DHLSLVertexShader*>(program);
    ASSERT_NE(hlsl, nullptr);
    EXPECT_STREQ(hlsl->GetName(), "M\\P-V.hlsl");
    NiMaterialResourceArray found;
    bool failed = true;
    EXPECT_EQ(cache->FindCachedProgram(NiFixedString("P"), found, failed), program);
    EXPECT_EQ(s_compiles, 1u);
    EXPECT_FALSE(cache->Save());
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

TEST_F(GPUProgramCacheTest, AGeneratedProgramNamesItsSourceFileAndKeepsTheUniformsItUses)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    CachePtr cache = MakeCache(Cache::PROGRAM_VERTEX, "vs_2_0", "M", false, true);
    const std::string directory = static_cast<const char*>(cache->GetWorkingDirectory());
    std::string path;
    ASSERT_TRUE(cache->GetSourcePath("P", path));
    EXPECT_EQ(path, directory + "\\M\\P-V.hlsl");

    NiMaterialResourceArray uniforms;
    uniforms.Add(Uniform("WorldViewProj"));
    uniforms.Add(Uniform("NotInTheProgram"));
    uniforms.Add(Uniform("Tint"));
    NiGPUProgram* program = cache->GenerateProgram(NiFixedString("P"), kCacheVertexSource, uniforms);
    ASSERT_NE(program, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    EXPECT_EQ(s_compiles, 1u);
    auto* hlsl = dynamic_cast<NiD3DHLSLVertexShader*>(program);
    ASSERT_NE(hlsl, nullptr);
    EXPECT_STREQ(hlsl->GetName(), path.c_str());
    EXPECT_STREQ(hlsl->GetEntryPoint(), "Main");
    EXPECT_STREQ(hlsl->GetShaderTarget(), "vs_2_0");
    ASSERT_EQ(uniforms.GetSize(), 2u);
    EXPECT_STREQ(uniforms.GetAt(0)->GetVariable(), "WorldViewProj");
    EXPECT_STREQ(uniforms.GetAt(1)->GetVariable(), "Tint");

    NiMaterialResourceArray found;
    bool failed = true;
    EXPECT_EQ(cache->FindCachedProgram(NiFixedString("P"), found, failed), program);
    EXPECT_EQ(found.GetSize(), 2u);

    // The source went to D/M/P-V.hlsl, behind the line directive that names it.
    const std::string text = ReadText(m_folder / "M" / "P-V.hlsl");
    EXPECT_EQ(text, "#line 2 \"" + path + "\"\n" + kCacheVertexSource);

    // A pixel cache names its sources "-P".
    CachePtr pixelCache = MakeCache(Cache::PROGRAM_PIXEL, "ps_2_0");
    ASSERT_TRUE(pixelCache->GetSourcePath("P", path));
    EXPECT_EQ(path, directory + "\\M\\P-P.hlsl");
    NiMaterialResourceArray none;
    EXPECT_NE(pixelCache->GenerateProgram(NiFixedString("P"), kCachePixelSource, none), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "M" / "P-P.hlsl"));
}

TEST_F(GPUProgramCacheTest, AProgramThatDoesNotCompileGivesNullAndEmptiesTheUniforms)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    CachePtr cache = MakeCache(Cache::PROGRAM_VERTEX, "vs_2_0", "M", false, true);
    NiMaterialResourceArray uniforms;
    uniforms.Add(Uniform("Tint"));
    EXPECT_EQ(cache->GenerateProgram(NiFixedString("Broken"), "float4 Main( : POSITION", uniforms), nullptr);
    EXPECT_EQ(uniforms.GetSize(), 0u);
    EXPECT_EQ(cache->GetProgramCount(), 0u);
    // The source is written all the same, for the compiler messages that name it.
    EXPECT_TRUE(std::filesystem::exists(m_folder / "M" / "Broken-V.hlsl"));
}

TEST_F(GPUProgramCacheTest, ALockedCacheNeverCompiles)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    CachePtr cache = MakeCache(Cache::PROGRAM_VERTEX, "vs_2_0", "M", true, true, false, true);
    NiMaterialResourceArray uniforms;
    EXPECT_EQ(cache->GenerateProgram(NiFixedString("P"), kCacheVertexSource, uniforms), nullptr);
    EXPECT_EQ(s_compiles, 0u);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "M"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "M_vs_2_0_DX9.cache"));
}

TEST_F(GPUProgramCacheTest, ASavedCacheLoadsInTheNextCacheWithoutCompiling)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiD3DShaderProgramPtr first;
    {
        // Auto-write: the entry reaches the file as soon as the program is made.
        CachePtr cache = MakeCache(Cache::PROGRAM_VERTEX, "vs_2_0", "M", true);
        NiMaterialResourceArray uniforms;
        uniforms.Add(Uniform("Tint"));
        first = static_cast<NiD3DShaderProgram*>(
            cache->GenerateProgram(NiFixedString("P"), kCacheVertexSource, uniforms));
        ASSERT_NE(first, nullptr);
    }
    ASSERT_TRUE(std::filesystem::exists(m_folder / "M_vs_2_0_DX9.cache"));
    EXPECT_EQ(s_compiles, 1u);

    CachePtr next = MakeCache(Cache::PROGRAM_VERTEX, "vs_2_0", "M", false, false, true);
    EXPECT_TRUE(next->IsLoaded());
    NiMaterialResourceArray found;
    bool failed = true;
    auto* loaded =
        dynamic_cast<NiD3DHLSLVertexShader*>(next->FindCachedProgram(NiFixedString("P"), found, failed));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(s_compiles, 1u);
    ASSERT_EQ(found.GetSize(), 1u);
    EXPECT_STREQ(found.GetAt(0)->GetVariable(), "Tint");
    ASSERT_EQ(loaded->GetCodeSize(), first->GetCodeSize());
    EXPECT_EQ(std::memcmp(loaded->GetCode(), first->GetCode(), first->GetCodeSize()), 0);
    EXPECT_EQ(loaded->GetVariableCount(), first->GetVariableCount());
    // The factory knows the loaded program.
    EXPECT_EQ(NiD3DProgramFactory::GetInstance()->FindVertexShader(loaded->GetName()), loaded);

    // Another profile's cache accepts nothing from this file.
    CachePtr other = MakeCache(Cache::PROGRAM_VERTEX, "vs_3_0", "M", false, false, true);
    EXPECT_EQ(other->GetProgramCount(), 0u);
}

TEST_F(GPUProgramCacheTest, ThePayloadReaderSkipsChecksAndBoundsTheCode)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    CachePtr cache = MakeCache(Cache::PROGRAM_VERTEX, "vs_2_0");
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool skip;
        bool result;
        uint32_t endPosition; // where the reader stops on success
    };
    const auto payload = [](const std::string& className, uint32_t size, size_t present)
    {
        gpucachetest::CacheBytes bytes;
        bytes.String(className).U32(size).Raw(std::vector<uint8_t>(present, 0xAB)).U32(0x5A5A5A5A);
        return bytes.Get();
    };
    const uint32_t vertexHead = 4 + 22 + 4;
    const Case cases[] = {
        {"skip passes over the code", payload("NiD3DHLSLVertexShader", 6, 6), true, true, vertexHead + 6},
        {"class names compare without case", payload("nid3dhlslpixelshader", 2, 2), true, true,
         4 + 21 + 4 + 2},
        {"an unknown class fails", payload("NiD3DAsmVertexShader", 6, 6), true, false, 0},
        {"a size past the end fails", payload("NiD3DHLSLVertexShader", 100, 6), true, false, 0},
        {"a size past the end fails unskipped", payload("NiD3DHLSLVertexShader", 100, 6), false, false, 0},
        {"code that is no blob makes no program", payload("NiD3DHLSLVertexShader", 6, 6), false, true,
         vertexHead + 6},
    };
    for (const Case& c : cases)
    {
        const std::filesystem::path file = m_folder / "payload.bin";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        NiFile* in = NiFile::GetFile(file.c_str(), NiFile::READ_ONLY);
        ASSERT_NE(in, nullptr);
        NiGPUProgramPtr program = new NiD3DHLSLVertexShader;
        EXPECT_EQ(cache->LoadProgramData(*in, NiFixedString("P"), program, c.skip), c.result) << c.what;
        EXPECT_EQ(program, nullptr) << c.what;
        if (c.result)
        {
            EXPECT_EQ(in->GetPosition(), c.endPosition) << c.what;
        }
        delete in;
    }
    EXPECT_EQ(s_compiles, 0u);
}

TEST_F(GPUProgramCacheTest, AnEntryOfAnUnknownClassFailsTheFile)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    gpucachetest::CacheBytes payload;
    payload.String("SomethingElse").U32(0);
    WriteCacheFile("M_vs_2_0_DX9.cache", payload.Get());
    CachePtr cache = MakeCache(Cache::PROGRAM_VERTEX, "vs_2_0", "M", false, false, true);
    EXPECT_FALSE(cache->IsLoaded());
    EXPECT_EQ(cache->GetProgramCount(), 0u);
}

TEST_F(GPUProgramCacheTest, NamesFromSceneDataStayInsideTheCacheDirectory)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    const std::filesystem::path cacheFolder = m_folder / "cache";
    std::filesystem::create_directories(cacheFolder);
    CachePtr cache = new Cache(3, (Folder("cache")).c_str(), Cache::PROGRAM_VERTEX, NiFixedString("vs_2_0"),
                               NiFixedString("../../escape"), false, true, true, false);
    EXPECT_STREQ(cache->GetBaseFileName(), ".._.._escape_vs_2_0_DX9.cache");
    NiMaterialResourceArray uniforms;
    ASSERT_NE(cache->GenerateProgram(NiFixedString("..\\..\\out"), kCacheVertexSource, uniforms), nullptr);
    EXPECT_TRUE(cache->Save());
    // Everything written lies in the cache folder, and nothing beside it.
    EXPECT_TRUE(std::filesystem::exists(cacheFolder / ".._.._escape" / ".._.._out-V.hlsl"));
    EXPECT_TRUE(std::filesystem::exists(cacheFolder / ".._.._escape_vs_2_0_DX9.cache"));
    size_t outside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
    {
        outside += entry.path().filename() == "cache" ? 0 : 1;
    }
    EXPECT_EQ(outside, 0u);

    // A path that climbs out is refused even when handed in whole.
    EXPECT_FALSE(cache->WriteShaderSource((Folder("cache") + "\\..\\outside.hlsl").c_str(), "text"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "outside.hlsl"));
}

TEST(GPUProgramCachePaths, APathIsUnderADirectoryOnlyInsideIt)
{
    struct Case
    {
        const char* path;
        const char* directory;
        bool under;
    };
    const Case cases[] = {
        {"/d/cache/M/P-V.hlsl", "/d/cache", true},
        {"\\d\\cache\\M.cache", "/d/cache/", true},
        {"/d/cache", "/d/cache", false},
        {"/d/cachex/M.cache", "/d/cache", false},
        {"/d/cache/../M.cache", "/d/cache", false},
        {"/d/cache/a/../M.cache", "/d/cache", true},
        {"/d/cache/M.cache", "", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Cache::IsPathUnder(c.path, c.directory), c.under) << c.path << " in " << c.directory;
    }
}
} // namespace
} // namespace dx9test
