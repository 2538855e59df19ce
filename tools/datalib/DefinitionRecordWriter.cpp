// Definition record writers.
#include "tools/datalib/DefinitionRecordWriter.h"

#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"
#include "tools/datalib/AssetFileWriter.h"
#include "tools/datalib/RecordWriter.h"

#include <algorithm>
#include <cstring>

namespace
{
RecordWriter StartEffect(uint32_t kind)
{
    RecordWriter out;
    out.U32(kind);
    return out;
}
} // namespace

DefinitionStrings::DefinitionStrings() : m_strings{""} {}

uint32_t DefinitionStrings::Id(const std::string& text)
{
    auto found = std::find(m_strings.begin(), m_strings.end(), text);
    if (found != m_strings.end())
        return static_cast<uint32_t>(found - m_strings.begin());
    m_strings.push_back(text);
    return static_cast<uint32_t>(m_strings.size() - 1);
}

RecordBytes DefinitionStrings::DictionaryBytes() const
{
    size_t longest = 0;
    for (const std::string& text : m_strings)
        longest = std::max(longest, text.size());
    return MakeStringDictionary(m_strings, static_cast<uint16_t>(longest));
}

void DefinitionStrings::Install() const
{
    CreateAssetManager();
    const std::shared_ptr<Blob> blob = MakeRecordBlob(DictionaryBytes());
    GetAssetManager()->LoadStringDictionaryFrom(*blob);
}

std::shared_ptr<Blob> MakeRecordBlob(const RecordBytes& bytes)
{
    auto blob = std::make_shared<Blob>();
    if (!bytes.empty())
    {
        auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "record"));
        std::memcpy(copy, bytes.data(), bytes.size());
        blob->Assign(copy, static_cast<uint32_t>(bytes.size()));
    }
    return blob;
}

void AppendEffectList(RecordWriter& out, const EffectList& list)
{
    out.U32(static_cast<uint32_t>(list.size()));
    for (const RecordBytes& record : list)
        out.Bytes(record.data(), record.size());
}

void AppendEffectMap(RecordWriter& out, const EffectMap& map)
{
    out.U32(static_cast<uint32_t>(map.size()));
    for (const auto& [key, list] : map)
    {
        out.U32(key);
        AppendEffectList(out, list);
    }
}

RecordBytes WriteParticleEffect(const ParticleEffectFields& fields)
{
    RecordWriter out = StartEffect(0);
    out.U32(fields.nameId).F32(fields.offsetX).F32(fields.offsetY).F32(fields.offsetZ).F32(fields.scale);
    out.U8(fields.reserved).F32(fields.duration).U8(fields.loop).U8(fields.mode).U8(fields.useObjectHue);
    return out.Take();
}

RecordBytes WriteSoundEffect(uint32_t soundId, float value)
{
    RecordWriter out = StartEffect(1);
    out.U32(soundId).F32(value);
    return out.Take();
}

RecordBytes WriteRoundRobinEffect(const EffectList& children)
{
    RecordWriter out = StartEffect(2);
    AppendEffectList(out, children);
    return out.Take();
}

RecordBytes WritePositionOffsetEffect(const std::array<std::pair<int8_t, int8_t>, 8>& entries)
{
    RecordWriter out = StartEffect(7);
    for (const auto& [first, second] : entries)
        out.Put(first).Put(second);
    return out.Take();
}

RecordBytes WriteWaitEffect(const EffectList& list, uint32_t minimum, uint32_t maximum, uint8_t aligned)
{
    RecordWriter out = StartEffect(10);
    AppendEffectList(out, list);
    out.U32(minimum).U32(maximum).U8(aligned);
    return out.Take();
}

RecordBytes WriteLodEffect(const EffectMap& levels)
{
    RecordWriter out = StartEffect(11);
    AppendEffectMap(out, levels);
    return out.Take();
}

RecordBytes WritePropertyFlagEffect(uint8_t mode, uint64_t mask, uint32_t selector, const EffectList& list,
                                    const EffectMap& choices)
{
    RecordWriter out = StartEffect(12);
    out.U8(mode).U64(mask).U32(selector);
    AppendEffectList(out, list);
    AppendEffectMap(out, choices);
    return out.Take();
}

RecordBytes WriteEarthquakeEffect(double amplitude, double duration, double frequency)
{
    RecordWriter out = StartEffect(15);
    out.F64(amplitude).F64(duration).F64(frequency);
    return out.Take();
}

