// Animation sequence records: header, action blocks with their effects and flagged frames, then
// the lookup section. A duplicate action only clears ok; the first field that runs past the
// record stops the reading, and what was read is kept.
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"

#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/DefinitionRecordCursor.h"
#include "world/definitions/EffectDefinitionReader.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/definitions/QMAnimationSequence.h"

#include <utility>
#include <vector>

namespace
{

constexpr uint8_t kNoParent = 0xFF;

void ReadOffsets(DefinitionRecordCursor& reader, DirectionOffsets& offsets)
{
    for (size_t d = 0; d < offsets.smallX.size(); ++d)
    {
        int8_t x = 0;
        int8_t y = 0;
        reader.Read(x);
        reader.Read(y);
        offsets.smallX[d] = x;
        offsets.smallY[d] = y;
    }
    for (size_t d = 0; d < offsets.largeX.size(); ++d)
    {
        int16_t x = 0;
        int16_t y = 0;
        reader.Read(x);
        reader.Read(y);
        offsets.largeX[d] = x;
        offsets.largeY[d] = y;
    }
}

// A count-prefixed effect collection; null when the record ended before its count.
std::shared_ptr<BinaryQMEffectDefinitionCollection> ReadEffectCollection(DefinitionRecordCursor& reader)
{
    uint32_t count = 0;
    if (!reader.Read(count))
        return {};
    auto collection = std::make_shared<BinaryQMEffectDefinitionCollection>();
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t before = reader.Cursor();
        bool effectOk = true;
        std::shared_ptr<IQMEffectDefinition> definition =
            ReadEffectDefinition(reader.Record(), reader.Cursor(), effectOk);
        if (!effectOk)
            reader.Ok() = false;
        if (reader.Cursor() == before)
        {
            reader.Stop();
            break;
        }
        collection->Append(std::move(definition));
    }
    return collection;
}

void ReadAction(DefinitionRecordCursor& reader, QMAnimationSequence& sequence)
{
    uint32_t action = 0;
    uint32_t framesPerDirection = 0;
    uint32_t aliasOf = SequenceAction::kPlain;
    float frameRate = 0.0f;
    DirectionOffsets offsets;
    reader.Read(action);
    reader.Read(framesPerDirection);
    reader.Read(aliasOf);
    reader.Read(frameRate);
    ReadOffsets(reader, offsets);
    if (reader.Stopped())
        return;
    if (aliasOf == SequenceAction::kPlain)
        sequence.DefineAction(action, framesPerDirection, offsets, frameRate, reader.Ok());
    else
        sequence.AliasAction(action, aliasOf, reader.Ok());

    uint32_t effectCount = 0;
    reader.Read(effectCount);
    for (uint32_t i = 0; i < effectCount && !reader.Stopped(); ++i)
    {
        uint32_t frameIndex = 0;
        if (!reader.Read(frameIndex))
            break;
        auto collection = ReadEffectCollection(reader);
        if (!collection)
            break;
        sequence.AddFrameEffects(action, frameIndex, std::move(collection));
    }
    uint32_t flaggedCount = 0;
    reader.Read(flaggedCount);
    for (uint32_t i = 0; i < flaggedCount && !reader.Stopped(); ++i)
    {
        uint32_t frameIndex = 0;
        if (reader.Read(frameIndex))
            sequence.FlagFrame(action, frameIndex);
    }
}

void ReadLookup(DefinitionRecordCursor& reader, QMAnimationSequence& sequence)
{
    int8_t index = 0;
    uint8_t parentIndex = kNoParent;
    uint32_t defaultAction = 0;
    reader.Read(index);
    reader.Read(parentIndex);
    reader.Read(defaultAction);
    if (reader.Stopped())
        return;
    // A parent index that names no lookup makes the shared empty lookup the parent.
    const FrameSetLookup* parent =
        parentIndex == kNoParent ? nullptr : &sequence.GetLookup(static_cast<int8_t>(parentIndex));
    FrameSetLookup& lookup = sequence.GetOrCreateLookup(index, defaultAction, parent);

    uint32_t count = 0;
    reader.Read(count);
    for (uint32_t i = 0; i < count && !reader.Stopped(); ++i)
    {
        int8_t stance = 0;
        uint32_t action = 0;
        if (reader.Read(stance) && reader.Read(action))
            lookup.SetStanceAction(stance, action);
    }
    count = 0;
    reader.Read(count);
    for (uint32_t i = 0; i < count && !reader.Stopped(); ++i)
    {
        uint8_t kind = 0;
        uint32_t first = 0;
        uint32_t second = 0;
        if (reader.Read(kind) && reader.Read(first) && reader.Read(second))
            lookup.SetMovementActions(kind, first, second);
    }
    count = 0;
    reader.Read(count);
    for (uint32_t i = 0; i < count && !reader.Stopped(); ++i)
    {
        int8_t actionValue = 0;
        uint8_t variant = 0;
        uint32_t n = 0;
        if (!reader.Read(actionValue) || !reader.Read(variant) || !reader.Read(n))
            break;
        std::vector<uint32_t> actions;
        for (uint32_t k = 0; k < n && !reader.Stopped(); ++k)
        {
            uint32_t action = 0;
            if (reader.Read(action))
                actions.push_back(action);
        }
        if (!reader.Stopped())
            lookup.SetActionAlternatives(actionValue, variant, std::move(actions));
    }
}

} // namespace

std::shared_ptr<QMAnimationSequence> QMAnimationSequenceBinaryFactory::Read(const std::shared_ptr<Blob>& blob,
                                                                            bool& ok)
{
    if (!blob || blob->IsEmpty())
        return {};
    DefinitionRecordCursor reader(blob, ok);
    uint32_t sequenceId = 0;
    DirectionOffsets offsets;
    reader.Read(sequenceId);
    ReadOffsets(reader, offsets);
    auto sequence = std::make_shared<QMAnimationSequence>(sequenceId, offsets);

    uint32_t actionCount = 0;
    reader.Read(actionCount);
    sequence->SetDeclaredActionCount(actionCount);
    for (uint32_t i = 0; i < actionCount && !reader.Stopped(); ++i)
        ReadAction(reader, *sequence);

    uint32_t lookupCount = 0;
    reader.Read(lookupCount);
    for (uint32_t i = 0; i < lookupCount && !reader.Stopped(); ++i)
        ReadLookup(reader, *sequence);
    return sequence;
}

std::shared_ptr<IAsset> QMAnimationSequenceBinaryFactory::CreateAssetFromRecord(
    uint8_t /*typeId*/, uint32_t /*number*/, uint32_t /*typeWord*/, const std::shared_ptr<Blob>& blob)
{
    bool ok = true;
    return Read(blob, ok);
}
