// Effect definition reader. No effect factory is registered yet, so every kind fails.
#include "world/definitions/EffectDefinitionReader.h"

#include "files/assets/Blob.h"
#include "world/definitions/IQMEffectDefinition.h"

std::shared_ptr<IQMEffectDefinition> ReadEffectDefinition(const std::shared_ptr<Blob>& block, uint32_t& cursor,
                                                          bool& ok)
{
    if (!block)
    {
        ok = false;
        return {};
    }
    uint32_t kind = 0;
    if (!ReadBlobValue(*block, cursor, kind, ok))
        return {};
    ok = false;
    return {};
}
