// Housing catalogue records: a component count, then per component its number and its piece
// sets, each four words and three pair lists; the record must end exactly after the last
// component. Every count is held to what the bytes left can hold before anything is looped over
// or reserved, and the first field that does not fit ends the read.
#include "world/definitions/QMCustomHousingPiecesBinaryFactory.h"

#include "world/definitions/DefinitionRecordCursor.h"
#include "world/definitions/QMCustomHousingPieces.h"

#include <utility>
#include <vector>

namespace
{

// Component number and piece-set count.
constexpr uint32_t kHousingComponentHeadSize = 8;
// Category, group, expansion bits, tooltip and the three list counts.
constexpr uint32_t kHousingPieceSetHeadSize = 28;
constexpr uint32_t kHousingPairSize = 8;

void ReadHousingPairs(DefinitionRecordCursor& reader, HousingPiecePairs& pairs)
{
    uint32_t count = 0;
    if (!reader.Read(count))
        return;
    count = reader.BoundCount(count, kHousingPairSize);
    pairs.reserve(count);
    for (uint32_t i = 0; i < count && !reader.Stopped(); ++i)
    {
        HousingPiecePair pair;
        reader.Read(pair.part);
        reader.Read(pair.value);
        pairs.push_back(pair);
    }
}

// The piece set as far as the record holds it (fields past the end stay 0).
HousingPieceSet ReadHousingPieceSet(DefinitionRecordCursor& reader)
{
    HousingPieceSet set;
    reader.Read(set.category);
    reader.Read(set.group);
    reader.Read(set.expansionBits);
    reader.Read(set.tooltip);
    ReadHousingPairs(reader, set.tiles);
    ReadHousingPairs(reader, set.multis);
    ReadHousingPairs(reader, set.windows);
    return set;
}

} // namespace

std::shared_ptr<QMCustomHousingPieces>
QMCustomHousingPiecesBinaryFactory::Read(const std::shared_ptr<Blob>& blob, bool& ok)
{
    if (!blob)
        return {};
    DefinitionRecordCursor reader(blob, ok);
    auto pieces = std::make_shared<QMCustomHousingPieces>();
    uint32_t componentCount = 0;
    reader.Read(componentCount);
    componentCount = reader.BoundCount(componentCount, kHousingComponentHeadSize);
    for (uint32_t i = 0; i < componentCount && !reader.Stopped(); ++i)
    {
        uint32_t number = 0;
        if (!reader.Read(number))
            break;
        uint32_t setCount = 0;
        reader.Read(setCount);
        setCount = reader.BoundCount(setCount, kHousingPieceSetHeadSize);
        std::vector<HousingPieceSet> sets;
        sets.reserve(setCount);
        for (uint32_t s = 0; s < setCount && !reader.Stopped(); ++s)
            sets.push_back(ReadHousingPieceSet(reader));
        pieces->SetComponent(number, std::move(sets));
    }
    if (reader.Cursor() != blob->GetSize())
        ok = false;
    return pieces;
}

std::shared_ptr<IAsset> QMCustomHousingPiecesBinaryFactory::CreateAssetFromRecord(
    uint8_t /*typeId*/, uint32_t /*number*/, uint32_t /*typeWord*/, const std::shared_ptr<Blob>& blob)
{
    bool ok = true;
    return Read(blob, ok);
}
