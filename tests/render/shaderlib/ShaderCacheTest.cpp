// The compiled-shader cache: the file the compilers write, a warm start that compiles nothing,
// and the files that must be taken as stale (changed sources, other formats, damaged tables).
#include "platform/d3dx/ShaderBlob.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/support/render/MemoryShaderFiles.h"
#include "tests/support/render/ShaderCacheImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using qm::test::MemoryShaderFiles;
using qm::test::ShaderCacheImage;

const char* const kSourcePath = "Shaders\\Cached.vsh";
const char* const kCachePath = "Shaders\\Cached.vsh.cache";

const char* const kSource = R"(//# target vs_2_0 vs_3_0
//# param A 3
//# param B
#include "common.hlsl"
float4x4 viewProj;
float4 tint;
bool useFog;
#if A == 2 && B == 1
#error this pair is refused
#endif
float4 main(float4 position : POSITION) : POSITION
{
    float4 p = Scale(mul(position, viewProj)) + tint * (A + 1);
    if (useFog)
    {
        p.w += B;
    }
    return p;
}
)";

struct Files
{
    MemoryShaderFiles files;
    Files()
    {
        files.Put(kSourcePath, kSource);
        files.Put("common.hlsl", "float4 Scale(float4 v) { return v * 2; }\n");
    }
};

// Loads a compiler, asks for every key and saves; answers the indices it got.
std::vector<int32_t> CompileAllAndSave(MemoryShaderFiles& files)
{
    VertexShaderCompiler compiler(kSourcePath, &files);
    EXPECT_TRUE(compiler.LoadCache());
    std::vector<int32_t> indices;
    for (uint64_t key = 0; key < compiler.GetPermutationCount(); ++key)
    {
        indices.push_back(compiler.GetProgram(key));
    }
    EXPECT_TRUE(compiler.SaveCache());
    EXPECT_FALSE(compiler.IsDirty());
    return indices;
}

TEST(ShaderCache, ACompilerWithoutProgramsWritesTheHundredAndTwentyByteFile)
{
    Files f;
    VertexShaderCompiler compiler(kSourcePath, &f.files);
    ASSERT_TRUE(compiler.LoadCache());
    EXPECT_TRUE(compiler.IsDirty());
    ASSERT_TRUE(compiler.SaveCache());
    const std::vector<uint8_t>& file = f.files.Get(kCachePath);
    ASSERT_EQ(file.size(), 120u);
    const uint8_t header[] = {0x68, 0x53, 0x76, 0x43, 10, 0, 0, 0, 34, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), file.begin()));
    EXPECT_EQ(ShaderCacheImage::U32(file, 12), compiler.GetSourceHash());
    EXPECT_EQ(ShaderCacheImage::U32(file, 16), 7u);
    EXPECT_EQ(ShaderCacheImage::U32(file, 20), 0u);
    EXPECT_EQ(ShaderCacheImage::U32(file, 24), 0u);
    EXPECT_EQ(ShaderCacheImage::U32(file, 28), 0u);
    EXPECT_EQ(ShaderCacheImage::U32(file, 32), 120u);
    for (size_t slot = 0; slot < 7; ++slot)
    {
        const uint8_t empty[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
        EXPECT_TRUE(std::equal(std::begin(empty), std::end(empty), file.begin() + 36 + 12 * slot)) << slot;
    }

    // Read back, it is taken: the compiler is clean.
    VertexShaderCompiler again(kSourcePath, &f.files);
    ASSERT_TRUE(again.LoadCache());
    EXPECT_FALSE(again.IsDirty());
}

