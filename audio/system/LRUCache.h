// The interface through which a cache owner reads the sample cache's figures and evicts the
// file that has been idle longest; the sound system implements it.
#pragma once

#include <cstdint>

class LRUCache
{
public:
    struct Stats
    {
        int32_t totalBytes = 0;  // in use and cached
        int32_t bytesInUse = 0;  // loaded files that a sound or a load uses
        int32_t bytesCached = 0; // loaded files that nothing uses
        uint32_t oldestStamp = 0;
        int32_t playsFound = 0;  // plays that found their file loaded or loading
        int32_t playsLoaded = 0; // plays that had to start a load
    };

    virtual void SetTimeStamp(uint32_t stamp) = 0;
    virtual void GetStats(Stats& out) = 0;
    // Frees the oldest idle file; its size, and the stamp of the next oldest (the current stamp
    // when none is left).
    virtual void EvictOldest(int32_t& size, uint32_t& nextStamp) = 0;

protected:
    // The cache is never deleted through this interface.
    ~LRUCache() = default;
};
