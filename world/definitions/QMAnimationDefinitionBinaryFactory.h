// The factory of animation definitions (resource type 11): reads a definition record into a
// QMAnimationDefinition with its frame sets, per-frame effects, defaults and set links.
#pragma once

#include "files/assets/IResourceType.h"

class QMAnimationDefinition;
class QMAnimationFrameSet;

class QMAnimationDefinitionBinaryFactory : public AssetFactory
{
public:
    static constexpr uint32_t kNoLink = 0xFFFFFFFFu;

    // Empty without a record; otherwise the definition as far as the record went.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }

    // Reads one frame block (frame value, effect count, effects) into the set. False when the
    // block's own fields ran past the record (ok is then cleared); an effect that cannot be read
    // clears ok but leaves the rest readable.
    virtual bool ReadFrame(QMAnimationFrameSet& frameSet, uint32_t frameIndex,
                           const std::shared_ptr<Blob>& record, QMAnimationDefinition& owner,
                           uint32_t& cursor, bool& ok);

    // What CreateAssetFromRecord does, with its ok flag.
    std::shared_ptr<QMAnimationDefinition> Read(const std::shared_ptr<Blob>& blob, bool& ok);
};
