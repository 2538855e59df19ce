// The GPU program cache: its file written, read back, rejected and rewritten; outdated and
// repeated entries; appends; bounded names and descriptor counts; descriptor pruning; the
// vertex-input semantics; and the file's location.
#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiPath.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/support/TestGPUProgramCache.h"

#include <filesystem>

namespace
{
using gpucachetest::CacheBytes;
using gpucachetest::Descriptor;
using gpucachetest::TestGPUProgram;
using gpucachetest::TestGPUProgramCache;

constexpr const char* kFileName = "programs_vs_test.cache";

std::vector<uint8_t> Code(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

CacheBytes OurHeader()
{
    CacheBytes bytes;
    bytes.Header("TEST", "testsl", "vs_test");
    return bytes;
}

NiMaterialResourcePtr MakeDescriptor(const char* variable, uint32_t count = 1)
{
    NiMaterialResourcePtr descriptor = new NiMaterialResource;
    descriptor->SetType("float4");
    descriptor->SetSemantic("semantic");
    descriptor->SetLabel("label");
    descriptor->SetVariable(variable);
    descriptor->SetCount(count);
    descriptor->SetSource(NiMaterialResource::SOURCE_PREDEFINED);
    descriptor->SetObjectIndex(5);
    descriptor->SetObjectType(77);
    return descriptor;
}

class GPUProgramCacheTest : public EngineTest
{
protected:
    void TearDown() override
    {
        NiGPUProgramCache::SetRewriteAfterLoad(true);
        EngineTest::TearDown();
    }

    std::string CacheFile() const { return m_folder.Read(kFileName); }
    void WriteCacheFile(const CacheBytes& bytes) const { m_folder.Write(kFileName, bytes.Text()); }

    TempFolder m_folder;
};

TEST_F(GPUProgramCacheTest, ProgramsDescriptorsAndFailuresSurviveASaveAndLoad)
{
    {
        TestGPUProgramCache cache(m_folder.Path());
        NiMaterialResourceArray descriptors(0, 4);
        descriptors.Add(MakeDescriptor("World", 4));
        descriptors.Add(MakeDescriptor("Unused"));
        descriptors.Add(MakeDescriptor("Color"));
        ASSERT_NE(cache.GenerateProgram("Lit", "World Color", descriptors), nullptr);
        NiMaterialResourceArray none(0, 1);
        ASSERT_NE(cache.GenerateProgram("Plain", "Only", none), nullptr);
        EXPECT_EQ(cache.GenerateProgram("Broken", "error here", none), nullptr);
        ASSERT_TRUE(cache.Save());
    }
    TestGPUProgramCache loaded(m_folder.Path());
    ASSERT_TRUE(loaded.Load());
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.GetProgramCount(), 2u);
    EXPECT_EQ(loaded.GetFailedProgramCount(), 1u);

    NiMaterialResourceArray found(0, 4);
    bool failed = true;
    auto* program = static_cast<TestGPUProgram*>(loaded.FindCachedProgram("Lit", found, failed));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->m_code, "World Color");
    ASSERT_EQ(found.GetSize(), 2u);
    EXPECT_STREQ(found.GetAt(0)->GetVariable(), "World");
    EXPECT_STREQ(found.GetAt(0)->GetType(), "float4");
    EXPECT_EQ(found.GetAt(0)->GetCount(), 4u);
    EXPECT_EQ(found.GetAt(0)->GetSource(), 2u);
    EXPECT_EQ(found.GetAt(0)->GetObjectIndex(), 5u);
    EXPECT_EQ(found.GetAt(0)->GetObjectType(), 77u);
    EXPECT_STREQ(found.GetAt(0)->GetSemantic(), "semantic");
    EXPECT_STREQ(found.GetAt(0)->GetLabel(), "label");
    EXPECT_STREQ(found.GetAt(1)->GetVariable(), "Color");
    EXPECT_EQ(found.GetAt(0)->GetDefaultValue().Exists(), false) << "a null name stays null";

