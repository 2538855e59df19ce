// The effect factories, one pair per stored kind: the base factory reads the record body and
// asks its two hooks to make and fill the definition; the registered factory answers the hooks.
#pragma once

#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMGenericEffectFactory.h"

class QMParticleEffectBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindParticle; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMParticleEffectDefinition> CreateDefinition(const std::string& name);
    virtual void SetParameters(const std::shared_ptr<QMParticleEffectDefinition>& definition, float offsetX,
                               float offsetY, float offsetZ, float scale, uint32_t reserved, float duration,
                               bool loop, uint32_t mode, bool useObjectHue);
};

class QMParticleEffectBinaryFactory final : public QMParticleEffectBinaryBaseFactory
{
public:
    std::shared_ptr<QMParticleEffectDefinition> CreateDefinition(const std::string& name) override;
    void SetParameters(const std::shared_ptr<QMParticleEffectDefinition>& definition, float offsetX,
                       float offsetY, float offsetZ, float scale, uint32_t reserved, float duration,
                       bool loop, uint32_t mode, bool useObjectHue) override;
};

class QMSoundEffectBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindSound; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMSoundEffectDefinition> CreateDefinition();
    virtual void SetParameters(const std::shared_ptr<QMSoundEffectDefinition>& definition, uint32_t soundId,
                               float value);
};

class QMSoundEffectBinaryFactory final : public QMSoundEffectBinaryBaseFactory
{
public:
    std::shared_ptr<QMSoundEffectDefinition> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMSoundEffectDefinition>& definition, uint32_t soundId,
                       float value) override;
};

class QMRoundRobinEffectBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindRoundRobin; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMRoundRobinEffectCollection> CreateDefinition();
    // Called once per nested record, empty results included.
    virtual void SetParameters(const std::shared_ptr<QMRoundRobinEffectCollection>& definition,
                               std::shared_ptr<IQMEffectDefinition> child);
};

class QMRoundRobinEffectBinaryFactory final : public QMRoundRobinEffectBinaryBaseFactory
{
public:
    std::shared_ptr<QMRoundRobinEffectCollection> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMRoundRobinEffectCollection>& definition,
                       std::shared_ptr<IQMEffectDefinition> child) override;
};

class QMPositionOffsetBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindPositionOffset; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMPositionOffsetDefinition> CreateDefinition();
    // Called eight times, once per index.
    virtual void SetParameters(const std::shared_ptr<QMPositionOffsetDefinition>& definition, uint32_t index,
                               int32_t first, int32_t second);
};

class QMPositionOffsetBinaryFactory final : public QMPositionOffsetBinaryBaseFactory
{
public:
    std::shared_ptr<QMPositionOffsetDefinition> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMPositionOffsetDefinition>& definition, uint32_t index,
                       int32_t first, int32_t second) override;
};

class QMWaitEffectBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindWait; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMWaitCollectionDefinition> CreateDefinition();
    virtual void SetParameters(const std::shared_ptr<QMWaitCollectionDefinition>& definition,
                               QMEffectDefinitionList list, uint32_t minimum, uint32_t maximum, bool aligned);
};

class QMWaitEffectBinaryFactory final : public QMWaitEffectBinaryBaseFactory
{
public:
    std::shared_ptr<QMWaitCollectionDefinition> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMWaitCollectionDefinition>& definition,
                       QMEffectDefinitionList list, uint32_t minimum, uint32_t maximum,
                       bool aligned) override;
};

class QMLODEffectBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindLevelOfDetail; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMEffectLODDefinition> CreateDefinition();
    virtual void SetParameters(const std::shared_ptr<QMEffectLODDefinition>& definition,
                               QMEffectDefinitionMap map);
};

class QMLODEffectBinaryFactory final : public QMLODEffectBinaryBaseFactory
{
public:
    std::shared_ptr<QMEffectLODDefinition> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMEffectLODDefinition>& definition,
                       QMEffectDefinitionMap map) override;
};

class QMPropertyFlagEffectBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindPropertyFlag; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMEffectPropertyFlagDefinition> CreateDefinition();
    virtual void SetParameters(const std::shared_ptr<QMEffectPropertyFlagDefinition>& definition, bool mode,
                               uint32_t maskLow, uint32_t maskHigh, uint32_t selector,
                               QMEffectDefinitionList list, QMEffectDefinitionMap map);
};

class QMPropertyFlagEffectBinaryFactory final : public QMPropertyFlagEffectBinaryBaseFactory
{
public:
    std::shared_ptr<QMEffectPropertyFlagDefinition> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMEffectPropertyFlagDefinition>& definition, bool mode,
                       uint32_t maskLow, uint32_t maskHigh, uint32_t selector, QMEffectDefinitionList list,
                       QMEffectDefinitionMap map) override;
};

class QMUserPreferenceEffectFilterBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindUserPreferenceFilter; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMUserPrefEffectFilterDefinition> CreateDefinition();
    virtual void SetParameters(const std::shared_ptr<QMUserPrefEffectFilterDefinition>& definition,
                               uint32_t mask, QMEffectDefinitionList list);
};

class QMUserPreferenceEffectFilterBinaryFactory final : public QMUserPreferenceEffectFilterBinaryBaseFactory
{
public:
    std::shared_ptr<QMUserPrefEffectFilterDefinition> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMUserPrefEffectFilterDefinition>& definition, uint32_t mask,
                       QMEffectDefinitionList list) override;
};

class QMRandomEffectCollectionBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindRandomCollection; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMRandomEffectCollectionDefinition> CreateDefinition();
    virtual void SetParameters(const std::shared_ptr<QMRandomEffectCollectionDefinition>& definition,
                               std::vector<QMRandomEffectEntry> entries);
};

class QMRandomEffectCollectionBinaryFactory final : public QMRandomEffectCollectionBinaryBaseFactory
{
public:
    std::shared_ptr<QMRandomEffectCollectionDefinition> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMRandomEffectCollectionDefinition>& definition,
                       std::vector<QMRandomEffectEntry> entries) override;
};

class QMEarthquakeEffectBinaryBaseFactory : public QMGenericEffectFactory
{
public:
    bool CanRead(uint32_t kind) const override { return kind == kEffectKindEarthquake; }
    void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block, uint32_t& cursor,
              bool& ok) override;
    virtual std::shared_ptr<QMEarthquakeEffectDefinition> CreateDefinition();
    virtual void SetParameters(const std::shared_ptr<QMEarthquakeEffectDefinition>& definition,
                               double amplitude, double duration, double frequency);
};

class QMEarthquakeEffectBinaryFactory final : public QMEarthquakeEffectBinaryBaseFactory
{
public:
    std::shared_ptr<QMEarthquakeEffectDefinition> CreateDefinition() override;
    void SetParameters(const std::shared_ptr<QMEarthquakeEffectDefinition>& definition, double amplitude,
                       double duration, double frequency) override;
};
