// The texture-pair lookup the shader library makes for a generic texturing property.
#include "assetdb/database/Database.h"

namespace CorvAssets
{
TexturePairRecord* FindTexturePair(const char* firstName, Database* db, const char* secondName)
{
    if (db == nullptr)
        return nullptr;
    const int first =
        firstName != nullptr ? db->GetSourceIndex(firstName, true, kKindFixtures, 0, "dds") : -1;
    const int second =
        secondName != nullptr ? db->GetSourceIndex(secondName, true, kKindFixtures, 0, "dds") : -1;
    const int index = db->FindTexturePairIndex(-1, first, second);
    if (index < 0 || static_cast<uint32_t>(index) >= db->texturePairs.Count())
        return nullptr;
    return reinterpret_cast<TexturePairRecord*>(db->texturePairs.Get(index));
}
} // namespace CorvAssets
