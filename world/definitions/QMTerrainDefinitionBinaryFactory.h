// The asset factories of terrain definitions (type 3), in the pattern of the object definition
// factories: the base reads the record into what CreateEmpty makes.
#pragma once

#include "files/assets/IResourceType.h"

#include <memory>

class QMShaderBinaryBaseFactory;
class QMTerrainDefinitionBase;

class QMTerrainDefinitionBinaryBaseFactory : public AssetFactory
{
public:
    QMTerrainDefinitionBinaryBaseFactory();
    ~QMTerrainDefinitionBinaryBaseFactory() override;

    // The definition read from the record, also when the record was cut; null without a record.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }

    virtual std::shared_ptr<QMTerrainDefinitionBase> CreateEmpty() const;
    void ReadRecord(QMTerrainDefinitionBase& definition, const Blob& blob, uint32_t& cursor, bool& ok) const;

protected:
    std::shared_ptr<QMShaderBinaryBaseFactory> m_shaderFactory;
};

class QMTerrainDefinitionBinaryFactory final : public QMTerrainDefinitionBinaryBaseFactory
{
public:
    QMTerrainDefinitionBinaryFactory();
    std::shared_ptr<QMTerrainDefinitionBase> CreateEmpty() const override;
};
