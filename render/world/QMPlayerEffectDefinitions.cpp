// Making the player effects' instances.
#include "render/world/QMPlayerEffectDefinitions.h"

#include "render/world/WorldViewerServices.h"
#include "world/definitions/IQMEffect.h"

std::shared_ptr<IQMEffect>
QMPlayerEffectDefinition::CreateInstanceFor(const std::shared_ptr<IQMObject>& owner)
{
    // The visual effects make the bare instance of the kind (the fade-to-death instance comes
    // with the fade's first curve preset) and the definition initialises it.
    std::shared_ptr<IQMEffect> instance = GetService<IWorldViewerEffects>().MakeEffectInstance(GetTypeId());
    if (instance == nullptr)
    {
        return nullptr;
    }
    instance->Initialise(owner, shared_from_this());
    return instance;
}
