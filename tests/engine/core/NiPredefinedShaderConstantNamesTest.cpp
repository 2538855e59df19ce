// The predefined shader-constant name table: built with the engine, in its stored order, with
// interned names, and gone after shutdown.
#include "engine/core/NiPredefinedShaderConstantNames.h"

#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
TEST(PredefinedShaderConstantNamesTest, EngineStartBuildsTheTableAndShutdownFreesIt)
{
    NiInit(nullptr);
    ASSERT_TRUE(NiPredefinedShaderConstantNames::IsInitialized());
    ASSERT_EQ(NiPredefinedShaderConstantNames::GetCount(), 138u);

    struct Expected
    {
        uint32_t index;
        uint32_t mapping;
        const char* name;
    };
    const Expected expected[] = {
        {0, 0, "Invalid"},
        {1, 1, "Proj"},
        {2, 1, "Projection"},
        {3, 2, "InvProj"},
        {4, 2, "InvProjection"},
        {108, 92, "TexTransformParallax"},
        {112, 88, "TexTransformNormal"},
        {137, 117, "AlphaTestRef"},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        const NiPredefinedShaderConstantNames::Entry* entry =
            NiPredefinedShaderConstantNames::GetEntry(e.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_mapping, e.mapping);
        EXPECT_STREQ(entry->m_name, e.name);
        // Interned: the same text gives the same handle.
        EXPECT_TRUE(entry->m_name == NiFixedString(e.name));
    }

    // Numbers ascend except that 92-95 stand before 88-91; every number 0-117 is present.
    std::set<uint32_t> mappings;
    std::set<std::string> names;
    for (uint32_t i = 0; i < 138; ++i)
    {
        const NiPredefinedShaderConstantNames::Entry* entry = NiPredefinedShaderConstantNames::GetEntry(i);
        mappings.insert(entry->m_mapping);
        names.insert(static_cast<const char*>(entry->m_name));
    }
    EXPECT_EQ(mappings.size(), 118u);
    EXPECT_EQ(*mappings.rbegin(), 117u);
    EXPECT_EQ(names.size(), 138u);
    EXPECT_EQ(NiPredefinedShaderConstantNames::GetEntry(138), nullptr);

    NiShutdown();
    EXPECT_FALSE(NiPredefinedShaderConstantNames::IsInitialized());
    EXPECT_EQ(NiPredefinedShaderConstantNames::GetCount(), 0u);
    EXPECT_EQ(NiPredefinedShaderConstantNames::GetEntry(0), nullptr);
}
} // namespace
