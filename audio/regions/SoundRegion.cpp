// A sound region's update (shapes, indoor state, filters, the starts, slides and fades of its
// sounds, the sound-type history) and its filters at a sample's position.
#include "audio/regions/SoundRegion.h"

#include "audio/catalogue/AudioSystem.h"
#include "audio/filters/Filter.h"
#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/Sound.h"
#include "audio/system/SoundSystem.h"
#include "audio/system/VolumeRamp.h"
#include "core/threads/MersenneTwister.h"

#include <algorithm>
#include <cmath>

namespace
{

using CorvAudio::AudioSystem;
using CorvAudio::Sound;

// An instance whose shape holds the listener again rises back over this many seconds.
constexpr float kReturnFadeSeconds = 5.0f;

float DrawRegionRange(float minimum, float range)
{
    return range == 0.0f ? minimum : minimum + range * static_cast<float>(GetRandom().RandExc());
}

bool InRegionWindow(int32_t from, int32_t to, int32_t hhmm)
{
    if (from == 0)
    {
        return true;
    }
    if (from < to)
    {
        return from <= hhmm && hhmm <= to;
    }
    return hhmm >= from || hhmm <= to;
}

// The time of day (seconds) as hours x 100 + whole minutes, as the time windows read it.
int32_t RegionClockTime(float timeOfDay)
{
    const int32_t hours = static_cast<int32_t>(timeOfDay / 3600.0f);
    const int32_t minutes = static_cast<int32_t>((timeOfDay - static_cast<float>(hours) * 3600.0f) / 60.0f);
    return hours * 100 + minutes;
}

SoundRegionManager* RegionManager()
{
    return SoundRegionManager::GetInstance();
}

FilterManager* RegionFilters()
{
    return FilterManager::GetInstance();
}

// A known filter that is not a room filter.
Filter* RegionPlainFilter(uint32_t id)
{
    FilterManager* filters = RegionFilters();
    Filter* filter = filters != nullptr ? filters->FindFilter(id) : nullptr;
    return filter != nullptr && !filter->IsRoomFilter() ? filter : nullptr;
}

} // namespace

std::map<int32_t, int32_t>& ActiveSoundTypes()
{
    static std::map<int32_t, int32_t> types;
    return types;
}

std::map<int32_t, uint32_t>& StoppedSoundTypes()
{
    static std::map<int32_t, uint32_t> types;
    return types;
}

int32_t& LongestTypeFade()
{
    static int32_t seconds = 0;
    return seconds;
}

void ClearSoundTypeHistory()
{
    ActiveSoundTypes().clear();
    StoppedSoundTypes().clear();
    LongestTypeFade() = 0;
}

float RegionShape::TieValue() const
{
    return IsSphere() ? radius : std::cos(effectiveAngle);
}

bool RegionShape::Contains(float px, float py, float pz) const
{
    if (IsSphere())
    {
        const float dx = x - px;
        const float dy = y - py;
        const float dz = z - pz;
        return dx * dx + dy * dy + dz * dz <= radiusSq;
    }
    const float dx = x - px;
    const float dy = y - py;
    const float dz = z + pz;
    const float c = std::cos(effectiveAngle);
    const float s = std::sin(effectiveAngle);
    const float u = (c * dx - s * dy) / (sizeX * 0.5f);
    const float v = (s * dx + c * dy) / (sizeY * 0.5f);
    const float w = dz / (sizeZ * 0.5f);
    const auto within = [](float value) { return value >= -1.0f && value <= 1.0f; };
    return within(u) && within(v) && within(w);
}

void SoundRegion::DrawSound(RegionSound& sound)
{
    sound.volume = DrawRegionRange(sound.volumeMin, sound.volumeRange);
    sound.nextInterval = DrawRegionRange(sound.intervalMin, sound.intervalRange);
    sound.lastTrigger = CorvAudio::AudioTimeMs();
}

void SoundRegion::AddSound(RegionSound sound, bool draw)
{
    const float low = std::clamp(sound.volumeMin, 0.0f, 1.0f);
    const float high = std::clamp(sound.volumeMin + sound.volumeRange, 0.0f, 1.0f);
    sound.volumeMin = low;
    sound.volumeRange = high - low;
    sound.timeFrom = std::clamp(sound.timeFrom, 0, 2400);
    sound.timeTo = std::clamp(sound.timeTo, 0, 2400);
    if (draw)
    {
        DrawSound(sound);
    }
    sound.index = soundCount;
    sound.enabled = true;
    sounds.push_back(std::move(sound));
    ++soundCount;
}