    NiMaterialResourceArray nothing(0, 1);
    EXPECT_EQ(loaded.FindCachedProgram("Broken", nothing, failed), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(loaded.FindCachedProgram("Unknown", nothing, failed), nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(nothing.GetSize(), 0u);
}

TEST_F(GPUProgramCacheTest, AProgramWithoutDescriptorsIsWrittenWithCountZero)
{
    TestGPUProgramCache cache(m_folder.Path(), 9);
    NiMaterialResourceArray none(0, 1);
    ASSERT_NE(cache.GenerateProgram("Solo", "abc", none), nullptr);
    ASSERT_TRUE(cache.Save());
    CacheBytes expected = OurHeader();
    expected.ProgramEntry(9, "Solo", Code("abc"));
    EXPECT_EQ(CacheFile(), expected.Text());
}

TEST_F(GPUProgramCacheTest, FileVersionsBelowSixAreReplacedAndLaterOnesAccepted)
{
    struct Case
    {
        uint32_t m_version;
        bool m_accepted;
    };
    for (const Case c : {Case{5, false}, Case{0, false}, Case{6, true}, Case{7, true}})
    {
        SCOPED_TRACE(c.m_version);
        CacheBytes file;
        file.Header("TEST", "testsl", "vs_test", c.m_version).ProgramEntry(1, "Old", Code("x"));
        WriteCacheFile(file);
        TestGPUProgramCache cache(m_folder.Path());
        EXPECT_EQ(cache.Load(), c.m_accepted);
        EXPECT_EQ(cache.IsLoaded(), c.m_accepted);
        if (c.m_accepted)
        {
            EXPECT_EQ(cache.GetProgramCount(), 1u);
            EXPECT_EQ(CacheFile(), file.Text()) << "an accepted file is not rewritten";
        }
        else
        {
            EXPECT_EQ(cache.GetProgramCount(), 0u);
            EXPECT_EQ(CacheFile(), OurHeader().Text()) << "replaced by the cache's (empty) contents";
        }
    }
}

TEST_F(GPUProgramCacheTest, WithoutTheRewriteFlagAnOldFileIsLeftAlone)
{
    NiGPUProgramCache::SetRewriteAfterLoad(false);
    CacheBytes file;
    file.Header("TEST", "testsl", "vs_test", 5);
    WriteCacheFile(file);
    TestGPUProgramCache cache(m_folder.Path());
    EXPECT_FALSE(cache.Load());
    EXPECT_EQ(CacheFile(), file.Text());
}

TEST_F(GPUProgramCacheTest, AFileOfAnotherCacheIsRejectedAndNotRewritten)
{
    struct Case
    {
        const char* m_platform;
        const char* m_language;
        const char* m_profile;
        const char* m_text;
    };
    const Case cases[] = {
        {"DX9", "testsl", "vs_test", "NiGPUProgram Cache File"},
        {"TEST", "hlsl", "vs_test", "NiGPUProgram Cache File"},
        {"TEST", "testsl", "vs_2_0", "NiGPUProgram Cache File"},
        {"TEST", "testsl", "", "NiGPUProgram Cache File"},
        {"TEST", "testsl", "vs_test", "NiGPUProgram Cache Filf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_platform) + "/" + c.m_language + "/" + c.m_profile + "/" + c.m_text);
        CacheBytes file;
        file.Header(c.m_platform, c.m_language, c.m_profile, 6, c.m_text).ProgramEntry(1, "P", Code("x"));
        WriteCacheFile(file);
        TestGPUProgramCache cache(m_folder.Path());
        EXPECT_FALSE(cache.Load());
        EXPECT_FALSE(cache.IsLoaded());
        EXPECT_EQ(cache.GetProgramCount(), 0u);
        EXPECT_EQ(CacheFile(), file.Text());
    }
}

TEST_F(GPUProgramCacheTest, OutdatedEntriesAreDroppedAndTheFileRewrittenWithoutThem)
{
    CacheBytes file = OurHeader();
    file.ProgramEntry(1, "Old", Code("stale"), {Descriptor{{"a", "b", "c", "d", "e"}, {2, 3, 4, 5}}})
        .ProgramEntry(2, "Current", Code("fresh"))
        .FailedEntry(1, "OldFailure");
    WriteCacheFile(file);
    TestGPUProgramCache cache(m_folder.Path(), 2);
    ASSERT_TRUE(cache.Load());
    EXPECT_EQ(cache.GetProgramCount(), 1u);
    NiMaterialResourceArray found(0, 1);
    bool failed = false;
    EXPECT_EQ(cache.FindCachedProgram("Old", found, failed), nullptr);
    EXPECT_FALSE(failed);
    EXPECT_NE(cache.FindCachedProgram("Current", found, failed), nullptr);
    // A failure is remembered whatever its stamp.
    EXPECT_EQ(cache.FindCachedProgram("OldFailure", found, failed), nullptr);
    EXPECT_TRUE(failed);

    CacheBytes rewritten = OurHeader();
    rewritten.ProgramEntry(2, "Current", Code("fresh")).FailedEntry(2, "OldFailure");
    EXPECT_EQ(CacheFile(), rewritten.Text());
}

TEST_F(GPUProgramCacheTest, ANameStoredTwiceKeepsTheFirstProgram)
{
    CacheBytes file = OurHeader();
    file.ProgramEntry(1, "Twice", Code("first")).ProgramEntry(1, "Twice", Code("second"));
    WriteCacheFile(file);
    TestGPUProgramCache cache(m_folder.Path());
    ASSERT_TRUE(cache.Load());
    NiMaterialResourceArray found(0, 1);
    bool failed = false;
    auto* program = static_cast<TestGPUProgram*>(cache.FindCachedProgram("Twice", found, failed));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->m_code, "first");
    EXPECT_EQ(CacheFile(), file.Text()) << "a repeated name is no reason to rewrite";
}

TEST_F(GPUProgramCacheTest, AppendingWithoutAFileWritesTheWholeCacheFirst)
{
    TestGPUProgramCache cache(m_folder.Path(), 3, true);
    cache.AddFailedProgram("EarlyFailure");
    ASSERT_TRUE(std::filesystem::exists(m_folder.File(kFileName)));
    std::filesystem::remove(m_folder.File(kFileName));

    NiMaterialResourceArray none(0, 1);
    ASSERT_NE(cache.GenerateProgram("Added", "k", none), nullptr);
    EXPECT_TRUE(cache.m_lastAppend);
    CacheBytes expected = OurHeader();
    expected.FailedEntry(3, "EarlyFailure").ProgramEntry(3, "Added", Code("k"));
    EXPECT_EQ(CacheFile(), expected.Text());

    TestGPUProgramCache reader(m_folder.Path(), 3);
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.GetProgramCount(), 1u);
    EXPECT_EQ(reader.GetFailedProgramCount(), 1u);
}

TEST_F(GPUProgramCacheTest, AppendingToAMatchingFileAddsOnlyTheEntry)
{
    CacheBytes file = OurHeader();
    file.ProgramEntry(4, "Kept", Code("k"));
    WriteCacheFile(file);
    TestGPUProgramCache cache(m_folder.Path(), 4, true);
    NiMaterialResourceArray one(0, 1);
    one.Add(MakeDescriptor("v"));
    ASSERT_NE(cache.GenerateProgram("New", "v", one), nullptr);
    Descriptor stored{{"float4", "semantic", "label", "v", ""}, {1, 2, 5, 77}};
    file.ProgramEntry(4, "New", Code("v"), {stored});
    EXPECT_EQ(CacheFile(), file.Text());
}

TEST_F(GPUProgramCacheTest, AnAppendNeverLandsBehindAForeignHeader)
{
    CacheBytes foreign;
    foreign.Header("DX9", "hlsl", "vs_2_0").ProgramEntry(1, "Theirs", Code("t"));
    WriteCacheFile(foreign);
    TestGPUProgramCache cache(m_folder.Path(), 1, true);
    EXPECT_FALSE(cache.Load());
    cache.AddFailedProgram("Mine");

    TestGPUProgramCache reader(m_folder.Path(), 1);
    ASSERT_TRUE(reader.Load()) << "the file was rewritten as this cache's before the append";
    EXPECT_EQ(reader.GetFailedProgramCount(), 1u);
    EXPECT_EQ(reader.GetProgramCount(), 0u);
}

TEST_F(GPUProgramCacheTest, AnAppendAfterABrokenEntryRewritesTheFile)
{
    CacheBytes file = OurHeader();
    file.ProgramEntry(1, "Good", Code("g")).U32(1).String("Cut").U8(0).String("NoSuchClass");
    WriteCacheFile(file);
    TestGPUProgramCache cache(m_folder.Path(), 1, true);
    EXPECT_FALSE(cache.Load());
    EXPECT_FALSE(cache.IsLoaded());
    EXPECT_EQ(cache.GetProgramCount(), 1u) << "what was read before the broken entry is kept";

    NiMaterialResourceArray none(0, 1);
    ASSERT_NE(cache.GenerateProgram("Later", "l", none), nullptr);
    TestGPUProgramCache reader(m_folder.Path(), 1);
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.GetProgramCount(), 2u);
}

