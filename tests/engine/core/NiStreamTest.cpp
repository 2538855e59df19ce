// Scene-file stream: exact bytes of small files, every error code, refusal of malformed tables,
// round trips of the scene classes, byte order, memory streams, deep copies and the registry.
#include "engine/core/NiStream.h"
#include "engine/core/NiSourceTexture.h"

#include "engine/core/NiExtraData.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSearchPath.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturePalette.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using niftest::NifBytes;

using StreamTest = EngineTest;

constexpr uint32_t kStreamVersion = 0x14030009;

std::vector<uint8_t> EmptyFile()
{
    NifBytes b;
    b.Header(kStreamVersion, 0).U16(0).U32(0).U32(0).U32(0).U32(0);
    return b.Get();
}

std::vector<uint8_t> OneNodeFile()
{
    NifBytes b;
    b.Header(kStreamVersion, 1).U16(1).Text("NiNode").U16(0).U32(niftest::kEmptyNodeRecordSize);
    b.U32(1).U32(4).Text("Root").U32(0);
    b.NodeRecord(0);
    b.U32(1).U32(0);
    return b.Get();
}

TEST_F(StreamTest, EmptyFileIsExactlySeventyBytesBothWays)
{
    const std::vector<uint8_t> expected = EmptyFile();
    ASSERT_EQ(expected.size(), 70u);
    EXPECT_EQ(niftest::SaveScene({}), expected);

    NiStream stream;
    EXPECT_TRUE(LoadBytes(stream, expected));
    EXPECT_EQ(stream.GetObjectCount(), 0u);
    EXPECT_EQ(stream.GetLastError(), 0u);
}

TEST_F(StreamTest, OneNodeFileIsExactBothWays)
{
    const std::vector<uint8_t> expected = OneNodeFile();
    ASSERT_EQ(expected.size(), 180u);
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    EXPECT_EQ(niftest::SaveScene({root}), expected);

    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, expected));
    ASSERT_EQ(stream.GetObjectCount(), 1u);
    NiNode* loaded = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Root");
    EXPECT_EQ(loaded->GetFlags(), 0x0110);
    EXPECT_TRUE(loaded->IsEqual(root));
}

struct BadFileCase
{
    const char* label;
    std::vector<uint8_t> bytes;
    uint32_t code;
    const char* text;
};

std::vector<uint8_t> WithVersion(uint32_t version)
{
    NifBytes b;
    b.Header(version, 0).U16(0).U32(0).U32(0).U32(0).U32(0);
    return b.Get();
}

