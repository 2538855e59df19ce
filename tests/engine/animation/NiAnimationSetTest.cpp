// Animation-set files: the binary body of every version in both byte orders, the text body, the
// editing operations and the refusals of malformed input.
#include "engine/animation/NiAnimationSet.h"
#include "KfmTestSupport.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using kfmtest::KfmBytes;
using kfmtest::ReadSet;

namespace
{
using Set = NiAnimationSet;

std::vector<uint8_t> WriteToMemory(NiAnimationSet& set, uint8_t endianness = 1)
{
    NiMemStream stream;
    EXPECT_EQ(set.WriteFile(stream, endianness), Set::KFM_OK);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetBuffer());
    std::vector<uint8_t> out(bytes, bytes + stream.GetSize());
    NiFree(const_cast<uint8_t*>(bytes));
    return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ExpectReferenceContent(NiAnimationSet& set)
{
    EXPECT_STREQ(set.GetModelPath(), "char.nif");
    EXPECT_STREQ(set.GetModelRoot(), "Root");
    EXPECT_EQ(set.GetSequenceCodes(), (std::vector<uint32_t>{0, 1}));
    const Set::Sequence* idle = set.GetSequence(0);
    ASSERT_NE(idle, nullptr);
    EXPECT_STREQ(idle->m_kFilename, "idle.kf");
    EXPECT_EQ(idle->m_iIndex, 0);
    const Set::Transition* blend = set.GetTransition(0, 1);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->m_eType, Set::TRANSITION_BLEND);
    EXPECT_FLOAT_EQ(blend->m_fDuration, 0.5f);
    ASSERT_EQ(blend->m_kKeyPairs.size(), 1u);
    EXPECT_STREQ(blend->m_kKeyPairs[0].m_kSourceKey, "end");
    EXPECT_STREQ(blend->m_kKeyPairs[0].m_kDestKey, "start");
    const Set::Transition* back = set.GetTransition(1, 0);
    EXPECT_EQ(back, set.GetSharedDefault(Set::TRANSITION_DEFAULT_CROSSFADE));
    EXPECT_EQ(back->m_eType, Set::TRANSITION_CROSSFADE);
    EXPECT_FLOAT_EQ(back->m_fDuration, 0.25f);
    bool exists = false;
    EXPECT_EQ(set.HasTransition(0, 1, exists), Set::KFM_OK);
    EXPECT_TRUE(exists);
    EXPECT_EQ(set.HasTransition(2, 0, exists), Set::KFM_SEQUENCE_NOT_FOUND);
    EXPECT_EQ(set.FindUnusedSequenceCode(), 2u);
    EXPECT_EQ(set.GetLayerGroupIds(), (std::vector<uint32_t>{7}));
    const Set::LayerGroup* group = set.GetLayerGroup(7);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->m_kName, "upper");
    ASSERT_EQ(group->m_kLayers.size(), 1u);
    EXPECT_EQ(group->m_kLayers[0].m_uiEventCode, 1u);
    EXPECT_EQ(group->m_kLayers[0].m_iPriority, 2);
    EXPECT_FLOAT_EQ(group->m_kLayers[0].m_fWeight, 1.0f);
    EXPECT_EQ(group->m_kLayers[0].m_uiSynchronizeEventCode, Set::kNoEventCode);
}

class StrictEndianScope
{
public:
    StrictEndianScope() : m_was(NiStream::GetStrictEndianMode()) { NiStream::SetStrictEndianMode(true); }
    ~StrictEndianScope() { NiStream::SetStrictEndianMode(m_was); }

private:
    bool m_was;
};
} // namespace

TEST(NiAnimationSetTest, ReferenceBinaryFileReadsItsContentAndWritesBackByteForByte)
{
    const std::vector<uint8_t> file = kfmtest::ReferenceBinaryFile();
    ASSERT_EQ(file.size(), 212u);
    NiAnimationSetPtr set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, file), Set::KFM_OK);
    ExpectReferenceContent(*set);
    EXPECT_EQ(WriteToMemory(*set), file);
}

