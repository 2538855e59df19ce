// Object palettes: the name table that fills itself from the scene, removal, comparison by
// names, streaming (including dropped entries and bounded counts), cloning with and without the
// scene, key ownership and viewer lines.
#include "engine/scene/NiDefaultAVObjectPalette.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTStringMap.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A node that counts the name searches that reach it.
class CountingNode : public NiNode
{
public:
    NiAVObject* GetObjectByName(const NiFixedString& name) override
    {
        ++m_searches;
        return NiNode::GetObjectByName(name);
    }
    int m_searches = 0;
};

class ObjectPaletteTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_root = new CountingNode;
        m_root->SetName("root");
        for (const char* name : {"arm", "leg", "head"})
        {
            NiNodePtr child = new NiNode;
            child->SetName(name);
            m_root->AttachChild(child);
        }
    }
    void TearDown() override
    {
        m_root = nullptr;
        EngineTest::TearDown();
    }

    NiAVObject* Child(const char* name) { return m_root->NiNode::GetObjectByName(name); }

    static bool Load(NiStream& stream, const std::vector<uint8_t>& bytes)
    {
        return stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    }

    NiPointer<CountingNode> m_root;
};

TEST_F(ObjectPaletteTest, ANameOnlyTheSceneHasIsSearchedOnceThenAnsweredFromTheTable)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette(m_root);
    NiAVObject* arm = palette->GetAVObject("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm, Child("arm"));
    EXPECT_EQ(m_root->m_searches, 1);
    EXPECT_EQ(palette->GetAVObject("arm"), arm);
    EXPECT_EQ(m_root->m_searches, 1);
    EXPECT_EQ(palette->GetEntryCount(), 1u);

    EXPECT_EQ(palette->GetAVObject("tail"), nullptr);
    EXPECT_EQ(palette->GetEntryCount(), 1u) << "a miss adds nothing";
    EXPECT_EQ(palette->GetAVObject(nullptr), nullptr);
}

TEST_F(ObjectPaletteTest, WithoutASceneOnlyTheTableAnswers)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette;
    EXPECT_EQ(palette->GetScene(), nullptr);
    EXPECT_EQ(palette->GetAVObject("arm"), nullptr);
    palette->SetAVObject("arm", Child("arm"));
    EXPECT_EQ(palette->GetAVObject("arm"), Child("arm"));
    palette->SetScene(m_root);
    EXPECT_EQ(palette->GetScene(), m_root);
}

TEST_F(ObjectPaletteTest, SettingNullRemovesTheNameAndTheSceneIsAskedAgain)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette(m_root);
    ASSERT_NE(palette->GetAVObject("leg"), nullptr);
    palette->SetAVObject("leg", nullptr);
    EXPECT_EQ(palette->GetEntryCount(), 0u);
    palette->SetAVObject("never stored", nullptr);
    EXPECT_EQ(palette->GetAVObject("leg"), Child("leg"));
    EXPECT_EQ(m_root->m_searches, 2);
}

TEST_F(ObjectPaletteTest, SettingANameAgainReplacesItsObject)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette;
    palette->SetAVObject("bone", Child("arm"));
    palette->SetAVObject("bone", Child("leg"));
    EXPECT_EQ(palette->GetEntryCount(), 1u);
    EXPECT_EQ(palette->GetAVObject("bone"), Child("leg"));
}

TEST_F(ObjectPaletteTest, ThePaletteKeepsItsOwnCopyOfEachName)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette;
    std::string name = "arm";
    palette->SetAVObject(name.c_str(), Child("arm"));
    name = "xyz";
    EXPECT_EQ(palette->GetAVObject("arm"), Child("arm"));
    EXPECT_EQ(palette->GetAVObject("xyz"), nullptr);
}

