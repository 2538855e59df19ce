// Terrain definition variant queries.
#include "world/definitions/QMTerrainDefinitionBase.h"

namespace
{
constexpr uint64_t kNoDrawFlag = 0x200000000ull;
}

uint32_t QMTerrainDefinitionBase::GetMemorySize() const
{
    return static_cast<uint32_t>(sizeof(*this) + m_variants.size() * sizeof(QMTerrainVariant) +
                                 m_name.capacity());
}

const QMTerrainVariant* QMTerrainDefinitionBase::FindVariant(uint32_t variantId) const
{
    for (const QMTerrainVariant& variant : m_variants)
    {
        if (variant.variantId == variantId)
            return &variant;
    }
    return nullptr;
}

QMTerrainVariant* QMTerrainDefinitionBase::FindVariant(uint32_t variantId)
{
    return const_cast<QMTerrainVariant*>(
        static_cast<const QMTerrainDefinitionBase*>(this)->FindVariant(variantId));
}

bool QMTerrainDefinitionBase::HasEnabledVariant(uint32_t variantId) const
{
    for (const QMTerrainVariant& variant : m_variants)
    {
        if (variant.variantId == variantId && variant.enabled != 0)
            return true;
    }
    return false;
}

void QMTerrainDefinitionBase::SetVariantFlags(uint32_t maskLow, uint32_t maskHigh, uint32_t variantId)
{
    if (QMTerrainVariant* variant = FindVariant(variantId))
        variant->tileFlags |= (uint64_t{maskHigh} << 32) | maskLow;
}

void QMTerrainDefinitionBase::ClearVariantFlags(uint32_t maskLow, uint32_t maskHigh, uint32_t variantId)
{
    if (QMTerrainVariant* variant = FindVariant(variantId))
        variant->tileFlags &= (uint64_t{maskHigh} << 32) | maskLow;
}

bool QMTerrainDefinitionBase::IsFirstVariantHidden() const
{
    return !m_variants.empty() && (m_variants.front().tileFlags & kNoDrawFlag) != 0;
}

const QMTerrainVariant* QMTerrainDefinitionBase::GetVariantAt(size_t index) const
{
    return index < m_variants.size() ? &m_variants[index] : nullptr;
}
