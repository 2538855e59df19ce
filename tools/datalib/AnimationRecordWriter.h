// Builders of the animation and multi records that tests, benchmarks, fuzz seeds and the demo
// data feed to the readers: animation definitions (type 11), raw frame sets (types 16 and 18),
// animation sequences (type 12) and multi collections (type 19). Each record is described by a
// plain struct and written with one call; effect definitions are given as their stored bytes
// (kind word and body), so any effect writer can supply them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Blob;

using EffectRecordBytes = std::vector<uint8_t>;

struct AnimationFrameRecord
{
    uint32_t frameValue = 0;
    // Written as the u8 effect count and the effects' bytes.
    std::vector<EffectRecordBytes> effects;
    // Writes this count instead of effects.size() (for damaged records).
    std::optional<uint8_t> effectCountOverride;
};

struct AnimationFrameSetRecord
{
    static constexpr uint32_t kNoLink = 0xFFFFFFFFu;

    uint32_t key = 0;
    uint32_t linkedKey = kNoLink;
    float timing = 0.1f;
    std::vector<AnimationFrameRecord> frames;
    std::optional<uint32_t> frameCountOverride;
};

struct AnimationDefinitionRecord
{
    uint32_t definitionId = 0;
    uint32_t firstFrameSetId = 0;
    uint32_t secondFrameSetId = 0;
    float rate = 0.0f;
    std::vector<AnimationFrameSetRecord> frameSets;
    std::optional<uint32_t> frameSetCountOverride;
};

// Per-direction values, directions 0..7 (byte and 16-bit values).
struct SequenceOffsetsRecord
{
    std::array<int8_t, 8> smallX{};
    std::array<int8_t, 8> smallY{};
    std::array<int16_t, 8> largeX{};
    std::array<int16_t, 8> largeY{};
};

struct SequenceFrameEffectsRecord
{
    uint32_t frameIndex = 0;
    std::vector<EffectRecordBytes> effects;
};

struct SequenceActionRecord
{
    static constexpr uint32_t kPlain = 0xFFFFFFFFu;

    uint32_t action = 0;
    uint32_t framesPerDirection = 0;
    uint32_t aliasOf = kPlain;
    float frameRate = 0.0f;
    SequenceOffsetsRecord offsets;
    std::vector<SequenceFrameEffectsRecord> frameEffects;
    std::vector<uint32_t> flaggedFrames;
};

struct SequenceAlternativesRecord
{
    int8_t actionValue = 0;
    uint8_t variant = 255;
    std::vector<uint32_t> actions;
};

struct SequenceLookupRecord
{
    static constexpr uint8_t kNoParent = 0xFF;

    int8_t index = 0;
    uint8_t parentIndex = kNoParent;
    uint32_t defaultAction = 0;
    std::vector<std::pair<int8_t, uint32_t>> stanceActions;
    struct Movement
    {
        uint8_t kind = 0;
        uint32_t first = 0;
        uint32_t second = 0;
    };
    std::vector<Movement> movementActions;
    std::vector<SequenceAlternativesRecord> alternatives;
};

struct AnimationSequenceRecord
{
    uint32_t sequenceId = 0;
    SequenceOffsetsRecord offsets;
    std::vector<SequenceActionRecord> actions;
    std::vector<SequenceLookupRecord> lookups;
    std::optional<uint32_t> actionCountOverride;
    std::optional<uint32_t> lookupCountOverride;
};

struct MultiComponentRecord
{
    uint16_t itemId = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint8_t firstFlag = 0;
    uint8_t secondFlag = 0;
    // String dictionary indexes.
    std::vector<uint32_t> tagIds;
};

struct MultiCollectionRecord
{
    uint32_t collectionId = 0;
    std::vector<MultiComponentRecord> components;
    std::optional<uint32_t> componentCountOverride;
};

// A raw frame set: three header words, then the frame data. With a frame table the data holds,
// from record offset 32, the table's entry count and offset, and the 16-byte entries at offset
// 40 (entry i filled with the byte i + 1).
struct MobFrameSetRecord
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    uint32_t frameTableEntries = 0;
    // The count and offset written at 32 and 36 when set (else the true ones).
    std::optional<uint32_t> frameTableCountOverride;
    std::optional<uint32_t> frameTableOffsetOverride;
    bool withFrameTable = true;
};

class AnimationRecordWriter
{
public:
    static std::vector<uint8_t> AnimationDefinition(const AnimationDefinitionRecord& record);
    static std::vector<uint8_t> AnimationSequence(const AnimationSequenceRecord& record);
    static std::vector<uint8_t> MultiCollection(const MultiCollectionRecord& record);
    static std::vector<uint8_t> MobFrameSet(const MobFrameSetRecord& record);

    // The bytes as the asset manager hands them to a factory.
    static std::shared_ptr<Blob> MakeBlob(const std::vector<uint8_t>& bytes);
};
