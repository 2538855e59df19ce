// Fuzz target: arbitrary text as "Data/assetmap.xml" and as "AssetLoaderConfig.xml", then key
// lookups of every type through the mappers the text built.
#include "files/assets/AssetManager.h"
#include "files/assets/AssetMap.h"
#include "files/assets/BitmaskFileNameMapper.h"
#include "files/assets/PatternFileNameMapper.h"
#include "files/assets/SimpleFileNameMapper.h"

#include <string>

namespace
{
class PackedHandler final : public AssetFactory
{
public:
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                  const std::shared_ptr<Blob>&) override
    {
        return {};
    }
    uint32_t GetFormat() const override { return kFormatPacked; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ResourceTypeRegistry registry;
    for (uint8_t type = 0; type < 28; type += 2)
        registry.Register(type, std::make_shared<PackedHandler>());
    AssetMap map;
    map.Register(std::make_shared<PatternFileNameMapper>(&registry));
    map.Register(std::make_shared<SimpleFileNameMapper>(&registry));
    map.Register(std::make_shared<BitmaskFileNameMapper>(&registry));
    map.LoadFromText(text.c_str());
    const uint32_t numbers[] = {0, 1, 2, 42, 0x507, 0xFFFFFFFFu};
    for (uint32_t type = 0; type < 30; ++type)
    {
        for (const uint32_t number : numbers)
        {
            FileMapping mapping;
            map.Lookup(number, type << 24, mapping);
        }
    }
    AssetManager manager;
    manager.SetDefaultLoaderConfig();
    manager.LoadLoaderConfigFromText(text.c_str());
    manager.ApplyLoaderConfig();
    return 0;
}
