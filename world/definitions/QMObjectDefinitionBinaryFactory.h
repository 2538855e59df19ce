// The asset factories of object definitions (type 6): the base reads the record into the
// definition that CreateEmpty makes; the registered factory makes full definitions and real
// shader definitions.
#pragma once

#include "files/assets/IResourceType.h"

#include <memory>

class QMObjectDefinitionBase;
class QMShaderBinaryBaseFactory;

class QMObjectDefinitionBinaryBaseFactory : public AssetFactory
{
public:
    static constexpr uint16_t kRecordVersion = 4;

    QMObjectDefinitionBinaryBaseFactory();
    ~QMObjectDefinitionBinaryBaseFactory() override;

    // The definition read from the record, also when the record was cut or malformed (fields
    // not read keep their defaults); null without a record.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }

    virtual std::shared_ptr<QMObjectDefinitionBase> CreateEmpty() const;

    // Reads one record into `definition`; ok is cleared on any failure.
    void ReadRecord(QMObjectDefinitionBase& definition, const std::shared_ptr<Blob>& blob, uint32_t& cursor,
                    bool& ok) const;

protected:
    std::shared_ptr<QMShaderBinaryBaseFactory> m_shaderFactory;
};

class QMObjectDefinitionBinaryFactory final : public QMObjectDefinitionBinaryBaseFactory
{
public:
    QMObjectDefinitionBinaryFactory();
    std::shared_ptr<QMObjectDefinitionBase> CreateEmpty() const override;
};
