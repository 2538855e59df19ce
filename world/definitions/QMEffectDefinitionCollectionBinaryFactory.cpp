// Builds an effect definition collection from its record.
#include "world/definitions/QMEffectDefinitionCollectionBinaryFactory.h"

#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/EffectDefinitionReader.h"

std::shared_ptr<IAsset>
QMEffectDefinitionCollectionBinaryFactory::CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                                 const std::shared_ptr<Blob>& blob)
{
    if (!blob)
        return nullptr;
    uint32_t cursor = 0;
    bool ok = true;
    return ReadEffectDefinitionCollection(blob, cursor, ok);
}
