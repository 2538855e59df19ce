// Reading of every stored effect kind: the base factories read the body in record order and
// hand the values to the registered factory's hooks.
#include "world/definitions/EffectBinaryFactories.h"

#include "files/assets/Blob.h"
#include "world/definitions/DefinitionRecordReader.h"
#include "world/definitions/EffectDefinitionReader.h"

#include <algorithm>

namespace
{
// A factory asked to read without a block yields nothing and reports the failure.
bool HaveBlock(const std::shared_ptr<Blob>& block, std::shared_ptr<IQMEffectDefinition>& out, bool& ok)
{
    out.reset();
    if (block)
        return true;
    ok = false;
    return false;
}
} // namespace

// Particle.

void QMParticleEffectBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                             const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    const Blob& blob = *block;
    std::string name;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    float scale = 1.0f;
    uint8_t reserved = 0;
    float duration = 0.0f;
    uint8_t loop = 0;
    uint8_t mode = 0;
    uint8_t useObjectHue = 0;
    ReadRecordString(blob, cursor, name, ok);
    ReadBlobValue(blob, cursor, offsetX, ok);
    ReadBlobValue(blob, cursor, offsetY, ok);
    ReadBlobValue(blob, cursor, offsetZ, ok);
    ReadBlobValue(blob, cursor, scale, ok);
    ReadBlobValue(blob, cursor, reserved, ok);
    ReadBlobValue(blob, cursor, duration, ok);
    ReadBlobValue(blob, cursor, loop, ok);
    ReadBlobValue(blob, cursor, mode, ok);
    ReadBlobValue(blob, cursor, useObjectHue, ok);
    std::shared_ptr<QMParticleEffectDefinition> definition = CreateDefinition(name);
    SetParameters(definition, offsetX, offsetY, offsetZ, scale, reserved, duration, loop != 0, mode,
                  useObjectHue != 0);
    out = definition;
}

std::shared_ptr<QMParticleEffectDefinition>
QMParticleEffectBinaryBaseFactory::CreateDefinition(const std::string&)
{
    return nullptr;
}

void QMParticleEffectBinaryBaseFactory::SetParameters(const std::shared_ptr<QMParticleEffectDefinition>&,
                                                      float, float, float, float, uint32_t, float, bool,
                                                      uint32_t, bool)
{
}

std::shared_ptr<QMParticleEffectDefinition>
QMParticleEffectBinaryFactory::CreateDefinition(const std::string& name)
{
    return std::make_shared<QMParticleEffectDefinition>(name);
}

void QMParticleEffectBinaryFactory::SetParameters(
    const std::shared_ptr<QMParticleEffectDefinition>& definition, float offsetX, float offsetY,
    float offsetZ, float scale, uint32_t reserved, float duration, bool loop, uint32_t mode,
    bool useObjectHue)
{
    if (definition)
        definition->SetValues(offsetX, offsetY, offsetZ, scale, reserved, duration, loop, mode, useObjectHue);
}

// Sound.

void QMSoundEffectBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                          const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    uint32_t soundId = 0;
    float value = 1.0f;
    ReadBlobValue(*block, cursor, soundId, ok);
    ReadBlobValue(*block, cursor, value, ok);
    std::shared_ptr<QMSoundEffectDefinition> definition = CreateDefinition();
    SetParameters(definition, soundId, value);
    out = definition;
}

std::shared_ptr<QMSoundEffectDefinition> QMSoundEffectBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMSoundEffectBinaryBaseFactory::SetParameters(const std::shared_ptr<QMSoundEffectDefinition>&, uint32_t,
                                                   float)
{
}

std::shared_ptr<QMSoundEffectDefinition> QMSoundEffectBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMSoundEffectDefinition>();
}

void QMSoundEffectBinaryFactory::SetParameters(const std::shared_ptr<QMSoundEffectDefinition>& definition,
                                               uint32_t soundId, float value)
{
    if (definition)
        definition->SetValues(soundId, value);
}

// Round robin.

void QMRoundRobinEffectBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                               const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    uint32_t count = 0;
    ReadBlobValue(*block, cursor, count, ok);
    std::shared_ptr<QMRoundRobinEffectCollection> definition = CreateDefinition();
    for (uint32_t i = 0; i < count; ++i)
    {
        // A record that consumes nothing means the block has ended: the rest cannot be read.
        const uint32_t before = cursor;
        std::shared_ptr<IQMEffectDefinition> child = ReadEffectDefinition(block, cursor, ok);
        if (cursor == before)
            break;
        // A child of a kind no factory reads is left out, as in every definition list: kept, its
        // empty place would make every n-th play fail instead of handing out the next good child.
        if (child)
            SetParameters(definition, std::move(child));
    }
    out = definition;
}

std::shared_ptr<QMRoundRobinEffectCollection> QMRoundRobinEffectBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMRoundRobinEffectBinaryBaseFactory::SetParameters(const std::shared_ptr<QMRoundRobinEffectCollection>&,
                                                        std::shared_ptr<IQMEffectDefinition>)
{
}

std::shared_ptr<QMRoundRobinEffectCollection> QMRoundRobinEffectBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMRoundRobinEffectCollection>();
}

