// Appearance filters and their record readers.
#include "world/definitions/QMAnimationAppearanceFilter.h"

#include "files/assets/Blob.h"
#include "world/definitions/DefinitionRecordReader.h"
#include "world/definitions/IQMObjectDefinition.h"

#include <algorithm>

namespace
{
template <typename Filter>
std::unique_ptr<QMAnimationAppearanceFilter> ReadBodyTypePairs(const Blob& blob, uint32_t& cursor, bool& ok)
{
    uint32_t count = 0;
    ReadBlobValue(blob, cursor, count, ok);
    if (count == 0)
        return nullptr;
    auto filter = std::make_unique<Filter>();
    const uint32_t fit = std::min(count, RecordEntriesLeft(blob, cursor, 8));
    for (uint32_t i = 0; i < fit; ++i)
    {
        uint32_t bodyType = 0;
        uint32_t value = 0;
        ReadBlobValue(blob, cursor, bodyType, ok);
        ReadBlobValue(blob, cursor, value, ok);
        filter->AddPair(bodyType, value);
    }
    if (fit < count)
    {
        // The pairs that did not fit are not read; reading the rest would only fail.
        ok = false;
    }
    return filter;
}
} // namespace

bool AppearanceFilterByOwnerBodyType::Match(const std::shared_ptr<const IQMObjectDefinition>& owner,
                                            uint32_t& value) const
{
    if (!owner)
        return false;
    const uint32_t bodyType =
        owner->HasProperty(kPropertyAppearance) ? owner->GetProperty(kPropertyAppearance) : owner->GetArtId();
    for (const auto& [pairBody, pairValue] : m_pairs)
    {
        if (pairBody == bodyType)
        {
            value = pairValue;
            return true;
        }
    }
    return false;
}

void AppearanceFilterByOwnerBodyType::CollectValues(std::vector<uint32_t>& values) const
{
    for (const auto& pair : m_pairs)
        values.push_back(pair.second);
}

bool AppearanceFilterByOwnerGender::Match(const std::shared_ptr<const IQMObjectDefinition>& owner,
                                          uint32_t& value) const
{
    if (!owner)
        return false;
    const auto ownerGender = static_cast<int32_t>(owner->GetGender());
    if (ownerGender != m_gender)
        return false;
    value = m_value;
    return true;
}

std::unique_ptr<QMAnimationAppearanceFilter> ReadAppearanceFilterByOwnerBodyType(const Blob& blob,
                                                                                 uint32_t& cursor, bool& ok)
{
    return ReadBodyTypePairs<AppearanceFilterByOwnerBodyType>(blob, cursor, ok);
}

std::unique_ptr<QMAnimationAppearanceFilter> ReadAppearanceFilterByOwnerGender(const Blob& blob,
                                                                               uint32_t& cursor, bool& ok)
{
    int8_t gender = 0;
    uint32_t value = 0;
    ReadBlobValue(blob, cursor, gender, ok);
    ReadBlobValue(blob, cursor, value, ok);
    return std::make_unique<AppearanceFilterByOwnerGender>(gender, value);
}

std::unique_ptr<QMAnimationAppearanceFilter>
ReadAnimationAppearanceFilterByOwnerBodyType(const Blob& blob, uint32_t& cursor, bool& ok)
{
    return ReadBodyTypePairs<AnimationAppearanceFilterByOwnerBodyType>(blob, cursor, ok);
}
