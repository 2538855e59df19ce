// The factory of multi collections (resource type 19).
#pragma once

#include "files/assets/IResourceType.h"

class QMMultiCollection;

class QMMultiCollectionBinaryFactory final : public AssetFactory
{
public:
    // Empty without a record; otherwise the collection as far as the record went.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }

    // What CreateAssetFromRecord does, with its ok flag. Tag texts come from the asset manager's
    // string dictionary (none without an asset manager).
    static std::shared_ptr<QMMultiCollection> Read(const std::shared_ptr<Blob>& blob, bool& ok);
};
