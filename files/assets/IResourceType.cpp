// The factory base and the BinaryAsset fallback.
#include "files/assets/IResourceType.h"

#include "files/assets/BinaryAsset.h"

std::shared_ptr<IAsset> AssetFactory::CreateAsset(uint8_t /*typeId*/, uint32_t /*number*/,
                                                  uint32_t /*typeWord*/, const FileMapping& /*mapping*/)
{
    return {};
}

std::shared_ptr<IAsset> BinaryAssetResourceType::CreateAssetFromRecord(uint8_t /*typeId*/,
                                                                       uint32_t /*number*/,
                                                                       uint32_t /*typeWord*/,
                                                                       const std::shared_ptr<Blob>& blob)
{
    return std::make_shared<BinaryAsset>(blob);
}
