// Object definition queries.
#include "world/definitions/QMObjectDefinitionBase.h"

#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMAnimationAppearanceFilter.h"
#include "world/definitions/SittingData.h"

namespace
{
const char* ShaderName(const std::shared_ptr<IQMShaderDefinition>& shader)
{
    return shader ? shader->GetShaderName().c_str() : nullptr;
}

// Per-entry costs of the memory report: a map node holds the pair and its links.
constexpr uint32_t kPropertyEntryBytes = 40;
} // namespace

QMObjectDefinitionBase::QMObjectDefinitionBase() = default;
QMObjectDefinitionBase::~QMObjectDefinitionBase() = default;

uint32_t QMObjectDefinitionBase::GetBaseMemorySize() const
{
    size_t bytes = sizeof(*this) + m_name.capacity();
    bytes += (m_properties.size() + m_properties2.size()) * kPropertyEntryBytes;
    if (m_appearanceFilters)
    {
        bytes += sizeof(*m_appearanceFilters) + m_appearanceFilters->capacity() * sizeof(void*);
        for (const auto& filter : *m_appearanceFilters)
        {
            if (const auto* pairs = dynamic_cast<const AppearanceFilterByOwnerBodyType*>(filter.get()))
                bytes += sizeof(*pairs) + pairs->GetPairs().capacity() * sizeof(pairs->GetPairs()[0]);
            else
                bytes += sizeof(AppearanceFilterByOwnerGender);
        }
    }
    if (m_artByAmount)
        bytes += sizeof(*m_artByAmount) + m_artByAmount->capacity() * sizeof((*m_artByAmount)[0]);
    return static_cast<uint32_t>(bytes);
}

uint32_t QMObjectDefinitionBase::GetMemorySize() const
{
    return GetBaseMemorySize();
}

const char* QMObjectDefinitionBase::GetShader0Name() const
{
    return ShaderName(GetShader0());
}

const char* QMObjectDefinitionBase::GetShader1Name() const
{
    return ShaderName(GetShader1());
}

const char* QMObjectDefinitionBase::GetLightShaderName() const
{
    return ShaderName(GetLightShader());
}

bool QMObjectDefinitionBase::HasSecondGroup() const
{
    return GetShader1() != nullptr || m_secondValue != 1.5f || m_secondInt != 0;
}

bool QMObjectDefinitionBase::HasLightData() const
{
    return GetLightShader() != nullptr || m_lightValue1 != 1.0f || m_lightInt != 0 || m_lightValue2 != 0.0f ||
           m_lightValue3 != 0.0f;
}

uint32_t QMObjectDefinitionBase::GetProperty(uint8_t key) const
{
    auto found = m_properties.find(key);
    return found != m_properties.end() ? found->second : 0;
}

uint32_t QMObjectDefinitionBase::GetProperty2(uint8_t key) const
{
    auto found = m_properties2.find(key);
    return found != m_properties2.end() ? found->second : 0;
}

uint32_t QMObjectDefinitionBase::GetAppearance(const std::shared_ptr<const IQMObjectDefinition>& owner) const
{
    uint32_t value = HasProperty(kPropertyAppearance) ? GetProperty(kPropertyAppearance) : m_artId;
    if (!m_appearanceFilters)
        return value;
    for (const auto& filter : *m_appearanceFilters)
    {
        if (filter->GetKind() != 2 && filter->Match(owner, value))
            break;
    }
    return value;
}

uint32_t
QMObjectDefinitionBase::GetAnimationAppearance(const std::shared_ptr<const IQMObjectDefinition>& owner) const
{
    uint32_t value = 0;
    if (!m_appearanceFilters)
        return value;
    for (const auto& filter : *m_appearanceFilters)
    {
        if (filter->GetKind() == 2 && filter->Match(owner, value))
            break;
    }
    return value;
}

uint32_t QMObjectDefinitionBase::GetArtForAmount(uint32_t amount) const
{
    uint32_t art = m_artId;
    if (!m_artByAmount)
        return art;
    for (const auto& [threshold, pairArt] : *m_artByAmount)
    {
        if (threshold > amount)
            break;
        art = pairArt;
    }
    return art;
}

void QMObjectDefinitionBase::SetCustomValue(uint32_t value)
{
    m_customValue = value;
    m_hasCustomValue = true;
}

uint32_t QMObjectDefinitionBase::GetSittingValue(size_t index) const
{
    return m_sittingData ? m_sittingData->values[index] : 0;
}

bool QMObjectDefinitionBase::GetOptionFlag(uint32_t slot) const
{
    if (slot >= kObjectOptionSlotBits.size())
        return false;
    return (m_options >> kObjectOptionSlotBits[slot]) & 1u;
}

void QMObjectDefinitionBase::SetSittingData(std::shared_ptr<SittingData> sitting)
{
    m_sittingData = std::move(sitting);
}

void QMObjectDefinitionBase::AddAppearanceFilter(std::unique_ptr<QMAnimationAppearanceFilter> filter)
{
    if (!filter)
        return;
    if (!m_appearanceFilters)
        m_appearanceFilters = std::make_unique<std::vector<std::unique_ptr<QMAnimationAppearanceFilter>>>();
    m_appearanceFilters->push_back(std::move(filter));
}

size_t QMObjectDefinitionBase::GetAppearanceFilterCount() const
{
    return m_appearanceFilters ? m_appearanceFilters->size() : 0;
}

const QMAnimationAppearanceFilter* QMObjectDefinitionBase::GetAppearanceFilter(size_t index) const
{
    if (!m_appearanceFilters || index >= m_appearanceFilters->size())
        return nullptr;
    return (*m_appearanceFilters)[index].get();
}

void QMObjectDefinitionBase::AddArtForAmount(uint32_t threshold, uint32_t artId)
{
    if (!m_artByAmount)
        m_artByAmount = std::make_unique<std::vector<std::pair<uint32_t, uint32_t>>>();
    m_artByAmount->emplace_back(threshold, artId);
}

void QMObjectDefinitionBase::SetOptionsFromFlags(const std::array<bool, 15>& flags)
{
    static constexpr uint32_t kOthers[14] = {0x20, 0x400, 0x800,  0x100, 0x200, 0x1000, 0x2000,
                                             0x40, 0x80,  0x4000, 0x4,   0x8,   0x2,    0x8000};
    uint32_t options = flags[0] ? 0x11u : 0x1u;
    for (size_t i = 1; i < flags.size(); ++i)
    {
        if (flags[i])
            options |= kOthers[i - 1];
    }
    m_options = options;
}

void QMObjectDefinitionBase::CollectAppearances(std::vector<uint32_t>& values) const
{
    values.push_back(HasProperty(kPropertyAppearance) ? GetProperty(kPropertyAppearance) : m_artId);
    if (!m_appearanceFilters)
        return;
    for (const auto& filter : *m_appearanceFilters)
        filter->CollectValues(values);
}

void QMObjectDefinitionBase::SetLightValues(float value1, int32_t lightInt, float value2, float value3)
{
    m_lightValue1 = value1;
    m_lightInt = lightInt;
    m_lightValue2 = value2;
    m_lightValue3 = value3;
}