void SoundRegion::AddShape(RegionShape shape)
{
    shape.index = shapeCount;
    shapes.push_back(shape);
    ++shapeCount;
}

bool SoundRegion::IsPlaying(const RegionSoundSlot& slot)
{
    return slot.sound != nullptr && slot.sound->GetPlayCount() == slot.playSequence &&
           slot.sound->IsPlaying();
}

bool SoundRegion::IsFadingToZero(const RegionSoundSlot& slot)
{
    const Sound& sound = *slot.sound;
    return (sound.IsFadingOut() || sound.IsFadingIn()) && sound.GetRamp().to == 0.0f;
}

void SoundRegion::FreeSlot(RegionSoundSlot& slot)
{
    if (slot.attached)
    {
        auto it = instancesPerShape.find(slot.shape);
        if (it != instancesPerShape.end() && --it->second <= 0)
        {
            instancesPerShape.erase(it);
        }
    }
    slot = RegionSoundSlot{};
}

bool SoundRegion::ShapeContainsListener(int32_t shape) const
{
    return std::any_of(containingShapes.begin(), containingShapes.end(),
                       [shape](const ContainingShape& c) { return c.shape == shape; });
}

bool SoundRegion::IsOwnFilter(uint32_t id) const
{
    return std::find(indoorFilters.begin(), indoorFilters.end(), id) != indoorFilters.end() ||
           std::find(outdoorFilters.begin(), outdoorFilters.end(), id) != outdoorFilters.end();
}

void SoundRegion::SetFiltersOn(Sound& sound) const
{
    for (const auto& [list, on] :
         {std::pair{&indoorFilters, indoorFiltersOn}, std::pair{&outdoorFilters, outdoorFiltersOn}})
    {
        for (const uint32_t id : *list)
        {
            if (RegionPlainFilter(id) != nullptr)
            {
                sound.SetFilterEnabled(id, on);
            }
        }
    }
}

void SoundRegion::SwitchFiltersOff()
{
    FilterManager* filters = RegionFilters();
    if (filters != nullptr && filters->CurrentRoomFilter() != nullptr &&
        IsOwnFilter(filters->CurrentRoomFilter()->GetId()))
    {
        filters->ClearRoomFilter();
    }
    for (RegionSound& sound : sounds)
    {
        for (RegionSoundSlot& slot : sound.slots)
        {
            if (!IsPlaying(slot))
            {
                continue;
            }
            for (const std::vector<uint32_t>* list : {&indoorFilters, &outdoorFilters})
            {
                for (const uint32_t id : *list)
                {
                    slot.sound->DisableFilter(id);
                }
            }
        }
    }
    indoorFiltersOn = false;
    outdoorFiltersOn = false;
}

void SoundRegion::SwitchFiltersOn(bool indoor)
{
    (indoor ? indoorFiltersOn : outdoorFiltersOn) = true;
    FilterManager* filters = RegionFilters();
    if (filters != nullptr)
    {
        for (const uint32_t id : indoor ? indoorFilters : outdoorFilters)
        {
            const Filter* filter = filters->FindFilter(id);
            if (filter != nullptr && filter->IsRoomFilter())
            {
                filters->SelectRoomFilter(id);
            }
        }
    }
    for (RegionSound& sound : sounds)
    {
        for (RegionSoundSlot& slot : sound.slots)
        {
            if (IsPlaying(slot))
            {
                SetFiltersOn(*slot.sound);
            }
        }
    }
}

