// The installed effect playback.
#include "world/definitions/EffectPlayback.h"

#include <atomic>

namespace
{
std::atomic<IQMEffectPlayback*> s_playback{nullptr};
}

void SetEffectPlayback(IQMEffectPlayback* playback)
{
    s_playback.store(playback);
}

IQMEffectPlayback* GetEffectPlayback()
{
    return s_playback.load();
}
