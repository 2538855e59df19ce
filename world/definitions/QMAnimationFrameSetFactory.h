// The factory of raw frame-set assets, registered for resource types 16 (mobile frame sets) and
// 18 (paperdoll frame sets).
#pragma once

#include "files/assets/IResourceType.h"

class QMMobFrameSet;

class QMAnimationFrameSetFactory final : public AssetFactory
{
public:
    // Empty without a record; otherwise the frame set, also from a short or damaged record.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }

    // What CreateAssetFromRecord does, with its ok flag.
    static std::shared_ptr<QMMobFrameSet> Read(const std::shared_ptr<Blob>& blob, bool& ok);
};
