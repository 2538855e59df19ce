// The sound-region manager: the zone hand-over with the loader thread, the per-frame update of the
// regions, the dynamic regions, the stream registry and the filter query of the samples.
#include "audio/regions/SoundRegionManager.h"

#include "audio/catalogue/AudioSystem.h"
#include "audio/filters/Filter.h"
#include "audio/regions/RegionFile.h"
#include "audio/regions/SoundRegion.h"
#include "audio/regions/ZoneDatLoadingThread.h"
#include "audio/system/Sound.h"
#include "audio/system/SoundSystem.h"
#include "core/threads/ThreadManager.h"

#include <algorithm>
#include <thread>

using CorvAudio::ZoneDatLoadingThread;

namespace
{
// The history's longest type fade covers every time the regions list.
void RaiseLongestTypeFade(const std::vector<SoundRegion>& regions)
{
    for (const SoundRegion& region : regions)
    {
        for (const auto& [type, seconds] : region.fadeOnSoundTypes)
        {
            LongestTypeFade() = std::max(LongestTypeFade(), seconds);
        }
    }
}
} // namespace

SoundRegionManager::SoundRegionManager()
{
    SetInstance(this);
    m_bufferA.reserve(kReservedRegions);
    m_bufferB.reserve(kReservedRegions);
    if (thread_monitor::ThreadManager* threads = thread_monitor::ThreadManager::Get())
    {
        threads->AddThread(new ZoneDatLoadingThread(kLoaderThreadId, threads->GetThreadCreationMode()));
    }
    else
    {
        m_ownLoader = std::make_unique<ZoneDatLoadingThread>(kLoaderThreadId, 0);
    }
    Reset();
}

SoundRegionManager::~SoundRegionManager()
{
    Reset();
    if (m_ownLoader == nullptr)
    {
        if (thread_monitor::ThreadManager* threads = thread_monitor::ThreadManager::Get())
        {
            threads->RemoveThread(kLoaderThreadId);
        }
    }
    m_ownLoader.reset();
    // No loader runs any more: a load still asked for would fill a buffer that goes now.
    ZoneDatLoadingThread::CancelLoad();
    if (GetInstance() == this)
    {
        SetInstance(nullptr);
    }
}

bool SoundRegionManager::IsSoundSystemStarted()
{
    const CorvAudio::SoundSystem* sounds = CorvAudio::SoundSystem::GetInstance();
    return sounds != nullptr && sounds->IsStarted();
}

CorvAudio::ZoneDatLoadingThread* SoundRegionManager::GetLoader()
{
    if (m_ownLoader != nullptr)
    {
        return m_ownLoader.get();
    }
    thread_monitor::ThreadManager* threads = thread_monitor::ThreadManager::Get();
    return threads != nullptr ? static_cast<ZoneDatLoadingThread*>(threads->FindThread(kLoaderThreadId))
                              : nullptr;
}

void SoundRegionManager::WaitForLoaderIdle()
{
    while (!ZoneDatLoadingThread::IsIdle())
    {
        CorvAudio::ZoneDatLoadingThread* loader = GetLoader();
        if (loader == nullptr)
        {
            return; // nobody would ever finish the parse
        }
        if (!loader->IsThreadedMode())
        {
            // A loader on the main thread runs only in the frame's pass: run the parse here.
            loader->Run();
        }
        else
        {
            std::this_thread::yield();
        }
    }
}

void SoundRegionManager::Reset()
{
    if (!IsSoundSystemStarted())
    {
        return;
    }
    ClearSoundTypeHistory();
    WaitForLoaderIdle();
    for (auto& [buffer, zone] : {std::pair{&m_bufferA, m_zoneInA}, std::pair{&m_bufferB, m_zoneInB}})
    {
        auto counters = m_startCounters.find(zone);
        for (auto it = buffer->begin(); it != buffer->end();)
        {
            if (it->dynamicNumber != -1)
            {
                ++it;
                continue;
            }
            if (counters != m_startCounters.end() && it->recurrence > 0 && it->startCount > 0)
            {
                counters->second[it->number] = it->startCount;
            }
            it->Stop();
            it = buffer->erase(it);
        }
    }
    SwitchFiltersOff();
    m_current = nullptr;
    m_requestedZone = -1;
    m_loadingZone = -1;
    m_zoneInA = -1;
    m_zoneInB = -1;
    m_currentZone = -1;
    m_nextBufferIsA = true;
    m_forceIndoors = false;
    m_forceOutdoors = false;
}

