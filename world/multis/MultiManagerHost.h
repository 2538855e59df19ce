// What the multi manager needs of the application shell: the shard-change event subscription,
// the user folder that holds the disk caches, and the current shard name. The shell installs
// its side (ServiceSlot); until then no event arrives, no folder is known (so no cache opens) and
// the shard name is the login manager's.
#pragma once

#include "core/static/ServiceSlot.h"

#include <string>

class BaseProcessorObj;

class IMultiManagerHost
{
public:
    virtual ~IMultiManagerHost() = default;
    // Subscribes the handler to event 0x30003 under the owner key (at most once per owner).
    virtual void AddShardChangeHandler(const void* /*owner*/, BaseProcessorObj* /*handler*/) {}
    virtual void RemoveShardChangeHandler(const void* /*owner*/) {}
    // The user folder of the disk caches (folder 6); empty when unknown.
    virtual std::string GetCacheFolder() { return {}; }
    virtual std::string GetCurrentShardName();
};