bool SoundRegion::StartInstance(RegionSound& sound, RegionSoundSlot& slot, const RegionShape* shape,
                                bool positional, bool fadeFromZero, int32_t fadeInSeconds, bool& started)
{
    CorvAudio::SoundSystem* system = CorvAudio::SoundSystem::GetInstance();
    const int32_t kind = AudioSystem::GetHandleTypeOfInstance(sound.handle) != 0 ? 1 : 0;
    Sound* reserved = system != nullptr ? system->ReserveSound(kind) : nullptr;
    if (reserved == nullptr)
    {
        return false;
    }
    SetFiltersOn(*reserved);
    reserved->SetStartedByRegion(true);
    sound.volume = DrawRegionRange(sound.volumeMin, sound.volumeRange);
    const float startVolume = fadeFromZero ? 0.0f : sound.volume;
    Sound* playing =
        positional && shape != nullptr
            ? AudioSystem::PlayForRegionAt(reserved, sound.handle, startVolume, shape->x, shape->y, shape->z)
            : AudioSystem::PlayForRegion(reserved, sound.handle, startVolume);
    if (playing == nullptr)
    {
        reserved->SetReserved(false);
        slot = RegionSoundSlot{};
        return true;
    }
    if (fadeFromZero)
    {
        playing->FadeTo(sound.volume, static_cast<float>(fadeInSeconds), false);
    }
    slot.sound = playing;
    slot.playSequence = playing->GetPlayCount();
    slot.fadedIn = true;
    slot.attached = shape != nullptr;
    slot.shape = shape != nullptr ? shape->index : -1;
    if (shape != nullptr)
    {
        ++instancesPerShape[shape->index];
    }
    if (playing->GetKind() == CorvAudio::kStreamKind && !allowMultipleStreams && RegionManager() != nullptr)
    {
        RegionManager()->RegisterStream(sound.streamKey, playing);
    }
    ++startCount;
    started = true;
    return true;
}

void SoundRegion::Update(float timeOfDay, float listenerX, float listenerY, float listenerZ,
                         bool listenerIndoors)
{
    if (sounds.empty() && shapes.empty())
    {
        return;
    }
    const uint32_t now = CorvAudio::AudioTimeMs();
    RegionFade fade = FadeBySoundTypes();
    FindContainingShapes(listenerX, listenerY, listenerZ);
    UpdateInside();
    const bool countsIndoors = UpdateIndoorState(listenerIndoors);
    FadeWhereDisabled(countsIndoors, fade);
    UpdateInsideSince(fade.fading, now);
    UpdateFilters(countsIndoors, fade.fading);
    TendPlayingInstances(fade);
    bool started = false;
    if (!StartDueInstances(now, RegionClockTime(timeOfDay), fade, started))
    {
        return; // no sound object is free: the next update tries again
    }
    LetGoOfLeftShapes();
    UpdateActivity(now, started);
}

SoundRegion::RegionFade SoundRegion::FadeBySoundTypes() const
{
    RegionFade fade;
    fade.fadeTime = fadeOut;
    fade.fadeInTime = fadeIn;
    for (const auto& [type, seconds] : fadeOnSoundTypes)
    {
        if (ActiveSoundTypes().count(type) != 0)
        {
            fade.fading = true;
            fade.typeGaveTime = true;
            fade.fadeTime = seconds;
            break;
        }
    }
    for (const auto& [type, seconds] : fadeOnSoundTypes)
    {
        if (StoppedSoundTypes().count(type) != 0)
        {
            fade.fadeInTime = seconds;
            break;
        }
    }
    return fade;
}

void SoundRegion::FindContainingShapes(float listenerX, float listenerY, float listenerZ)
{
    containingShapes.clear();
    for (const RegionShape& shape : shapes)
    {
        if (!shape.active || !shape.Contains(listenerX, listenerY, listenerZ))
        {
            continue;
        }
        const float dx = shape.x - listenerX;
        const float dy = shape.y - listenerY;
        const float dz = shape.z - listenerZ;
        containingShapes.push_back({shape.index, dx * dx + dy * dy + dz * dz, shape.TieValue()});
    }
    std::stable_sort(containingShapes.begin(), containingShapes.end(),
                     [](const ContainingShape& a, const ContainingShape& b)
                     { return a.distanceSq != b.distanceSq ? a.distanceSq < b.distanceSq : a.tie < b.tie; });
    if (containingShapes.size() > static_cast<size_t>(std::max(0, maxShapeInstances)))
    {
        containingShapes.resize(static_cast<size_t>(std::max(0, maxShapeInstances)));
    }
}

void SoundRegion::UpdateInside()
{
    const bool wasInside = inside;
    inside = zoneWide == 1 || !containingShapes.empty();
    SoundRegionManager* manager = RegionManager();
    if (manager == nullptr)
    {
        return;
    }
    if (inside)
    {
        if (forceIndoor)
            manager->SetForceIndoors(true);
        if (forceOutdoor)
            manager->SetForceOutdoors(true);
    }
    else if (wasInside)
    {
        if (forceIndoor)
            manager->SetForceIndoors(false);
        if (forceOutdoor)
            manager->SetForceOutdoors(false);
    }
}

