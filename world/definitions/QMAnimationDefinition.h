// An animation definition (asset type 11): the frame sets of one animated thing by (frame-set id,
// direction), with the direction table that draws three directions as mirror images of others.
#pragma once

#include "files/assets/IAsset.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QMAnimationFrameSet;
struct SpriteArtInfo;

class QMAnimationDefinition final : public IAsset
{
public:
    static constexpr uint32_t kDirectionCount = 8;

    explicit QMAnimationDefinition(uint32_t definitionId);
    ~QMAnimationDefinition() override;
    QMAnimationDefinition(const QMAnimationDefinition&) = delete;
    QMAnimationDefinition& operator=(const QMAnimationDefinition&) = delete;

    uint32_t GetMemorySize() const override;
    bool CanRelease() const override { return false; }

    // Directions 0, 1 and 2 then use the sets of 6, 5 and 4, drawn mirrored.
    void EnableDirectionMirroring();
    // With mapping off every direction maps to 0, unmirrored. With mapping on a direction above 7
    // (8 is "none") maps to nothing: false.
    bool MapDirection(uint32_t direction, uint32_t& mapped, bool& mirrored) const;
    bool IsMirroredDirection(uint32_t direction) const;

    std::shared_ptr<QMAnimationFrameSet> FindFrameSet(uint32_t direction, uint32_t frameSetId) const;
    // False when the key (set id, mapped direction) is taken; the stored set stays.
    bool AddFrameSet(uint32_t direction, std::shared_ptr<QMAnimationFrameSet> frameSet);
    // Takes each value in turn only while the previous ones were acceptable.
    bool SetDefaultFrameSets(uint32_t firstId, uint32_t secondId, float rate);
    bool HasLoadedFrameSet() const;

    uint32_t GetFrameIndexAt(uint32_t direction, uint32_t frameSetId, float time, uint32_t column) const;
    uint32_t GetFrameIdAt(uint32_t direction, uint32_t frameSetId, float time, uint32_t column) const;
    uint32_t GetFrameId(uint32_t direction, uint32_t frameSetId, uint32_t index) const;
    const SpriteArtInfo* GetFrameArtAt(uint32_t direction, uint32_t frameSetId, float time, uint32_t column,
                                       bool alternate, bool& mirrored) const;
    // One art entry per frame of the set (null entries where art is missing); false without a set.
    bool GetAllFrameArt(uint32_t direction, uint32_t frameSetId, std::vector<const SpriteArtInfo*>& art,
                        bool& mirrored) const;

    uint32_t GetDefinitionId() const { return m_definitionId; }
    uint32_t GetDefaultFrameSetId() const { return m_defaultFrameSetId; }
    uint32_t GetSecondFrameSetId() const { return m_secondFrameSetId; }
    uint32_t GetStartDirection() const { return m_startDirection; }
    float GetRate() const { return m_rate; }
    bool IsMappingOff() const { return m_mappingOff; }
    size_t GetFrameSetCount() const { return m_frameSets.size(); }

private:
    using Key = std::pair<uint32_t, uint32_t>; // (frame-set id, mapped direction)

    uint32_t m_definitionId = 0;
    uint32_t m_defaultFrameSetId = 0;
    uint32_t m_secondFrameSetId = 0;
    uint32_t m_startDirection = 0;
    float m_rate = 0.0f;
    std::map<Key, std::shared_ptr<QMAnimationFrameSet>> m_frameSets;
    bool m_mappingOff = true;
    std::array<uint32_t, kDirectionCount> m_directionTable{0, 1, 2, 3, 4, 5, 6, 7};
};