void QMRoundRobinEffectBinaryFactory::SetParameters(
    const std::shared_ptr<QMRoundRobinEffectCollection>& definition,
    std::shared_ptr<IQMEffectDefinition> child)
{
    if (definition)
        definition->AppendChild(std::move(child));
}

// Position offset.

void QMPositionOffsetBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                             const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    std::shared_ptr<QMPositionOffsetDefinition> definition = CreateDefinition();
    for (uint32_t index = 0; index < QMPositionOffsetDefinition::kEntryCount; ++index)
    {
        int8_t first = 0;
        int8_t second = 0;
        ReadBlobValue(*block, cursor, first, ok);
        ReadBlobValue(*block, cursor, second, ok);
        SetParameters(definition, index, first, second);
    }
    out = definition;
}

std::shared_ptr<QMPositionOffsetDefinition> QMPositionOffsetBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMPositionOffsetBinaryBaseFactory::SetParameters(const std::shared_ptr<QMPositionOffsetDefinition>&,
                                                      uint32_t, int32_t, int32_t)
{
}

std::shared_ptr<QMPositionOffsetDefinition> QMPositionOffsetBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMPositionOffsetDefinition>();
}

void QMPositionOffsetBinaryFactory::SetParameters(
    const std::shared_ptr<QMPositionOffsetDefinition>& definition, uint32_t index, int32_t first,
    int32_t second)
{
    if (definition)
        definition->SetEntry(index, first, second);
}

// Wait.

void QMWaitEffectBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                         const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    QMEffectDefinitionList list;
    uint32_t minimum = 2000;
    uint32_t maximum = 4000;
    bool aligned = false;
    ReadEffectDefinitionList(list, block, cursor, ok);
    ReadBlobValue(*block, cursor, minimum, ok);
    ReadBlobValue(*block, cursor, maximum, ok);
    ReadRecordFlag01(*block, cursor, aligned, ok);
    std::shared_ptr<QMWaitCollectionDefinition> definition = CreateDefinition();
    SetParameters(definition, std::move(list), minimum, maximum, aligned);
    out = definition;
}

std::shared_ptr<QMWaitCollectionDefinition> QMWaitEffectBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMWaitEffectBinaryBaseFactory::SetParameters(const std::shared_ptr<QMWaitCollectionDefinition>&,
                                                  QMEffectDefinitionList, uint32_t, uint32_t, bool)
{
}

std::shared_ptr<QMWaitCollectionDefinition> QMWaitEffectBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMWaitCollectionDefinition>();
}

void QMWaitEffectBinaryFactory::SetParameters(const std::shared_ptr<QMWaitCollectionDefinition>& definition,
                                              QMEffectDefinitionList list, uint32_t minimum, uint32_t maximum,
                                              bool aligned)
{
    if (definition)
        definition->SetValues(std::move(list), minimum, maximum, aligned);
}

// Level of detail.

void QMLODEffectBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                        const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    QMEffectDefinitionMap map;
    ReadEffectDefinitionMap(map, block, cursor, ok);
    std::shared_ptr<QMEffectLODDefinition> definition = CreateDefinition();
    SetParameters(definition, std::move(map));
    out = definition;
}

std::shared_ptr<QMEffectLODDefinition> QMLODEffectBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMLODEffectBinaryBaseFactory::SetParameters(const std::shared_ptr<QMEffectLODDefinition>&,
                                                 QMEffectDefinitionMap)
{
}

std::shared_ptr<QMEffectLODDefinition> QMLODEffectBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMEffectLODDefinition>();
}

void QMLODEffectBinaryFactory::SetParameters(const std::shared_ptr<QMEffectLODDefinition>& definition,
                                             QMEffectDefinitionMap map)
{
    if (definition)
        definition->SetMap(std::move(map));
}

// Property flag.

void QMPropertyFlagEffectBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                                 const std::shared_ptr<Blob>& block, uint32_t& cursor,
                                                 bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    bool mode = true;
    uint32_t maskLow = 0;
    uint32_t maskHigh = 0;
    uint32_t selector = 7;
    QMEffectDefinitionList list;
    QMEffectDefinitionMap map;
    ReadRecordFlag01(*block, cursor, mode, ok);
    ReadBlobValue(*block, cursor, maskLow, ok);
    ReadBlobValue(*block, cursor, maskHigh, ok);
    ReadBlobValue(*block, cursor, selector, ok);
    ReadEffectDefinitionList(list, block, cursor, ok);
    ReadEffectDefinitionMap(map, block, cursor, ok);
    std::shared_ptr<QMEffectPropertyFlagDefinition> definition = CreateDefinition();
    SetParameters(definition, mode, maskLow, maskHigh, selector, std::move(list), std::move(map));
    out = definition;
}

std::shared_ptr<QMEffectPropertyFlagDefinition> QMPropertyFlagEffectBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMPropertyFlagEffectBinaryBaseFactory::SetParameters(
    const std::shared_ptr<QMEffectPropertyFlagDefinition>&, bool, uint32_t, uint32_t, uint32_t,
    QMEffectDefinitionList, QMEffectDefinitionMap)
{
}

