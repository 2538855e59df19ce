// Writers of the world definition records for tests, fuzz seeds and the demo data set: effect
// definitions of every stored kind with their lists, maps and collections (type 13), object
// definitions (type 6) with their appearance filters and shader blocks, and terrain definitions
// (type 3). Strings are string-dictionary ids; DefinitionStrings hands them out and installs the
// dictionary in the asset manager.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Blob;
class RecordWriter;

using RecordBytes = std::vector<uint8_t>;

// The strings of a data set; id 0 is the empty string, others are given in order of first use.
class DefinitionStrings
{
public:
    DefinitionStrings();
    uint32_t Id(const std::string& text);
    const std::vector<std::string>& Strings() const { return m_strings; }
    // "Build/StringDictionary/string_dictionary.bin" holding these strings.
    RecordBytes DictionaryBytes() const;
    // Creates the asset manager when there is none and loads these strings as its dictionary.
    void Install() const;

private:
    std::vector<std::string> m_strings;
};

// A record as a Blob, the way the asset manager hands it to a factory.
std::shared_ptr<Blob> MakeRecordBlob(const RecordBytes& bytes);

// --- Effect definitions: each writer returns a whole record (u32 kind, then the body). ---

struct ParticleEffectFields
{
    uint32_t nameId = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    float scale = 1.0f;
    uint8_t reserved = 0;
    float duration = 0.0f;
    uint8_t loop = 0;
    uint8_t mode = 0;
    uint8_t useObjectHue = 0;
};

using EffectList = std::vector<RecordBytes>;
using EffectMap = std::vector<std::pair<uint32_t, EffectList>>; // written in this order, repeats kept

RecordBytes WriteParticleEffect(const ParticleEffectFields& fields);
RecordBytes WriteSoundEffect(uint32_t soundId, float value = 1.0f);
RecordBytes WriteRoundRobinEffect(const EffectList& children);
// Eight (first, second) signed byte pairs.
RecordBytes WritePositionOffsetEffect(const std::array<std::pair<int8_t, int8_t>, 8>& entries);
RecordBytes WriteWaitEffect(const EffectList& list, uint32_t minimum, uint32_t maximum, uint8_t aligned);
RecordBytes WriteLodEffect(const EffectMap& levels);
RecordBytes WritePropertyFlagEffect(uint8_t mode, uint64_t mask, uint32_t selector, const EffectList& list,
                                    const EffectMap& choices);
RecordBytes WriteEarthquakeEffect(double amplitude, double duration, double frequency);
RecordBytes WriteRandomEffect(const std::vector<std::pair<float, EffectList>>& entries);
RecordBytes WriteUserPrefFilterEffect(uint32_t mask, const EffectList& list);
// A kind with no body at all (the code-only kinds, or a corrupt record).
RecordBytes WriteBareEffectKind(uint32_t kind);

// The shared shapes on their own, appended to a record under construction.
void AppendEffectList(RecordWriter& out, const EffectList& list);
void AppendEffectMap(RecordWriter& out, const EffectMap& map);
// The asset of type 13: u32 count, then the records.
RecordBytes WriteEffectCollection(const EffectList& definitions);

// --- Shader blocks, appearance filters, object and terrain definitions. ---

struct ShaderTextureRecord
{
    uint32_t nameId = 0;
    uint8_t value = 0;
    float scale = 1.0f;
    uint32_t second = 0;
    uint32_t third = 0;
};

struct ShaderRecord
{
    uint8_t present = 1; // any non-zero value reads the block
    uint8_t mode = 0;
    uint32_t nameId = 0;
    std::vector<ShaderTextureRecord> textures;
    std::vector<int32_t> ints;
    std::vector<float> floats;
};

// u8 0 for no shader, else the block.
void AppendShaderBlock(RecordWriter& out, const std::optional<ShaderRecord>& shader);

struct AppearanceFilterRecord
{
    uint8_t kind = 0; // 0 body type, 1 gender, 2 animation body type; others are corrupt
    std::vector<std::pair<uint32_t, uint32_t>> pairs; // kinds 0 and 2 (and any other)
    int8_t gender = 0;                                // kind 1
    uint32_t value = 0;                               // kind 1
};

// The kind byte followed by the filter's record.
void AppendAppearanceFilter(RecordWriter& out, const AppearanceFilterRecord& filter);

struct ObjectDefinitionRecord
{
    uint16_t version = 4;
    uint32_t nameId = 0;
    uint32_t artId = 0;
    uint8_t selectFirst = 0;
    uint8_t flagB = 0;
    float firstValue = 1.0f;
    float secondValue = 1.5f;
    int32_t secondInt = 0;
    uint32_t rgb = 0xFFFFFF;
    float thirdValue = 0.0f;
    int32_t sequenceId = 400;
    uint8_t definitionByte = 0;
    float lightValue1 = 1.0f;
    int32_t lightInt = 0;
    float lightValue2 = 0.0f;
    float lightValue3 = 0.0f;
    uint32_t options = 0;
    uint64_t tileFlags = 0;
    uint64_t flags2 = 0;
    uint32_t countValue = 1;
    std::array<uint32_t, 6> blockA{};
    std::array<uint32_t, 6> blockB{};
    std::vector<std::pair<uint8_t, uint32_t>> properties;
    std::vector<std::pair<uint8_t, uint32_t>> properties2;
    std::vector<std::pair<uint32_t, uint32_t>> artByAmount; // (threshold, art id)
    std::vector<AppearanceFilterRecord> filters;
    uint8_t sittingPresent = 0; // non-zero writes the six values
    std::array<uint32_t, 6> sitting{};
    uint32_t customValue = 0;
    std::array<std::optional<ShaderRecord>, 4> shaders; // shader0, shader1, shader2, light shader
    EffectList effects;
};

// Size of the fixed head that precedes the sections.
constexpr size_t kObjectDefinitionHeadSize = 125;

RecordBytes WriteObjectDefinition(const ObjectDefinitionRecord& record);

struct TerrainVariantRecord
{
    uint32_t variantId = 0;
    uint32_t variantValue = 0;
    uint64_t tileFlags = 0;
};

struct TerrainDefinitionRecord
{
    uint32_t nameId = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    float scale = 1.0f;
    int32_t value4 = 0;
    std::vector<TerrainVariantRecord> variants;
    std::optional<ShaderRecord> shader;
};

RecordBytes WriteTerrainDefinition(const TerrainDefinitionRecord& record);