TEST(NiAnimationSetTest, ByteSwappedBodyReadsTheSameContent)
{
    NiAnimationSetPtr set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, kfmtest::ReferenceBinaryFile(true)), Set::KFM_OK);
    ExpectReferenceContent(*set);
    // Written back in that byte order, the file is the swapped one again.
    EXPECT_EQ(WriteToMemory(*set, 0), kfmtest::ReferenceBinaryFile(true));
}

struct HeaderCase
{
    const char* m_name;
    std::string m_header;
    uint32_t m_expected;
};

class NiAnimationSetHeaderTest : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(NiAnimationSetHeaderTest, AnswersTheHeadersResult)
{
    std::vector<uint8_t> file = kfmtest::ReferenceBinaryFile();
    const std::vector<uint8_t> body(file.begin() + 36, file.end());
    std::vector<uint8_t> changed(GetParam().m_header.begin(), GetParam().m_header.end());
    changed.insert(changed.end(), body.begin(), body.end());
    NiAnimationSetPtr set = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*set, changed), GetParam().m_expected);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, NiAnimationSetHeaderTest,
    ::testing::Values(
        HeaderCase{"MarkerA", ";Lodestar KFM File Version 2.2.0.0a\n", Set::KFM_BAD_FILE_FORMAT},
        HeaderCase{"NoMarker", ";Lodestar KFM File Version 2.2.0.0\n", Set::KFM_BAD_FILE_FORMAT},
        HeaderCase{"Newer", ";Lodestar KFM File Version 2.2.0.1b\n", Set::KFM_BAD_FILE_VERSION},
        HeaderCase{"NoSemicolon", "xLodestar KFM File Version 2.2.0.0b\n", Set::KFM_BAD_FILE_VERSION},
        HeaderCase{"Empty", "", Set::KFM_BAD_FILE_VERSION},
        HeaderCase{"LongVersion", ";Lodestar KFM File Version 2.2.0.0000000000000b\n",
                   Set::KFM_BAD_FILE_FORMAT}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.m_name); });

TEST(NiAnimationSetTest, StrictEndianRefusesTheOtherByteOrderOnly)
{
    StrictEndianScope strict;
    NiAnimationSetPtr swapped = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*swapped, kfmtest::ReferenceBinaryFile(true)), Set::KFM_ENDIAN_MISMATCH);
    EXPECT_EQ(swapped->GetSequenceCount(), 0u);
    NiAnimationSetPtr native = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*native, kfmtest::ReferenceBinaryFile()), Set::KFM_OK);
}

TEST(NiAnimationSetTest, EveryTruncatedBodyAnswersBadFormat)
{
    const std::vector<uint8_t> file = kfmtest::ReferenceBinaryFile();
    for (size_t length = 36; length < file.size(); ++length)
    {
        NiAnimationSetPtr set = new NiAnimationSet;
        EXPECT_EQ(ReadSet(*set, std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(length))),
                  Set::KFM_BAD_FILE_FORMAT)
            << "length " << length;
    }
}

