// The object definition's data and queries; the record reader fills it through the setters.
// QMObjectDefinition adds the effect list and the shader storage.
#pragma once

#include "world/definitions/IQMObjectDefinition.h"

#include <map>
#include <string>

class QMAnimationAppearanceFilter;

class QMObjectDefinitionBase : public IQMObjectDefinition
{
public:
    QMObjectDefinitionBase();
    ~QMObjectDefinitionBase() override;
    QMObjectDefinitionBase(const QMObjectDefinitionBase&) = delete;
    QMObjectDefinitionBase& operator=(const QMObjectDefinitionBase&) = delete;

    uint32_t GetMemorySize() const override;

    const char* GetName() const override { return m_name.c_str(); }
    uint32_t GetArtId() const override { return m_artId; }
    Block GetBlockA() const override { return m_blockA; }
    Block GetBlockB() const override { return m_blockB; }
    bool GetSelectFirst() const override { return m_selectFirst; }
    bool GetFlagB() const override { return m_flagB; }
    const char* GetShader0Name() const override;
    const char* GetShader1Name() const override;
    float GetFirstValue() const override { return m_firstValue; }
    float GetSecondValue() const override { return m_secondValue; }
    int32_t GetSecondInt() const override { return m_secondInt; }
    bool HasSecondGroup() const override;
    const char* GetLightShaderName() const override;
    float GetLightValue1() const override { return m_lightValue1; }
    int32_t GetLightInt() const override { return m_lightInt; }
    float GetLightValue2() const override { return m_lightValue2; }
    float GetLightValue3() const override { return m_lightValue3; }
    bool HasLightData() const override;
    bool HasTileFlags(uint64_t mask) const override { return (GetTileFlags() & mask) == mask; }
    uint64_t GetTileFlags() const override { return m_tileFlags; }
    bool HasFlags2(uint64_t mask) const override { return (GetFlags2() & mask) == mask; }
    uint64_t GetFlags2() const override { return m_flags2; }
    bool HasProperty(uint8_t key) const override { return m_properties.count(key) != 0; }
    uint32_t GetProperty(uint8_t key) const override;
    bool HasProperty2(uint8_t key) const override { return m_properties2.count(key) != 0; }
    uint32_t GetProperty2(uint8_t key) const override;
    bool HasTileData() const override { return m_tileFlags != 0 || !m_properties.empty(); }
    uint32_t GetRgb() const override { return m_rgb; }
    float GetThirdValue() const override { return m_thirdValue; }
    std::shared_ptr<QMShaderTexture> GetTextureLocation() const override { return nullptr; }
    float GetSelectedValue() const override { return m_selectFirst ? m_firstValue : m_secondValue; }
    uint32_t GetCountValue() const override { return m_countValue; }
    uint32_t GetEffectCount() const override { return 0; }
    std::shared_ptr<IQMEffectDefinition> GetEffect(uint32_t) const override { return nullptr; }
    std::shared_ptr<IQMShaderDefinition> GetShader0() const override { return m_shader0; }
    std::shared_ptr<IQMShaderDefinition> GetShader1() const override { return m_shader1; }
    std::shared_ptr<IQMShaderDefinition> GetShader2() const override { return m_shader2; }
    std::shared_ptr<IQMShaderDefinition> GetLightShader() const override { return m_lightShader; }
    // The base keeps no shaders; QMObjectDefinition stores them.
    void SetShader0(std::shared_ptr<IQMShaderDefinition>) override {}
    void SetShader1(std::shared_ptr<IQMShaderDefinition>) override {}
    void SetShader2(std::shared_ptr<IQMShaderDefinition>) override {}
    void SetLightShader(std::shared_ptr<IQMShaderDefinition>) override {}
    int32_t GetSequenceId() const override { return m_sequenceId; }
    uint8_t GetDefinitionByte() const override { return m_definitionByte; }
    uint32_t GetAppearance(const std::shared_ptr<const IQMObjectDefinition>& owner) const override;
    uint32_t GetAnimationAppearance(const std::shared_ptr<const IQMObjectDefinition>& owner) const override;
    uint32_t GetArtForAmount(uint32_t amount) const override;
    bool HasRace() const override { return HasProperty(kPropertyRace); }
    bool HasGender() const override { return HasProperty(kPropertyGender); }
    uint32_t GetRace() const override { return HasRace() ? GetProperty(kPropertyRace) : 1; }
    uint32_t GetGender() const override { return GetProperty(kPropertyGender); }
    bool HasCustomValue() const override { return m_hasCustomValue; }
    uint32_t GetCustomValue() const override { return m_customValue; }
    void SetCustomValue(uint32_t value) override;
    bool HasSittingData() const override { return m_sittingData != nullptr; }
    uint32_t GetSittingValue1() const override { return GetSittingValue(0); }
    uint32_t GetSittingValue2() const override { return GetSittingValue(1); }
    uint32_t GetSittingValue3() const override { return GetSittingValue(2); }
    uint32_t GetSittingValue4() const override { return GetSittingValue(3); }
    uint32_t GetSittingValue5() const override { return GetSittingValue(4); }
    uint32_t GetSittingValue6() const override { return GetSittingValue(5); }
    bool GetOptionFlag(uint32_t slot) const override;
    std::shared_ptr<IQMObjectDefinition> FindLinkedDefinition(uint32_t) const override { return nullptr; }
    bool HasTileData2() const override { return m_flags2 != 0 || !m_properties2.empty(); }
    void AddEffect(std::shared_ptr<IQMEffectDefinition>) override {}
    uint32_t GetOptions() const override { return m_options; }
    void SetOptions(uint32_t options) override { m_options = options; }
    void SetSittingData(std::shared_ptr<SittingData> sitting) override;