TEST_F(ObjectPaletteTest, PalettesWithTheSameNamesAreEqualWhateverTheirObjects)
{
    NiPointer<NiDefaultAVObjectPalette> a = new NiDefaultAVObjectPalette;
    NiPointer<NiDefaultAVObjectPalette> b = new NiDefaultAVObjectPalette;
    a->SetAVObject("x", Child("arm"));
    a->SetAVObject("y", Child("leg"));
    b->SetAVObject("x", Child("head"));
    b->SetAVObject("y", Child("head"));
    EXPECT_TRUE(a->IsEqual(b));

    NiPointer<NiDefaultAVObjectPalette> fewer = new NiDefaultAVObjectPalette;
    fewer->SetAVObject("x", Child("arm"));
    EXPECT_FALSE(a->IsEqual(fewer));
    NiPointer<NiDefaultAVObjectPalette> otherNames = new NiDefaultAVObjectPalette;
    otherNames->SetAVObject("x", Child("arm"));
    otherNames->SetAVObject("z", Child("arm"));
    EXPECT_FALSE(a->IsEqual(otherNames));
    EXPECT_FALSE(a->IsEqual(m_root));
}

TEST_F(ObjectPaletteTest, ARoundTripKeepsTheSceneAndEveryEntry)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette(m_root);
    palette->GetAVObject("arm");
    palette->GetAVObject("head");
    palette->SetAVObject("alias", Child("leg"));
    NiStream stream;
    ASSERT_TRUE(Load(stream, niftest::SaveScene({m_root, palette})));
    auto* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    auto* loaded = NiDynamicCast(NiDefaultAVObjectPalette, stream.GetObjectAt(1));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetScene(), root);
    EXPECT_EQ(loaded->GetEntryCount(), 3u);
    EXPECT_EQ(loaded->GetAVObject("arm"), root->GetObjectByName("arm"));
    EXPECT_EQ(loaded->GetAVObject("head"), root->GetObjectByName("head"));
    EXPECT_EQ(loaded->GetAVObject("alias"), root->GetObjectByName("leg"));
    EXPECT_TRUE(loaded->IsEqual(palette));
}

TEST_F(ObjectPaletteTest, EntriesAreWrittenBucketByBucketNewestFirst)
{
    const std::vector<std::string> names = {"a", "b", "F", "e", "D", "zz", "arm"};
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette;
    for (const std::string& name : names)
    {
        palette->SetAVObject(name.c_str(), Child("arm"));
    }
    std::vector<std::pair<uint32_t, size_t>> order; // (bucket, insertion reversed)
    for (size_t i = 0; i < names.size(); ++i)
    {
        order.emplace_back(NiTStringMap<int>::HashString(names[i].c_str()) % 37, names.size() - i);
    }
    std::vector<size_t> indices(names.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        indices[i] = i;
    }
    std::sort(indices.begin(), indices.end(), [&](size_t l, size_t r) { return order[l] < order[r]; });

    const std::vector<uint8_t> bytes = niftest::SaveScene({palette});
    const std::string text(bytes.begin(), bytes.end());
    size_t previous = 0;
    for (size_t index : indices)
    {
        // Each name is stored as its length and characters.
        std::string stored(4, '\0');
        stored[0] = static_cast<char>(names[index].size());
        stored += names[index];
        const size_t at = text.find(stored, previous);
        ASSERT_NE(at, std::string::npos) << names[index];
        previous = at + stored.size();
    }
}

// An old file (10.1.0.100): a node named "bone" and a palette over it with three entries; the
// palette is top-level, the node too when asked.
std::vector<uint8_t> PaletteOverABoneFile(bool boneTopLevel)
{
    niftest::NifBytes b;
    b.Header(0x0A010064, 2);
    b.U16(2).Text("NiNode").Text("NiDefaultAVObjectPalette").U16(0).U16(1).U32(0);
    b.U32(0).Text("bone").U32(0).U32(0xFFFFFFFF).U16(0x0110).F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i)
    {
        b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    b.F32(1.0f).U32(0).U32(0xFFFFFFFF).U32(0).U32(0);
    b.U32(0).U32(0).U32(3);
    b.Text("").U32(0);
    b.Text("bone").U32(0);
    b.Text("ghost").U32(0xFFFFFFFF);
    if (boneTopLevel)
    {
        b.U32(2).U32(1).U32(0);
    }
    else
    {
        b.U32(1).U32(1);
    }
    return b.Get();
}

