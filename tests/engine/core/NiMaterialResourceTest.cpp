// Material resources: a new one's values, copies, and the names of object types.
#include "engine/core/NiMaterialResource.h"

#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

namespace
{
using MaterialResourceTest = EngineTest;

TEST_F(MaterialResourceTest, NewResourceIsEmptyWithCountOne)
{
    const NiMaterialResourcePtr resource = new NiMaterialResource;
    EXPECT_FALSE(resource->GetType().Exists());
    EXPECT_FALSE(resource->GetVariable().Exists());
    EXPECT_FALSE(resource->GetDefaultValue().Exists());
    EXPECT_EQ(resource->GetCount(), 1u);
    EXPECT_EQ(resource->GetSource(), 0u);
    EXPECT_EQ(resource->GetObjectIndex(), 0u);
    EXPECT_EQ(resource->GetObjectType(), 0u);
}

TEST_F(MaterialResourceTest, CloneIsANewResourceWithEveryFieldEqual)
{
    const NiMaterialResourcePtr resource = new NiMaterialResource;
    resource->SetType("float4x4");
    resource->SetSemantic("WorldMatrix");
    resource->SetLabel("World");
    resource->SetVariable("g_World");
    resource->SetDefaultValue("(1.0)");
    resource->SetCount(3);
    resource->SetSource(NiMaterialResource::SOURCE_OBJECT);
    resource->SetObjectIndex(2);
    resource->SetObjectType(NiMaterialResource::OT_SPOTLIGHT);
    const NiMaterialResourcePtr clone = resource->Clone();
    ASSERT_NE(clone, resource);
    EXPECT_EQ(clone->GetType(), resource->GetType());
    EXPECT_EQ(clone->GetSemantic(), resource->GetSemantic());
    EXPECT_EQ(clone->GetLabel(), resource->GetLabel());
    EXPECT_EQ(clone->GetVariable(), resource->GetVariable());
    EXPECT_EQ(clone->GetDefaultValue(), resource->GetDefaultValue());
    EXPECT_EQ(clone->GetCount(), 3u);
    EXPECT_EQ(clone->GetSource(), 1u);
    EXPECT_EQ(clone->GetObjectIndex(), 2u);
    EXPECT_EQ(clone->GetObjectType(), 4u);
}

TEST_F(MaterialResourceTest, ObjectTypesHaveNamesOnlyWhereDefined)
{
    const char* expected[] = {
        nullptr, "GeneralLight",   "PointLight",         "DirectionalLight",  "SpotLight", nullptr, nullptr,
        nullptr, "EnvironmentMap", "ProjectedShadowMap", "ProjectedLightMap", "FogMap",    nullptr};
    for (uint32_t type = 0; type < std::size(expected); ++type)
    {
        const char* name = NiMaterialResource::GetObjectTypeName(type);
        if (expected[type] == nullptr)
        {
            EXPECT_EQ(name, nullptr) << type;
        }
        else
        {
            EXPECT_STREQ(name, expected[type]) << type;
        }
    }
    EXPECT_EQ(NiMaterialResource::GetObjectTypeName(0xFFFFFFFFu), nullptr);
}
} // namespace
