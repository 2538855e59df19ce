// The shader attribute tables after engine start-up, and the geometry-group manager pointer.
#include "engine/core/NiShaderAttributeTables.h"
#include "engine/core/NiGeometryGroupManager.h"

#include "tests/engine/core/EngineTestScope.h"

namespace
{
using ShaderAttributeTablesTest = EngineTest;

TEST_F(ShaderAttributeTablesTest, FilledAtStartUpWithTheirEncodings)
{
    using namespace NiShaderAttributeTables;
    EXPECT_TRUE(AreTypeTablesFilled());
    EXPECT_TRUE(AreFlagTablesFilled());
    for (uint32_t i = 0; i < kTypeCount; ++i)
    {
        EXPECT_EQ(GetType(i), i);
        EXPECT_EQ(GetTypeByte(i), i);
        EXPECT_EQ(GetTypeOfFlags(i), i);
        EXPECT_EQ(GetTypeFlags(i), i * 256);
    }
    EXPECT_EQ(GetTypeFlags(15), 0);
}

TEST_F(ShaderAttributeTablesTest, NewestGroupManagerIsTheProcessWideOne)
{
    EXPECT_EQ(NiGeometryGroupManager::Get(), nullptr);
    {
        NiGeometryGroupManager first;
        NiGeometryGroupManager second;
        EXPECT_EQ(NiGeometryGroupManager::Get(), &second);
        EXPECT_EQ(second.CreateGroup(0), nullptr);
        EXPECT_TRUE(second.IsGroupEmpty(nullptr));
        EXPECT_FALSE(second.AddObjectToGroup(nullptr, nullptr));
    }
    EXPECT_EQ(NiGeometryGroupManager::Get(), nullptr);
}
} // namespace
