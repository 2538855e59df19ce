// The effect definition readers: dispatch by kind through the factory registry, and the lists,
// maps and collections that hold nested records.
#include "world/definitions/EffectDefinitionReader.h"

#include "files/assets/Blob.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/EffectFactoryRegistry.h"
#include "world/definitions/QMGenericEffectFactory.h"

namespace
{
thread_local uint32_t t_nesting = 0;

class NestingGuard
{
public:
    NestingGuard() { ++t_nesting; }
    ~NestingGuard() { --t_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};
} // namespace

std::shared_ptr<IQMEffectDefinition> ReadEffectDefinition(const std::shared_ptr<Blob>& block,
                                                          uint32_t& cursor, bool& ok)
{
    if (!block)
    {
        ok = false;
        return {};
    }
    uint32_t kind = 0;
    if (!ReadBlobValue(*block, cursor, kind, ok))
        return {};
    if (t_nesting >= kMaxEffectNesting)
    {
        ok = false;
        return {};
    }
    QMGenericEffectFactory* factory = EffectFactoryRegistry::Get().FindReader(kind);
    if (factory == nullptr)
    {
        ok = false;
        return {};
    }
    NestingGuard guard;
    std::shared_ptr<IQMEffectDefinition> definition;
    factory->Read(definition, block, cursor, ok);
    return definition;
}

void ReadEffectDefinitionList(QMEffectDefinitionList& list, const std::shared_ptr<Blob>& block,
                              uint32_t& cursor, bool& ok)
{
    if (!block)
    {
        ok = false;
        return;
    }
    uint32_t count = 0;
    ReadBlobValue(*block, cursor, count, ok);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t before = cursor;
        std::shared_ptr<IQMEffectDefinition> definition = ReadEffectDefinition(block, cursor, ok);
        if (cursor == before)
            break;
        if (definition)
            list.push_back(std::move(definition));
    }
}

void ReadEffectDefinitionMap(QMEffectDefinitionMap& map, const std::shared_ptr<Blob>& block, uint32_t& cursor,
                             bool& ok)
{
    if (!block)
    {
        ok = false;
        return;
    }
    uint32_t count = 0;
    ReadBlobValue(*block, cursor, count, ok);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t before = cursor;
        uint32_t key = 0;
        const bool haveKey = ReadBlobValue(*block, cursor, key, ok);
        QMEffectDefinitionList list;
        ReadEffectDefinitionList(list, block, cursor, ok);
        if (!haveKey || cursor == before)
            break;
        map[key] = std::move(list);
    }
}

std::shared_ptr<BinaryQMEffectDefinitionCollection>
ReadEffectDefinitionCollection(const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok)
{
    auto collection = std::make_shared<BinaryQMEffectDefinitionCollection>();
    if (!block)
    {
        ok = false;
        return collection;
    }
    uint32_t count = 0;
    ReadBlobValue(*block, cursor, count, ok);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t before = cursor;
        std::shared_ptr<IQMEffectDefinition> definition = ReadEffectDefinition(block, cursor, ok);
        if (cursor == before)
            break;
        collection->Append(std::move(definition));
    }
    return collection;
}
