// The sound-region loader thread, "IHM-SoundRegion" (thread id 1): it parses the zone file the
// main thread asks for into the region buffer that is not current. The loader lock guards only the
// request, the path and the idle flag; the buffer is filled outside it, and the main thread touches
// it again only after it saw the loader idle.
#pragma once

#include "core/threads/CorvThread.h"

#include <string>
#include <vector>

class SoundRegion;

namespace CorvAudio
{

class ZoneDatLoadingThread final : public CorvThread
{
public:
    static constexpr const char* kName = "IHM-SoundRegion";

    ZoneDatLoadingThread(uint32_t id, int32_t mode);
    ~ZoneDatLoadingThread() override;

    // Parses a requested zone, if any; never ends the thread.
    bool Run() override;

    // Main thread: hands the loader a buffer to fill from the file (the loader must be idle).
    static void RequestLoad(std::vector<SoundRegion>* target, const std::string& path);
    // Whether no load is requested or in progress, read under the loader lock.
    static bool IsIdle();
    // Drops a load that no loader will run (the loader was stopped before it).
    static void CancelLoad();
};

} // namespace CorvAudio