std::shared_ptr<QMEffectPropertyFlagDefinition> QMPropertyFlagEffectBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMEffectPropertyFlagDefinition>();
}

void QMPropertyFlagEffectBinaryFactory::SetParameters(
    const std::shared_ptr<QMEffectPropertyFlagDefinition>& definition, bool mode, uint32_t maskLow,
    uint32_t maskHigh, uint32_t selector, QMEffectDefinitionList list, QMEffectDefinitionMap map)
{
    if (definition)
        definition->SetValues(mode, maskLow, maskHigh, selector, std::move(list), std::move(map));
}

// User-preference filter.

void QMUserPreferenceEffectFilterBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                                         const std::shared_ptr<Blob>& block, uint32_t& cursor,
                                                         bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    uint32_t mask = 0;
    QMEffectDefinitionList list;
    ReadBlobValue(*block, cursor, mask, ok);
    ReadEffectDefinitionList(list, block, cursor, ok);
    std::shared_ptr<QMUserPrefEffectFilterDefinition> definition = CreateDefinition();
    SetParameters(definition, mask, std::move(list));
    out = definition;
}

std::shared_ptr<QMUserPrefEffectFilterDefinition>
QMUserPreferenceEffectFilterBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMUserPreferenceEffectFilterBinaryBaseFactory::SetParameters(
    const std::shared_ptr<QMUserPrefEffectFilterDefinition>&, uint32_t, QMEffectDefinitionList)
{
}

std::shared_ptr<QMUserPrefEffectFilterDefinition>
QMUserPreferenceEffectFilterBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMUserPrefEffectFilterDefinition>();
}

void QMUserPreferenceEffectFilterBinaryFactory::SetParameters(
    const std::shared_ptr<QMUserPrefEffectFilterDefinition>& definition, uint32_t mask,
    QMEffectDefinitionList list)
{
    if (definition)
        definition->SetValues(mask, std::move(list));
}

// Random collection.

void QMRandomEffectCollectionBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                                     const std::shared_ptr<Blob>& block, uint32_t& cursor,
                                                     bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    uint32_t count = 0;
    ReadBlobValue(*block, cursor, count, ok);
    std::vector<QMRandomEffectEntry> entries;
    // An entry takes at least its weight and its list count.
    entries.reserve(std::min(count, RecordEntriesLeft(*block, cursor, 8)));
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t before = cursor;
        QMRandomEffectEntry entry;
        ReadBlobValue(*block, cursor, entry.weight, ok);
        ReadEffectDefinitionList(entry.list, block, cursor, ok);
        if (cursor == before)
            break;
        entries.push_back(std::move(entry));
    }
    std::shared_ptr<QMRandomEffectCollectionDefinition> definition = CreateDefinition();
    SetParameters(definition, std::move(entries));
    out = definition;
}

std::shared_ptr<QMRandomEffectCollectionDefinition>
QMRandomEffectCollectionBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMRandomEffectCollectionBinaryBaseFactory::SetParameters(
    const std::shared_ptr<QMRandomEffectCollectionDefinition>&, std::vector<QMRandomEffectEntry>)
{
}

std::shared_ptr<QMRandomEffectCollectionDefinition> QMRandomEffectCollectionBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMRandomEffectCollectionDefinition>();
}

void QMRandomEffectCollectionBinaryFactory::SetParameters(
    const std::shared_ptr<QMRandomEffectCollectionDefinition>& definition,
    std::vector<QMRandomEffectEntry> entries)
{
    if (definition)
        definition->SetEntries(std::move(entries));
}

// Earthquake.

void QMEarthquakeEffectBinaryBaseFactory::Read(std::shared_ptr<IQMEffectDefinition>& out,
                                               const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok)
{
    if (!HaveBlock(block, out, ok))
        return;
    double amplitude = 0.0;
    double duration = 0.0;
    double frequency = 0.0;
    ReadBlobValue(*block, cursor, amplitude, ok);
    ReadBlobValue(*block, cursor, duration, ok);
    ReadBlobValue(*block, cursor, frequency, ok);
    std::shared_ptr<QMEarthquakeEffectDefinition> definition = CreateDefinition();
    SetParameters(definition, amplitude, duration, frequency);
    out = definition;
}

std::shared_ptr<QMEarthquakeEffectDefinition> QMEarthquakeEffectBinaryBaseFactory::CreateDefinition()
{
    return nullptr;
}

void QMEarthquakeEffectBinaryBaseFactory::SetParameters(const std::shared_ptr<QMEarthquakeEffectDefinition>&,
                                                        double, double, double)
{
}

std::shared_ptr<QMEarthquakeEffectDefinition> QMEarthquakeEffectBinaryFactory::CreateDefinition()
{
    return std::make_shared<QMEarthquakeEffectDefinition>();
}

void QMEarthquakeEffectBinaryFactory::SetParameters(
    const std::shared_ptr<QMEarthquakeEffectDefinition>& definition, double amplitude, double duration,
    double frequency)
{
    if (definition)
        definition->SetValues(amplitude, duration, frequency);
}