    void AddAppearanceFilter(std::unique_ptr<QMAnimationAppearanceFilter> filter);
    size_t GetAppearanceFilterCount() const;
    const QMAnimationAppearanceFilter* GetAppearanceFilter(size_t index) const;
    void AddArtForAmount(uint32_t threshold, uint32_t artId);
    // options = 1, or 0x11 with the first flag; the others add 0x20, 0x400, 0x800, 0x100,
    // 0x200, 0x1000, 0x2000, 0x40, 0x80, 0x4000, 0x4, 0x8, 0x2, 0x8000 in argument order.
    void SetOptionsFromFlags(const std::array<bool, 15>& flags);
    // The appearance without filters, then every filter's values in filter order.
    void CollectAppearances(std::vector<uint32_t>& values) const;

    // What the record reader fills.
    void SetName(std::string name) { m_name = std::move(name); }
    void SetArtId(uint32_t artId) { m_artId = artId; }
    void SetBlockA(const Block& block) { m_blockA = block; }
    void SetBlockB(const Block& block) { m_blockB = block; }
    void SetSelectFirst(bool value) { m_selectFirst = value; }
    void SetFlagB(bool value) { m_flagB = value; }
    void SetFirstValue(float value) { m_firstValue = value; }
    void SetSecondValue(float value) { m_secondValue = value; }
    void SetSecondInt(int32_t value) { m_secondInt = value; }
    void SetRgb(uint32_t value) { m_rgb = value; }
    void SetThirdValue(float value) { m_thirdValue = value; }
    void SetLightValues(float value1, int32_t lightInt, float value2, float value3);
    void SetTileFlags(uint64_t flags) { m_tileFlags = flags; }
    void SetFlags2(uint64_t flags) { m_flags2 = flags; }
    void SetCountValue(uint32_t value) { m_countValue = value; }
    void SetSequenceId(int32_t value) { m_sequenceId = value; }
    void SetDefinitionByte(uint8_t value) { m_definitionByte = value; }
    // A repeated key overwrites the earlier value.
    void SetProperty(uint8_t key, uint32_t value) { m_properties[key] = value; }
    void SetProperty2(uint8_t key, uint32_t value) { m_properties2[key] = value; }

protected:
    uint32_t GetSittingValue(size_t index) const;
    // The base's share of GetMemorySize, for the full definition's report.
    uint32_t GetBaseMemorySize() const;

    std::shared_ptr<IQMShaderDefinition> m_shader0;
    std::shared_ptr<IQMShaderDefinition> m_shader1;
    std::shared_ptr<IQMShaderDefinition> m_shader2;
    std::shared_ptr<IQMShaderDefinition> m_lightShader;

private:
    std::string m_name;
    uint32_t m_artId = 0;
    Block m_blockA{};
    Block m_blockB{};
    bool m_selectFirst = false;
    bool m_flagB = false;
    float m_firstValue = 1.0f;
    float m_secondValue = 1.5f;
    int32_t m_secondInt = 0;
    uint32_t m_rgb = 0xFFFFFF;
    float m_thirdValue = 0.0f;
    float m_lightValue1 = 1.0f;
    int32_t m_lightInt = 0;
    float m_lightValue2 = 0.0f;
    float m_lightValue3 = 0.0f;
    uint32_t m_options = 0;
    uint64_t m_tileFlags = 0;
    uint64_t m_flags2 = 0;
    uint32_t m_countValue = 1;
    uint32_t m_customValue = 0;
    bool m_hasCustomValue = false;
    std::unique_ptr<std::vector<std::unique_ptr<QMAnimationAppearanceFilter>>> m_appearanceFilters;
    std::shared_ptr<SittingData> m_sittingData;
    std::map<uint8_t, uint32_t> m_properties;
    std::map<uint8_t, uint32_t> m_properties2;
    std::unique_ptr<std::vector<std::pair<uint32_t, uint32_t>>> m_artByAmount;
    int32_t m_sequenceId = 400;
    uint8_t m_definitionByte = 0;
};