TEST(NiAnimationSetTest, OlderBinaryVersionsReadTheirOwnLayouts)
{
    // 1.2.5.0: no endianness byte, no sequence names, sync codes present.
    KfmBytes v125(0x01020500);
    v125.Header("1.2.5.0").Str("m.nif").Str("Root").U32(1).U32(2).F32(0.5f).F32(0.75f);
    v125.U32(1).U32(4).Str("a.kf").U32(3).U32(0);
    v125.U32(1).U32(9).Str("g").U32(1).U32(4).U32(1).F32(0.5f).F32(0.1f).F32(0.2f).U32(4);
    NiAnimationSetPtr set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, v125.Get()), Set::KFM_OK);
    EXPECT_STREQ(set->GetSequence(4)->m_kFilename, "a.kf");
    EXPECT_EQ(set->GetSequence(4)->m_iIndex, 3);
    EXPECT_FLOAT_EQ(set->GetSharedDefault(Set::TRANSITION_DEFAULT_MORPH)->m_fDuration, 0.5f);
    EXPECT_FLOAT_EQ(set->GetSharedDefault(Set::TRANSITION_DEFAULT_CROSSFADE)->m_fDuration, 0.75f);
    EXPECT_EQ(set->GetLayerGroup(9)->m_kLayers[0].m_uiSynchronizeEventCode, 4u);

    // 1.2.3.0: sequence names discarded, a stored leading chain step dropped.
    KfmBytes v123(0x01020300);
    v123.Header("1.2.3.0").Str("\\m.nif").Str("Root").U32(1).U32(2).F32(0.25f).F32(0.25f);
    v123.U32(2);
    v123.U32(1).Str("Walk").Str("walk.kf").U32(0).U32(1);
    v123.U32(2)
        .U32(Set::TRANSITION_CHAIN)
        .F32(0.3f)
        .U32(0)
        .U32(3)
        .U32(99)
        .F32(9.0f)
        .U32(5)
        .F32(-1.0f)
        .U32(6)
        .F32(0.5f);
    v123.U32(2).Str("Run").Str("run.kf").U32(1).U32(0);
    v123.U32(0);
    set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, v123.Get()), Set::KFM_OK);
    EXPECT_STREQ(set->GetModelPath(), "m.nif");
    const Set::Transition* chain = set->GetTransition(1, 2);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->m_kChain.size(), 2u);
    EXPECT_EQ(chain->m_kChain[0].m_uiEventCode, 5u);
    EXPECT_EQ(chain->m_kChain[1].m_uiEventCode, 6u);

    // 1.2.0.0: default directories in front of the model path and every file name; the old
    // defaults' types and durations are absent and layers carry no sync code.
    KfmBytes v120(0x01020000);
    v120.Header("1.2.0.0").U8(1).Str("models\\").Str("anims\\").Str("m.nif").Str("Root");
    v120.U32(1).U32(3).Str("Idle").Str("idle.kf").U32(0).U32(0);
    v120.U32(1).U32(2).Str("g").U32(1).U32(3).U32(1).F32(1.0f).F32(0.0f).F32(0.0f);
    set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, v120.Get()), Set::KFM_OK);
    EXPECT_STREQ(set->GetModelPath(), "models\\m.nif");
    EXPECT_STREQ(set->GetSequence(3)->m_kFilename, "anims\\idle.kf");
    EXPECT_EQ(set->GetSharedDefault(Set::TRANSITION_DEFAULT_MORPH)->m_eType, Set::TRANSITION_MORPH);
    EXPECT_EQ(set->GetLayerGroup(2)->m_kLayers[0].m_uiSynchronizeEventCode, Set::kNoEventCode);
}

struct LeadingBackslashCase
{
    const char* m_stored;
    const char* m_expected;
};

class NiAnimationSetLeadingBackslashTest : public ::testing::TestWithParam<LeadingBackslashCase>
{
};

TEST_P(NiAnimationSetLeadingBackslashTest, OldFilesLoseTheirLeadingBackslashes)
{
    KfmBytes v125(0x01020500);
    v125.Header("1.2.5.0")
        .Str(GetParam().m_stored)
        .Str("Root")
        .U32(1)
        .U32(2)
        .F32(0.25f)
        .F32(0.25f)
        .U32(0)
        .U32(0);
    NiAnimationSetPtr set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, v125.Get()), Set::KFM_OK);
    EXPECT_STREQ(set->GetModelPath(), GetParam().m_expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, NiAnimationSetLeadingBackslashTest,
                         ::testing::Values(LeadingBackslashCase{"\\m.nif", "m.nif"},
                                           LeadingBackslashCase{"\\\\m.nif", "m.nif"},
                                           LeadingBackslashCase{"\\\\srv\\m.nif", "\\\\srv\\m.nif"},
                                           LeadingBackslashCase{"a/b.nif", "a\\b.nif"}));