std::vector<BadFileCase> BadFiles()
{
    std::vector<BadFileCase> cases;
    cases.push_back(
        {"not a nif", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0, 0}, 2, "Not a NIF file"});
    cases.push_back({"too old", WithVersion(0x0A00FFFF), 3, "NIF version is too old."});
    cases.push_back({"too new", WithVersion(0x14030100), 4, "Unknown NIF version."});
    {
        NifBytes b;
        b.Line("Lodestar File Format, Version 20.3.0.9").U32(kStreamVersion).U8(1).U32(1).U32(0);
        cases.push_back({"user version", b.Get(), 4, "Unknown NIF user defined version."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 1).U16(1).Text("NiMystery").U16(0).U32(0).U32(0).U32(0).U32(0).U32(0);
        cases.push_back({"unknown class", b.Get(), 5, "NiMystery: cannot find create function."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 1).U16(1).U32(256).Bytes(std::vector<uint8_t>(256, 'A')).U16(0);
        cases.push_back({"class name of 256 bytes", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 1).U16(1).Text("NiNode").U16(1).U32(82).U32(1).U32(4).Text("Root").U32(0);
        b.NodeRecord(0).U32(1).U32(0);
        cases.push_back({"class index beyond the table", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 1).U16(1).Text("NiNode").U16(0).U32(82).U32(1).U32(4).Text("Root").U32(0);
        b.NodeRecord(5).U32(1).U32(0);
        cases.push_back({"string index beyond the table", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 1).U16(1).Text("NiNode").U16(0).U32(82).U32(1).U32(2).Text("Root").U32(0);
        b.NodeRecord(0).U32(1).U32(0);
        cases.push_back({"string longer than the longest", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 1).U16(1).Text("NiNode").U16(0).U32(86).U32(1).U32(4).Text("Root").U32(0);
        b.NodeRecord(0, {7}).U32(1).U32(0);
        cases.push_back({"child link beyond the objects", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 1).U16(1).Text("NiNode").U16(0).U32(82).U32(1).U32(4).Text("Root").U32(0);
        b.NodeRecord(0).U32(1).U32(3);
        cases.push_back({"top-level link beyond the objects", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        std::vector<uint8_t> truncated = OneNodeFile();
        truncated.resize(truncated.size() - 30);
        cases.push_back({"truncated record", truncated, 7, "Corrupt NIF file."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 0x7FFFFFFF).U16(0);
        cases.push_back({"object count beyond the bytes", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 0).U16(0).U32(0).U32(0).U32(1).U32(0x40000000).U32(0);
        cases.push_back({"group larger than the file", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        NifBytes b;
        b.Header(kStreamVersion, 1).U16(1).Text("NiNode").U16(0).U32(90).U32(1).U32(4).Text("Root").U32(0);
        b.NodeRecord(0).U32(0).U32(0).U32(1).U32(0);
        cases.push_back({"record shorter than its recorded size", b.Get(), 7, "Corrupt NIF file."});
    }
    {
        // A node claiming 70,000 children, with the links present.
        NifBytes b;
        b.Header(kStreamVersion, 1)
            .U16(1)
            .Text("NiNode")
            .U16(0)
            .U32(82 + 4 * 70000)
            .U32(1)
            .U32(4)
            .Text("Root")
            .U32(0);
        b.NodeRecord(0, std::vector<uint32_t>(70000, 0xFFFFFFFF)).U32(1).U32(0);
        cases.push_back({"child count above 65535", b.Get(), 7, "Corrupt NIF file."});
    }
    return cases;
}

TEST_F(StreamTest, MalformedFilesFailWithTheirCode)
{
    for (const BadFileCase& badFile : BadFiles())
    {
        SCOPED_TRACE(badFile.label);
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, badFile.bytes));
        EXPECT_EQ(stream.GetLastError(), badFile.code);
        EXPECT_STREQ(stream.GetLastErrorMessage(), badFile.text);
        EXPECT_EQ(stream.GetObjectCount(), 0u);
    }
}

TEST_F(StreamTest, MissingFileGivesCodeOne)
{
    NiStream stream;
    EXPECT_FALSE(stream.Load("/nonexistent/folder/scene.nif"));
    EXPECT_EQ(stream.GetLastError(), 1u);
    EXPECT_STREQ(stream.GetLastErrorMessage(), "Cannot open file.");
}

TEST_F(StreamTest, SkippableUnknownObjectIsPassedOverAndLeavesCodeFive)
{
    NifBytes b;
    b.Header(kStreamVersion, 2).U16(2).Text("NiNode").Text("NiShadowGenerator");
    b.U16(0).U16(0x8001).U32(86).U32(20).U32(1).U32(4).Text("Root").U32(0);
    b.NodeRecord(0, {1});
    b.U32(0xDEADBEEF).U32(1).U32(0xCAFEF00D).U32(7).U32(0);
    b.U32(1).U32(0);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, b.Get()));
    EXPECT_EQ(stream.GetLastError(), 5u);
    NiNode* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetAt(0), nullptr);
}

TEST_F(StreamTest, SwappedFileLoadsWithWarningAndStrictModeRefusesIt)
{
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    root->SetTranslate(NiPoint3(1.0f, 2.0f, 3.0f));
    NiStream writer;
    writer.SetSaveAsLittleEndian(false);
    writer.InsertObject(root);
    char* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(writer.Save(buffer, size));
    std::vector<uint8_t> bytes(buffer, buffer + size);
    NiFree(buffer);
    EXPECT_EQ(bytes[43], 0u); // the byte-order flag after the 39-byte line and the version

    NiStream reader;
    ASSERT_TRUE(LoadBytes(reader, bytes));
    EXPECT_EQ(reader.GetLastError(), 0u);
    EXPECT_NE(std::strstr(reader.GetLastErrorMessage(), "has to be endian swapped."), nullptr);
    EXPECT_TRUE(reader.GetObjectAt(0)->IsEqual(root));

    NiStream::SetStrictEndianMode(true);
    NiStream strict;
    EXPECT_FALSE(LoadBytes(strict, bytes));
    NiStream::SetStrictEndianMode(false);
    EXPECT_EQ(strict.GetLastError(), 6u);
    EXPECT_STREQ(strict.GetLastErrorMessage(), "Endian mismatch.");
}

// A small tree: a root with two children and a hole between them, extra data, a light that
// affects the root and leaves one child alone, and a texture effect.
NiNodePtr MakeTree()
{
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    NiNodePtr left = new NiNode;
    left->SetName("Left");
    NiNodePtr right = new NiNode;
    right->SetName("Right");
    right->SetScale(2.0f);
    root->SetAt(0, left);
    root->SetAt(2, right);
    NiExtraData* named = new NiExtraData;
    root->AddExtraData("zeta", named);
    root->AddExtraData("alpha", new NiExtraData);
    NiSpotLight* light = new NiSpotLight;
    light->SetOuterSpotAngle(30.0f);
    light->SetInnerSpotAngle(10.0f);
    light->SetConstantAttenuation(0.5f);
    light->AttachUnaffectedNode(right);
    right->AttachChild(light);
    root->AttachEffect(light);
    NiTextureEffect* effect = new NiTextureEffect;
    left->AttachChild(effect);
    root->AttachEffect(effect);
    return root;
}

TEST_F(StreamTest, TreeRoundTripsToEqualGraphAndIdenticalBytes)
{
    NiNodePtr root = MakeTree();
    const std::vector<uint8_t> first = niftest::SaveScene({root});
    ASSERT_FALSE(first.empty());

    NiStream reader;
    ASSERT_TRUE(LoadBytes(reader, first));
    NiNode* loaded = NiDynamicCast(NiNode, reader.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(root));
    EXPECT_EQ(loaded->GetAt(1), nullptr);
    ASSERT_EQ(loaded->GetExtraDataSize(), 2u);
    EXPECT_EQ(loaded->GetEffectList().GetSize(), 2u);
    NiNode* right = NiDynamicCast(NiNode, loaded->GetAt(2));
    ASSERT_NE(right, nullptr);
    NiSpotLight* light = NiDynamicCast(NiSpotLight, right->GetAt(0));
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->GetInnerSpotAngle(), 10.0f);
    EXPECT_EQ(light->GetUnaffectedNodeList().GetHead(), right);

    EXPECT_EQ(niftest::SaveScene({loaded}), first);
}

TEST_F(StreamTest, SharedObjectIsWrittenOnceAndLinksAgree)
{
    NiNodePtr shared = new NiNode;
    NiNodePtr a = new NiNode;
    NiNodePtr b = new NiNode;
    a->AttachChild(shared);
    NiStream writer;
    writer.InsertObject(a);
    writer.InsertObject(a);
    writer.InsertObject(b);
    char* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(writer.Save(buffer, size));
    NiStream reader;
    ASSERT_TRUE(reader.Load(buffer, size));
    NiFree(buffer);
    ASSERT_EQ(reader.GetObjectCount(), 3u);
    EXPECT_EQ(reader.GetObjectAt(0), reader.GetObjectAt(1));
    EXPECT_NE(reader.GetObjectAt(0), reader.GetObjectAt(2));
}

TEST_F(StreamTest, SaveToAFullDestinationReportsFailure)
{
    NiNodePtr root = new NiNode;
    char block[100] = {};
    NiMemStream full(block, sizeof(block));
    NiStream writer;
    writer.InsertObject(root);
    EXPECT_FALSE(writer.Save(&full));
    EXPECT_FALSE(writer.Save("/nonexistent/folder/out.nif"));
}

TEST_F(StreamTest, SaveToAFullDiskReportsFailure)
{
    NiNodePtr root = new NiNode;
    NiStream writer;
    writer.InsertObject(root);
    EXPECT_FALSE(writer.Save("/dev/full"));
}

// A node whose last child slot is empty (slots 0-2 with a hole at 1, then the last one detached)
// keeps that slot through a load, so its file comes back byte for byte.
TEST_F(StreamTest, TrailingEmptyChildSlotRoundTripsByteForByte)
{
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    NiNodePtr first = new NiNode;
    root->AttachChild(first);
    root->SetAt(2, new NiNode);
    root->DetachChildAt(2);
    ASSERT_EQ(root->GetArrayCount(), 2u);
    ASSERT_EQ(root->GetAt(1), nullptr);

    NifBytes b;
    b.Header(kStreamVersion, 2).U16(1).Text("NiNode").U16(0).U16(0).U32(90).U32(82);
    b.U32(1).U32(4).Text("Root").U32(0);
    b.NodeRecord(0, {1, 0xFFFFFFFF}).NodeRecord(0xFFFFFFFF);
    b.U32(1).U32(0);
    const std::vector<uint8_t> expected = b.Get();
    EXPECT_EQ(niftest::SaveScene({root}), expected);

    NiStream reader;
    ASSERT_TRUE(LoadBytes(reader, expected));
    NiNode* loaded = NiDynamicCast(NiNode, reader.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetArrayCount(), 2u);
    EXPECT_EQ(loaded->GetChildCount(), 1u);
    EXPECT_TRUE(loaded->IsEqual(root));
    EXPECT_EQ(niftest::SaveScene({loaded}), expected);
}

TEST_F(StreamTest, FileSaveAndLoad)
{
    const std::string path = ::testing::TempDir() + "stream_test_scene.nif";
    NiNodePtr root = MakeTree();
    NiStream writer;
    writer.InsertObject(root);
    ASSERT_TRUE(writer.Save(path.c_str()));
    NiStream reader;
    ASSERT_TRUE(reader.Load(path.c_str()));
    EXPECT_TRUE(reader.GetObjectAt(0)->IsEqual(root));
}

TEST_F(StreamTest, OlderVersionsReadTheirLayouts)
{
    // 20.0.0.5: no object sizes, no string table, names inline; spot light without inner angle.
    NifBytes b;
    b.Header(0x14000005, 2).U16(2).Text("NiNode").Text("NiSpotLight").U16(0).U16(1).U32(0);
    b.Text("Old").U32(0).U32(0xFFFFFFFF).U16(0x0050).F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i)
    {
        b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    b.F32(1).U32(0).U32(0xFFFFFFFF).U32(1).U32(1).U32(0);
    // The light: no name, flags with bit 6 (kept from 20.0.0.4 on), switch byte, no unaffected.
    b.U32(0).U32(0).U32(0xFFFFFFFF).U16(0x0040).F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i)
    {
        b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    b.F32(1).U32(0).U32(0xFFFFFFFF).U8(0).U32(0);
    b.F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1);
    b.F32(0).F32(1).F32(0).F32(45.0f).F32(2.0f);
    b.U32(1).U32(0);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, b.Get()));
    NiNode* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Old");
    NiSpotLight* light = NiDynamicCast(NiSpotLight, root->GetAt(0));
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->GetSwitch());
    EXPECT_FLOAT_EQ(light->GetOuterSpotAngle(), 45.0f);
    EXPECT_FLOAT_EQ(light->GetSpotExponent(), 2.0f);
    EXPECT_NEAR(light->GetOuterSpotAngleCos(), 0.70710678f, 1e-5f);
}

TEST_F(StreamTest, DeepCopyIsEqualButDistinct)
{
    NiNodePtr root = MakeTree();
    NiObjectPtr copy = root->CreateDeepCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, root);
    EXPECT_TRUE(copy->IsEqual(root));
}

TEST_F(StreamTest, MemoryStreamGrowth)
{
    NiMemStream stream;
    std::vector<char> data(3000, 'x');
    EXPECT_EQ(stream.Write(data.data(), 3000), 3000u);
    EXPECT_EQ(stream.GetAllocatedSize(), 3000u);
    EXPECT_EQ(stream.Write(data.data(), 1), 1u);
    EXPECT_EQ(stream.GetAllocatedSize(), 6000u);
    stream.Seek(-10000);
    EXPECT_EQ(stream.GetPos(), 3001u);
    char block[4] = {};
    NiMemStream fixed(block, sizeof(block));
    EXPECT_EQ(fixed.Write("ab", 2), 0u);
}

NiObject* CreateCountingNode();
int s_created = 0;
NiObject* CreateCountingNode()
{
    ++s_created;
    return new NiNode;
}

TEST_F(StreamTest, ReRegisteringANameReplacesItsCreateFunction)
{
    s_created = 0;
    NiStream::RegisterLoader("NiNode", &CreateCountingNode);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, OneNodeFile()));
    EXPECT_EQ(s_created, 1);
    NiStream::UnregisterLoader("NiNode");
    NiStream::CreateFunction function = nullptr;
    EXPECT_FALSE(NiStream::GetCreateFunction("NiNode", function));
    NiStream again;
    EXPECT_FALSE(LoadBytes(again, OneNodeFile()));
    EXPECT_EQ(again.GetLastError(), 5u);
}

