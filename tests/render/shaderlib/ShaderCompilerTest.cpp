// Compiling permutations on demand through the D3DX substitute: macros from keys, the slot table,
// shared programs, failed permutations, constant names and the limits of a program record, users,
// and the device's shader objects.
#include "render/shaderlib/ShaderCompiler.h"
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/HlslTranslator.h"
#include "platform/d3dx/ShaderBlob.h"
#include "render/shaderlib/ShaderTargets.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/support/render/MemoryShaderFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace dx = plat::d3dx;
using qm::test::MemoryShaderFiles;

const char* const kVertexSource = R"(//# target vs_2_0 vs_3_0
//# param A 3
//# param B
#include "common.hlsl"
float4x4 viewProj;
float4 tint;
#if A == 2 && B == 1
#error this pair is refused
#endif
float4 main(float4 position : POSITION) : POSITION
{
    return Scale(mul(position, viewProj)) + tint * (A + 1) + B;
}
)";

const char* const kCommon = "float4 Scale(float4 v) { return v * 2; }\n";

struct Fixture
{
    MemoryShaderFiles files;
    VertexShaderCompiler compiler{"Shaders\\Fixture.vsh", &files};

    explicit Fixture(const std::string& source = kVertexSource)
    {
        files.Put("Shaders\\Fixture.vsh", source);
        files.Put("common.hlsl", kCommon);
    }
};

struct Entry
{
    std::string name;
    int32_t kind;
    uint32_t first;
    uint32_t count;
    bool operator==(const Entry& other) const
    {
        return name == other.name && kind == other.kind && first == other.first && count == other.count;
    }
};

std::ostream& operator<<(std::ostream& out, const Entry& entry)
{
    return out << entry.name << " kind " << entry.kind << " r" << entry.first << " x" << entry.count;
}

std::map<std::string, Entry> EntriesOf(const ShaderCompiler& compiler, int32_t index)
{
    std::map<std::string, Entry> entries;
    const ShaderCompiler::ProgramRecord record = compiler.GetProgramRecord(index);
    for (uint32_t i = 0; i < record.GetConstantCount(); ++i)
    {
        const ShaderCompiler::ConstantEntry entry = record.GetConstant(i);
        const ShaderConstantInfo& info = compiler.GetConstantInfos().at(entry.id);
        entries[info.name] = {info.name, info.kind, entry.firstRegister, entry.registerCount};
    }
    return entries;
}

TEST(ShaderCompiler, StartsNotLoadedDirtyAndWithoutPrograms)
{
    Fixture fixture;
    EXPECT_FALSE(fixture.compiler.IsLoaded());
    EXPECT_TRUE(fixture.compiler.IsDirty());
    EXPECT_EQ(fixture.compiler.GetTargetKind(), -1);
    EXPECT_EQ(fixture.compiler.GetProgram(0), -1);
    EXPECT_FALSE(fixture.compiler.SaveCache());
    EXPECT_EQ(fixture.compiler.GetCompileCount(), 0u);
}