bool SoundRegion::UpdateIndoorState(bool listenerIndoors)
{
    const SoundRegionManager* manager = RegionManager();
    const bool forcedIn = manager != nullptr && manager->GetForceIndoors();
    const bool forcedOut = manager != nullptr && manager->GetForceOutdoors();
    if (forcedIn && !forcedOut)
    {
        indoorState = true;
        return true;
    }
    if (forcedOut && !forcedIn)
    {
        indoorState = false;
        return false;
    }
    if (forcedIn && forcedOut)
    {
        return listenerIndoors;
    }
    if (listenerIndoors == indoorState)
    {
        indoorChangeCount = 0;
    }
    else if (++indoorChangeCount >= 5)
    {
        indoorState = listenerIndoors;
        indoorChangeCount = 0;
    }
    return indoorState;
}

void SoundRegion::FadeWhereDisabled(bool countsIndoors, RegionFade& fade) const
{
    if ((disabledIndoors && countsIndoors) || (disabledOutdoors && !countsIndoors))
    {
        fade.fading = true;
        if (!fade.typeGaveTime)
        {
            fade.fadeTime = indoorOutdoorFade != -1 ? indoorOutdoorFade : fadeOut;
        }
    }
}

void SoundRegion::UpdateInsideSince(bool fading, uint32_t now)
{
    if (fading || containingShapes.empty())
    {
        insideSince = 0;
    }
    else if (insideSince == 0)
    {
        insideSince = now;
    }
}

void SoundRegion::UpdateFilters(bool countsIndoors, bool fading)
{
    if (!hasFilters)
    {
        return;
    }
    if ((indoorFiltersOn && !countsIndoors) || (outdoorFiltersOn && countsIndoors) || fading ||
        ((indoorFiltersOn || outdoorFiltersOn) && !inside))
    {
        SwitchFiltersOff();
    }
    else if (inside)
    {
        if (countsIndoors && !indoorFiltersOn)
        {
            SwitchFiltersOn(true);
        }
        else if (!countsIndoors && !outdoorFiltersOn)
        {
            SwitchFiltersOn(false);
        }
    }
}

void SoundRegion::TendPlayingInstances(const RegionFade& fade)
{
    for (RegionSound& sound : sounds)
    {
        if (!sound.enabled)
            continue;
        const bool continuous = sound.nextInterval <= 0.0f;
        for (RegionSoundSlot& slot : sound.slots)
        {
            if (slot.sound == nullptr)
                continue;
            if (!IsPlaying(slot))
            {
                FreeSlot(slot);
                continue;
            }
            if (fade.fading)
            {
                if (!IsFadingToZero(slot))
                    slot.sound->FadeOutTo(0.0f, static_cast<float>(fade.fadeTime));
            }
            else if (continuous)
            {
                if (!slot.fadedIn)
                {
                    slot.sound->FadeTo(sound.volume, static_cast<float>(fade.fadeInTime), false);
                    slot.fadedIn = true;
                }
                else if (IsFadingToZero(slot) && slot.attached && ShapeContainsListener(slot.shape))
                {
                    slot.sound->FadeTo(sound.volume, kReturnFadeSeconds, true);
                }
            }
        }
    }
}

void SoundRegion::StepSoundTimer(RegionSound& sound, uint32_t now)
{
    if (sound.nextInterval <= 0.0f)
    {
        sound.state = 2;
        return;
    }
    sound.state = 0;
    if (static_cast<double>(now) >= static_cast<double>(sound.lastTrigger) + sound.nextInterval * 1000.0)
    {
        sound.state = 1;
        sound.nextInterval = DrawRegionRange(sound.intervalMin, sound.intervalRange);
        sound.lastTrigger += static_cast<uint32_t>(sound.nextInterval * 1000.0f);
    }
}