void PostA(NiStream&, NiObject*) {}
void PostB(NiStream&, NiObject* object)
{
    static_cast<NiNode*>(object)->SetName("Processed");
}

TEST_F(StreamTest, PostProcessSlotsAreReusedAndRun)
{
    EXPECT_EQ(NiStream::RegisterPostProcessFunction(nullptr), 0xFFFFFFFFu);
    const uint32_t a = NiStream::RegisterPostProcessFunction(&PostA);
    NiStream::UnregisterPostProcessFunction(&PostA);
    const uint32_t b = NiStream::RegisterPostProcessFunction(&PostB);
    EXPECT_EQ(a, b);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, OneNodeFile()));
    EXPECT_STREQ(static_cast<NiNode*>(stream.GetObjectAt(0))->GetName(), "Processed");
    NiStream::RemovePostProcessFunction(b);
    EXPECT_EQ(NiStream::GetPostProcessFunctionCount(), 0u);
}

TEST_F(StreamTest, VersionFromString)
{
    EXPECT_EQ(NiStream::GetVersionFromString("20.3.0.9"), 0x14030009u);
    EXPECT_EQ(NiStream::GetVersionFromString("10.1.0.0"), 0x0A010000u);
}
} // namespace

namespace
{
TEST(SearchPathTest, CandidatesInOrder)
{
    NiSearchPath path;
    path.SetFilePath("c:\\data\\tex\\a.dds");
    path.SetReferencePath("d:\\scene\\level.nif");
    const char* expected[] = {"c:\\data\\tex\\a.dds", "a.dds", "d:\\scene\\data\\tex\\a.dds",
                              "d:\\scene\\a.dds"};
    char buffer[260];
    for (const char* candidate : expected)
    {
        ASSERT_TRUE(path.GetNextSearchPath(buffer, sizeof(buffer)));
        EXPECT_STREQ(buffer, candidate);
    }
    EXPECT_FALSE(path.GetNextSearchPath(buffer, sizeof(buffer)));
    path.Reset();
    ASSERT_TRUE(path.GetNextSearchPath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, expected[0]);
}
} // namespace

