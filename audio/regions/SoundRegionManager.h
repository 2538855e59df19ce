// The owner of the sound regions, created by the audio set-up after the filter manager: two region
// buffers (the current zone's and one more), the loader thread that parses a requested zone's file
// into the buffer that is not current, the swap once the parse is done, the dynamic regions placed
// where their models are, the start counters kept across zones, the registry of streamed region
// sounds, and the filters of the regions at a sample's position. Everything but the parse runs on
// the main thread; nothing in the client requests a zone yet, so the loader idles.
#pragma once

#include "core/static/CSingleton.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FilterEntry;
class SoundRegion;

namespace CorvAudio
{
class Sound;
class ZoneDatLoadingThread;
} // namespace CorvAudio

class SoundRegionManager : public CSingleton<SoundRegionManager>
{
public:
    static constexpr uint32_t kLoaderThreadId = 1;
    static constexpr size_t kReservedRegions = 120;

    SoundRegionManager();
    ~SoundRegionManager();
    SoundRegionManager(const SoundRegionManager&) = delete;
    SoundRegionManager& operator=(const SoundRegionManager&) = delete;

    // Waits for a parse in progress (or, with a loader on the main thread, runs it), keeps the
    // start counts of recurring regions, stops and drops every zone region and forgets the zones.
    void Reset();
    // While the sound system is started: the zone whose file the later updates load.
    void RequestZone(int32_t zone, const char* path);
    void SetListener(float x, float y, float z, bool indoors);
    void SetForceIndoors(bool on) { m_forceIndoors = on; }
    void SetForceOutdoors(bool on) { m_forceOutdoors = on; }
    bool GetForceIndoors() const { return m_forceIndoors; }
    bool GetForceOutdoors() const { return m_forceOutdoors; }
    // The per-frame step: the zone hand-over, then every current region and dynamic instance.
    void Update(float timeOfDaySeconds);
    // Reads the templates of a dynamic region file on the calling thread.
    void LoadDynamicRegions(const char* path);
    // A sphere of each template bound to the model at the point (one instance per template).
    void PlaceDynamicRegion(int32_t modelId, float x, float y, float z);
    void RemoveDynamicRegion(int32_t modelId, float x, float y, float z);
    void CollectRegionFilters(float x, float y, float z, bool regionFlag, std::list<FilterEntry>& out);
    // True while the stream registered under the key plays; a stream that stopped is forgotten.
    bool IsStreamPlaying(int32_t key);
    void RegisterStream(int32_t key, CorvAudio::Sound* sound);
    SoundRegion* FindRegion(int32_t number);
    // Forgets the start counters and the sound-type history.
    void ResetHistory();

    int32_t GetRequestedZone() const { return m_requestedZone; }
    int32_t GetLoadingZone() const { return m_loadingZone; }
    int32_t GetCurrentZone() const { return m_currentZone; }
    int32_t GetZoneInA() const { return m_zoneInA; }
    int32_t GetZoneInB() const { return m_zoneInB; }
    // Loads handed to the loader since construction.
    int32_t GetLoadsStarted() const { return m_loadsStarted; }
    // The regions the update drives; null before the first zone.
    const std::vector<SoundRegion>* GetCurrentRegions() const { return m_current; }
    std::vector<SoundRegion>& GetDynamicInstances() { return m_dynamicInstances; }
    const std::vector<SoundRegion>& GetDynamicTemplates() const { return m_dynamicTemplates; }
    // The loader: registered with the thread manager, or run here on the main thread when no
    // thread manager exists.
    CorvAudio::ZoneDatLoadingThread* GetLoader();

private:
    static bool IsSoundSystemStarted();
    void HandleZone(float timeOfDaySeconds);
    // The current buffer changed: filters off, names resolved, start counts restored.
    void BecomeCurrent(std::vector<SoundRegion>& buffer);
    void SwitchFiltersOff();
    void WaitForLoaderIdle();

    float m_listenerX = 0.0f;
    float m_listenerY = 0.0f;
    float m_listenerZ = 0.0f;
    bool m_listenerIndoors = false;
    std::vector<SoundRegion> m_bufferA;
    std::vector<SoundRegion> m_bufferB;
    std::vector<SoundRegion>* m_current = nullptr;
    std::vector<SoundRegion> m_dynamicInstances;
    std::vector<SoundRegion> m_dynamicTemplates;
    std::unordered_map<int32_t, std::unordered_map<int32_t, int32_t>> m_startCounters;
    std::unordered_map<int32_t, CorvAudio::Sound*> m_streams;
    std::unordered_map<int32_t, uint32_t> m_streamPlays;
    int32_t m_requestedZone = -1;
    int32_t m_loadingZone = -1;
    int32_t m_zoneInA = -1;
    int32_t m_zoneInB = -1;
    int32_t m_currentZone = -1;
    std::string m_zonePath;
    bool m_nextBufferIsA = true;
    bool m_forceOutdoors = false;
    bool m_forceIndoors = false;
    int32_t m_loadsStarted = 0;
    // Set when no thread manager took the loader: it runs at the end of each update.
    std::unique_ptr<CorvAudio::ZoneDatLoadingThread> m_ownLoader;
};
