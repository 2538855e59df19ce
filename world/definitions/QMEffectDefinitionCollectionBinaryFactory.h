// The asset factory of effect definition collections (resource type 13).
#pragma once

#include "files/assets/IResourceType.h"

class QMEffectDefinitionCollectionBinaryFactory final : public AssetFactory
{
public:
    // The collection read from the record, also when the record was cut or malformed; null
    // without a record.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }
};
