// Raw frame-set factory.
#include "world/definitions/QMAnimationFrameSetFactory.h"

#include "files/assets/Blob.h"
#include "world/definitions/QMMobFrameSet.h"

std::shared_ptr<QMMobFrameSet> QMAnimationFrameSetFactory::Read(const std::shared_ptr<Blob>& blob, bool& ok)
{
    if (!blob || blob->IsEmpty())
        return {};
    auto frameSet = std::make_shared<QMMobFrameSet>(blob);
    uint32_t cursor = 0;
    frameSet->Read(cursor, ok);
    return frameSet;
}

std::shared_ptr<IAsset> QMAnimationFrameSetFactory::CreateAssetFromRecord(uint8_t /*typeId*/,
                                                                          uint32_t /*number*/,
                                                                          uint32_t /*typeWord*/,
                                                                          const std::shared_ptr<Blob>& blob)
{
    bool ok = true;
    return Read(blob, ok);
}