TEST(NiAnimationSetTest, OversizedStringsAndPathsAnswerBadFormat)
{
    auto fileWithModelPath = [](const std::string& path)
    {
        KfmBytes bytes(0x02020000);
        bytes.Header("2.2.0.0").U8(1).Str(path).Str("Root").U32(1).U32(2).F32(0.25f).F32(0.25f).U32(0).U32(0);
        return bytes.Get();
    };
    NiAnimationSetPtr set = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*set, fileWithModelPath(std::string(260, 'a'))), Set::KFM_BAD_FILE_FORMAT);
    set = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*set, fileWithModelPath(std::string(259, 'a'))), Set::KFM_OK);

    KfmBytes longRoot(0x02020000);
    longRoot.Header("2.2.0.0").U8(1).Str("m.nif").Str(std::string(1024, 'r'));
    set = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*set, longRoot.Get()), Set::KFM_BAD_FILE_FORMAT);
    KfmBytes fitting(0x02020000);
    fitting.Header("2.2.0.0").U8(1).Str("m.nif").Str(std::string(1023, 'r')).U32(1).U32(2).F32(0).F32(0);
    fitting.U32(0).U32(0);
    set = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*set, fitting.Get()), Set::KFM_OK);

    // A default directory joined to a name past 259 characters.
    KfmBytes joined(0x01020000);
    joined.Header("1.2.0.0").U8(1).Str(std::string(200, 'd')).Str("").Str(std::string(60, 'm')).Str("Root");
    joined.U32(0).U32(0);
    set = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*set, joined.Get()), Set::KFM_BAD_FILE_FORMAT);
}

TEST(NiAnimationSetTest, HugeCountsEndAtTheBytesPresent)
{
    KfmBytes bytes(0x02020000);
    bytes.Header("2.2.0.0").U8(1).Str("m.nif").Str("Root").U32(1).U32(2).F32(0).F32(0).U32(0xFFFFFFFF);
    bytes.U32(5).Str("a.kf").U32(0).U32(0);
    NiAnimationSetPtr set = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*set, bytes.Get()), Set::KFM_BAD_FILE_FORMAT);
    // The sequence read whole before the body ran out stays.
    EXPECT_NE(set->GetSequence(5), nullptr);
}

TEST(NiAnimationSetTest, TextBodyReadsTransitionsLayersAndResolvesChainDurations)
{
    const std::string text =
        ";Lodestar KFM File Version 1.1.0.0\n"
        "; a comment line\n"
        "\n"
        "MODEL#char.nif#Root\n"
        "ANIMATION#EVENTCODE 0#Idle#idle.kf#INDEX 0\n"
        "\tTRANSITION#EVENTCODE 1#TYPE BLEND#DURATION 0.5#INTERMEDIATEANIMS 0#"
        "TEXTKEYPAIRS 1#end#start\n"
        "\tTRANSITION#EVENTCODE 3#TYPE BLEND#DURATION 0.2#INTERMEDIATEANIMS 2#1#2#"
        "TEXTKEYPAIRS 0\n"
        "ANIMATION#EVENTCODE 1#Walk#walk.kf#INDEX 0\n"
        "\tTRANSITION#EVENTCODE 0#TYPE MORPH#DURATION 0.25#INTERMEDIATEANIMS 0#TEXTKEYPAIRS 0\n"
        "\tTRANSITION#EVENTCODE 2#TYPE BLEND#DURATION 0.25#INTERMEDIATEANIMS 0#"
        "TEXTKEYPAIRS 1#end#NULL\n"
        "ANIMATION#EVENTCODE 2#Run#run.kf#INDEX 1\n"
        "\tTRANSITION#EVENTCODE 3#TYPE MORPH#DURATION 0.25#INTERMEDIATEANIMS 0#TEXTKEYPAIRS 0\n"
        "ANIMATION#EVENTCODE 3#Jump#NULL#INDEX 2\n"
        "LAYERGROUP#GROUPID 4#Upper#LAYERS 2#1#5#2#3\n"
        "END_KFM_FILE\n"
        "this line is never read\n";
    NiAnimationSetPtr set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, text), Set::KFM_OK);
    EXPECT_STREQ(set->GetModelPath(), "char.nif");
    EXPECT_STREQ(set->GetModelRoot(), "Root");
    EXPECT_EQ(set->GetSequenceCount(), 4u);
    EXPECT_FALSE(set->GetSequence(3)->m_kFilename.Exists());
    const Set::Transition* morph = set->GetTransition(1, 0);
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(morph->m_eType, Set::TRANSITION_MORPH);
    EXPECT_EQ(morph->m_eDefaultTag, Set::TRANSITION_NOT_DEFAULT);
    EXPECT_FLOAT_EQ(morph->m_fDuration, 0.25f);
    const Set::Transition* chain = set->GetTransition(0, 3);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->m_eType, Set::TRANSITION_CHAIN);
    ASSERT_EQ(chain->m_kChain.size(), 2u);
    // Step 1 is left by a blend whose one pair starts at "end"; step 2 by a morph.
    EXPECT_FLOAT_EQ(chain->m_kChain[0].m_fDuration, 0.0f);
    EXPECT_FLOAT_EQ(chain->m_kChain[1].m_fDuration, Set::kDurationUntilEnd);
    const Set::LayerGroup* group = set->GetLayerGroup(4);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->m_kName, "Upper");
    ASSERT_EQ(group->m_kLayers.size(), 2u);
    EXPECT_EQ(group->m_kLayers[1].m_uiEventCode, 2u);
    EXPECT_EQ(group->m_kLayers[1].m_iPriority, 3);
}

