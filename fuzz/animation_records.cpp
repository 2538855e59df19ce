// Fuzz target: arbitrary bytes as an animation definition, an animation sequence, a multi
// collection and a raw frame-set record, each through its factory, then a few queries on what
// was read.
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationDefinitionBinaryFactory.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMAnimationFrameSetFactory.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/definitions/QMMultiCollectionBinaryFactory.h"

#include <cstring>
#include <memory>

namespace
{

std::shared_ptr<Blob> CopyIntoBlob(const uint8_t* data, size_t size)
{
    auto blob = std::make_shared<Blob>();
    if (size > 0)
    {
        auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size, "fuzz"));
        std::memcpy(copy, data, size);
        blob->Assign(copy, static_cast<uint32_t>(size));
    }
    return blob;
}

void PrepareDictionary()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // 8-byte head, count 3, maximum length 4, then "", "door" and "sign".
    static const uint8_t kDictionary[] = {0, 0, 0, 0, 0,   0,   0,   0,   3, 0, 0,   0,   4,   0,
                                          0, 0, 4, 0, 'd', 'o', 'o', 'r', 4, 0, 's', 'i', 'g', 'n'};
    CreateAssetManager();
    Blob dictionary;
    auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(sizeof(kDictionary), "fuzz"));
    std::memcpy(copy, kDictionary, sizeof(kDictionary));
    dictionary.Assign(copy, sizeof(kDictionary));
    GetAssetManager()->LoadStringDictionaryFrom(dictionary);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    PrepareDictionary();
    const std::shared_ptr<Blob> blob = CopyIntoBlob(data, size);

    bool ok = true;
    QMAnimationDefinitionBinaryFactory definitionFactory;
    if (auto definition = definitionFactory.Read(blob, ok))
    {
        const uint32_t id = definition->GetDefaultFrameSetId();
        definition->GetFrameIdAt(3, id, 0.5f, 1);
        if (auto frameSet = definition->FindFrameSet(0, id))
        {
            frameSet->TriggerFrameEffects(0.0f, 10.0f, 0, nullptr);
            frameSet->GetFrameArt(0, false);
        }
        definition->HasLoadedFrameSet();
    }

    ok = true;
    if (auto sequence = QMAnimationSequenceBinaryFactory::Read(blob, ok))
    {
        for (uint32_t action : {0u, 1u, 19u, 61u, sequence->GetHighestAction()})
        {
            sequence->GetFirstFrame(action, action % 9);
            sequence->GetFrameRate(action);
        }
        uint32_t action = 0;
        uint32_t index = 0;
        sequence->FindFrameNumber(25, action, index);
        sequence->MapSpellAction(230);
        sequence->IsStandAction(0);
        const FrameSetLookup& lookup = sequence->GetLookup(1);
        lookup.ResolveAction(FrameSetLookup::kActionSpell, 3, 7);
        lookup.ResolveMovement(FrameSetLookup::kMovementRun, true);
        lookup.ChainHasMovementValue(2);
    }

    ok = true;
    if (auto collection = QMMultiCollectionBinaryFactory::Read(blob, ok))
    {
        QMMultiComponentInfo info;
        collection->GetComponent(collection->GetComponentCount() / 2, info);
        collection->GetRadius();
    }

    ok = true;
    if (auto frameSet = QMAnimationFrameSetFactory::Read(blob, ok))
    {
        // What the renderer will do with the table: touch every entry.
        const uint8_t* bytes = frameSet->GetData();
        volatile uint32_t sum = 0;
        for (uint32_t i = 0; i < frameSet->GetFrameTableCount(); ++i)
            sum = sum + bytes[frameSet->GetFrameTableOffset() + i * QMMobFrameSet::kFrameTableEntrySize + 15];
    }
    return 0;
}
