// Animation and multi record builders.
#include "tools/datalib/AnimationRecordWriter.h"

#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"
#include "tools/datalib/RecordWriter.h"

#include <cstring>

namespace
{

void PutOffsets(RecordWriter& writer, const SequenceOffsetsRecord& offsets)
{
    for (size_t d = 0; d < 8; ++d)
        writer.Put(offsets.smallX[d]).Put(offsets.smallY[d]);
    for (size_t d = 0; d < 8; ++d)
        writer.Put(offsets.largeX[d]).Put(offsets.largeY[d]);
}

void PutEffects(RecordWriter& writer, const std::vector<EffectRecordBytes>& effects)
{
    for (const EffectRecordBytes& effect : effects)
        writer.Bytes(effect.data(), effect.size());
}

} // namespace

std::vector<uint8_t> AnimationRecordWriter::AnimationDefinition(const AnimationDefinitionRecord& record)
{
    RecordWriter writer;
    writer.U32(record.definitionId).U32(record.firstFrameSetId).U32(record.secondFrameSetId).F32(record.rate);
    writer.U32(record.frameSetCountOverride.value_or(static_cast<uint32_t>(record.frameSets.size())));
    for (const AnimationFrameSetRecord& set : record.frameSets)
    {
        writer.U32(set.key).U32(set.linkedKey).F32(set.timing);
        writer.U32(set.frameCountOverride.value_or(static_cast<uint32_t>(set.frames.size())));
        for (const AnimationFrameRecord& frame : set.frames)
        {
            writer.U32(frame.frameValue);
            writer.U8(frame.effectCountOverride.value_or(static_cast<uint8_t>(frame.effects.size())));
            PutEffects(writer, frame.effects);
        }
    }
    return writer.Take();
}

std::vector<uint8_t> AnimationRecordWriter::AnimationSequence(const AnimationSequenceRecord& record)
{
    RecordWriter writer;
    writer.U32(record.sequenceId);
    PutOffsets(writer, record.offsets);
    writer.U32(record.actionCountOverride.value_or(static_cast<uint32_t>(record.actions.size())));
    for (const SequenceActionRecord& action : record.actions)
    {
        writer.U32(action.action).U32(action.framesPerDirection).U32(action.aliasOf).F32(action.frameRate);
        PutOffsets(writer, action.offsets);
        writer.U32(static_cast<uint32_t>(action.frameEffects.size()));
        for (const SequenceFrameEffectsRecord& frame : action.frameEffects)
        {
            writer.U32(frame.frameIndex).U32(static_cast<uint32_t>(frame.effects.size()));
            PutEffects(writer, frame.effects);
        }
        writer.U32(static_cast<uint32_t>(action.flaggedFrames.size()));
        for (uint32_t frame : action.flaggedFrames)
            writer.U32(frame);
    }
    writer.U32(record.lookupCountOverride.value_or(static_cast<uint32_t>(record.lookups.size())));
    for (const SequenceLookupRecord& lookup : record.lookups)
    {
        writer.Put(lookup.index).U8(lookup.parentIndex).U32(lookup.defaultAction);
        writer.U32(static_cast<uint32_t>(lookup.stanceActions.size()));
        for (const auto& [stance, action] : lookup.stanceActions)
            writer.Put(stance).U32(action);
        writer.U32(static_cast<uint32_t>(lookup.movementActions.size()));
        for (const SequenceLookupRecord::Movement& movement : lookup.movementActions)
            writer.U8(movement.kind).U32(movement.first).U32(movement.second);
        writer.U32(static_cast<uint32_t>(lookup.alternatives.size()));
        for (const SequenceAlternativesRecord& alternatives : lookup.alternatives)
        {
            writer.Put(alternatives.actionValue).U8(alternatives.variant);
            writer.U32(static_cast<uint32_t>(alternatives.actions.size()));
            for (uint32_t action : alternatives.actions)
                writer.U32(action);
        }
    }
    return writer.Take();
}

std::vector<uint8_t> AnimationRecordWriter::MultiCollection(const MultiCollectionRecord& record)
{
    RecordWriter writer;
    writer.U32(record.collectionId);
    writer.U32(record.componentCountOverride.value_or(static_cast<uint32_t>(record.components.size())));
    for (const MultiComponentRecord& component : record.components)
    {
        writer.U16(component.itemId).Put(component.x).Put(component.y).Put(component.z);
        writer.U8(component.firstFlag).U8(component.secondFlag);
        writer.U32(static_cast<uint32_t>(component.tagIds.size()));
        for (uint32_t tag : component.tagIds)
            writer.U32(tag);
    }
    return writer.Take();
}

std::vector<uint8_t> AnimationRecordWriter::MobFrameSet(const MobFrameSetRecord& record)
{
    constexpr uint32_t kTableOffset = 40;
    RecordWriter writer;
    writer.U32(record.word0).U32(record.word1).U32(record.word2);
    if (!record.withFrameTable)
        return writer.Take();
    while (writer.Size() < 32)
        writer.U8(0);
    writer.U32(record.frameTableCountOverride.value_or(record.frameTableEntries));
    writer.U32(record.frameTableOffsetOverride.value_or(kTableOffset));
    for (uint32_t entry = 0; entry < record.frameTableEntries; ++entry)
        for (int byte = 0; byte < 16; ++byte)
            writer.U8(static_cast<uint8_t>(entry + 1));
    return writer.Take();
}

std::shared_ptr<Blob> AnimationRecordWriter::MakeBlob(const std::vector<uint8_t>& bytes)
{
    auto blob = std::make_shared<Blob>();
    if (bytes.empty())
        return blob;
    auto* data = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "record"));
    std::memcpy(data, bytes.data(), bytes.size());
    blob->Assign(data, static_cast<uint32_t>(bytes.size()));
    return blob;
}
