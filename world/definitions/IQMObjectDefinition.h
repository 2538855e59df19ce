// The object definition as the world-object model reads it: tile flags, the numeric property
// table and the sitting data whose first value masks the directions a body can be shown in.
// The definition records and their factory extend this interface.
#pragma once

#include <cstdint>
#include <memory>

class IQMEffectDefinition;

class IQMObjectDefinition
{
public:
    virtual ~IQMObjectDefinition() = default;

    virtual uint64_t GetTileFlags() const = 0;
    virtual bool HasTileFlags(uint64_t mask) const { return (GetTileFlags() & mask) == mask; }
    virtual bool HasProperty(uint8_t key) const = 0;
    // 0 when the property is absent.
    virtual uint32_t GetProperty(uint8_t key) const = 0;
    virtual bool HasSittingData() const = 0;
    // 0 without sitting data.
    virtual uint32_t GetSittingValue1() const = 0;

    // What the object manager copies into a new object and reads to choose its rendering
    // components. The defaults describe a definition without art thresholds, light or effects.
    virtual uint32_t GetArtId() const { return 0; }
    // The art of the highest amount threshold reached; the art id below every threshold.
    virtual uint32_t GetArtForAmount(uint32_t) const { return GetArtId(); }
    virtual int32_t GetSequenceId() const { return 400; }
    virtual uint8_t GetDefinitionByte() const { return 0; }
    // Null without light shader; a definition with one gives its objects a lighting component.
    virtual const char* GetLightShaderName() const { return nullptr; }
    virtual uint32_t GetEffectCount() const { return 0; }
    virtual std::shared_ptr<IQMEffectDefinition> GetEffect(uint32_t) const { return nullptr; }
};

// Tile flags and property ids the world-object model tests.
constexpr uint64_t kTileFlagWearable = 0x400000ull;
constexpr uint64_t kTileFlagNoDraw = 0x200000000ull;
constexpr uint8_t kPropertyWeight = 0;
constexpr uint8_t kPropertyHeight = 3;
constexpr uint8_t kPropertySlot = 6;
