// Multi collection records: id, component count, component blocks with their tag lists; the
// record must end exactly after the last block.
#include "world/definitions/QMMultiCollectionBinaryFactory.h"

#include "files/assets/AssetManager.h"
#include "world/definitions/DefinitionRecordCursor.h"
#include "world/definitions/QMMultiCollection.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

// itemId, x, y, z, two flags and the tag count.
constexpr uint32_t kComponentHeadSize = 14;

std::string LookUpTag(uint32_t id)
{
    const AssetManager* manager = GetAssetManager();
    return manager != nullptr ? manager->GetDictionaryString(id) : std::string();
}

} // namespace

std::shared_ptr<QMMultiCollection> QMMultiCollectionBinaryFactory::Read(const std::shared_ptr<Blob>& blob,
                                                                        bool& ok)
{
    if (!blob || blob->IsEmpty())
        return {};
    DefinitionRecordCursor reader(blob, ok);
    uint32_t collectionId = 0;
    uint32_t componentCount = 0;
    reader.Read(collectionId);
    reader.Read(componentCount);
    // Components are allocated up front: only as many as the record can hold.
    componentCount = reader.BoundCount(componentCount, kComponentHeadSize);
    auto collection = std::make_shared<QMMultiCollection>(collectionId, componentCount);

    for (uint32_t i = 0; i < componentCount && !reader.Stopped(); ++i)
    {
        uint16_t itemId = 0;
        int16_t x = 0;
        int16_t y = 0;
        int16_t z = 0;
        uint8_t firstFlag = 0;
        uint8_t secondFlag = 0;
        uint32_t tagCount = 0;
        reader.Read(itemId);
        reader.Read(x);
        reader.Read(y);
        reader.Read(z);
        reader.Read(firstFlag);
        reader.Read(secondFlag);
        reader.Read(tagCount);
        std::vector<std::string> tags;
        for (uint32_t t = 0; t < tagCount && !reader.Stopped(); ++t)
        {
            uint32_t tagId = 0;
            if (!reader.Read(tagId))
                break;
            std::string tag = LookUpTag(tagId);
            if (!tag.empty())
                tags.push_back(std::move(tag));
        }
        collection->SetComponent(i, itemId, x, y, z, firstFlag != 0, secondFlag != 0, std::move(tags));
    }
    if (reader.Cursor() != blob->GetSize())
        ok = false;
    return collection;
}

std::shared_ptr<IAsset> QMMultiCollectionBinaryFactory::CreateAssetFromRecord(
    uint8_t /*typeId*/, uint32_t /*number*/, uint32_t /*typeWord*/, const std::shared_ptr<Blob>& blob)
{
    bool ok = true;
    return Read(blob, ok);
}
