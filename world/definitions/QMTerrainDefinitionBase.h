// A terrain type: its name, four drawing values, its variants with the tile flags of each, and
// the shader that draws it. QMTerrainDataResourceAsset is the asset the factory builds.
#pragma once

#include "files/assets/IAsset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMShaderDefinition;

struct QMTerrainVariant
{
    uint32_t variantId = 0;
    uint32_t variantValue = 0;
    uint64_t tileFlags = 0;
    // For the terrain drawing; loading leaves them 0.
    uint32_t first = 0;
    uint32_t second = 0;
    uint8_t enabled = 0;
};

class QMTerrainDefinitionBase : public IAsset
{
public:
    uint32_t GetMemorySize() const override;

    // The first variant with that id; null when none has it.
    const QMTerrainVariant* FindVariant(uint32_t variantId) const;
    QMTerrainVariant* FindVariant(uint32_t variantId);
    bool HasVariant(uint32_t variantId) const { return FindVariant(variantId) != nullptr; }
    bool HasEnabledVariant(uint32_t variantId) const;
    // OR / AND the 64-bit mask into the variant's tile flags; nothing for a missing variant.
    void SetVariantFlags(uint32_t maskLow, uint32_t maskHigh, uint32_t variantId);
    void ClearVariantFlags(uint32_t maskLow, uint32_t maskHigh, uint32_t variantId);
    // The "nodraw" flag of variant 0; false without variants.
    bool IsFirstVariantHidden() const;
    // Null for an index past the end.
    const QMTerrainVariant* GetVariantAt(size_t index) const;
    size_t GetVariantCount() const { return m_variants.size(); }

    const std::string& GetName() const { return m_name; }
    int32_t GetValue1() const { return m_value1; }
    int32_t GetValue2() const { return m_value2; }
    float GetScale() const { return m_scale; }
    int32_t GetValue4() const { return m_value4; }
    const std::shared_ptr<IQMShaderDefinition>& GetShader() const { return m_shader; }

    // What the record reader fills.
    void SetName(std::string name) { m_name = std::move(name); }
    void SetValue1(int32_t value) { m_value1 = value; }
    void SetValue2(int32_t value) { m_value2 = value; }
    void SetScale(float value) { m_scale = value; }
    void SetValue4(int32_t value) { m_value4 = value; }
    void AddVariant(const QMTerrainVariant& variant) { m_variants.push_back(variant); }
    void SetShader(std::shared_ptr<IQMShaderDefinition> shader) { m_shader = std::move(shader); }

private:
    std::vector<QMTerrainVariant> m_variants;
    std::string m_name;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
    float m_scale = 1.0f;
    int32_t m_value4 = 0;
    std::shared_ptr<IQMShaderDefinition> m_shader;
};

// The asset of type 3; never released by the asset cache.
class QMTerrainDataResourceAsset final : public QMTerrainDefinitionBase
{
public:
    bool CanRelease() const override { return false; }
};
