// The region loader thread's step and the loader lock with the state it guards.
#include "audio/regions/ZoneDatLoadingThread.h"

#include "audio/regions/RegionFile.h"
#include "audio/regions/SoundRegion.h"
#include "core/threads/CriticalSection.h"

#include <cstring>

namespace CorvAudio
{
namespace
{

// The loader state both threads share; the lock is taken for a few statements at a time only.
struct LoaderState
{
    CriticalSection lock;
    std::vector<SoundRegion>* request = nullptr;
    std::string path;
    bool idle = true;
};

LoaderState& Loader()
{
    static LoaderState state;
    return state;
}

} // namespace

ZoneDatLoadingThread::ZoneDatLoadingThread(uint32_t id, int32_t mode) : CorvThread(id, kName, mode) {}

ZoneDatLoadingThread::~ZoneDatLoadingThread() = default;

void ZoneDatLoadingThread::RequestLoad(std::vector<SoundRegion>* target, const std::string& path)
{
    LoaderState& state = Loader();
    CorvScopeThreadLock lock(&state.lock);
    state.idle = false;
    state.request = target;
    state.path = path;
}

bool ZoneDatLoadingThread::IsIdle()
{
    LoaderState& state = Loader();
    CorvScopeThreadLock lock(&state.lock);
    return state.idle;
}

void ZoneDatLoadingThread::CancelLoad()
{
    LoaderState& state = Loader();
    CorvScopeThreadLock lock(&state.lock);
    state.request = nullptr;
    state.idle = true;
}

bool ZoneDatLoadingThread::Run()
{
    LoaderState& state = Loader();
    std::vector<SoundRegion>* target = nullptr;
    char path[256] = {};
    {
        CorvScopeThreadLock lock(&state.lock);
        if (state.request == nullptr)
        {
            return false;
        }
        target = state.request;
        target->clear();
        std::strncpy(path, state.path.c_str(), sizeof(path) - 1);
    }
    ParseRegionFile(path, RegionFileKind::kZone, *target);
    {
        CorvScopeThreadLock lock(&state.lock);
        state.request = nullptr;
        state.idle = true;
    }
    Pause(); // the work event is reset and the thread marked idle
    return false;
}

} // namespace CorvAudio