TEST(ShaderCache, AWarmStartGivesTheSameIndicesWithoutCompiling)
{
    Files f;
    const std::vector<int32_t> cold = CompileAllAndSave(f.files);
    ASSERT_EQ(cold.size(), 6u);
    EXPECT_EQ(cold[5], -1);

    VertexShaderCompiler warm(kSourcePath, &f.files);
    ASSERT_TRUE(warm.LoadCache());
    EXPECT_FALSE(warm.IsDirty());
    for (uint64_t key = 0; key < 6; ++key)
    {
        EXPECT_EQ(warm.GetProgram(key), cold[key]) << key;
    }
    EXPECT_EQ(warm.GetCompileCount(), 0u) << "the refused permutation stays refused, not compiled again";
    EXPECT_FALSE(warm.IsDirty());

    // The names, records and table come back as they were written.
    ASSERT_EQ(warm.GetConstantInfos().size(), 3u);
    EXPECT_EQ(warm.GetProgramCount(), 5u);
    const std::vector<uint8_t> first = f.files.Get(kCachePath);
    ASSERT_TRUE(warm.SaveCache());
    EXPECT_EQ(f.files.Get(kCachePath), first) << "saving an unchanged compiler writes the same bytes";
    EXPECT_EQ(warm.GetProgramRecord(cold[0]).GetIndex(), static_cast<uint32_t>(cold[0]));
}

TEST(ShaderCache, ProgramsAddedAfterAWarmStartAreFoundAgainAndSaved)
{
    Files f;
    {
        VertexShaderCompiler compiler(kSourcePath, &f.files);
        ASSERT_TRUE(compiler.LoadCache());
        ASSERT_GE(compiler.GetProgram(0), 0);
        ASSERT_TRUE(compiler.SaveCache());
    }
    VertexShaderCompiler warm(kSourcePath, &f.files);
    ASSERT_TRUE(warm.LoadCache());
    EXPECT_EQ(warm.GetProgram(0), 0);
    // Key 3 (A = 0, B = 1) differs from key 0 only in B, which reaches the code: a new program.
    EXPECT_EQ(warm.GetProgram(3), 1);
    EXPECT_EQ(warm.GetCompileCount(), 1u);
    EXPECT_TRUE(warm.IsDirty());
    ASSERT_TRUE(warm.SaveCache());

    VertexShaderCompiler third(kSourcePath, &f.files);
    ASSERT_TRUE(third.LoadCache());
    EXPECT_EQ(third.GetProgram(3), 1);
    EXPECT_EQ(third.GetProgram(0), 0);
    EXPECT_EQ(third.GetCompileCount(), 0u);
}

TEST(ShaderCache, AnUnwritableFolderLeavesTheCompilerDirty)
{
    Files f;
    f.files.SetWritable(false);
    VertexShaderCompiler compiler(kSourcePath, &f.files);
    ASSERT_TRUE(compiler.LoadCache());
    EXPECT_FALSE(compiler.SaveCache());
    EXPECT_TRUE(compiler.IsDirty());
}

TEST(ShaderCache, AChangedSourceOrIncludeMakesTheCacheStale)
{
    const std::function<void(MemoryShaderFiles&)> changes[] = {
        [](MemoryShaderFiles& files) { files.Put(kSourcePath, std::string(kSource) + " "); },
        [](MemoryShaderFiles& files)
        { files.Put("common.hlsl", "float4 Scale(float4 v) { return v * 3; }\n"); },
    };
    for (const auto& change : changes)
    {
        Files f;
        CompileAllAndSave(f.files);
        change(f.files);
        VertexShaderCompiler compiler(kSourcePath, &f.files);
        ASSERT_TRUE(compiler.LoadCache());
        EXPECT_TRUE(compiler.IsDirty());
        EXPECT_EQ(compiler.GetSlotCount(), 7u);
        EXPECT_EQ(compiler.GetProgramCount(), 0u);
        EXPECT_GE(compiler.GetProgram(0), 0);
        EXPECT_EQ(compiler.GetCompileCount(), 1u);
    }
}

// Loads the source beside the given cache bytes and tells whether the cache was taken.
bool Taken(const std::vector<uint8_t>& cache)
{
    Files f;
    f.files.PutBytes(kCachePath, cache);
    VertexShaderCompiler compiler(kSourcePath, &f.files);
    EXPECT_TRUE(compiler.LoadCache());
    if (compiler.IsDirty())
    {
        EXPECT_EQ(compiler.GetSlotCount(), 7u);
        EXPECT_EQ(compiler.GetUsedSlotCount(), 0u);
        EXPECT_EQ(compiler.GetProgramCount(), 0u);
        EXPECT_TRUE(compiler.GetConstantInfos().empty());
        return false;
    }
    // Whatever was taken must answer every key without reading outside the file.
    for (uint64_t key = 0; key < compiler.GetPermutationCount(); ++key)
    {
        compiler.GetProgram(key);
    }
    return true;
}

