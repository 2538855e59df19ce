#include "files/assets/ResourceTypeRegistry.h"
#include "files/assets/BinaryAsset.h"

#include <gtest/gtest.h>

namespace
{
class RegistryFormatHandler final : public AssetFactory
{
public:
    explicit RegistryFormatHandler(uint32_t format) : m_format(format) {}
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                  const std::shared_ptr<Blob>&) override
    {
        return {};
    }
    uint32_t GetFormat() const override { return m_format; }

private:
    uint32_t m_format;
};

TEST(ResourceTypeRegistryTest, UnregisteredTypeHasNoHandlersAndGetsTheFallback)
{
    ResourceTypeRegistry registry;
    EXPECT_EQ(registry.HandlerCount(25), 0u);
    IResourceType* fallback = registry.Get(25);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(dynamic_cast<BinaryAssetResourceType*>(fallback), nullptr);
    EXPECT_TRUE(registry.ReadsRecord(25));
    EXPECT_EQ(registry.GetFormat(25), kFormatRaw);
    EXPECT_FALSE(registry.DropRawTop(25));
}

TEST(ResourceTypeRegistryTest, LastRegisteredIsActiveAndDropRawTopRemovesOnlyARawTop)
{
    ResourceTypeRegistry registry;
    auto packed = std::make_shared<RegistryFormatHandler>(kFormatPacked);
    auto raw = std::make_shared<RegistryFormatHandler>(kFormatRaw);
    registry.Register(3, packed);
    registry.Register(3, raw);
    EXPECT_EQ(registry.HandlerCount(3), 2u);
    EXPECT_EQ(registry.Get(3), raw.get());
    EXPECT_TRUE(registry.DropRawTop(3));
    EXPECT_EQ(registry.Get(3), packed.get());
    EXPECT_TRUE(registry.DropRawTop(3)); // packed on top: stays
    EXPECT_EQ(registry.HandlerCount(3), 1u);
    EXPECT_EQ(registry.Get(3), packed.get());
}

TEST(ResourceTypeRegistryTest, FactoryBaseBuildsNothingFromAMapping)
{
    RegistryFormatHandler handler(kFormatPacked);
    EXPECT_TRUE(handler.ReadsRecord());
    EXPECT_EQ(handler.CreateAsset(3, 1, 3u << 24, FileMapping{}), nullptr);
}

} // namespace