void SoundRegionManager::RequestZone(int32_t zone, const char* path)
{
    if (!IsSoundSystemStarted())
    {
        return;
    }
    m_zonePath = path != nullptr ? path : "";
    m_requestedZone = zone;
}

void SoundRegionManager::SetListener(float x, float y, float z, bool indoors)
{
    m_listenerX = x;
    m_listenerY = y;
    m_listenerZ = z;
    m_listenerIndoors = indoors;
}

void SoundRegionManager::SwitchFiltersOff()
{
    if (CorvAudio::SoundSystem* sounds = CorvAudio::SoundSystem::GetInstance())
    {
        sounds->RefreshFilters();
    }
}

void SoundRegionManager::BecomeCurrent(std::vector<SoundRegion>& buffer)
{
    m_current = &buffer;
    m_currentZone = m_requestedZone;
    SwitchFiltersOff();
}

void SoundRegionManager::HandleZone(float timeOfDaySeconds)
{
    if (m_requestedZone == m_currentZone)
    {
        return;
    }
    const bool idle = ZoneDatLoadingThread::IsIdle();
    if (m_requestedZone == m_loadingZone && idle)
    {
        std::vector<SoundRegion>& loaded = m_nextBufferIsA ? m_bufferA : m_bufferB;
        (m_nextBufferIsA ? m_zoneInA : m_zoneInB) = m_requestedZone;
        m_nextBufferIsA = !m_nextBufferIsA;
        m_loadingZone = -1;
        BecomeCurrent(loaded);
        RaiseLongestTypeFade(loaded);
        std::unordered_map<int32_t, int32_t>& counters = m_startCounters[m_currentZone];
        for (SoundRegion& region : loaded)
        {
            for (RegionSound& sound : region.sounds)
            {
                if (!sound.name.empty())
                {
                    sound.handle = CorvAudio::AudioSystem::LookupNameOfInstance(sound.name.c_str());
                }
                SoundRegion::DrawSound(sound);
            }
            auto count = counters.find(region.number);
            if (count != counters.end())
            {
                region.startCount = count->second;
            }
        }
        return;
    }
    if (m_requestedZone == m_zoneInA || m_requestedZone == m_zoneInB)
    {
        if (m_current != nullptr)
        {
            for (SoundRegion& region : *m_current)
            {
                region.Update(timeOfDaySeconds, m_listenerX, m_listenerY, m_listenerZ, m_listenerIndoors);
            }
        }
        const bool toA = m_requestedZone == m_zoneInA;
        m_nextBufferIsA = !toA;
        BecomeCurrent(toA ? m_bufferA : m_bufferB);
        return;
    }
    if (!idle)
    {
        return;
    }
    m_loadingZone = m_requestedZone;
    std::vector<SoundRegion>* target = m_nextBufferIsA ? &m_bufferA : &m_bufferB;
    (m_nextBufferIsA ? m_zoneInA : m_zoneInB) = -1;
    if (target == m_current)
    {
        m_current = nullptr; // never drive a buffer the loader fills
    }
    ZoneDatLoadingThread::RequestLoad(target, m_zonePath);
    ++m_loadsStarted;
    if (CorvAudio::ZoneDatLoadingThread* loader = GetLoader())
    {
        loader->Resume(); // the work event
    }
}

void SoundRegionManager::Update(float timeOfDaySeconds)
{
    if (!IsSoundSystemStarted())
    {
        return;
    }
    HandleZone(timeOfDaySeconds);
    if (m_current != nullptr)
    {
        for (SoundRegion& region : *m_current)
        {
            region.Update(timeOfDaySeconds, m_listenerX, m_listenerY, m_listenerZ, m_listenerIndoors);
        }
    }
    for (SoundRegion& region : m_dynamicInstances)
    {
        region.Update(timeOfDaySeconds, m_listenerX, m_listenerY, m_listenerZ, m_listenerIndoors);
    }
    if (m_ownLoader != nullptr)
    {
        m_ownLoader->Update(); // the frame's pass of a loader without a thread manager
    }
}

