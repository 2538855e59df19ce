// The terrain definition record reader: name, four values, the variants, then a shader block.
#include "world/definitions/QMTerrainDefinitionBinaryFactory.h"

#include "files/assets/Blob.h"
#include "world/definitions/DefinitionRecordReader.h"
#include "world/definitions/QMShaderBinaryFactory.h"
#include "world/definitions/QMTerrainDefinitionBase.h"

QMTerrainDefinitionBinaryBaseFactory::QMTerrainDefinitionBinaryBaseFactory()
    : m_shaderFactory(std::make_shared<QMShaderBinaryBaseFactory>())
{
}

QMTerrainDefinitionBinaryBaseFactory::~QMTerrainDefinitionBinaryBaseFactory() = default;

std::shared_ptr<QMTerrainDefinitionBase> QMTerrainDefinitionBinaryBaseFactory::CreateEmpty() const
{
    return std::make_shared<QMTerrainDefinitionBase>();
}

std::shared_ptr<IAsset>
QMTerrainDefinitionBinaryBaseFactory::CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                            const std::shared_ptr<Blob>& blob)
{
    if (!blob)
        return nullptr;
    std::shared_ptr<QMTerrainDefinitionBase> definition = CreateEmpty();
    if (!definition)
        return nullptr;
    uint32_t cursor = 0;
    bool ok = true;
    ReadRecord(*definition, *blob, cursor, ok);
    return definition;
}

void QMTerrainDefinitionBinaryBaseFactory::ReadRecord(QMTerrainDefinitionBase& definition, const Blob& blob,
                                                      uint32_t& cursor, bool& ok) const
{
    std::string name;
    if (ReadRecordString(blob, cursor, name, ok))
        definition.SetName(std::move(name));
    int32_t value = 0;
    if (ReadBlobValue(blob, cursor, value, ok))
        definition.SetValue1(value);
    if (ReadBlobValue(blob, cursor, value, ok))
        definition.SetValue2(value);
    float scale = 1.0f;
    if (ReadBlobValue(blob, cursor, scale, ok))
        definition.SetScale(scale);
    if (ReadBlobValue(blob, cursor, value, ok))
        definition.SetValue4(value);

    uint32_t count = 0;
    ReadBlobValue(blob, cursor, count, ok);
    for (uint32_t i = 0; i < count; ++i)
    {
        // A variant is added only when all 16 of its bytes are there.
        if (RecordEntriesLeft(blob, cursor, 16) == 0)
        {
            ok = false;
            break;
        }
        QMTerrainVariant variant;
        ReadBlobValue(blob, cursor, variant.variantId, ok);
        ReadBlobValue(blob, cursor, variant.variantValue, ok);
        ReadBlobValue(blob, cursor, variant.tileFlags, ok);
        definition.AddVariant(variant);
    }
    definition.SetShader(ReadShaderDefinition(*m_shaderFactory, blob, cursor, ok));
}

QMTerrainDefinitionBinaryFactory::QMTerrainDefinitionBinaryFactory()
{
    m_shaderFactory = std::make_shared<QMShaderBinaryFactory>();
}

std::shared_ptr<QMTerrainDefinitionBase> QMTerrainDefinitionBinaryFactory::CreateEmpty() const
{
    return std::make_shared<QMTerrainDataResourceAsset>();
}
