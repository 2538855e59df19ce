// Counted strings and cloned fragments shared between threads: copies and releases of one buffer
// or one code block on several threads at once, while each thread also changes its own copies.
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiString.h"

#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using MaterialConcurrencyTest = EngineTest;

TEST_F(MaterialConcurrencyTest, SharedStringBuffersSurviveCopiesOnManyThreads)
{
    const NiString shared("float4 Colour = tex2D(BaseMap, TexCoord);");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&shared, t]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    NiString copy = shared;
                    NiString another = copy;
                    another += static_cast<char>('a' + t);
                    if (copy != shared || another.Length() != shared.Length() + 1)
                    {
                        ADD_FAILURE() << "text changed";
                        return;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(shared.GetRefCount(), 1);
    EXPECT_STREQ(shared.c_str(), "float4 Colour = tex2D(BaseMap, TexCoord);");
}

TEST_F(MaterialConcurrencyTest, FragmentCopiesMadeAndReleasedOnManyThreads)
{
    NiFragmentNodeLibraryPtr library = new NiFragmentNodeLibrary;
    NiMaterialFragmentNodePtr prototype = new NiMaterialFragmentNode;
    prototype->SetName("Blend");
    prototype->AddInputResource("float4", "", "", "A");
    prototype->AddOutputResource("float4", "", "", "Out");
    NiFragmentCodeBlockPtr block = new NiFragmentCodeBlock;
    block->SetText("Out = A;");
    prototype->AddCodeBlock(block);
    library->AddNode(prototype);
    const uint32_t blockRefs = block->GetRefCount();

    // Copies are made on this thread (libraries are read by one thread at a time) and released on
    // several, as a graph released on another thread would release them.
    std::vector<std::vector<NiMaterialNodePtr>> batches(4);
    for (auto& batch : batches)
    {
        for (int i = 0; i < 500; ++i)
        {
            batch.push_back(library->GetFragmentNode("Blend"));
        }
    }
    EXPECT_EQ(block->GetRefCount(), blockRefs + 2000);
    std::vector<std::thread> threads;
    for (auto& batch : batches)
    {
        threads.emplace_back(
            [&batch]
            {
                for (NiMaterialNodePtr& node : batch)
                {
                    const NiString text =
                        static_cast<NiMaterialFragmentNode*>(static_cast<NiMaterialNode*>(node))
                            ->GetCodeBlockAt(0)
                            ->GetText();
                    if (text != "Out = A;")
                    {
                        ADD_FAILURE() << "body changed";
                    }
                    node = nullptr;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(block->GetRefCount(), blockRefs);
    EXPECT_EQ(block->GetText().GetRefCount(), 1);
}
} // namespace
