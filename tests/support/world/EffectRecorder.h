// A test effect definition that writes its tag into a shared log when played and can refuse.
#pragma once

#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/IQMEffectDefinition.h"

#include <memory>
#include <string>
#include <vector>

class RecordingEffect final : public IQMEffectDefinition
{
public:
    RecordingEffect(std::shared_ptr<std::vector<std::string>> log, std::string tag, bool refuses = false)
        : m_log(std::move(log)), m_tag(std::move(tag)), m_refuses(refuses)
    {
    }
    bool Apply(IQMObject* /*object*/) override
    {
        m_log->push_back(m_tag);
        return !m_refuses;
    }
    bool CreateInstance(IQMObject* /*object*/, std::shared_ptr<IQMEffect>& effect) override
    {
        effect.reset();
        return false;
    }
    int32_t GetType() const override { return 1; }

private:
    std::shared_ptr<std::vector<std::string>> m_log;
    std::string m_tag;
    bool m_refuses;
};

inline std::shared_ptr<BinaryQMEffectDefinitionCollection>
MakeRecordingEffects(const std::shared_ptr<std::vector<std::string>>& log,
                     const std::vector<std::string>& tags, bool refuses = false)
{
    auto collection = std::make_shared<BinaryQMEffectDefinitionCollection>();
    for (const std::string& tag : tags)
        collection->Append(std::make_shared<RecordingEffect>(log, tag, refuses));
    return collection;
}
