// Reading HLSL sources: the "//#" directive language, parameters and their keys, targets,
// includes and the include table, and the source hash.
#include "render/shaderlib/ShaderCompiler.h"
#include "render/shaderlib/ShaderTargets.h"
#include "tests/support/render/MemoryShaderFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qm::test::MemoryShaderFiles;

constexpr const char* kTarget = "//# target vs_2_0\n";

struct Loaded
{
    MemoryShaderFiles files;
    ShaderCompiler compiler{"Shaders\\Test.vsh", &files};
    bool ok = false;

    explicit Loaded(const std::string& source,
                    const std::vector<std::pair<std::string, std::string>>& includes = {})
    {
        files.Put("Shaders\\Test.vsh", source);
        for (const auto& [name, text] : includes)
        {
            files.Put(name, text);
        }
        ok = compiler.LoadCache();
    }
};

struct ParamCase
{
    const char* line;
    bool ok;
    int32_t min;
    int32_t max;
    int32_t defaultValue;
};

TEST(ShaderDirectives, ParamLinesGiveRangesAndDefaults)
{
    const ParamCase cases[] = {
        {"//# param FOG", true, 0, 1, 0},          {"//# param LIGHTS 4", true, 0, 3, 0},
        {"//# param LIGHTS 1", false, 0, 0, 0},    {"//# param MODE 1 3", true, 1, 3, 1},
        {"//# param MODE 1 3 5", false, 0, 0, 0},  {"//# param MODE 1 3 2", true, 1, 3, 2},
        {"//# param MODE 2 x", true, 0, 1, 0},     {"//# param MODE -2 +2", true, -2, 2, -2},
        {"//# param MODE 3rd 7th", true, 3, 7, 3}, {"//# param MODE 0 0", false, 0, 0, 0},
        {"//# param 9MODE", false, 0, 0, 0},       {"//# param", false, 0, 0, 0},
        {"//#\tparam\tMODE\t5", true, 0, 4, 0},    {"  \t//#   PaRaM MODE 2", true, 0, 1, 0},
    };
    for (const ParamCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        Loaded loaded(std::string(kTarget) + c.line + "\n");
        ASSERT_EQ(loaded.ok, c.ok);
        if (!c.ok)
        {
            EXPECT_FALSE(loaded.compiler.IsLoaded());
            EXPECT_TRUE(loaded.compiler.GetParameters().empty());
            continue;
        }
        const ShaderParameter* parameter = loaded.compiler.FindParameter("mode") != nullptr
                                               ? loaded.compiler.FindParameter("mode")
                                               : loaded.compiler.GetParameters().data();
        ASSERT_EQ(loaded.compiler.GetParameters().size(), 1u);
        EXPECT_EQ(parameter->min, c.min);
        EXPECT_EQ(parameter->max, c.max);
        EXPECT_EQ(parameter->defaultValue, c.defaultValue);
        EXPECT_EQ(parameter->flag, 1);
        EXPECT_EQ(parameter->owner, &loaded.compiler);
        EXPECT_EQ(loaded.compiler.GetPermutationCount(), static_cast<uint64_t>(c.max - c.min + 1));
    }
}

TEST(ShaderDirectives, StridesMakeTheFirstParameterVaryFastest)
{
    Loaded loaded(std::string(kTarget) + "//# param A 3\n//# param B\n//# param C 1 3\n");
    ASSERT_TRUE(loaded.ok);
    const auto& parameters = loaded.compiler.GetParameters();
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0].stride, 1u);
    EXPECT_EQ(parameters[1].stride, 3u);
    EXPECT_EQ(parameters[2].stride, 6u);
    EXPECT_EQ(loaded.compiler.GetPermutationCount(), 18u);
    // A = 2, B = 1 (C at its minimum) is key 5.
    EXPECT_EQ((2 - parameters[0].min) * parameters[0].stride + (1 - parameters[1].min) * parameters[1].stride,
              5u);
    EXPECT_EQ(loaded.compiler.FindParameter("b"), &parameters[1]);
    EXPECT_EQ(loaded.compiler.FindParameter("D"), nullptr);
}

TEST(ShaderDirectives, WithoutParametersThereIsOnePermutation)
{
    Loaded loaded(kTarget);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.compiler.GetPermutationCount(), 1u);
}

TEST(ShaderDirectives, TargetsOfTheFirstStageAccumulateAndOthersAreSkipped)
{
    Loaded loaded("//#   TARGET vs_2_0 VS_3_0 ps_2_0 vs_9_9\n//# target ps_3_0 vs_1_1\n");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.compiler.GetTargets(), (std::vector<uint32_t>{1, 4, 0}));
    EXPECT_EQ(loaded.compiler.GetTargetKind(), kShaderKindVertex);

    Loaded pixel("//# target ps_2_b\n//# target vs_3_0 PS_2_0\n");
    ASSERT_TRUE(pixel.ok);
    EXPECT_EQ(pixel.compiler.GetTargets(), (std::vector<uint32_t>{12, 10}));
    EXPECT_EQ(pixel.compiler.GetTargetKind(), kShaderKindPixel);
}

