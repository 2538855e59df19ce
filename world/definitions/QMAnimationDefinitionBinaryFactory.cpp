// Animation definition records. The reading stops at the first field that does not fit, so a
// damaged count cannot make the reader loop or allocate beyond what the record holds; what was
// read is kept.
#include "world/definitions/QMAnimationDefinitionBinaryFactory.h"

#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/DefinitionRecordCursor.h"
#include "world/definitions/EffectDefinitionReader.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"

#include <utility>
#include <vector>

namespace
{

constexpr uint32_t kFrameSetHeadSize = 16;
constexpr uint32_t kFrameHeadSize = 5;

} // namespace

bool QMAnimationDefinitionBinaryFactory::ReadFrame(QMAnimationFrameSet& frameSet, uint32_t frameIndex,
                                                   const std::shared_ptr<Blob>& record,
                                                   QMAnimationDefinition& /*owner*/, uint32_t& cursor,
                                                   bool& ok)
{
    uint32_t frameValue = 0;
    uint8_t effectCount = 0;
    if (!ReadBlobValue(*record, cursor, frameValue, ok) || !ReadBlobValue(*record, cursor, effectCount, ok))
        return false;
    auto effects = std::make_shared<BinaryQMEffectDefinitionCollection>();
    for (uint32_t i = 0; i < effectCount; ++i)
    {
        const uint32_t before = cursor;
        bool effectOk = true;
        std::shared_ptr<IQMEffectDefinition> definition = ReadEffectDefinition(record, cursor, effectOk);
        if (!effectOk)
            ok = false;
        // Nothing could be read: the record ends inside this frame.
        if (cursor == before)
        {
            frameSet.SetFrame(frameIndex, frameValue, std::move(effects));
            return false;
        }
        effects->Append(std::move(definition));
    }
    frameSet.SetFrame(frameIndex, frameValue, std::move(effects));
    return true;
}

std::shared_ptr<QMAnimationDefinition>
QMAnimationDefinitionBinaryFactory::Read(const std::shared_ptr<Blob>& blob, bool& ok)
{
    if (!blob || blob->IsEmpty())
        return {};
    DefinitionRecordCursor reader(blob, ok);
    uint32_t definitionId = 0;
    uint32_t firstId = 0;
    uint32_t secondId = 0;
    float rate = 0.0f;
    uint32_t frameSetCount = 0;
    reader.Read(definitionId);
    auto definition = std::make_shared<QMAnimationDefinition>(definitionId);
    reader.Read(firstId);
    reader.Read(secondId);
    reader.Read(rate);
    reader.Read(frameSetCount);
    frameSetCount = reader.BoundCount(frameSetCount, kFrameSetHeadSize);

    std::vector<std::pair<uint32_t, uint32_t>> links;
    for (uint32_t s = 0; s < frameSetCount && !reader.Stopped(); ++s)
    {
        uint32_t setKey = 0;
        uint32_t linkedKey = kNoLink;
        float timing = 0.0f;
        uint32_t frameCount = 0;
        if (!reader.Read(setKey) || !reader.Read(linkedKey) || !reader.Read(timing) ||
            !reader.Read(frameCount))
            break;
        frameCount = reader.BoundCount(frameCount, kFrameHeadSize);
        auto frameSet = std::make_shared<QMAnimationFrameSet>(setKey, 0, frameCount, std::string());
        for (uint32_t f = 0; f < frameCount; ++f)
        {
            if (!ReadFrame(*frameSet, f, blob, *definition, reader.Cursor(), ok))
            {
                reader.Stop();
                break;
            }
        }
        frameSet->UseUniformTiming(frameCount, timing);
        definition->AddFrameSet(0, std::move(frameSet));
        links.emplace_back(setKey, linkedKey);
    }

    if (!definition->SetDefaultFrameSets(firstId, secondId, rate))
        ok = false;
    for (const auto& [setKey, linkedKey] : links)
    {
        if (linkedKey == kNoLink)
            continue;
        auto frameSet = definition->FindFrameSet(0, setKey);
        auto linked = definition->FindFrameSet(0, linkedKey);
        // A link never turns an earlier failure back into success.
        if (!frameSet || !frameSet->SetNextFrameSet(std::move(linked)))
            ok = false;
    }
    return definition;
}

std::shared_ptr<IAsset> QMAnimationDefinitionBinaryFactory::CreateAssetFromRecord(
    uint8_t /*typeId*/, uint32_t /*number*/, uint32_t /*typeWord*/, const std::shared_ptr<Blob>& blob)
{
    bool ok = true;
    return Read(blob, ok);
}
