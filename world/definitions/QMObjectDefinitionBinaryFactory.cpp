// The object definition record reader: a fixed head of 125 bytes, then the property tables,
// art by amount, appearance filters, sitting data, custom value, four shader blocks and effects.
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"

#include "files/assets/Blob.h"
#include "world/definitions/DefinitionRecordReader.h"
#include "world/definitions/EffectDefinitionReader.h"
#include "world/definitions/QMAnimationAppearanceFilter.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderBinaryFactory.h"
#include "world/definitions/SittingData.h"

namespace
{
template <typename T, typename Setter> void ReadInto(const Blob& blob, uint32_t& cursor, bool& ok, Setter set)
{
    T value{};
    if (ReadBlobValue(blob, cursor, value, ok))
        set(value);
}

void ReadPropertyTable(const Blob& blob, uint32_t& cursor, bool& ok, QMObjectDefinitionBase& definition,
                       bool second)
{
    uint8_t count = 0;
    ReadBlobValue(blob, cursor, count, ok);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t key = 0;
        uint32_t value = 0;
        const bool haveKey = ReadBlobValue(blob, cursor, key, ok);
        if (!ReadBlobValue(blob, cursor, value, ok) || !haveKey)
            break;
        if (second)
            definition.SetProperty2(key, value);
        else
            definition.SetProperty(key, value);
    }
}

IQMObjectDefinition::Block ReadBlock(const Blob& blob, uint32_t& cursor, bool& ok)
{
    IQMObjectDefinition::Block block{};
    for (uint32_t& value : block)
        ReadBlobValue(blob, cursor, value, ok);
    return block;
}
} // namespace

QMObjectDefinitionBinaryBaseFactory::QMObjectDefinitionBinaryBaseFactory()
    : m_shaderFactory(std::make_shared<QMShaderBinaryBaseFactory>())
{
}

QMObjectDefinitionBinaryBaseFactory::~QMObjectDefinitionBinaryBaseFactory() = default;

std::shared_ptr<QMObjectDefinitionBase> QMObjectDefinitionBinaryBaseFactory::CreateEmpty() const
{
    return std::make_shared<QMObjectDefinitionBase>();
}

std::shared_ptr<IAsset>
QMObjectDefinitionBinaryBaseFactory::CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                           const std::shared_ptr<Blob>& blob)
{
    if (!blob)
        return nullptr;
    std::shared_ptr<QMObjectDefinitionBase> definition = CreateEmpty();
    if (!definition)
        return nullptr;
    uint32_t cursor = 0;
    bool ok = true;
    ReadRecord(*definition, blob, cursor, ok);
    return definition;
}

