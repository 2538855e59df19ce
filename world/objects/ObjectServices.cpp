// The shorthands over the world-object model's services.
#include "world/objects/ObjectServices.h"

#include "world/objects/IQMObject.h"

#include <cstdarg>
#include <cstdio>

std::shared_ptr<IQMObject> FindWorldObject(uint64_t id)
{
    IObjectDirectory* objects = ServiceSlot<IObjectDirectory>::GetInstalled();
    return objects != nullptr ? objects->FindObject(id) : nullptr;
}

std::shared_ptr<IQMObject> GetWorldPlayer()
{
    IObjectDirectory* objects = ServiceSlot<IObjectDirectory>::GetInstalled();
    return objects != nullptr ? objects->GetPlayer() : nullptr;
}

uint64_t GetWorldPlayerId()
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    return player != nullptr ? player->GetId() : 0;
}

std::shared_ptr<const IQMObjectDefinition> FindObjectDefinition(uint32_t type)
{
    IObjectDirectory* objects = ServiceSlot<IObjectDirectory>::GetInstalled();
    return objects != nullptr ? objects->GetObjectDefinition(type) : nullptr;
}

bool IsFlyingAnimationEnabled()
{
    IShellAccess* shell = ServiceSlot<IShellAccess>::GetInstalled();
    return shell != nullptr && shell->IsFlyingAnimationEnabled();
}

void WorldDebugPrintf(const char* format, ...)
{
    IShellAccess* shell = ServiceSlot<IShellAccess>::GetInstalled();
    if (shell == nullptr)
    {
        return;
    }
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    shell->DebugPrint(text);
}