TEST(ShaderDirectives, ASourceWithoutAKnownTargetDoesNotLoad)
{
    Loaded loaded("//# target vs_9_9\n//# param A\n");
    EXPECT_FALSE(loaded.ok);
    EXPECT_FALSE(loaded.compiler.IsLoaded());
    EXPECT_EQ(loaded.compiler.GetTargetKind(), -1);
    EXPECT_EQ(loaded.compiler.GetFileManager().GetFileCount(), 0u);
}

TEST(ShaderDirectives, UnknownDirectivesAndOtherLinesAreIgnored)
{
    Loaded loaded(std::string(kTarget) + "//#\n//# frobnicate 3\n// # param X\n#define Y 1\n#pragma param Z\n"
                                         "//#skip_invalid\n//#param W\n");
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.compiler.GetParameters().size(), 1u);
    EXPECT_EQ(loaded.compiler.GetParameters()[0].name, "W");
    EXPECT_TRUE(loaded.compiler.GetSkipInvalid());
}

TEST(ShaderDirectives, BothIncludeFormsRegisterTheNameAsWritten)
{
    Loaded loaded(std::string(kTarget) + "#include \"common.hlsl\"\n  #  include <Lights.hlsl>\n",
                  {{"common.hlsl", "//# param FROM_COMMON\n"}, {"lights.hlsl", "//# param FROM_LIGHTS\n"}});
    ASSERT_TRUE(loaded.ok);
    const ShaderCompiler::FileManager& table = loaded.compiler.GetFileManager();
    EXPECT_EQ(table.GetFileCount(), 3u);
    ASSERT_NE(table.Find(""), nullptr);
    ASSERT_NE(table.Find("COMMON.HLSL"), nullptr);
    ASSERT_NE(table.Find("Lights.hlsl"), nullptr);
    EXPECT_EQ(std::string(table.Find("common.hlsl")->begin(), table.Find("common.hlsl")->end()),
              "//# param FROM_COMMON\n");
    // Directives of includes count as the source's own, in reading order.
    ASSERT_EQ(loaded.compiler.GetParameters().size(), 2u);
    EXPECT_EQ(loaded.compiler.GetParameters()[0].name, "FROM_COMMON");
    EXPECT_EQ(loaded.compiler.GetParameters()[1].name, "FROM_LIGHTS");
}

TEST(ShaderDirectives, BadIncludeLinesFailTheFile)
{
    const char* const bad[] = {
        "#include common.hlsl\n",      "#include \"common.hlsl\n", "#include <common.hlsl\n",
        "#include \"missing.hlsl\"\n", "#include \"\"\n",          "#includecommon.hlsl\n",
    };
    for (const char* line : bad)
    {
        SCOPED_TRACE(line);
        Loaded loaded(std::string(kTarget) + line, {{"common.hlsl", "float4 x;\n"}});
        EXPECT_FALSE(loaded.ok);
        EXPECT_FALSE(loaded.compiler.IsLoaded());
    }
    // A "#" line that is not an include, and "//#include", are not include lines.
    Loaded fine(std::string(kTarget) + "#if 0\n#endif\n//#include <nothing\n");
    EXPECT_TRUE(fine.ok);
}

TEST(ShaderDirectives, TheFirstContentsReadForANameStay)
{
    // a.hlsl and b.hlsl include one name in two letter cases; on a case-sensitive search they are
    // two files, but the table keeps what was read first for the name.
    MemoryShaderFiles files;
    files.SetCaseSensitive(true);
    files.Put("Test.vsh", std::string(kTarget) + "#include \"a.hlsl\"\n#include \"b.hlsl\"\n");
    files.Put("a.hlsl", "#include \"Shared.hlsl\"\n");
    files.Put("b.hlsl", "#include \"SHARED.hlsl\"\n");
    files.Put("Shared.hlsl", "// first\n");
    files.Put("SHARED.hlsl", "// second\n");
    ShaderCompiler compiler("Test.vsh", &files);
    ASSERT_TRUE(compiler.LoadCache());
    const std::vector<uint8_t>* shared = compiler.GetFileManager().Find("shared.HLSL");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(std::string(shared->begin(), shared->end()), "// first\n");
    EXPECT_EQ(compiler.GetFileManager().GetFileCount(), 4u);
}