void QMObjectDefinitionBinaryBaseFactory::ReadRecord(QMObjectDefinitionBase& definition,
                                                     const std::shared_ptr<Blob>& block, uint32_t& cursor,
                                                     bool& ok) const
{
    if (!block)
    {
        ok = false;
        return;
    }
    const Blob& blob = *block;
    QMObjectDefinitionBase& d = definition;

    uint16_t version = 0;
    ReadBlobValue(blob, cursor, version, ok);
    if (version != kRecordVersion)
        ok = false; // read on all the same: older records share the layout
    std::string name;
    if (ReadRecordString(blob, cursor, name, ok))
        d.SetName(std::move(name));
    ReadInto<uint32_t>(blob, cursor, ok, [&](uint32_t v) { d.SetArtId(v); });
    ReadInto<uint8_t>(blob, cursor, ok, [&](uint8_t v) { d.SetSelectFirst(v != 0); });
    ReadInto<uint8_t>(blob, cursor, ok, [&](uint8_t v) { d.SetFlagB(v != 0); });
    ReadInto<float>(blob, cursor, ok, [&](float v) { d.SetFirstValue(v); });
    ReadInto<float>(blob, cursor, ok, [&](float v) { d.SetSecondValue(v); });
    ReadInto<int32_t>(blob, cursor, ok, [&](int32_t v) { d.SetSecondInt(v); });
    ReadInto<uint32_t>(blob, cursor, ok, [&](uint32_t v) { d.SetRgb(v); });
    ReadInto<float>(blob, cursor, ok, [&](float v) { d.SetThirdValue(v); });
    ReadInto<int32_t>(blob, cursor, ok, [&](int32_t v) { d.SetSequenceId(v); });
    ReadInto<uint8_t>(blob, cursor, ok, [&](uint8_t v) { d.SetDefinitionByte(v); });
    float lightValue1 = d.GetLightValue1();
    int32_t lightInt = d.GetLightInt();
    float lightValue2 = d.GetLightValue2();
    float lightValue3 = d.GetLightValue3();
    ReadBlobValue(blob, cursor, lightValue1, ok);
    ReadBlobValue(blob, cursor, lightInt, ok);
    ReadBlobValue(blob, cursor, lightValue2, ok);
    ReadBlobValue(blob, cursor, lightValue3, ok);
    d.SetLightValues(lightValue1, lightInt, lightValue2, lightValue3);
    ReadInto<uint32_t>(blob, cursor, ok, [&](uint32_t v) { d.SetOptions(v); });
    ReadInto<uint64_t>(blob, cursor, ok, [&](uint64_t v) { d.SetTileFlags(v); });
    ReadInto<uint64_t>(blob, cursor, ok, [&](uint64_t v) { d.SetFlags2(v); });
    ReadInto<uint32_t>(blob, cursor, ok, [&](uint32_t v) { d.SetCountValue(v); });
    d.SetBlockA(ReadBlock(blob, cursor, ok));
    d.SetBlockB(ReadBlock(blob, cursor, ok));

    ReadPropertyTable(blob, cursor, ok, d, false);
    ReadPropertyTable(blob, cursor, ok, d, true);

    uint32_t amountCount = 0;
    ReadBlobValue(blob, cursor, amountCount, ok);
    for (uint32_t i = 0; i < amountCount; ++i)
    {
        uint32_t threshold = 0;
        uint32_t art = 0;
        const bool haveThreshold = ReadBlobValue(blob, cursor, threshold, ok);
        if (!ReadBlobValue(blob, cursor, art, ok) || !haveThreshold)
            break;
        d.AddArtForAmount(threshold, art);
    }

    uint32_t filterCount = 0;
    ReadBlobValue(blob, cursor, filterCount, ok);
    for (uint32_t i = 0; i < filterCount; ++i)
    {
        uint8_t kind = 0;
        if (!ReadBlobValue(blob, cursor, kind, ok))
            break;
        std::unique_ptr<QMAnimationAppearanceFilter> filter;
        if (kind == 0)
            filter = ReadAppearanceFilterByOwnerBodyType(blob, cursor, ok);
        else if (kind == 1)
            filter = ReadAppearanceFilterByOwnerGender(blob, cursor, ok);
        else
        {
            if (kind != 2)
                ok = false;
            filter = ReadAnimationAppearanceFilterByOwnerBodyType(blob, cursor, ok);
        }
        d.AddAppearanceFilter(std::move(filter));
    }

    uint8_t sittingPresent = 0;
    if (ReadBlobValue(blob, cursor, sittingPresent, ok) && sittingPresent != 0)
    {
        if (sittingPresent != 1)
            ok = false;
        auto sitting = std::make_shared<SittingData>();
        for (uint32_t& value : sitting->values)
            ReadBlobValue(blob, cursor, value, ok);
        d.SetSittingData(std::move(sitting));
    }

    uint32_t customValue = 0;
    for (uint32_t i = 0; i < 4; ++i)
    {
        uint8_t byte = 0;
        ReadBlobValue(blob, cursor, byte, ok);
        customValue |= uint32_t{byte} << (8 * i);
    }
    d.SetCustomValue(customValue);

    d.SetShader0(ReadShaderDefinition(*m_shaderFactory, blob, cursor, ok));
    d.SetShader1(ReadShaderDefinition(*m_shaderFactory, blob, cursor, ok));
    d.SetShader2(ReadShaderDefinition(*m_shaderFactory, blob, cursor, ok));
    d.SetLightShader(ReadShaderDefinition(*m_shaderFactory, blob, cursor, ok));

    uint8_t effectCount = 0;
    ReadBlobValue(blob, cursor, effectCount, ok);
    for (uint32_t i = 0; i < effectCount; ++i)
    {
        const uint32_t before = cursor;
        std::shared_ptr<IQMEffectDefinition> effect = ReadEffectDefinition(block, cursor, ok);
        if (cursor == before)
            break;
        // An unsupported kind yields nothing; its place is not kept, so no caller meets an
        // empty effect.
        if (effect)
            d.AddEffect(std::move(effect));
    }
}

QMObjectDefinitionBinaryFactory::QMObjectDefinitionBinaryFactory()
{
    m_shaderFactory = std::make_shared<QMShaderBinaryFactory>();
}

std::shared_ptr<QMObjectDefinitionBase> QMObjectDefinitionBinaryFactory::CreateEmpty() const
{
    return std::make_shared<QMObjectDefinition>();
}
