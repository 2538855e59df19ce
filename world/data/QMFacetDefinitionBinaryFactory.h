// The asset factory of facet definitions (type 23, id = facet number) and the one-shot lookup.
#pragma once

#include "files/assets/IResourceType.h"

#include <memory>

class QMFacetDefinition;

class QMFacetDefinitionBinaryFactory final : public AssetFactory
{
public:
    // The definition read from the record, also when the record was cut; null without a record.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }
};

// Asks the asset manager for the facet's definition at once; null when it cannot be had.
std::shared_ptr<QMFacetDefinition> GetFacetDefinition(uint32_t facet);
