// The asset factory of sectors (type 9, id = sector number << 6 | facet).
#pragma once

#include "files/assets/IResourceType.h"

class QMSectorInstanceBinaryFactory final : public AssetFactory
{
public:
    // Null without a record or when the record does not hold a whole sector.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }
};