bool SoundRegion::StartDueInstances(uint32_t now, int32_t hhmm, const RegionFade& fade, bool& started)
{
    const bool triggerReady =
        minTriggerTimeMs == 0 ||
        static_cast<int64_t>(now) - static_cast<int64_t>(insideSince) >= minTriggerTimeMs;
    if (!triggerReady)
    {
        return true;
    }
    SoundRegionManager* manager = RegionManager();
    for (RegionSound& sound : sounds)
    {
        if (!sound.enabled)
            continue;
        StepSoundTimer(sound, now);
        if (!InRegionWindow(sound.timeFrom, sound.timeTo, hhmm))
        {
            for (RegionSoundSlot& slot : sound.slots)
            {
                if (fadeOut != -1 && IsPlaying(slot))
                    slot.sound->FadeOutTo(0.0f, static_cast<float>(fadeOut));
            }
            continue;
        }
        if (fade.fading || (recurrence > 0 && startCount >= recurrence) ||
            (sound.state != 1 && sound.state != 2))
            continue;
        const bool isStream = AudioSystem::IsStreamHandleOfInstance(sound.handle);
        if (isStream && !allowMultipleStreams && manager != nullptr &&
            manager->IsStreamPlaying(sound.streamKey))
            continue;
        const bool startedAll = zoneWide == 1 ? StartZoneWide(sound, fade.fadeInTime, started)
                                              : StartInShapes(sound, isStream, fade.fadeInTime, started);
        if (!startedAll)
            return false;
    }
    return true;
}

RegionSoundSlot* SoundRegion::FreeSlotOf(RegionSound& sound)
{
    for (RegionSoundSlot& slot : sound.slots)
    {
        if (slot.sound == nullptr)
            return &slot;
    }
    return nullptr;
}

bool SoundRegion::StartZoneWide(RegionSound& sound, int32_t fadeInTime, bool& started)
{
    const bool continuous = sound.state == 2;
    const bool anyHeld = std::any_of(sound.slots.begin(), sound.slots.end(),
                                     [](const RegionSoundSlot& s) { return s.sound != nullptr; });
    RegionSoundSlot* slot = FreeSlotOf(sound);
    if (slot == nullptr || (continuous && anyHeld))
        return true;
    return StartInstance(sound, *slot, nullptr, false, continuous, fadeInTime, started);
}

std::vector<int32_t> SoundRegion::ChooseShapes(const RegionSound& sound) const
{
    std::vector<int32_t> chosen;
    if (sound.state != 2)
    {
        const size_t pick = containingShapes.size() == 1
                                ? 0
                                : GetRandom().RandIntMax(static_cast<uint32_t>(containingShapes.size() - 1));
        chosen.push_back(containingShapes[pick].shape);
        return chosen;
    }
    for (const ContainingShape& containing : containingShapes)
    {
        const bool hasOne =
            std::any_of(sound.slots.begin(), sound.slots.end(),
                        [&containing](const RegionSoundSlot& s)
                        { return s.sound != nullptr && s.attached && s.shape == containing.shape; });
        if (hasOne)
            break;
        chosen.push_back(containing.shape);
    }
    return chosen;
}

bool SoundRegion::SlideInstance(RegionSound& sound, int32_t shapeIndex)
{
    RegionSoundSlot* taken = nullptr;
    for (RegionSoundSlot& slot : sound.slots)
    {
        if (slot.sound != nullptr && slot.attached && !ShapeContainsListener(slot.shape))
        {
            taken = &slot;
            break;
        }
    }
    if (taken == nullptr)
        return false;
    auto it = instancesPerShape.find(taken->shape);
    if (it != instancesPerShape.end() && --it->second <= 0)
        instancesPerShape.erase(it);
    taken->shape = shapeIndex;
    ++instancesPerShape[shapeIndex];
    const RegionShape& shape = shapes[static_cast<size_t>(shapeIndex)];
    if (shape.type == RegionShape::kPositionalSphere)
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        uint8_t flag = 0;
        taken->sound->GetPosition(x, y, z, flag);
        taken->sound->SetPosition(shape.x, shape.y, shape.z, flag);
    }
    return true;
}

bool SoundRegion::StartInShapes(RegionSound& sound, bool isStream, int32_t fadeInTime, bool& started)
{
    if (containingShapes.empty())
        return true;
    const bool continuous = sound.state == 2;
    for (const int32_t shapeIndex : ChooseShapes(sound))
    {
        const RegionShape& shape = shapes[static_cast<size_t>(shapeIndex)];
        if (slideSounds != 0 && SlideInstance(sound, shapeIndex))
            continue;
        RegionSoundSlot* slot = FreeSlotOf(sound);
        if (slot == nullptr)
            break;
        const bool positional = shape.type == RegionShape::kPositionalSphere ||
                                (!isStream && outdoorFiltersOn && outdoorHasDistanceFilter);
        const bool fadeFromZero = continuous && fadeInTime != 0;
        if (!StartInstance(sound, *slot, &shape, positional, fadeFromZero, fadeInTime, started))
            return false;
    }
    return true;
}

