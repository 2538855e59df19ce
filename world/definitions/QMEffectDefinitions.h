// The effect definitions that the stored records and the game's code build, one class per kind.
// They hold what the records say; making and running instances belongs to the visual effects,
// reached through the installed playback (EffectPlayback.h).
#pragma once

#include "world/definitions/IQMEffectDefinition.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

// Shared by every kind: making an instance and playing on an object go through the installed
// effect playback.
class QMGenericEffectDefinition : public IQMEffectDefinition
{
public:
    bool Apply(IQMObject* object) override;
    bool CreateInstance(IQMObject* object, std::shared_ptr<IQMEffect>& effect) override;
};

class QMParticleEffectDefinition final : public QMGenericEffectDefinition
{
public:
    explicit QMParticleEffectDefinition(std::string name) : m_name(std::move(name)) {}
    int32_t GetType() const override { return kEffectKindParticle; }

    void SetValues(float offsetX, float offsetY, float offsetZ, float scale, uint32_t reserved,
                   float duration, bool loop, uint32_t mode, bool useObjectHue);

    // The scene or script file under "Data/Effects/".
    const std::string& GetName() const { return m_name; }
    // A name holding ".ems" anywhere is a particle script; any other a scene file.
    bool IsParticleScript() const { return m_name.find(".ems") != std::string::npos; }
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }
    float GetOffsetZ() const { return m_offsetZ; }
    float GetScale() const { return m_scale; }
    // Read by no effect; the object manager skips an object's particle definition whose value
    // is 2.
    uint32_t GetReserved() const { return m_reserved; }
    // Seconds; the loop period when looping.
    float GetDuration() const { return m_duration; }
    bool GetLoop() const { return m_loop; }
    // Mode 1 makes no instance.
    uint32_t GetMode() const { return m_mode; }
    bool GetUseObjectHue() const { return m_useObjectHue; }

private:
    std::string m_name;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_offsetZ = 0.0f;
    float m_scale = 1.0f;
    uint32_t m_reserved = 0;
    float m_duration = 0.0f;
    bool m_loop = false;
    uint32_t m_mode = 0;
    bool m_useObjectHue = false;
};

class QMSoundEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindSound; }
    void SetValues(uint32_t soundId, float value)
    {
        m_soundId = soundId;
        m_value = value;
    }
    uint32_t GetSoundId() const { return m_soundId; }
    float GetValue() const { return m_value; }

private:
    uint32_t m_soundId = 0;
    float m_value = 1.0f;
};

class QMRoundRobinEffectCollection final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindRoundRobin; }
    // The reader leaves out children it could not read; an empty one appended here is kept.
    void AppendChild(std::shared_ptr<IQMEffectDefinition> child) { m_children.push_back(std::move(child)); }
    const QMEffectDefinitionList& GetChildren() const { return m_children; }
    uint32_t GetNextIndex() const { return m_nextIndex.load(); }
    // The child at the next index, which then advances modulo the count; null without children
    // and for an empty child (which the caller must then skip).
    std::shared_ptr<IQMEffectDefinition> TakeNextChild();

private:
    QMEffectDefinitionList m_children;
    std::atomic<uint32_t> m_nextIndex{0};
};

class QMPositionOffsetDefinition final : public QMGenericEffectDefinition
{
public:
    static constexpr uint32_t kEntryCount = 8;
    int32_t GetType() const override { return kEffectKindPositionOffset; }
    // An index of 8 or more is ignored.
    void SetEntry(uint32_t index, int32_t first, int32_t second);
    const std::array<int32_t, kEntryCount>& GetFirst() const { return m_first; }
    const std::array<int32_t, kEntryCount>& GetSecond() const { return m_second; }

private:
    std::array<int32_t, kEntryCount> m_first{};
    std::array<int32_t, kEntryCount> m_second{};
};

class QMWaitCollectionDefinition final : public QMGenericEffectDefinition
{
public:
    QMWaitCollectionDefinition() { ComputeNextDueTime(); }
    int32_t GetType() const override { return kEffectKindWait; }
    // Replaces the list and the bounds, then schedules the next due time.
    void SetValues(QMEffectDefinitionList list, uint32_t minimum, uint32_t maximum, bool aligned);
    // Now plus the minimum (the next multiple of the minimum when aligned; now itself for a
    // minimum of 0), plus a uniform random amount from 0 to maximum minus minimum when the maximum
    // is the larger, drawn from the shared generator.
    void ComputeNextDueTime();

