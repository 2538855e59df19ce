// What a type of world object is: its graphic, the 64-bit tile flags that decide walking,
// stacking and drawing, the numeric property table, appearance filters, sitting data, shaders,
// light values and effects. Definitions are loaded assets (type 6) and only read afterwards.
#pragma once

#include "files/assets/IAsset.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class IQMEffectDefinition;
class IQMShaderDefinition;
struct QMShaderTexture;
struct SittingData;

// The option bit each option query reports, in query order: 10 to 13 are not in bit order.
constexpr std::array<uint8_t, 15> kObjectOptionSlotBits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15};

class IQMObjectDefinition : public IAsset
{
public:
    using Block = std::array<uint32_t, 6>;

    virtual const char* GetName() const = 0;
    virtual uint32_t GetArtId() const = 0;
    virtual Block GetBlockA() const = 0;
    virtual Block GetBlockB() const = 0;
    virtual bool GetSelectFirst() const = 0;
    virtual bool GetFlagB() const = 0;
    // The shader's name; null without that shader.
    virtual const char* GetShader0Name() const = 0;
    virtual const char* GetShader1Name() const = 0;
    virtual float GetFirstValue() const = 0;
    virtual float GetSecondValue() const = 0;
    virtual int32_t GetSecondInt() const = 0;
    virtual bool HasSecondGroup() const = 0;
    virtual const char* GetLightShaderName() const = 0;
    virtual float GetLightValue1() const = 0;
    virtual int32_t GetLightInt() const = 0;
    virtual float GetLightValue2() const = 0;
    virtual float GetLightValue3() const = 0;
    virtual bool HasLightData() const = 0;
    // True when every bit of the mask is set (so also for no bits at all).
    virtual bool HasTileFlags(uint64_t mask) const = 0;
    virtual uint64_t GetTileFlags() const = 0;
    virtual bool HasFlags2(uint64_t mask) const = 0;
    virtual uint64_t GetFlags2() const = 0;
    virtual bool HasProperty(uint8_t key) const = 0;
    // 0 when the property is absent.
    virtual uint32_t GetProperty(uint8_t key) const = 0;
    virtual bool HasProperty2(uint8_t key) const = 0;
    virtual uint32_t GetProperty2(uint8_t key) const = 0;
    virtual bool HasTileData() const = 0;
    virtual uint32_t GetRgb() const = 0;
    virtual float GetThirdValue() const = 0;
    // A new texture location for the sprite drawing; null when the definition names none.
    virtual std::shared_ptr<QMShaderTexture> GetTextureLocation() const = 0;
    virtual float GetSelectedValue() const = 0;
    virtual uint32_t GetCountValue() const = 0;
    virtual uint32_t GetEffectCount() const = 0;
    // Null for an index past the end.
    virtual std::shared_ptr<IQMEffectDefinition> GetEffect(uint32_t index) const = 0;
    virtual std::shared_ptr<IQMShaderDefinition> GetShader0() const = 0;
    virtual std::shared_ptr<IQMShaderDefinition> GetShader1() const = 0;
    virtual std::shared_ptr<IQMShaderDefinition> GetShader2() const = 0;
    virtual std::shared_ptr<IQMShaderDefinition> GetLightShader() const = 0;
    virtual void SetShader0(std::shared_ptr<IQMShaderDefinition> shader) = 0;
    virtual void SetShader1(std::shared_ptr<IQMShaderDefinition> shader) = 0;
    virtual void SetShader2(std::shared_ptr<IQMShaderDefinition> shader) = 0;
    virtual void SetLightShader(std::shared_ptr<IQMShaderDefinition> shader) = 0;
    virtual int32_t GetSequenceId() const = 0;
    virtual uint8_t GetDefinitionByte() const = 0;
    // The appearance the item shows on the owner's body (its own one unless a filter matches).
    virtual uint32_t GetAppearance(const std::shared_ptr<const IQMObjectDefinition>& owner) const = 0;
    virtual uint32_t
    GetAnimationAppearance(const std::shared_ptr<const IQMObjectDefinition>& owner) const = 0;
    virtual uint32_t GetArtForAmount(uint32_t amount) const = 0;
    virtual bool HasRace() const = 0;
    virtual bool HasGender() const = 0;
    // 1 when absent.
    virtual uint32_t GetRace() const = 0;
    // 0 when absent.
    virtual uint32_t GetGender() const = 0;
    virtual bool HasCustomValue() const = 0;
    virtual uint32_t GetCustomValue() const = 0;
    virtual void SetCustomValue(uint32_t value) = 0;
    virtual bool HasSittingData() const = 0;
    // 0 without sitting data.
    virtual uint32_t GetSittingValue1() const = 0;
    virtual uint32_t GetSittingValue2() const = 0;
    virtual uint32_t GetSittingValue3() const = 0;
    virtual uint32_t GetSittingValue4() const = 0;
    virtual uint32_t GetSittingValue5() const = 0;
    virtual uint32_t GetSittingValue6() const = 0;
    // Option query `slot` (0..14) reports bit kObjectOptionSlotBits[slot]; false past the end.
    virtual bool GetOptionFlag(uint32_t slot) const = 0;
    virtual std::shared_ptr<IQMObjectDefinition> FindLinkedDefinition(uint32_t id) const = 0;
    virtual bool HasTileData2() const = 0;
    virtual void AddEffect(std::shared_ptr<IQMEffectDefinition> effect) = 0;
    virtual uint32_t GetOptions() const = 0;
    virtual void SetOptions(uint32_t options) = 0;
    virtual void SetSittingData(std::shared_ptr<SittingData> sitting) = 0;
};

// Tile flags and property ids the world-object model tests.
constexpr uint64_t kTileFlagWearable = 0x400000ull;
constexpr uint64_t kTileFlagNoDraw = 0x200000000ull;
constexpr uint8_t kPropertyWeight = 0;
constexpr uint8_t kPropertyHeight = 3;
constexpr uint8_t kPropertySlot = 6;
constexpr uint8_t kPropertyAppearance = 8;
constexpr uint8_t kPropertyRace = 9;
constexpr uint8_t kPropertyGender = 10;

// The definition every type without one of its own falls back to.
constexpr uint32_t kFallbackObjectDefinitionId = 99999999;