void SoundRegion::LetGoOfLeftShapes()
{
    AudioSystem* catalogue = AudioSystem::GetInstance();
    for (RegionSound& sound : sounds)
    {
        for (RegionSoundSlot& slot : sound.slots)
        {
            if (slot.sound == nullptr || !slot.attached)
                continue;
            if (!IsPlaying(slot))
            {
                FreeSlot(slot);
                continue;
            }
            if (ShapeContainsListener(slot.shape) || IsFadingToZero(slot))
                continue;
            if (fadeOut != -1)
            {
                slot.sound->FadeOutTo(0.0f, static_cast<float>(fadeOut));
            }
            else if (slot.sound->IsLooping() && catalogue != nullptr)
            {
                // Without a fade-out time an instance plays to its end; a loop has none of its
                // own, so it is ended as its owner would end it (a catalogue loop plays its end
                // part, a looping sound stops).
                catalogue->ReleaseLoopSound(slot.sound);
            }
        }
    }
}

void SoundRegion::UpdateActivity(uint32_t now, bool started)
{
    bool playsOutsideFade = false;
    for (const RegionSound& sound : sounds)
    {
        for (const RegionSoundSlot& slot : sound.slots)
        {
            if (IsPlaying(slot) && !slot.sound->IsFadingOut() && !slot.sound->IsFadingIn())
                playsOutsideFade = true;
        }
    }
    const bool nowActive =
        (!containingShapes.empty() && (recurrence == 0 || (recurrence > 0 && startCount < recurrence))) ||
        started || playsOutsideFade;
    if (nowActive && !active)
    {
        ++ActiveSoundTypes()[soundType];
        StoppedSoundTypes().erase(soundType);
    }
    else if (!nowActive && active)
    {
        auto it = ActiveSoundTypes().find(soundType);
        if (it != ActiveSoundTypes().end() && --it->second <= 0)
            ActiveSoundTypes().erase(it);
        StoppedSoundTypes()[soundType] = now;
    }
    active = nowActive;
    for (auto it = StoppedSoundTypes().begin(); it != StoppedSoundTypes().end();)
    {
        if (static_cast<int64_t>(it->second) + static_cast<int64_t>(LongestTypeFade()) * 1000 <
            static_cast<int64_t>(now))
            it = StoppedSoundTypes().erase(it);
        else
            ++it;
    }
}

void SoundRegion::CollectFilters(float x, float y, float z, bool regionFlag,
                                 std::list<FilterEntry>& out) const
{
    if (!hasFilters)
    {
        return;
    }
    const auto append = [&out](const std::vector<uint32_t>& list, bool enabled)
    {
        for (const uint32_t id : list)
        {
            if (Filter* filter = RegionPlainFilter(id))
            {
                out.push_back(FilterEntry{filter, static_cast<uint8_t>(enabled ? 1 : 0)});
            }
        }
    };
    if (zoneWide == 1)
    {
        append(indoorFilters, indoorState && !regionFlag);
        append(outdoorFilters, !indoorState && !regionFlag);
        return;
    }
    bool indoorEnabled = inside && regionFlag;
    bool outdoorEnabled = !(inside && regionFlag);
    for (const RegionShape& shape : shapes)
    {
        if (!shape.Contains(x, y, z))
        {
            continue;
        }
        if (shape.type == RegionShape::kBox)
        {
            (inside ? indoorEnabled : outdoorEnabled) = true;
        }
        append(indoorFilters, indoorEnabled);
        append(outdoorFilters, outdoorEnabled);
    }
}

void SoundRegion::Stop()
{
    active = false;
    startCount = 0;
    insideSince = 0;
    for (RegionSound& sound : sounds)
    {
        for (RegionSoundSlot& slot : sound.slots)
        {
            if (IsPlaying(slot))
            {
                slot.sound->Stop(true);
            }
            slot = RegionSoundSlot{};
        }
    }
    instancesPerShape.clear();
    containingShapes.clear();
    sounds.clear();
    shapes.clear();
    soundCount = 0;
    shapeCount = 0;
    indoorFilters.clear();
    outdoorFilters.clear();
    disabledIndoors = false;
    disabledOutdoors = false;
    indoorFiltersOn = false;
    outdoorFiltersOn = false;
    hasFilters = false;
    forceIndoor = false;
    forceOutdoor = false;
    indoorState = false;
    indoorChangeCount = 0;
    outdoorHasDistanceFilter = false;
}
