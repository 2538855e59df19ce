// Shader definition makers and the shader block reader.
#include "world/definitions/QMShaderBinaryFactory.h"

#include "files/assets/Blob.h"
#include "world/definitions/DefinitionRecordReader.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"

std::shared_ptr<IQMShaderDefinition> QMShaderBinaryFactory::Create() const
{
    return std::make_shared<QMShaderDefinition>();
}

std::shared_ptr<IQMShaderDefinition> ReadShaderDefinition(const QMShaderBinaryBaseFactory& factory,
                                                          const Blob& blob, uint32_t& cursor, bool& ok)
{
    uint8_t present = 0;
    if (!ReadBlobValue(blob, cursor, present, ok) || present == 0)
        return nullptr;
    std::shared_ptr<IQMShaderDefinition> shader = factory.Create();

    uint8_t mode = 0;
    if (ReadBlobValue(blob, cursor, mode, ok) && shader)
        shader->SetImplementation(mode);
    std::string name;
    if (ReadRecordString(blob, cursor, name, ok) && shader)
        shader->SetShaderName(name);

    uint8_t textureCount = 0;
    ReadBlobValue(blob, cursor, textureCount, ok);
    for (uint32_t i = 0; i < textureCount; ++i)
    {
        auto texture = std::make_shared<QMShaderTexture>();
        uint8_t value = 0;
        bool whole = ReadRecordString(blob, cursor, texture->path, ok);
        whole = ReadBlobValue(blob, cursor, value, ok) && whole;
        whole = ReadBlobValue(blob, cursor, texture->tilingSize, ok) && whole;
        whole = ReadBlobValue(blob, cursor, texture->further, ok) && whole;
        whole = ReadBlobValue(blob, cursor, texture->coordinateSet, ok) && whole;
        if (!whole)
            break;
        texture->kind = value;
        if (shader)
            shader->AddTexture(std::move(texture));
    }

    uint32_t intCount = 0;
    ReadBlobValue(blob, cursor, intCount, ok);
    for (uint32_t i = 0; i < intCount; ++i)
    {
        int32_t value = 0;
        if (!ReadBlobValue(blob, cursor, value, ok))
            break;
        if (shader)
            shader->SetTechniqueValue(i, value);
    }
    uint32_t floatCount = 0;
    ReadBlobValue(blob, cursor, floatCount, ok);
    for (uint32_t i = 0; i < floatCount; ++i)
    {
        float value = 0.0f;
        if (!ReadBlobValue(blob, cursor, value, ok))
            break;
        if (shader)
            shader->SetTweakValue(i, value);
    }
    return shader;
}