std::vector<uint8_t> WrittenCache()
{
    Files f;
    CompileAllAndSave(f.files);
    return f.files.Get(kCachePath);
}

TEST(ShaderCache, AWrittenCacheIsTakenAndItsImageRoundTrips)
{
    const std::vector<uint8_t> written = WrittenCache();
    EXPECT_TRUE(Taken(written));
    EXPECT_EQ(ShaderCacheImage::Parse(written).Write(), written);
}

TEST(ShaderCache, ShortFilesAndOtherHeadersAreStale)
{
    const std::vector<uint8_t> written = WrittenCache();
    EXPECT_FALSE(Taken(std::vector<uint8_t>(written.begin(), written.begin() + 36))) << "exactly the header";
    EXPECT_FALSE(Taken({}));
    EXPECT_FALSE(Taken(std::vector<uint8_t>(written.begin(), written.end() - 1)));
    for (const size_t word : {0u, 4u, 8u, 12u})
    {
        std::vector<uint8_t> changed = written;
        changed[word] ^= 1;
        EXPECT_FALSE(Taken(changed)) << "header word at " << word;
    }
}

struct Damage
{
    const char* what;
    std::function<void(ShaderCacheImage&)> apply;
};

TEST(ShaderCache, DamagedTablesAreStale)
{
    const ShaderCacheImage good = ShaderCacheImage::Parse(WrittenCache());
    ASSERT_EQ(good.records.size(), 5u);
    ASSERT_EQ(good.names.size(), 3u);
    const Damage damages[] = {
        {"no slots", [](ShaderCacheImage& i) { i.slots.clear(), i.usedSlots = 0; }},
        {"used count above the real one", [](ShaderCacheImage& i) { ++i.usedSlots; }},
        {"used count below the real one", [](ShaderCacheImage& i) { --i.usedSlots; }},
        {"a full table",
         [](ShaderCacheImage& i)
         {
             i.slots.clear();
             for (uint32_t key = 0; key < 6; ++key)
                 i.slots.push_back({key, 0, 0});
             i.usedSlots = 6;
         }},
        {"a slot naming a program past the list",
         [](ShaderCacheImage& i)
         {
             for (auto& s : i.slots)
                 if (s.value >= 0)
                     s.value = 5;
         }},
        {"a reserved slot",
         [](ShaderCacheImage& i)
         {
             for (auto& s : i.slots)
                 if (s.value >= 0)
                     s.value = -2;
         }},
        {"a key past the permutations",
         [](ShaderCacheImage& i)
         {
             for (auto& s : i.slots)
                 if (s.value >= 0)
                     s.keyHigh = 1;
         }},
        {"a record with another index", [](ShaderCacheImage& i) { i.records[1][0] = 7; }},
        {"a constant id past the names", [](ShaderCacheImage& i) { i.names.pop_back(); }},
        {"a name of another kind",
         [](ShaderCacheImage& i) { i.names[0].kind = i.names[0].kind == 4 ? 2 : 4; }},
        {"a kind outside 2..5", [](ShaderCacheImage& i) { i.names[0].kind = 6; }},
        {"a zero count", [](ShaderCacheImage& i) { i.names[0].count = 0; }},
        {"a count below the record's",
         [](ShaderCacheImage& i)
         {
             for (auto& n : i.names)
                 if (n.count > 1)
                     --n.count;
         }},
        {"a renamed constant", [](ShaderCacheImage& i) { i.names[0].name += "X"; }},
        {"a target of the other stage", [](ShaderCacheImage& i) { i.records[0][7] = 10; }},
        {"a target past the table", [](ShaderCacheImage& i) { i.records[0][7] = 16; }},
        {"a target the blob was not made for", [](ShaderCacheImage& i) { i.records[0][7] = 4; }},
        {"a register moved",
         [](ShaderCacheImage& i)
         {
             ASSERT_GT(i.records[0][6], 0);
             i.records[0][9] += 1;
         }},
        {"a code size past the record", [](ShaderCacheImage& i) { i.records[0][4] += 4; }},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        ShaderCacheImage image = good;
        damage.apply(image);
        EXPECT_FALSE(Taken(image.Write()));
    }
}

