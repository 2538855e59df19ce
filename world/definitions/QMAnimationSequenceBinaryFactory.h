// The factory of animation sequences (resource type 12).
#pragma once

#include "files/assets/IResourceType.h"

class QMAnimationSequence;

class QMAnimationSequenceBinaryFactory final : public AssetFactory
{
public:
    // Empty without a record; otherwise the sequence as far as the record went.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }

    // What CreateAssetFromRecord does, with its ok flag.
    static std::shared_ptr<QMAnimationSequence> Read(const std::shared_ptr<Blob>& blob, bool& ok);
};
