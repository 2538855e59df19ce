// Sectors from package records.
#include "world/data/QMSectorInstanceBinaryFactory.h"

#include "files/assets/Blob.h"
#include "world/data/QMSectorClientInstance.h"

std::shared_ptr<IAsset>
QMSectorInstanceBinaryFactory::CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                     const std::shared_ptr<Blob>& blob)
{
    if (!blob)
        return nullptr;
    bool ok = true;
    return QMSectorClientInstance::Read(*blob, ok);
}