RecordBytes WriteRandomEffect(const std::vector<std::pair<float, EffectList>>& entries)
{
    RecordWriter out = StartEffect(16);
    out.U32(static_cast<uint32_t>(entries.size()));
    for (const auto& [weight, list] : entries)
    {
        out.F32(weight);
        AppendEffectList(out, list);
    }
    return out.Take();
}

RecordBytes WriteUserPrefFilterEffect(uint32_t mask, const EffectList& list)
{
    RecordWriter out = StartEffect(17);
    out.U32(mask);
    AppendEffectList(out, list);
    return out.Take();
}

RecordBytes WriteBareEffectKind(uint32_t kind)
{
    return StartEffect(kind).Take();
}

RecordBytes WriteEffectCollection(const EffectList& definitions)
{
    RecordWriter out;
    AppendEffectList(out, definitions);
    return out.Take();
}

void AppendShaderBlock(RecordWriter& out, const std::optional<ShaderRecord>& shader)
{
    if (!shader || shader->present == 0)
    {
        out.U8(0);
        return;
    }
    out.U8(shader->present).U8(shader->mode).U32(shader->nameId);
    out.U8(static_cast<uint8_t>(shader->textures.size()));
    for (const ShaderTextureRecord& texture : shader->textures)
        out.U32(texture.nameId).U8(texture.value).F32(texture.scale).U32(texture.second).U32(texture.third);
    out.U32(static_cast<uint32_t>(shader->ints.size()));
    for (int32_t value : shader->ints)
        out.I32(value);
    out.U32(static_cast<uint32_t>(shader->floats.size()));
    for (float value : shader->floats)
        out.F32(value);
}

void AppendAppearanceFilter(RecordWriter& out, const AppearanceFilterRecord& filter)
{
    out.U8(filter.kind);
    if (filter.kind == 1)
    {
        out.Put(filter.gender).U32(filter.value);
        return;
    }
    out.U32(static_cast<uint32_t>(filter.pairs.size()));
    for (const auto& [bodyType, value] : filter.pairs)
        out.U32(bodyType).U32(value);
}

RecordBytes WriteObjectDefinition(const ObjectDefinitionRecord& r)
{
    RecordWriter out;
    out.U16(r.version).U32(r.nameId).U32(r.artId).U8(r.selectFirst).U8(r.flagB);
    out.F32(r.firstValue).F32(r.secondValue).I32(r.secondInt).U32(r.rgb).F32(r.thirdValue);
    out.I32(r.sequenceId).U8(r.definitionByte);
    out.F32(r.lightValue1).I32(r.lightInt).F32(r.lightValue2).F32(r.lightValue3);
    out.U32(r.options).U64(r.tileFlags).U64(r.flags2).U32(r.countValue);
    for (uint32_t value : r.blockA)
        out.U32(value);
    for (uint32_t value : r.blockB)
        out.U32(value);

    for (const auto* table : {&r.properties, &r.properties2})
    {
        out.U8(static_cast<uint8_t>(table->size()));
        for (const auto& [key, value] : *table)
            out.U8(key).U32(value);
    }
    out.U32(static_cast<uint32_t>(r.artByAmount.size()));
    for (const auto& [threshold, art] : r.artByAmount)
        out.U32(threshold).U32(art);
    out.U32(static_cast<uint32_t>(r.filters.size()));
    for (const AppearanceFilterRecord& filter : r.filters)
        AppendAppearanceFilter(out, filter);
    out.U8(r.sittingPresent);
    if (r.sittingPresent != 0)
    {
        for (uint32_t value : r.sitting)
            out.U32(value);
    }
    out.U32(r.customValue); // four bytes, lowest first
    for (const std::optional<ShaderRecord>& shader : r.shaders)
        AppendShaderBlock(out, shader);
    out.U8(static_cast<uint8_t>(r.effects.size()));
    for (const RecordBytes& effect : r.effects)
        out.Bytes(effect.data(), effect.size());
    return out.Take();
}

RecordBytes WriteTerrainDefinition(const TerrainDefinitionRecord& r)
{
    RecordWriter out;
    out.U32(r.nameId).I32(r.value1).I32(r.value2).F32(r.scale).I32(r.value4);
    out.U32(static_cast<uint32_t>(r.variants.size()));
    for (const TerrainVariantRecord& variant : r.variants)
        out.U32(variant.variantId).U32(variant.variantValue).U64(variant.tileFlags);
    AppendShaderBlock(out, r.shader);
    return out.Take();
}
