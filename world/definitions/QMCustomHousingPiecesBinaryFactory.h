// The factory of the custom housing catalogue (resource type 20).
#pragma once

#include "files/assets/IResourceType.h"

class QMCustomHousingPieces;

class QMCustomHousingPiecesBinaryFactory final : public AssetFactory
{
public:
    // Empty without a record; otherwise the catalogue as far as the record went.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }

    // What CreateAssetFromRecord does, with its ok flag: cleared by a short record and by bytes
    // left over after the last component.
    static std::shared_ptr<QMCustomHousingPieces> Read(const std::shared_ptr<Blob>& blob, bool& ok);
};