TEST_F(ObjectPaletteTest, StreamedEntriesWithoutNameOrObjectAreDropped)
{
    NiStream stream;
    ASSERT_TRUE(Load(stream, PaletteOverABoneFile(true))) << stream.GetLastErrorMessage();
    auto* palette = NiDynamicCast(NiDefaultAVObjectPalette, stream.GetObjectAt(0));
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(palette->GetScene(), nullptr);
    EXPECT_EQ(palette->GetScene(), stream.GetObjectAt(1));
    EXPECT_EQ(palette->GetEntryCount(), 1u);
    EXPECT_EQ(palette->GetAVObject("bone"), palette->GetScene());
}

TEST_F(ObjectPaletteTest, ASceneThatNothingInTheFileKeepsIsLetGoWithItsEntries)
{
    // The palette does not count its scene or entries: with only the palette kept, the node goes
    // when the load ends, and nothing may still name it.
    NiStream stream;
    ASSERT_TRUE(Load(stream, PaletteOverABoneFile(false))) << stream.GetLastErrorMessage();
    auto* palette = NiDynamicCast(NiDefaultAVObjectPalette, stream.GetObjectAt(0));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetScene(), nullptr);
    EXPECT_EQ(palette->GetEntryCount(), 0u);
}

TEST_F(ObjectPaletteTest, AnEntryCountBeyondTheFileFailsTheLoad)
{
    niftest::NifBytes b;
    b.Header(0x0A010064, 1);
    b.U16(1).Text("NiDefaultAVObjectPalette").U16(0).U32(0);
    b.U32(0).U32(0xFFFFFFFF).U32(0x10000000);
    b.Text("a").U32(0xFFFFFFFF);
    b.U32(1).U32(0);
    NiStream stream;
    EXPECT_FALSE(Load(stream, b.Get()));
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
}

TEST_F(ObjectPaletteTest, AClonedPaletteFollowsTheClonedScene)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette(m_root);
    palette->GetAVObject("arm");
    palette->GetAVObject("leg");
    NiNodePtr outside = new NiNode;
    palette->SetAVObject("outside", outside);

    NiCloningProcess cloning;
    NiNodePtr rootClone = static_cast<NiNode*>(m_root->Clone(cloning));
    NiPointer<NiDefaultAVObjectPalette> clone =
        static_cast<NiDefaultAVObjectPalette*>(palette->CreateClone(cloning));
    palette->ProcessClone(cloning);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, palette);
    EXPECT_EQ(clone->GetScene(), rootClone);
    EXPECT_EQ(clone->GetEntryCount(), 2u) << "the entry whose object was not cloned is left out";
    EXPECT_EQ(clone->GetAVObject("arm"), cloning.FindClone(Child("arm")));
    EXPECT_EQ(clone->GetAVObject("leg"), cloning.FindClone(Child("leg")));
    EXPECT_EQ(clone->GetAVObject("outside"), nullptr);
    EXPECT_EQ(cloning.FindClone(palette), clone);
}

TEST_F(ObjectPaletteTest, AClonedPaletteWhoseSceneWasNotClonedHasNoScene)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette(m_root);
    palette->GetAVObject("arm");
    NiCloningProcess cloning;
    NiPointer<NiDefaultAVObjectPalette> clone =
        static_cast<NiDefaultAVObjectPalette*>(palette->Clone(cloning));
    palette->ProcessClone(cloning);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetScene(), nullptr);
    EXPECT_EQ(clone->GetEntryCount(), 0u);
    EXPECT_EQ(clone->GetAVObject("arm"), nullptr) << "never an object of the source graph";
}

TEST_F(ObjectPaletteTest, ViewerLinesCarryBothClassHeaders)
{
    NiPointer<NiDefaultAVObjectPalette> palette = new NiDefaultAVObjectPalette;
    NiViewerStringsArray strings;
    palette->GetViewerStrings(&strings);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < strings.GetSize(); ++i)
    {
        lines.emplace_back(strings.GetAt(i));
        NiFree(strings.GetAt(i));
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "--- NiAVObjectPalette ---");
    EXPECT_EQ(lines.back(), "--- NiDefaultAVObjectPalette ---");
    EXPECT_STREQ(palette->GetRTTI()->GetBaseRTTI()->GetName(), "NiAVObjectPalette");
}
} // namespace
