// Fragment node libraries: copies by exact name, first of equal names, order and references.
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialFragmentNode.h"

#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using FragmentNodeLibraryTest = EngineTest;

NiMaterialFragmentNodePtr MakeFragment(const char* name, const char* description)
{
    NiMaterialFragmentNodePtr fragment = new NiMaterialFragmentNode;
    fragment->SetName(name);
    fragment->SetDescription(description);
    fragment->AddInputResource("float2", "TexCoord", "", "TexCoord");
    fragment->AddOutputResource("float4", "Color", "", "ColorOut");
    NiFragmentCodeBlockPtr block = new NiFragmentCodeBlock;
    block->SetLanguage("hlsl/Cg");
    block->SetText("ColorOut = float4(TexCoord, 0, 1);");
    fragment->AddCodeBlock(block);
    return fragment;
}

TEST_F(FragmentNodeLibraryTest, NewLibraryIsEmptyAtVersionOne)
{
    NiFragmentNodeLibraryPtr library = new NiFragmentNodeLibrary;
    EXPECT_EQ(library->GetVersion(), 1);
    EXPECT_EQ(library->GetNodeCount(), 0);
    EXPECT_EQ(library->GetFragmentNode("Anything"), nullptr);
}

TEST_F(FragmentNodeLibraryTest, FirstOfTwoEqualNamesIsCopied)
{
    NiFragmentNodeLibraryPtr library = new NiFragmentNodeLibrary;
    NiMaterialFragmentNodePtr first = MakeFragment("SampleMap", "first");
    NiMaterialFragmentNodePtr second = MakeFragment("SampleMap", "second");
    library->AddNode(first);
    library->AddNode(second);
    NiMaterialNodePtr copy = library->GetFragmentNode("SampleMap");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_STREQ(static_cast<NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(copy))->GetDescription(),
                 "first");
    EXPECT_EQ(library->GetNodeAt(1), second);
    EXPECT_EQ(library->GetFragmentNode("samplemap"), nullptr) << "letter case counts";
}

TEST_F(FragmentNodeLibraryTest, TwoCopiesAreDistinctAndShareCodeBlocks)
{
    NiFragmentNodeLibraryPtr library = new NiFragmentNodeLibrary;
    NiMaterialFragmentNodePtr prototype = MakeFragment("SampleMap", "prototype");
    library->AddNode(prototype);
    NiMaterialNodePtr one = library->GetFragmentNode("SampleMap");
    NiMaterialNodePtr two = library->GetFragmentNode("SampleMap");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_NE(one->GetInputAt(0), two->GetInputAt(0));
    EXPECT_NE(one->GetInputAt(0), prototype->GetInputAt(0));
    auto* fragmentOne = static_cast<NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(one));
    auto* fragmentTwo = static_cast<NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(two));
    EXPECT_EQ(fragmentOne->GetCodeBlockAt(0), fragmentTwo->GetCodeBlockAt(0));
    EXPECT_EQ(fragmentOne->GetCodeBlockAt(0), prototype->GetCodeBlockAt(0));
}

TEST_F(FragmentNodeLibraryTest, NodesBeyondTheFirstHundredStayInOrder)
{
    NiFragmentNodeLibraryPtr library = new NiFragmentNodeLibrary;
    for (int i = 0; i < 101; ++i)
    {
        library->AddNode(MakeFragment(("Fragment" + std::to_string(i)).c_str(), ""));
    }
    ASSERT_EQ(library->GetNodeCount(), 101);
    for (int i = 0; i < 101; ++i)
    {
        EXPECT_STREQ(library->GetNodeAt(i)->GetName(), ("Fragment" + std::to_string(i)).c_str());
    }
    NiMaterialNodePtr last = library->GetFragmentNode("Fragment100");
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName(), "Fragment100");
}

TEST_F(FragmentNodeLibraryTest, ReleasingTheLibraryReleasesEverythingItMade)
{
    const int32_t before = NiRefObject::GetTotalObjectCount();
    {
        NiFragmentNodeLibraryPtr library = new NiFragmentNodeLibrary;
        library->AddNode(MakeFragment("SampleMap", ""));
        library->AddNode(MakeFragment("Blend", ""));
        NiMaterialNodePtr copy = library->GetFragmentNode("Blend");
        library = nullptr;
        EXPECT_GT(NiRefObject::GetTotalObjectCount(), before) << "the copy keeps its own parts";
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetName(), "Blend");
    }
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);
}
} // namespace