    const QMEffectDefinitionList& GetList() const { return m_list; }
    uint32_t GetMinimum() const { return m_minimum; }
    uint32_t GetMaximum() const { return m_maximum; }
    bool IsAligned() const { return m_aligned; }
    // Milliseconds of GetTimeMs before which the wait yields nothing.
    uint32_t GetNextDueTime() const { return m_nextDueTime.load(); }

private:
    QMEffectDefinitionList m_list;
    uint32_t m_minimum = 2000;
    uint32_t m_maximum = 4000;
    bool m_aligned = false;
    std::atomic<uint32_t> m_nextDueTime{0};
};

class QMEffectLODDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindLevelOfDetail; }
    void SetMap(QMEffectDefinitionMap map) { m_map = std::move(map); }
    const QMEffectDefinitionMap& GetMap() const { return m_map; }
    // The list of the level, or of the highest level below it that the map holds; null if none.
    const QMEffectDefinitionList* FindListForLevel(uint32_t level) const;

private:
    QMEffectDefinitionMap m_map;
};

class QMEffectPropertyFlagDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindPropertyFlag; }
    void SetValues(bool mode, uint32_t maskLow, uint32_t maskHigh, uint32_t selector,
                   QMEffectDefinitionList list, QMEffectDefinitionMap map);
    // Mode 1: the map's list for the property value, else the default list. Mode 0: the map's
    // list under 1 when the flags share a bit with the mask, under 0 otherwise; null if absent.
    const QMEffectDefinitionList* SelectList(uint64_t objectFlags, uint32_t propertyValue) const;

    bool GetMode() const { return m_mode; }
    uint64_t GetMask() const { return m_mask; }
    uint32_t GetSelector() const { return m_selector; }
    const QMEffectDefinitionList& GetDefaultList() const { return m_list; }
    const QMEffectDefinitionMap& GetMap() const { return m_map; }

private:
    bool m_mode = true;
    uint64_t m_mask = 0;
    uint32_t m_selector = 7;
    QMEffectDefinitionList m_list;
    QMEffectDefinitionMap m_map;
};

class QMUserPrefEffectFilterDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindUserPreferenceFilter; }
    void SetValues(uint32_t mask, QMEffectDefinitionList list)
    {
        m_mask = mask;
        m_list = std::move(list);
    }
    uint32_t GetMask() const { return m_mask; }
    const QMEffectDefinitionList& GetList() const { return m_list; }

private:
    uint32_t m_mask = 0;
    QMEffectDefinitionList m_list;
};

struct QMRandomEffectEntry
{
    float weight = 0.0f; // percent
    QMEffectDefinitionList list;
};

class QMRandomEffectCollectionDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindRandomCollection; }
    void SetEntries(std::vector<QMRandomEffectEntry> entries) { m_entries = std::move(entries); }
    const std::vector<QMRandomEffectEntry>& GetEntries() const { return m_entries; }
    // The entry chosen by r in [0, 100): walk the entries subtracting each weight until r lies
    // below one; -1 when r outlasts them all.
    int32_t ChooseEntry(float r) const;

private:
    std::vector<QMRandomEffectEntry> m_entries;
};

class QMEarthquakeEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindEarthquake; }
    void SetValues(double amplitude, double duration, double frequency)
    {
        m_amplitude = amplitude;
        m_duration = duration;
        m_frequency = frequency;
    }
    double GetAmplitude() const { return m_amplitude; }
    double GetDuration() const { return m_duration; }
    double GetFrequency() const { return m_frequency; }

private:
    double m_amplitude = 0.0;
    double m_duration = 0.0;
    double m_frequency = 0.0;
};

// The definition of an empty container (kind 6): what the collection kinds and multi-definition
// collections fill with the instances of their children.
class QMEffectContainerDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindContainer; }
};

// A plain list of definitions that play together in one container (kind 9); made by code.
class QMEffectCollectionDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindCollection; }
    void AppendChild(std::shared_ptr<IQMEffectDefinition> child) { m_children.push_back(std::move(child)); }
    const QMEffectDefinitionList& GetChildren() const { return m_children; }

private:
    QMEffectDefinitionList m_children;
};