TEST(ShaderCompiler, CompilesEachKeyOnFirstUseWithItsParameterValuesAsMacros)
{
    Fixture fixture;
    ShaderCompiler& compiler = fixture.compiler;
    ASSERT_TRUE(compiler.LoadCache());
    EXPECT_EQ(compiler.GetSlotCount(), 7u);
    ASSERT_EQ(compiler.GetPermutationCount(), 6u);

    // Key 5 is A = 2, B = 1: "#error" refuses it for both targets.
    for (uint64_t key = 0; key < 6; ++key)
    {
        SCOPED_TRACE(key);
        const int32_t index = compiler.GetProgram(key);
        if (key == 5)
        {
            EXPECT_EQ(index, -1);
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(compiler.GetProgramRecord(index).GetTargetIndex(), 1u) << "the first target, vs_2_0";
    }
    EXPECT_EQ(compiler.GetCompileCount(), 5u + 2u);
    EXPECT_EQ(compiler.GetUsedSlotCount(), 6u);
    // Every value of A gives other code (tint * (A + 1) + B), so no two permutations share.
    EXPECT_EQ(compiler.GetProgramCount(), 5u);
    EXPECT_TRUE(compiler.IsDirty());

    // Asked again, nothing is compiled.
    for (uint64_t key = 0; key < 6; ++key)
    {
        compiler.GetProgram(key);
    }
    EXPECT_EQ(compiler.GetCompileCount(), 7u);
}

TEST(ShaderCompiler, AKeyAtOrAboveThePermutationCountGivesNothingAndTouchesNothing)
{
    Fixture fixture;
    ASSERT_TRUE(fixture.compiler.LoadCache());
    EXPECT_EQ(fixture.compiler.GetProgram(6), -1);
    EXPECT_EQ(fixture.compiler.GetProgram(~0ull), -1);
    EXPECT_EQ(fixture.compiler.GetUsedSlotCount(), 0u);
    EXPECT_EQ(fixture.compiler.GetCompileCount(), 0u);
}

TEST(ShaderCompiler, TheSlotTableGrowsFromSevenToThirteenAtTheSixthKeyAndIdenticalProgramsShareAnIndex)
{
    // MODE does not reach the code: every permutation compiles to the same program.
    Fixture fixture(
        "//# target vs_2_0\n//# param MODE 8\nfloat4 main(float4 p : POSITION) : POSITION { return p; }\n");
    ShaderCompiler& compiler = fixture.compiler;
    ASSERT_TRUE(compiler.LoadCache());
    for (uint64_t key = 0; key < 5; ++key)
    {
        EXPECT_EQ(compiler.GetProgram(key), 0);
    }
    EXPECT_EQ(compiler.GetSlotCount(), 7u);
    EXPECT_EQ(compiler.GetProgram(5), 0);
    EXPECT_EQ(compiler.GetSlotCount(), 13u);
    EXPECT_EQ(compiler.GetUsedSlotCount(), 6u);
    EXPECT_EQ(compiler.GetProgramCount(), 1u);
    int holdingProgramZero = 0;
    for (const ShaderCompiler::Slot& slot : compiler.GetSlots())
    {
        if (!slot.IsEmpty())
        {
            EXPECT_EQ(slot.value, 0);
            EXPECT_EQ(static_cast<uint64_t>(&slot - compiler.GetSlots().data()), slot.key) << "key mod 13";
            ++holdingProgramZero;
        }
    }
    EXPECT_EQ(holdingProgramZero, 6);
    // Thirteen slots hold nine keys, so the last two keys fit.
    EXPECT_EQ(compiler.GetProgram(6), 0);
    EXPECT_EQ(compiler.GetProgram(7), 0);
    EXPECT_EQ(compiler.GetSlotCount(), 13u);
    EXPECT_EQ(compiler.GetProgramRecord(0).GetIndex(), 0u);
}

TEST(ShaderCompiler, ASourceWhoseEveryTargetFailsRecordsTheFailure)
{
    Fixture fixture("//# target vs_2_0 vs_3_0\nthis is not HLSL\n");
    ASSERT_TRUE(fixture.compiler.LoadCache());
    EXPECT_EQ(fixture.compiler.GetProgram(0), -1);
    EXPECT_EQ(fixture.compiler.GetCompileCount(), 2u);
    EXPECT_EQ(fixture.compiler.GetSlots()[0].value, ShaderCompiler::kSlotFailed);
    EXPECT_EQ(fixture.compiler.GetProgram(0), -1);
    EXPECT_EQ(fixture.compiler.GetCompileCount(), 2u);
    EXPECT_FALSE(fixture.compiler.IsProgramUsable(0));
}

TEST(ShaderCompiler, RegistersComeAsDirect3D9AllocatesThem)
{
    MemoryShaderFiles files;
    files.Put("Skin.vsh", R"(//# target vs_3_0
float4x4 worldViewProj;
float4 palette[3];
row_major float4x3 rowBone;
column_major float4x3 columnBone;
float4 unused;
int4 loopCounts;
bool useFog;
float4 main(float4 position : POSITION, float4 weights : BLENDWEIGHT) : POSITION
{
    float3 a = mul(position, rowBone);
    float3 b = mul(position, columnBone);
    float4 r = mul(float4(a + b, 1), worldViewProj);
    r += palette[0] * weights.x + palette[1] * weights.y + palette[2] * weights.z;
    for (int i = 0; i < loopCounts.x; ++i)
    {
        r.x += 0.5;
    }
    if (useFog)
    {
        r.w *= 2;
    }
    return r;
}
)");
    files.Put("Skin.psh", R"(//# target ps_2_0
sampler2D baseMap;
sampler2D detailMap : register(s3);
samplerCUBE envMap;
float4 tint;
float4 main(float2 uv : TEXCOORD0, float3 n : TEXCOORD1) : COLOR
{
    return tex2D(baseMap, uv) * tex2D(detailMap, uv) * texCUBE(envMap, n) * tint;
}
)");
    VertexShaderCompiler vertex("Skin.vsh", &files);
    PixelShaderCompiler pixel("Skin.psh", &files);
    ASSERT_TRUE(vertex.LoadCache());
    ASSERT_TRUE(pixel.LoadCache());
    const int32_t v = vertex.GetProgram(0);
    const int32_t p = pixel.GetProgram(0);
    ASSERT_GE(v, 0);
    ASSERT_GE(p, 0);

    const std::map<std::string, Entry> vertexEntries = EntriesOf(vertex, v);
    EXPECT_EQ(vertexEntries, (std::map<std::string, Entry>{
                                 {"worldViewProj", {"worldViewProj", kShaderConstantFloatVector, 0, 4}},
                                 {"palette", {"palette", kShaderConstantFloatVector, 4, 3}},
                                 {"rowBone", {"rowBone", kShaderConstantFloatVector, 7, 4}},
                                 {"columnBone", {"columnBone", kShaderConstantFloatVector, 11, 3}},
                                 {"loopCounts", {"loopCounts", kShaderConstantIntVector, 0, 1}},
                                 {"useFog", {"useFog", kShaderConstantBool, 0, 1}},
                             }));
    const std::map<std::string, Entry> pixelEntries = EntriesOf(pixel, p);
    EXPECT_EQ(pixelEntries, (std::map<std::string, Entry>{
                                {"baseMap", {"baseMap", kShaderConstantSampler, 0, 1}},
                                {"detailMap", {"detailMap", kShaderConstantSampler, 3, 1}},
                                {"envMap", {"envMap", kShaderConstantSampler, 1, 1}},
                                {"tint", {"tint", kShaderConstantFloatVector, 0, 1}},
                            }));
    // The compiler's name table knows each (name, kind) once, with its register count.
    EXPECT_EQ(vertex.GetConstantInfos().size(), 6u);
    for (const ShaderConstantInfo& info : vertex.GetConstantInfos())
    {
        EXPECT_EQ(info.owner, &vertex);
        EXPECT_EQ(info.registerCount, vertexEntries.at(info.name).count);
    }
}

TEST(ShaderCompiler, IncludesAreServedFromTheTableReadWhenLoading)
{
    Fixture fixture;
    ASSERT_TRUE(fixture.compiler.LoadCache());
    // Changing the file afterwards changes nothing: the compile reads the table.
    fixture.files.Put("common.hlsl", "this would not compile\n");
    EXPECT_GE(fixture.compiler.GetProgram(0), 0);

    const void* data = nullptr;
    uint32_t bytes = 0;
    ShaderCompiler::FileManager& table = fixture.compiler.GetFileManager();
    ASSERT_EQ(table.Open(dx::IncludeType::System, "COMMON.hlsl", nullptr, &data, &bytes), dx::kOk);
    EXPECT_EQ(std::string(static_cast<const char*>(data), bytes), kCommon);
    EXPECT_EQ(table.Close(data), dx::kOk);
    EXPECT_EQ(table.Open(dx::IncludeType::Local, "other.hlsl", nullptr, &data, &bytes), dx::kErrorFail);
}

// A program for AddProgram: a blob of the profile with the given constants and the table D3DX reads
// from it.
struct MadeProgram
{
    dx::Buffer* code = nullptr;
    dx::ConstantTable* table = nullptr;
    MadeProgram() = default;
    MadeProgram(const MadeProgram&) = delete;
    MadeProgram& operator=(const MadeProgram&) = delete;
    ~MadeProgram()
    {
        if (code != nullptr)
        {
            code->Release();
        }
        if (table != nullptr)
        {
            table->Release();
        }
    }
};

void MakeProgram(MadeProgram& out, dx::ShaderProfile profile, const std::vector<dx::BlobConstant>& constants,
                 const std::string& glsl = "#version 330\nvoid main() {}\n")
{
    dx::ShaderBlob blob;
    blob.stage = dx::GetShaderStage(profile);
    blob.profile = profile;
    blob.translatorVersion = dx::kTranslatorVersion;
    blob.blockName = "VertexConstants";
    blob.glsl = glsl;
    for (dx::BlobConstant constant : constants)
    {
        constant.blockOffset = 16u * constant.registerIndex;
        blob.blockSize =
            std::max<uint32_t>(blob.blockSize, 16u * (constant.registerIndex + constant.registerCount));
        blob.constants.push_back(constant);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(dx::WriteShaderBlob(blob, bytes, &error)) << error;
    ASSERT_EQ(dx::D3DXCreateBuffer(static_cast<uint32_t>(bytes.size()), &out.code), dx::kOk);
    std::memcpy(out.code->GetBufferPointer(), bytes.data(), bytes.size());
    ASSERT_EQ(dx::D3DXGetShaderConstantTable(bytes.data(), static_cast<uint32_t>(bytes.size()), &out.table),
              dx::kOk);
}

dx::BlobConstant Float(const std::string& name, uint16_t first, uint16_t count = 1)
{
    dx::BlobConstant constant;
    constant.name = name;
    constant.registerSet = dx::RegisterSet::Float4;
    constant.registerIndex = first;
    constant.registerCount = count;
    constant.parameterClass = dx::ParameterClass::Vector;
    constant.columns = 4;
    constant.elements = count;
    constant.bytes = 16u * count;
    constant.glslName = "c_" + std::string(name[0] == '$' ? name.substr(1) : name);
    return constant;
}

constexpr uint32_t kVs20 = 1;
constexpr uint32_t kVs2Sw = 3;
constexpr uint32_t kVs30 = 4;

TEST(ShaderCompiler, ALeadingDollarIsDroppedFromConstantNames)
{
    Fixture fixture("//# target vs_3_0\n");
    ASSERT_TRUE(fixture.compiler.LoadCache());
    MadeProgram program;
    MakeProgram(program, dx::ShaderProfile::vs_3_0, {Float("$tint", 2), Float("plain", 0)});
    ASSERT_EQ(fixture.compiler.AddProgram(kVs30, program.code, program.table), 0);
    const std::map<std::string, Entry> entries = EntriesOf(fixture.compiler, 0);
    EXPECT_EQ(entries.count("tint"), 1u);
    EXPECT_EQ(entries.count("$tint"), 0u);
    EXPECT_EQ(entries.at("tint").first, 2u);
}

TEST(ShaderCompiler, AddProgramRefusesWhatARecordCannotHold)
{
    Fixture fixture("//# target vs_3_0\n");
    ShaderCompiler& compiler = fixture.compiler;
    ASSERT_TRUE(compiler.LoadCache());

    MadeProgram fine;
    MakeProgram(fine, dx::ShaderProfile::vs_3_0, {Float("a", 0)});
    EXPECT_EQ(compiler.AddProgram(16, fine.code, fine.table), -1) << "no such target";
    EXPECT_EQ(compiler.AddProgram(kVs30, nullptr, fine.table), -1);
    EXPECT_EQ(compiler.AddProgram(kVs20, fine.code, fine.table), -1) << "the code is for vs_3_0";
    EXPECT_EQ(compiler.AddProgram(6, fine.code, fine.table), -1) << "a pixel target on a vertex compiler";

    // 255 constants fit a record, 256 do not.
    std::vector<dx::BlobConstant> many;
    for (uint16_t i = 0; i < 256; ++i)
    {
        many.push_back(Float("k" + std::to_string(i), i));
    }
    MadeProgram tooMany;
    MakeProgram(tooMany, dx::ShaderProfile::vs_3_0, many);
    EXPECT_EQ(compiler.AddProgram(kVs30, tooMany.code, tooMany.table), -1);
    EXPECT_TRUE(compiler.GetConstantInfos().empty()) << "a refused program teaches no names";
    many.pop_back();
    MadeProgram most;
    MakeProgram(most, dx::ShaderProfile::vs_3_0, many);
    EXPECT_EQ(compiler.AddProgram(kVs30, most.code, most.table), 0);
    EXPECT_EQ(compiler.GetConstantInfos().size(), 255u);

    // The 256th name is the last one a compiler can know.
    MadeProgram lastName;
    MakeProgram(lastName, dx::ShaderProfile::vs_3_0, {Float("n255", 0)});
    EXPECT_EQ(compiler.AddProgram(kVs30, lastName.code, lastName.table), 1);
    MadeProgram extraName;
    MakeProgram(extraName, dx::ShaderProfile::vs_3_0, {Float("n256", 0)});
    EXPECT_EQ(compiler.AddProgram(kVs30, extraName.code, extraName.table), -1);
    EXPECT_EQ(compiler.GetConstantInfos().size(), 256u);
    EXPECT_EQ(compiler.GetProgramCount(), 2u);

    // Registers and counts above 255 do not fit (vs_2_sw has 8192 float registers).
    Fixture software("//# target vs_2_sw\n");
    ASSERT_TRUE(software.compiler.LoadCache());
    MadeProgram highRegister;
    MakeProgram(highRegister, dx::ShaderProfile::vs_2_sw, {Float("far", 256)});
    EXPECT_EQ(software.compiler.AddProgram(kVs2Sw, highRegister.code, highRegister.table), -1);
    MadeProgram longArray;
    MakeProgram(longArray, dx::ShaderProfile::vs_2_sw, {Float("bones", 0, 256)});
    EXPECT_EQ(software.compiler.AddProgram(kVs2Sw, longArray.code, longArray.table), -1);
    MadeProgram widest;
    MakeProgram(widest, dx::ShaderProfile::vs_2_sw, {Float("bones", 255, 255)});
    EXPECT_EQ(software.compiler.AddProgram(kVs2Sw, widest.code, widest.table), 0);

    // Direct3D bytecode is not a program of this device.
    dx::Buffer* bytecode = nullptr;
    ASSERT_EQ(dx::D3DXCreateBuffer(8, &bytecode), dx::kOk);
    const uint32_t tokens[2] = {0xFFFE0300u, 0x0000FFFFu};
    std::memcpy(bytecode->GetBufferPointer(), tokens, sizeof(tokens));
    EXPECT_EQ(compiler.AddProgram(kVs30, bytecode, nullptr), -1);
    bytecode->Release();
}

TEST(ShaderCompiler, AnIdenticalProgramIsFoundAgainAndALargerCountRaisesTheName)
{
    Fixture fixture("//# target vs_3_0\n");
    ShaderCompiler& compiler = fixture.compiler;
    ASSERT_TRUE(compiler.LoadCache());
    MadeProgram first;
    MakeProgram(first, dx::ShaderProfile::vs_3_0, {Float("bones", 0, 2)});
    MadeProgram same;
    MakeProgram(same, dx::ShaderProfile::vs_3_0, {Float("bones", 0, 2)});
    MadeProgram wider;
    MakeProgram(wider, dx::ShaderProfile::vs_3_0, {Float("BONES", 0, 5)});
    EXPECT_EQ(compiler.AddProgram(kVs30, first.code, first.table), 0);
    EXPECT_EQ(compiler.AddProgram(kVs30, same.code, same.table), 0);
    EXPECT_EQ(compiler.AddProgram(kVs30, wider.code, wider.table), 1);
    ASSERT_EQ(compiler.GetConstantInfos().size(), 1u);
    EXPECT_EQ(compiler.GetConstantInfos()[0].name, "bones");
    EXPECT_EQ(compiler.GetConstantInfos()[0].registerCount, 5u);
    EXPECT_EQ(compiler.GetProgramRecord(1).GetIndex(), 1u);
}

class CountingUser final : public ShaderCompilerUser
{
public:
    void OnShaderCompilerChanged(ShaderCompiler& compiler) override
    {
        ++calls;
        loadedWhenCalled = compiler.IsLoaded();
    }
    int calls = 0;
    bool loadedWhenCalled = false;
};

TEST(ShaderCompiler, UsersHearOfLoadsAndNewConstantNames)
{
    Fixture fixture("//# target vs_3_0\n");
    CountingUser first;
    CountingUser second;
    {
        CountingUser gone;
        fixture.compiler.AttachUser(gone);
    }
    fixture.compiler.AttachUser(first);
    fixture.compiler.AttachUser(second);
    EXPECT_EQ(first.GetShaderCompiler(), &fixture.compiler);
    ASSERT_TRUE(fixture.compiler.LoadCache());
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(first.loadedWhenCalled);

    MadeProgram program;
    MakeProgram(program, dx::ShaderProfile::vs_3_0, {Float("a", 0)});
    MadeProgram knownName;
    MakeProgram(knownName, dx::ShaderProfile::vs_3_0, {Float("a", 1)});
    fixture.compiler.AddProgram(kVs30, program.code, program.table);
    EXPECT_EQ(first.calls, 2);
    fixture.compiler.AddProgram(kVs30, knownName.code, knownName.table);
    EXPECT_EQ(first.calls, 2) << "no name learnt";

    fixture.compiler.DetachUser(second);
    EXPECT_EQ(second.GetShaderCompiler(), nullptr);
    fixture.compiler.Reset();
    fixture.files.Put("Shaders\\Fixture.vsh", "//# target nothing\n");
    EXPECT_FALSE(fixture.compiler.LoadCache());
    EXPECT_EQ(first.calls, 3);
    EXPECT_FALSE(first.loadedWhenCalled);
    EXPECT_EQ(second.calls, 2);
}

TEST(ShaderCompiler, ResetDropsEverythingALoadBuilt)
{
    Fixture fixture;
    ShaderCompiler& compiler = fixture.compiler;
    ASSERT_TRUE(compiler.LoadCache());
    ASSERT_GE(compiler.GetProgram(0), 0);
    compiler.Reset();
    EXPECT_FALSE(compiler.IsLoaded());
    EXPECT_FALSE(compiler.IsDirty());
    EXPECT_EQ(compiler.GetSourceHash(), ShaderCompiler::kNotLoaded);
    EXPECT_TRUE(compiler.GetParameters().empty());
    EXPECT_TRUE(compiler.GetTargets().empty());
    EXPECT_EQ(compiler.GetTargetKind(), -1);
    EXPECT_EQ(compiler.GetPermutationCount(), 1u);
    EXPECT_EQ(compiler.GetSlotCount(), 0u);
    EXPECT_EQ(compiler.GetProgramCount(), 0u);
    EXPECT_TRUE(compiler.GetConstantInfos().empty());
    EXPECT_EQ(compiler.GetFileManager().GetFileCount(), 0u);
    EXPECT_EQ(compiler.GetProgram(0), -1);
    ASSERT_TRUE(compiler.LoadCache());
    EXPECT_EQ(compiler.GetParameters().size(), 2u);
}

TEST(ShaderCompiler, TheDeviceShaderIsMadeOnceAndReleasedOnReset)
{
    auto log = std::make_shared<plat::d3d9::CallLog>();
    plat::d3d9::PresentParameters parameters;
    auto* device =
        new plat::d3d9::RecordingDevice(log, plat::d3d9::AdapterProfile::MakeDefault(), parameters);
    {
        Fixture fixture;
        ASSERT_TRUE(fixture.compiler.LoadCache());
        const int32_t index = fixture.compiler.GetProgram(0);
        ASSERT_GE(index, 0);
        EXPECT_EQ(fixture.compiler.GetDeviceShader(index, nullptr), nullptr);
        plat::d3d9::VertexShader* shader = fixture.compiler.GetDeviceShader(index, device);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(fixture.compiler.GetDeviceShader(index, device), shader);
        EXPECT_EQ(log->Find("CreateVertexShader").size(), 1u);
        EXPECT_EQ(shader->GetFunctionSize() * 4, fixture.compiler.GetProgramRecord(index).GetCodeSize());
        EXPECT_EQ(fixture.compiler.GetDeviceShader(index + 1, device), nullptr);
        shader->AddRef();
        fixture.compiler.Reset();
        EXPECT_EQ(shader->Release(), 0u) << "the compiler let its reference go";
    }
    device->Release();
}

TEST(ShaderCompiler, AProgramIsUsableOnlyWhenItsTargetIsSupported)
{
    Fixture fixture;
    ASSERT_TRUE(fixture.compiler.LoadCache());
    DetectSupportedShaderTargets(); // no renderer: nothing is supported
    EXPECT_GE(fixture.compiler.GetProgram(0), 0);
    EXPECT_FALSE(fixture.compiler.IsProgramUsable(0));
    EXPECT_FALSE(fixture.compiler.IsProgramUsable(5));
}

} // namespace