TEST_F(GPUProgramCacheTest, NamesOfFiveHundredTwelveBytesAndTooManyDescriptorsFailTheLoad)
{
    struct Case
    {
        const char* m_label;
        CacheBytes m_bytes;
        bool m_loads;
    };
    std::vector<Descriptor> maxDescriptors(NiGPUProgramCache::kMaxDescriptors);
    CacheBytes longestName = OurHeader();
    longestName.FailedEntry(1, std::string(510, 'n'));
    CacheBytes tooLongName = OurHeader();
    tooLongName.FailedEntry(1, std::string(511, 'n'));
    CacheBytes maxCount = OurHeader();
    maxCount.ProgramEntry(1, "Many", Code("x"), maxDescriptors);
    CacheBytes tooMany = OurHeader();
    tooMany.U32(1).String("Many").U8(0).String(gpucachetest::kProgramClassName).U32(1).U8('x').U32(1025);
    for (int i = 0; i < 1025; ++i)
    {
        tooMany.U32(0).U32(0).U32(0).U32(0).U32(0).U32(1).U32(0).U32(0).U32(0);
    }
    CacheBytes hugeName = OurHeader();
    hugeName.U32(1).U32(0xFFFFFFFF);
    CacheBytes badFailedByte = OurHeader();
    badFailedByte.U32(1).String("x").U8(2);
    CacheBytes emptyName = OurHeader();
    emptyName.U32(1).U32(0).U8(1);
    const Case cases[] = {
        {"510 characters", longestName, true},
        {"511 characters", tooLongName, false},
        {"1024 descriptors", maxCount, true},
        {"1025 descriptors", tooMany, false},
        {"name length past the end", hugeName, false},
        {"failed byte 2", badFailedByte, false},
        {"null name", emptyName, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        WriteCacheFile(c.m_bytes);
        TestGPUProgramCache cache(m_folder.Path());
        EXPECT_EQ(cache.Load(), c.m_loads);
    }
}

TEST_F(GPUProgramCacheTest, EveryTruncationOfAGoodFileFailsCleanly)
{
    CacheBytes file = OurHeader();
    const size_t header = file.Get().size();
    file.ProgramEntry(1, "P", Code("a b"), {Descriptor{{"t", "s", "l", "a", "d"}, {1, 2, 3, 4}}});
    const size_t firstEntry = file.Get().size();
    file.FailedEntry(1, "F");
    const std::string whole = file.Text();
    for (size_t length = 0; length <= whole.size(); ++length)
    {
        SCOPED_TRACE(length);
        m_folder.Write(kFileName, whole.substr(0, length));
        TestGPUProgramCache cache(m_folder.Path());
        // A cut between entries leaves a shorter cache, not a broken one.
        const bool complete = length == header || length == firstEntry || length == whole.size();
        EXPECT_EQ(cache.Load(), complete);
    }
}

TEST_F(GPUProgramCacheTest, PruningKeepsTheDescriptorsOfTheProgramsConstantsInOrder)
{
    TestGPUProgramCache cache("");
    NiGPUProgramPtr program = new TestGPUProgram("b d a");
    NiMaterialResourceArray descriptors(0, 4);
    for (const char* name : {"a", "x", "b", "c", "d"})
    {
        descriptors.Add(MakeDescriptor(name));
    }
    ASSERT_TRUE(cache.PruneDescriptors(program, descriptors));
    ASSERT_EQ(descriptors.GetSize(), 3u);
    EXPECT_STREQ(descriptors.GetAt(0)->GetVariable(), "a");
    EXPECT_STREQ(descriptors.GetAt(1)->GetVariable(), "b");
    EXPECT_STREQ(descriptors.GetAt(2)->GetVariable(), "d");

    NiMaterialResourceArray tooMany(0, 64);
    for (uint32_t i = 0; i <= NiGPUProgramCache::kMaxDescriptors; ++i)
    {
        tooMany.Add(MakeDescriptor("a"));
    }
    EXPECT_FALSE(cache.PruneDescriptors(program, tooMany));
    EXPECT_EQ(tooMany.GetSize(), NiGPUProgramCache::kMaxDescriptors + 1) << "left as it was";
}

TEST_F(GPUProgramCacheTest, VertexInputNamesMapToSemantics)
{
    TestGPUProgramCache cache("");
    struct Case
    {
        const char* m_input;
        const char* m_semantic;
        uint32_t m_index;
    };
    const Case cases[] = {
        {"Position", "POSITION", 0},
        {"BlendWeight", "BLENDWEIGHT", 1},
        {"BlendIndices", "BLENDINDICES", 2},
        {"Normal", "NORMAL", 3},
        {"PSize", "PSIZE", 4},
        {"TexCoord", "TEXCOORD", 5},
        {"Tangent", "TANGENT", 6},
        {"Binormal", "BINORMAL", 7},
        {"TessFactor", "TESSFACTOR", 8},
        {"PositionT", "POSITIONT", 9},
        {"Color", "COLOR", 10},
        {"Fog", "FOG", 11},
        {"Depth", "DEPTH", 12},
        {"Sample", "SAMPLE", 13},
        {"Weird", "TEXCOORD", 6},
        {"position", "TEXCOORD", 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_input);
        EXPECT_STREQ(cache.GetSemanticName(c.m_input), c.m_semantic);
        EXPECT_EQ(cache.GetSemanticIndex(c.m_input), c.m_index);
    }
    EXPECT_EQ(cache.GetMaxSemanticIndex(), 13u);
}

TEST_F(GPUProgramCacheTest, TheFileLivesInTheWorkingDirectoryWhichLoadCreates)
{
    TestGPUProgramCache cache("");
    EXPECT_FALSE(cache.GetFilePath().Exists());
    EXPECT_FALSE(cache.Load()) << "no directory";
    const std::string nested = m_folder.File("a/b");
    ASSERT_TRUE(cache.SetWorkingDirectory(nested.c_str()));
    ASSERT_TRUE(cache.GetFilePath().Exists());
    EXPECT_FALSE(cache.Load()) << "no file yet";
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    ASSERT_TRUE(cache.Save());
    EXPECT_TRUE(std::filesystem::exists(nested + "/" + kFileName));
    EXPECT_TRUE(cache.Load());
    EXPECT_TRUE(cache.Load()) << "a loaded cache answers at once";
}

TEST_F(GPUProgramCacheTest, ChangingTheDirectoryEmptiesTheTables)
{
    TestGPUProgramCache cache(m_folder.Path());
    NiMaterialResourceArray none(0, 1);
    cache.GenerateProgram("P", "p", none);
    cache.AddFailedProgram("F");
    ASSERT_TRUE(cache.SetWorkingDirectory(m_folder.Path().c_str()));
    EXPECT_EQ(cache.GetProgramCount(), 1u) << "same directory: nothing changes";
    ASSERT_TRUE(cache.SetWorkingDirectory(m_folder.File("other").c_str()));
    EXPECT_EQ(cache.GetProgramCount(), 0u);
    EXPECT_EQ(cache.GetFailedProgramCount(), 0u);
}

TEST_F(GPUProgramCacheTest, ARelativeWorkingDirectoryIsTakenAgainstTheCurrentFolder)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    TestGPUProgramCache cache("");
    const bool set = cache.SetWorkingDirectory("shaders");
    const bool saved = set && cache.Save();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(set);
    EXPECT_FALSE(NiPath::IsRelative(cache.GetWorkingDirectory()));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(std::filesystem::exists(m_folder.File(std::string("shaders/") + kFileName)));
}