namespace
{
TEST_F(StreamTest, TexturePaletteStoresByNameAndHonoursTheExclusion)
{
    NiTexturePalettePtr palette = new NiTexturePalette;
    EXPECT_FALSE(palette->GetSearchGlobalTextureList());
    NiTexturePtr texture = new NiSourceTexture;
    palette->SetTexture("a.dds", texture);
    EXPECT_EQ(palette->GetTexture("a.dds", nullptr), texture);
    EXPECT_EQ(palette->GetTexture("A.dds", nullptr), nullptr);
    EXPECT_EQ(palette->GetTexture("a.dds", texture), nullptr);
}
} // namespace

namespace
{
// Nodes whose child links close a loop: each node's records, in object order.
std::vector<uint8_t> NodeLoopFile(const std::vector<std::vector<uint32_t>>& childrenOfEach)
{
    const uint32_t count = static_cast<uint32_t>(childrenOfEach.size());
    NifBytes b;
    b.Header(kStreamVersion, count).U16(1).Text("NiNode");
    for (uint32_t i = 0; i < count; ++i)
    {
        b.U16(0);
    }
    for (const auto& children : childrenOfEach)
    {
        b.U32(niftest::kEmptyNodeRecordSize + 4 * static_cast<uint32_t>(children.size()));
    }
    b.U32(1).U32(4).Text("Root").U32(0);
    for (const auto& children : childrenOfEach)
    {
        b.NodeRecord(0, children);
    }
    b.U32(1).U32(0);
    return b.Get();
}

TEST_F(StreamTest, ANodeThatWouldBecomeItsOwnAncestorFailsTheLoad)
{
    const std::vector<std::vector<std::vector<uint32_t>>> loops = {
        {{0}},           // its own child
        {{1}, {0}},      // two nodes, each the other's child
        {{1}, {2}, {0}}, // a loop of three
    };
    for (const auto& loop : loops)
    {
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, NodeLoopFile(loop))) << loop.size();
        EXPECT_EQ(stream.GetLastError(), static_cast<uint32_t>(NiStream::CORRUPT_FILE)) << loop.size();
    }

    NiStream tree;
    ASSERT_TRUE(LoadBytes(tree, NodeLoopFile({{1, 2}, {}, {}})));
    NiNode* root = NiDynamicCast(NiNode, tree.GetObjectAt(0));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetAt(1)->GetParent(), root);
}