// Rewrites the code of record 0 and keeps the rest of the file consistent.
std::vector<uint8_t> WithCode(const ShaderCacheImage& good,
                              const std::function<void(plat::d3dx::ShaderBlob&)>& edit,
                              const std::vector<uint8_t>* rawCode = nullptr)
{
    ShaderCacheImage image = good;
    std::vector<uint8_t>& record = image.records[0];
    const size_t codeAt = 8 + 3 * size_t{record[6]};
    std::vector<uint8_t> code;
    if (rawCode != nullptr)
    {
        code = *rawCode;
    }
    else
    {
        plat::d3dx::ShaderBlob blob;
        EXPECT_TRUE(plat::d3dx::ReadShaderBlob(record.data() + codeAt, record.size() - codeAt, blob));
        edit(blob);
        std::string error;
        EXPECT_TRUE(plat::d3dx::WriteShaderBlob(blob, code, &error)) << error;
    }
    record.resize(codeAt);
    record.insert(record.end(), code.begin(), code.end());
    record[4] = static_cast<uint8_t>(code.size());
    record[5] = static_cast<uint8_t>(code.size() >> 8);
    return image.Write();
}

TEST(ShaderCache, RecordsWithForeignCodeAreStale)
{
    const ShaderCacheImage good = ShaderCacheImage::Parse(WrittenCache());
    EXPECT_TRUE(Taken(WithCode(good, [](plat::d3dx::ShaderBlob&) {}))) << "rewriting alone keeps it valid";
    EXPECT_FALSE(Taken(WithCode(good, [](plat::d3dx::ShaderBlob& b) { ++b.translatorVersion; })));
    EXPECT_FALSE(Taken(WithCode(good,
                                [](plat::d3dx::ShaderBlob& b)
                                {
                                    b.stage = plat::d3dx::ShaderStage::Pixel;
                                    b.profile = plat::d3dx::ShaderProfile::ps_2_0;
                                })));
    EXPECT_FALSE(Taken(WithCode(good, [](plat::d3dx::ShaderBlob& b) { b.constants.clear(); })));
    // Direct3D 9 bytecode: a vs_2_0 version token, a comment and the end token.
    const std::vector<uint8_t> bytecode = {0x00, 0x02, 0xFE, 0xFF, 0xFE, 0xFF,
                                           0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_FALSE(Taken(WithCode(good, nullptr, &bytecode)));
    std::vector<uint8_t> otherMagic = bytecode;
    otherMagic[0] = 'Q';
    EXPECT_FALSE(Taken(WithCode(good, nullptr, &otherMagic)));
}

// Gives record 0 one more constant, in its blob, its entries and the names.
std::vector<uint8_t> WithExtraConstant(const ShaderCacheImage& good, plat::d3dx::RegisterSet set,
                                       uint16_t first, uint16_t count = 1)
{
    ShaderCacheImage image = good;
    std::vector<uint8_t>& record = image.records[0];
    const size_t codeAt = 8 + 3 * size_t{record[6]};
    plat::d3dx::ShaderBlob blob;
    EXPECT_TRUE(plat::d3dx::ReadShaderBlob(record.data() + codeAt, record.size() - codeAt, blob));
    plat::d3dx::BlobConstant constant;
    constant.name = "extra";
    constant.registerSet = set;
    constant.registerIndex = first;
    constant.registerCount = count;
    constant.glslName = "extra";
    if (set != plat::d3dx::RegisterSet::Sampler)
    {
        constant.blockOffset = 0;
        blob.blockSize = std::max<uint32_t>(blob.blockSize, 16u * count);
    }
    else
    {
        constant.parameterClass = plat::d3dx::ParameterClass::Object;
        constant.type = plat::d3dx::ParameterType::Sampler2D;
    }
    blob.constants.push_back(constant);
    std::vector<uint8_t> code;
    EXPECT_TRUE(plat::d3dx::WriteShaderBlob(blob, code));
    std::vector<uint8_t> rebuilt(record.begin(), record.begin() + static_cast<long>(codeAt));
    rebuilt.push_back(static_cast<uint8_t>(image.names.size()));
    rebuilt.push_back(static_cast<uint8_t>(first));
    rebuilt.push_back(static_cast<uint8_t>(count));
    rebuilt.insert(rebuilt.end(), code.begin(), code.end());
    rebuilt[4] = static_cast<uint8_t>(code.size());
    rebuilt[5] = static_cast<uint8_t>(code.size() >> 8);
    rebuilt[6] = static_cast<uint8_t>(rebuilt[6] + 1);
    record = rebuilt;
    const uint32_t kind = set == plat::d3dx::RegisterSet::Float4 ? 4u
                          : set == plat::d3dx::RegisterSet::Int4 ? 3u
                                                                 : 5u;
    image.names.push_back({kind, count, "extra"});
    return image.Write();
}

TEST(ShaderCache, RegistersOutsideTheTargetsRegisterFilesAreStale)
{
    const ShaderCacheImage good = ShaderCacheImage::Parse(WrittenCache());
    EXPECT_TRUE(Taken(WithExtraConstant(good, plat::d3dx::RegisterSet::Float4, 100)));
    EXPECT_TRUE(Taken(WithExtraConstant(good, plat::d3dx::RegisterSet::Float4, 250, 6)));
    EXPECT_FALSE(Taken(WithExtraConstant(good, plat::d3dx::RegisterSet::Float4, 250, 7))) << "vs_2_0 has 256";
    EXPECT_TRUE(Taken(WithExtraConstant(good, plat::d3dx::RegisterSet::Int4, 15)));
    EXPECT_FALSE(Taken(WithExtraConstant(good, plat::d3dx::RegisterSet::Int4, 16)))
        << "and 16 integer vectors";
    EXPECT_FALSE(Taken(WithExtraConstant(good, plat::d3dx::RegisterSet::Sampler, 200)));
}

TEST(ShaderCache, AWrongStoredHashMakesTheCacheStale)
{
    std::vector<uint8_t> file = WrittenCache();
    const uint32_t slots = ShaderCacheImage::U32(file, 16);
    const uint32_t programs = ShaderCacheImage::U32(file, 24);
    const size_t hashAt = 36 + 12 * size_t{slots} + 4 * size_t{programs};
    file[hashAt] ^= 1;
    EXPECT_FALSE(Taken(file));
}

TEST(ShaderCache, NamesMustEndInsideTheFile)
{
    std::vector<uint8_t> file = WrittenCache();
    ASSERT_EQ(file.back(), 0);
    file.back() = 'x';
    EXPECT_FALSE(Taken(file));
    // A distance that points before the names, or past the end.
    std::vector<uint8_t> early = WrittenCache();
    const uint32_t nameOffset = ShaderCacheImage::U32(early, 32);
    ShaderCacheImage::Set32(early, nameOffset, 0);
    EXPECT_FALSE(Taken(early));
    std::vector<uint8_t> late = WrittenCache();
    ShaderCacheImage::Set32(late, nameOffset, 0x7FFFFFFF);
    EXPECT_FALSE(Taken(late));
}

TEST(ShaderCache, RecordOffsetsMustRunBackToBackBeforeTheNames)
{
    const std::vector<uint8_t> written = WrittenCache();
    const uint32_t slots = ShaderCacheImage::U32(written, 16);
    const size_t offsetsAt = 36 + 12 * size_t{slots};
    for (const uint32_t offset : {0u, 0xFFFFFFF0u, ShaderCacheImage::U32(written, offsetsAt + 4) + 4,
                                  ShaderCacheImage::U32(written, 32)})
    {
        SCOPED_TRACE(offset);
        std::vector<uint8_t> file = written;
        ShaderCacheImage::Set32(file, offsetsAt + 4, offset);
        EXPECT_FALSE(Taken(file));
    }
    std::vector<uint8_t> manyPrograms = written;
    ShaderCacheImage::Set32(manyPrograms, 24, 0x40000000);
    EXPECT_FALSE(Taken(manyPrograms));
    std::vector<uint8_t> manyNames = written;
    ShaderCacheImage::Set32(manyNames, 28, 257);
    EXPECT_FALSE(Taken(manyNames));
    std::vector<uint8_t> manySlots = written;
    ShaderCacheImage::Set32(manySlots, 16, 0xFFFFFFFF);
    EXPECT_FALSE(Taken(manySlots));
}

} // namespace