TEST_F(GPUProgramCacheTest, ALockedCacheCompilesNothingButStillLoads)
{
    {
        TestGPUProgramCache writer(m_folder.Path());
        NiMaterialResourceArray none(0, 1);
        writer.GenerateProgram("P", "p", none);
        ASSERT_TRUE(writer.Save());
    }
    TestGPUProgramCache cache(m_folder.Path(), 1, false, true);
    EXPECT_TRUE(cache.IsLocked());
    NiMaterialResourceArray none(0, 1);
    EXPECT_EQ(cache.GenerateProgram("Q", "q", none), nullptr);
    ASSERT_TRUE(cache.Load());
    bool failed = false;
    EXPECT_NE(cache.FindCachedProgram("P", none, failed), nullptr);
    cache.Clear();
    EXPECT_FALSE(cache.IsLoaded());
    EXPECT_EQ(cache.GetProgramCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(m_folder.File(kFileName))) << "clearing leaves the file";
}

TEST_F(GPUProgramCacheTest, TheTypeRecordHasNoBase)
{
    TestGPUProgramCache cache("");
    EXPECT_STREQ(cache.GetRTTI()->GetName(), "NiGPUProgramCache");
    EXPECT_EQ(cache.GetRTTI()->GetBaseRTTI(), nullptr);
}
} // namespace