void SoundRegionManager::LoadDynamicRegions(const char* path)
{
    if (!IsSoundSystemStarted())
    {
        return;
    }
    const size_t before = m_dynamicTemplates.size();
    CorvAudio::ParseRegionFile(path, CorvAudio::RegionFileKind::kDynamic, m_dynamicTemplates);
    RaiseLongestTypeFade(std::vector<SoundRegion>(
        m_dynamicTemplates.begin() + static_cast<std::ptrdiff_t>(before), m_dynamicTemplates.end()));
}

void SoundRegionManager::PlaceDynamicRegion(int32_t modelId, float x, float y, float z)
{
    for (const SoundRegion& dynamicTemplate : m_dynamicTemplates)
    {
        const auto binding = dynamicTemplate.modelBindings.find(modelId);
        if (binding == dynamicTemplate.modelBindings.end())
        {
            continue;
        }
        RegionShape sphere;
        sphere.type = RegionShape::kPositionalSphere;
        sphere.x = x;
        sphere.y = y;
        sphere.z = z;
        sphere.radius = binding->second;
        sphere.radiusSq = binding->second * binding->second;
        bool added = false;
        for (SoundRegion& instance : m_dynamicInstances)
        {
            if (instance.dynamicNumber == dynamicTemplate.dynamicNumber)
            {
                instance.AddShape(sphere);
                added = true;
            }
        }
        if (!added)
        {
            m_dynamicInstances.push_back(dynamicTemplate);
            SoundRegion& instance = m_dynamicInstances.back();
            instance.number = static_cast<int32_t>(m_dynamicInstances.size()) - 1;
            instance.AddShape(sphere);
        }
    }
}

void SoundRegionManager::RemoveDynamicRegion(int32_t modelId, float x, float y, float z)
{
    for (auto it = m_dynamicInstances.begin(); it != m_dynamicInstances.end();)
    {
        SoundRegion& instance = *it;
        const auto binding = instance.modelBindings.find(modelId);
        bool removed = false;
        if (binding != instance.modelBindings.end())
        {
            const auto shape =
                std::find_if(instance.shapes.begin(), instance.shapes.end(),
                             [&](const RegionShape& s)
                             { return s.x == x && s.y == y && s.z == z && s.radius == binding->second; });
            if (shape != instance.shapes.end())
            {
                instance.shapes.erase(shape);
                removed = true;
                for (size_t i = 0; i < instance.shapes.size(); ++i)
                {
                    instance.shapes[i].index = static_cast<int32_t>(i);
                }
                instance.shapeCount = static_cast<int32_t>(instance.shapes.size());
            }
        }
        if (removed && instance.shapes.empty())
        {
            instance.Stop();
            it = m_dynamicInstances.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void SoundRegionManager::CollectRegionFilters(float x, float y, float z, bool regionFlag,
                                              std::list<FilterEntry>& out)
{
    if (m_current != nullptr)
    {
        for (const SoundRegion& region : *m_current)
        {
            region.CollectFilters(x, y, z, regionFlag, out);
        }
    }
    for (const SoundRegion& region : m_dynamicInstances)
    {
        region.CollectFilters(x, y, z, regionFlag, out);
    }
}

bool SoundRegionManager::IsStreamPlaying(int32_t key)
{
    const auto it = m_streams.find(key);
    if (it == m_streams.end())
    {
        return false;
    }
    if (it->second != nullptr && it->second->GetPlayCount() == m_streamPlays[key] && it->second->IsPlaying())
    {
        return true;
    }
    m_streams.erase(it);
    m_streamPlays.erase(key);
    return false;
}

void SoundRegionManager::RegisterStream(int32_t key, CorvAudio::Sound* sound)
{
    if (sound != nullptr && m_streams.emplace(key, sound).second)
    {
        m_streamPlays[key] = sound->GetPlayCount();
    }
}

SoundRegion* SoundRegionManager::FindRegion(int32_t number)
{
    if (number < 0 || m_current == nullptr)
    {
        return nullptr;
    }
    for (SoundRegion& region : *m_current)
    {
        if (region.number == number)
        {
            return &region;
        }
    }
    return nullptr;
}

void SoundRegionManager::ResetHistory()
{
    m_startCounters.clear();
    ClearSoundTypeHistory();
}