// Two nodes, the first naming the second in one of its links. Extra data, controller, property,
// collision and effect links must name objects of those classes; a child link may name a node.
enum class NodeLink
{
    kExtraData,
    kController,
    kProperty,
    kCollision,
    kChild,
    kEffect,
};

std::vector<uint8_t> NodeLinkingANodeFile(NodeLink link)
{
    const auto links = [&](NodeLink which)
    { return link == which ? std::vector<uint32_t>{1} : std::vector<uint32_t>{}; };
    NifBytes first;
    first.U32(0).U32(static_cast<uint32_t>(links(NodeLink::kExtraData).size()));
    for (uint32_t index : links(NodeLink::kExtraData))
        first.U32(index);
    first.U32(link == NodeLink::kController ? 1 : 0xFFFFFFFF).U16(0x0110).F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i)
        first.F32(i % 4 == 0 ? 1.0f : 0.0f);
    first.F32(1.0f);
    for (const NodeLink list : {NodeLink::kProperty})
    {
        first.U32(static_cast<uint32_t>(links(list).size()));
        for (uint32_t index : links(list))
            first.U32(index);
    }
    first.U32(link == NodeLink::kCollision ? 1 : 0xFFFFFFFF);
    for (const NodeLink list : {NodeLink::kChild, NodeLink::kEffect})
    {
        first.U32(static_cast<uint32_t>(links(list).size()));
        for (uint32_t index : links(list))
            first.U32(index);
    }
    NifBytes b;
    b.Header(kStreamVersion, 2).U16(1).Text("NiNode").U16(0).U16(0);
    b.U32(static_cast<uint32_t>(first.Size())).U32(niftest::kEmptyNodeRecordSize);
    b.U32(1).U32(4).Text("Root").U32(0);
    b.Bytes(first.Get()).NodeRecord(0);
    b.U32(1).U32(0);
    return b.Get();
}

TEST_F(StreamTest, ALinkToAnObjectOfTheWrongClassFailsTheLoad)
{
    for (const NodeLink link : {NodeLink::kExtraData, NodeLink::kController, NodeLink::kProperty,
                                NodeLink::kCollision, NodeLink::kEffect})
    {
        SCOPED_TRACE(static_cast<int>(link));
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, NodeLinkingANodeFile(link)));
        EXPECT_EQ(stream.GetLastError(), static_cast<uint32_t>(NiStream::CORRUPT_FILE));
        EXPECT_EQ(stream.GetObjectCount(), 0u) << "nothing of the file is handed out";
    }
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, NodeLinkingANodeFile(NodeLink::kChild)));
    NiNode* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildCount(), 1u);
}
} // namespace
