#include "files/assets/AssetKey.h"

#include <gtest/gtest.h>

namespace
{
TEST(AssetKeyTest, KeyReadAsOneNumberIsTheAssetId)
{
    const AssetKey key = AssetKey::Make(0x12345678, 9);
    EXPECT_EQ(key.typeWord, 0x09000000u);
    EXPECT_EQ(key.GetTypeId(), 9);
    EXPECT_EQ(key.GetAssetId(), 0x0900000012345678ull);
    EXPECT_STREQ(GetResourceTypeName(0), "None");
    EXPECT_STREQ(GetResourceTypeName(17), "FileNameAccessedResource");
    EXPECT_STREQ(GetResourceTypeName(27), "GumpArtMaskData");
    EXPECT_EQ(GetResourceTypeName(28), nullptr);
}

TEST(AssetKeyTest, FileNameKeysUseLowerCasedFnv1)
{
    EXPECT_EQ(HashFileNameFnv1(""), 0x811C9DC5u);
    EXPECT_EQ(HashFileNameFnv1("a"), 0x050C5D7Eu);
    EXPECT_EQ(HashFileNameFnv1("A"), 0x050C5D7Eu);
    const AssetKey key = MakeFileNameAssetKey("Textures/Stone.DDS");
    EXPECT_EQ(key.GetTypeId(), kResourceFileNameAccessedResource);
    EXPECT_EQ(key.number, HashFileNameFnv1("textures/stone.dds"));
}
} // namespace