TEST(ShaderDirectives, IncludeCyclesAndDeepChainsFailTheFile)
{
    Loaded direct(std::string(kTarget) + "#include \"self.hlsl\"\n",
                  {{"self.hlsl", "#include \"SELF.hlsl\"\n"}});
    EXPECT_FALSE(direct.ok);

    Loaded indirect(std::string(kTarget) + "#include \"a.hlsl\"\n",
                    {{"a.hlsl", "#include \"b.hlsl\"\n"}, {"b.hlsl", "#include \"a.hlsl\"\n"}});
    EXPECT_FALSE(indirect.ok);

    // A chain of 32 includes below the source is accepted, one more is not.
    for (const int depth : {32, 33})
    {
        SCOPED_TRACE(depth);
        std::vector<std::pair<std::string, std::string>> chain;
        for (int i = 1; i <= depth; ++i)
        {
            chain.emplace_back("level" + std::to_string(i) + ".hlsl",
                               i < depth ? "#include \"level" + std::to_string(i + 1) + ".hlsl\"\n" : "");
        }
        Loaded deep(std::string(kTarget) + "#include \"level1.hlsl\"\n", chain);
        EXPECT_EQ(deep.ok, depth == 32);
    }

    // Including one file twice, one after the other, is no cycle.
    Loaded twice(std::string(kTarget) + "#include \"c.hlsl\"\n#include \"c.hlsl\"\n", {{"c.hlsl", "\n"}});
    EXPECT_TRUE(twice.ok);
}

TEST(ShaderDirectives, PermutationProductsBeyondTwoToTheSixtyThreeFailTheFile)
{
    // 2^31 values each (0 .. 2^31 - 1): two make 2^62, three would make 2^93.
    const std::string wide = "//# param W 0 2147483647\n";
    Loaded two(std::string(kTarget) + wide + wide);
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.compiler.GetPermutationCount(), 1ull << 62);
    Loaded exactly(std::string(kTarget) + wide + wide + "//# param X\n");
    ASSERT_TRUE(exactly.ok);
    EXPECT_EQ(exactly.compiler.GetPermutationCount(), 1ull << 63);
    Loaded over(std::string(kTarget) + wide + wide + "//# param X 3\n");
    EXPECT_FALSE(over.ok);
    // The widest single range, all 2^32 values of a 32-bit number, is one parameter.
    Loaded full(std::string(kTarget) + "//# param F -2147483648 2147483647\n");
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(full.compiler.GetPermutationCount(), 1ull << 32);
    Loaded clamped(std::string(kTarget) + "//# param G -99999999999 99999999999\n");
    ASSERT_TRUE(clamped.ok);
    EXPECT_EQ(clamped.compiler.GetParameters()[0].min, INT32_MIN);
    EXPECT_EQ(clamped.compiler.GetParameters()[0].max, INT32_MAX);
}

TEST(ShaderDirectives, LinesEndAtCarriageReturnsLineFeedsAndZeroBytes)
{
    std::string source = std::string("//# target vs_2_0\r//# param A\r\n//# param B 3\n//# param C") + '\0' +
                         " junk\n//# param D";
    Loaded loaded(source);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.compiler.GetParameters().size(), 4u);
    EXPECT_EQ(loaded.compiler.GetParameters()[2].name, "C");
    EXPECT_EQ(loaded.compiler.GetParameters()[3].name, "D");
}

uint32_t HashOf(const std::string& source,
                const std::vector<std::pair<std::string, std::string>>& includes = {})
{
    Loaded loaded(source, includes);
    EXPECT_TRUE(loaded.ok);
    return loaded.compiler.GetSourceHash();
}

TEST(ShaderDirectives, TheSourceHashIsAdler32FromZeroOverEveryFileRead)
{
    // Seed 0 rather than zlib's 1: "abc" gives 0x024A0126 (0x024D0127 from 1).
    MemoryShaderFiles files;
    files.Put("abc.vsh", "abc");
    ShaderCompiler abc("abc.vsh", &files);
    ASSERT_TRUE(abc.Preprocess(0, "abc.vsh"));
    EXPECT_EQ(abc.GetSourceHash(), 0x024A0126u);

    const std::string source = std::string(kTarget) + "#include \"inc.hlsl\"\n";
    const uint32_t base = HashOf(source, {{"inc.hlsl", "float4 a;"}});
    EXPECT_EQ(HashOf(source, {{"inc.hlsl", "float4 a;"}}), base);
    EXPECT_NE(HashOf(source, {{"inc.hlsl", "float4 b;"}}), base);
    EXPECT_NE(HashOf(source + " ", {{"inc.hlsl", "float4 a;"}}), base);
}

TEST(ShaderDirectives, AnEmptySourceHashesToOneAndAnEmptyIncludeKeepsTheRunningValue)
{
    MemoryShaderFiles files;
    files.Put("Empty.vsh", "");
    ShaderCompiler empty("Empty.vsh", &files);
    ASSERT_TRUE(empty.Preprocess(0, "Empty.vsh"));
    EXPECT_EQ(empty.GetSourceHash(), 1u);

    // Hashing "no data" would restart the value at 1 and forget the source read before the
    // include: an edit of the source must still change the hash.
    const std::string source = std::string(kTarget) + "#include \"empty.hlsl\"\n";
    const uint32_t withEmpty = HashOf(source, {{"empty.hlsl", ""}});
    EXPECT_NE(withEmpty, 1u);
    EXPECT_NE(HashOf("//# target vs_3_0\n#include \"empty.hlsl\"\n", {{"empty.hlsl", ""}}), withEmpty);
}

} // namespace