TEST(NiAnimationSetTest, TextDefaultPathsPrefixModelAndFiles)
{
    const std::string text = ";Lodestar KFM File Version 1.0.0.0b\n"
                             "DEFAULTPATHS#1\n"
                             "DEFAULTNIFPATH#Models\\\n"
                             "DEFAULTKFPATH#Anims\\\n"
                             "MODEL#char.nif#Root\n"
                             "ANIMATION#EVENTCODE 8#Idle#idle.kf#INDEX 0\n";
    NiAnimationSetPtr set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, text), Set::KFM_OK);
    EXPECT_STREQ(set->GetModelPath(), "Models\\char.nif");
    EXPECT_STREQ(set->GetSequence(8)->m_kFilename, "Anims\\idle.kf");
}

struct TextErrorCase
{
    const char* m_name;
    const char* m_line;
};

class NiAnimationSetTextErrorTest : public ::testing::TestWithParam<TextErrorCase>
{
};

TEST_P(NiAnimationSetTextErrorTest, BadLineAnswersBadFormatAndKeepsEarlierEntries)
{
    const std::string text = std::string(";Lodestar KFM File Version 1.1.0.0\n"
                                         "ANIMATION#EVENTCODE 0#Idle#idle.kf#INDEX 0\n") +
                             GetParam().m_line + "\nANIMATION#EVENTCODE 5#Late#late.kf#INDEX 0\n";
    NiAnimationSetPtr set = new NiAnimationSet;
    EXPECT_EQ(ReadSet(*set, text), Set::KFM_BAD_FILE_FORMAT);
    EXPECT_NE(set->GetSequence(0), nullptr);
    EXPECT_EQ(set->GetSequence(5), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NiAnimationSetTextErrorTest,
    ::testing::Values(TextErrorCase{"UnknownFirstField", "SOMETHING#else"},
                      TextErrorCase{"MissingIndex", "ANIMATION#EVENTCODE 1#Walk#walk.kf"},
                      TextErrorCase{"WrongKeyword", "ANIMATION#EVENT 1#Walk#walk.kf#INDEX 0"},
                      TextErrorCase{"CrossfadeType",
                                    "\tTRANSITION#EVENTCODE 1#TYPE CROSSFADE#DURATION 1#INTERMEDIATEANIMS 0#"
                                    "TEXTKEYPAIRS 0"},
                      TextErrorCase{"TooFewPairs", "\tTRANSITION#EVENTCODE 1#TYPE BLEND#DURATION 1#"
                                                   "INTERMEDIATEANIMS 0#TEXTKEYPAIRS 2#a#b"},
                      TextErrorCase{
                          "TransitionWithoutTab",
                          "TRANSITION#EVENTCODE 1#TYPE BLEND#DURATION 1#INTERMEDIATEANIMS 0#TEXTKEYPAIRS 0"},
                      TextErrorCase{"DefaultPathsWithoutItsLines", "DEFAULTPATHS#1"}),
    [](const ::testing::TestParamInfo<TextErrorCase>& info) { return std::string(info.param.m_name); });

TEST(NiAnimationSetTest, UnusedCodeIsTheSmallestGap)
{
    NiAnimationSetPtr set = new NiAnimationSet;
    EXPECT_EQ(set->FindUnusedSequenceCode(), 0u);
    for (uint32_t code : {0u, 1u, 3u})
    {
        set->AddSequence(code, "x.kf", 0);
    }
    EXPECT_EQ(set->FindUnusedSequenceCode(), 2u);
    set->AddLayerGroup(0, "a");
    EXPECT_EQ(set->FindUnusedLayerGroupId(), 1u);
}

TEST(NiAnimationSetTest, ChainReachingItselfIsRefusedAndLeftAsBefore)
{
    NiAnimationSetPtr set = new NiAnimationSet;
    for (uint32_t code : {1u, 2u, 3u})
    {
        set->AddSequence(code, "x.kf", 0);
    }
    ASSERT_EQ(set->SetTransition(Set::TRANSITION_CHAIN, 1, 2, 0.5f), Set::KFM_OK);
    ASSERT_EQ(set->AddChainStep(1, 2, 3), Set::KFM_OK);
    std::vector<uint32_t> expansion;
    set->ExpandChain(1, 2, expansion);
    EXPECT_EQ(expansion, (std::vector<uint32_t>{1, 3, 2}));
    ASSERT_EQ(set->SetTransition(Set::TRANSITION_CHAIN, 1, 3, 0.5f), Set::KFM_OK);
    ASSERT_EQ(set->AddChainStep(1, 3, 1), Set::KFM_OK);
    // 1 -> 3 is left through 1 -> 3 again: the expansion never ends.
    EXPECT_EQ(set->AddChainStep(1, 3, 3), Set::KFM_CHAIN_TOO_LONG);
    EXPECT_EQ(set->GetTransition(1, 3)->m_kChain.size(), 1u);
    EXPECT_EQ(set->AddChainStep(2, 1, 3), Set::KFM_TRANSITION_NOT_FOUND);
}

TEST(NiAnimationSetTest, RemovingASequenceRemovesEverythingThatUsesIt)
{
    NiAnimationSetPtr set = new NiAnimationSet;
    for (uint32_t code : {1u, 2u, 3u, 4u})
    {
        set->AddSequence(code, "x.kf", 0);
    }
    set->SetTransition(Set::TRANSITION_BLEND, 1, 2, 0.5f);
    set->SetTransition(Set::TRANSITION_CHAIN, 1, 4, 0.5f);
    set->AddChainStep(1, 4, 2);
    set->SetTransition(Set::TRANSITION_MORPH, 1, 3, 0.5f);
    set->SetTransition(Set::TRANSITION_DEFAULT_MORPH, 3, 2, 0.0f);
    set->AddLayerGroup(9, "g");
    set->AddLayer(9, 2, 1);
    set->AddLayer(9, 3, 1);
    ASSERT_EQ(set->RemoveSequence(2), Set::KFM_OK);
    EXPECT_EQ(set->GetSequence(2), nullptr);
    EXPECT_EQ(set->GetTransition(1, 2), nullptr);
    EXPECT_EQ(set->GetTransition(1, 4), nullptr);
    EXPECT_NE(set->GetTransition(1, 3), nullptr);
    EXPECT_EQ(set->GetTransition(3, 2), nullptr);
    ASSERT_EQ(set->GetLayerGroup(9)->m_kLayers.size(), 1u);
    EXPECT_EQ(set->GetLayerGroup(9)->m_kLayers[0].m_uiEventCode, 3u);
    // The shared default survived the removal of a transition that used it.
    EXPECT_FLOAT_EQ(set->GetSharedDefault(Set::TRANSITION_DEFAULT_MORPH)->m_fDuration, 0.25f);
    EXPECT_EQ(set->RemoveSequence(2), Set::KFM_SEQUENCE_NOT_FOUND);
}

TEST(NiAnimationSetTest, ChangingACodeRekeysTransitionsStepsAndLayers)
{
    NiAnimationSetPtr set = new NiAnimationSet;
    for (uint32_t code : {1u, 2u, 3u})
    {
        set->AddSequence(code, "x.kf", 0);
    }
    set->SetTransition(Set::TRANSITION_BLEND, 1, 2, 0.5f);
    set->SetTransition(Set::TRANSITION_CHAIN, 1, 3, 0.5f);
    set->AddChainStep(1, 3, 2);
    set->AddLayerGroup(0, "g");
    set->AddLayer(0, 2, 1);
    ASSERT_EQ(set->ChangeSequenceCode(2, 20), Set::KFM_OK);
    EXPECT_EQ(set->GetSequence(2), nullptr);
    EXPECT_EQ(set->GetSequence(20)->m_uiEventCode, 20u);
    EXPECT_NE(set->GetTransition(1, 20), nullptr);
    EXPECT_EQ(set->GetTransition(1, 3)->m_kChain[0].m_uiEventCode, 20u);
    EXPECT_EQ(set->GetLayerGroup(0)->m_kLayers[0].m_uiEventCode, 20u);
    // A code in use is not taken over.
    EXPECT_EQ(set->ChangeSequenceCode(20, 3), Set::KFM_SEQUENCE_NOT_FOUND);
    EXPECT_NE(set->GetSequence(3), nullptr);
}

TEST(NiAnimationSetTest, SharedDefaultsAreSharedUntilTheirTypeChanges)
{
    NiAnimationSetPtr set = new NiAnimationSet;
    for (uint32_t code : {1u, 2u, 3u})
    {
        set->AddSequence(code, "x.kf", 0);
    }
    set->SetTransition(Set::TRANSITION_DEFAULT_MORPH, 1, 2, 9.0f);
    set->SetTransition(Set::TRANSITION_DEFAULT_MORPH, 1, 3, 9.0f);
    set->GetSharedDefault(Set::TRANSITION_DEFAULT_MORPH)->m_fDuration = 0.75f;
    EXPECT_FLOAT_EQ(set->GetTransition(1, 2)->m_fDuration, 0.75f);
    EXPECT_FLOAT_EQ(set->GetTransition(1, 3)->m_fDuration, 0.75f);
    // Another type on a shared default gets a transition of its own with the default's duration
    // before the new duration is set.
    ASSERT_EQ(set->SetTransitionType(1, 2, Set::TRANSITION_BLEND, 0.4f), Set::KFM_OK);
    EXPECT_NE(set->GetTransition(1, 2), set->GetSharedDefault(Set::TRANSITION_DEFAULT_MORPH));
    EXPECT_EQ(set->GetTransition(1, 2)->m_eType, Set::TRANSITION_BLEND);
    EXPECT_FLOAT_EQ(set->GetTransition(1, 2)->m_fDuration, 0.4f);
    EXPECT_FLOAT_EQ(set->GetSharedDefault(Set::TRANSITION_DEFAULT_MORPH)->m_fDuration, 0.75f);
    ASSERT_EQ(set->SetTransitionType(1, 2, Set::TRANSITION_DEFAULT_CROSSFADE, 3.0f), Set::KFM_OK);
    EXPECT_EQ(set->GetTransition(1, 2), set->GetSharedDefault(Set::TRANSITION_DEFAULT_CROSSFADE));
    EXPECT_FLOAT_EQ(set->GetTransition(1, 2)->m_fDuration, 0.25f);
    EXPECT_EQ(set->SetTransitionType(1, 9, Set::TRANSITION_BLEND, 1.0f), Set::KFM_TRANSITION_NOT_FOUND);
    EXPECT_EQ(set->SetTransitionType(9, 1, Set::TRANSITION_BLEND, 1.0f), Set::KFM_SEQUENCE_NOT_FOUND);
}

TEST(NiAnimationSetTest, KeyPairAndChainEditsAnswerTheirCodes)
{
    NiAnimationSetPtr set = new NiAnimationSet;
    set->AddSequence(1, "a.kf", 0);
    set->AddSequence(2, "b.kf", 0);
    set->SetTransition(Set::TRANSITION_BLEND, 1, 2, 0.5f);
    set->SetTransition(Set::TRANSITION_MORPH, 2, 1, 0.5f);
    EXPECT_EQ(set->AddKeyPair(1, 2, NiFixedString(), NiFixedString()), Set::KFM_NULL_KEY_PAIR);
    EXPECT_EQ(set->AddKeyPair(2, 1, "a", "b"), Set::KFM_WRONG_TRANSITION_TYPE);
    EXPECT_EQ(set->AddKeyPair(1, 2, "a", "b"), Set::KFM_OK);
    EXPECT_EQ(set->AddKeyPair(1, 2, NiFixedString(), "c"), Set::KFM_OK);
    EXPECT_EQ(set->RemoveKeyPair(1, 2, "a", "c"), Set::KFM_KEY_PAIR_NOT_FOUND);
    EXPECT_EQ(set->RemoveKeyPair(1, 2, "a", "b"), Set::KFM_OK);
    ASSERT_EQ(set->GetTransition(1, 2)->m_kKeyPairs.size(), 1u);
    EXPECT_STREQ(set->GetTransition(1, 2)->m_kKeyPairs[0].m_kDestKey, "c");
    EXPECT_EQ(set->AddChainStep(1, 2, 5), Set::KFM_WRONG_TRANSITION_TYPE);
    EXPECT_EQ(set->RemoveChainStep(1, 2, 5), Set::KFM_STEP_NOT_IN_CHAIN);
    EXPECT_EQ(set->ClearKeyPairs(1, 2), Set::KFM_OK);
    EXPECT_TRUE(set->GetTransition(1, 2)->m_kKeyPairs.empty());
    EXPECT_EQ(set->AddLayer(3, 1, 0), Set::KFM_LAYER_GROUP_NOT_FOUND);
    EXPECT_EQ(set->RemoveTransition(1, 2), Set::KFM_OK);
    EXPECT_EQ(set->RemoveTransition(1, 2), Set::KFM_TRANSITION_NOT_FOUND);
}

TEST(NiAnimationSetTest, TextWriteIsRefusedAndLeavesAnExistingFileAlone)
{
    ScopedTempFolder folder;
    const std::string path = folder / "keep.kfm";
    ASSERT_TRUE(folder.WriteFile("keep.kfm", std::string("precious")));
    NiAnimationSetPtr set = new NiAnimationSet;
    set->SetModelPath("m.nif");
    EXPECT_EQ(set->WriteFile(path.c_str(), false), Set::KFM_BAD_FILE_FORMAT);
    const std::vector<uint8_t> after = ReadBytes(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), "precious");
    EXPECT_EQ(set->WriteFile((folder / "missing/dir/x.kfm").c_str()), Set::KFM_CANNOT_OPEN_FILE);
    EXPECT_EQ(set->ReadFile((folder / "absent.kfm").c_str()), Set::KFM_CANNOT_OPEN_FILE);
}

TEST(NiAnimationSetTest, FileRoundTripRewritesPathsAgainstTheFilesFolder)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("anims/placeholder", std::string("x")));
    NiAnimationSetPtr set = new NiAnimationSet;
    ASSERT_EQ(ReadSet(*set, kfmtest::ReferenceBinaryFile()), Set::KFM_OK);
    const std::string base = folder.Path() + "/anims/";
    set->SetBaseDirectory(base.c_str());
    const std::string path = folder / "anims/out.kfm";
    ASSERT_EQ(set->WriteFile(path.c_str()), Set::KFM_OK);
    EXPECT_STREQ(set->GetModelPath(), ".\\char.nif");
    EXPECT_STREQ(set->GetSequence(0)->m_kFilename, ".\\idle.kf");

    NiAnimationSetPtr back = new NiAnimationSet;
    ASSERT_EQ(back->ReadFile(path.c_str()), Set::KFM_OK);
    EXPECT_STREQ(back->GetSequence(1)->m_kFilename, ".\\walk.kf");
    std::string expected = folder.Path() + "/anims/walk.kf";
    for (char& c : expected)
    {
        c = c == '/' ? '\\' : c;
    }
    EXPECT_STREQ(back->GetFullSequencePath(1), expected.c_str());
    EXPECT_FALSE(back->GetFullSequencePath(42).Exists());
}
