// One sound region: its sounds with their playing instances, its shapes, fade times and indoor
// and outdoor filters, and what it does on each update of the region manager (finds the shapes
// that hold the listener, debounces the indoor state, switches its filters, starts, slides,
// fades and stops its sounds) and which of its filters apply at a sample's position. Records are
// copied by value into and inside the manager's vectors. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

struct FilterEntry;

namespace CorvAudio
{
class Sound;
}

// A playing instance of a region sound.
struct RegionSoundSlot
{
    CorvAudio::Sound* sound = nullptr;
    // The sound's play count when it was started: a pooled object that plays something else by
    // now is not this instance.
    uint32_t playSequence = 0;
    int32_t shape = -1;
    bool attached = false;
    bool fadedIn = false;
};

struct RegionSound
{
    static constexpr size_t kSlotCount = 6;

    bool enabled = false;
    int32_t streamKey = 0;
    int32_t handle = 0;
    float intervalMin = 0.0f;
    float intervalRange = 0.0f;
    float volumeMin = 0.0f;
    float volumeRange = 0.0f;
    float volume = 0.0f;
    int32_t timeFrom = 0;
    int32_t timeTo = 0;
    std::array<RegionSoundSlot, kSlotCount> slots;
    float nextInterval = 0.0f;
    uint32_t lastTrigger = 0;
    int32_t state = 0; // 0 waiting, 1 due, 2 continuous
    int32_t index = 0;
    std::string name;
};

struct RegionShape
{
    enum Type : int32_t
    {
        kBox = 0,
        kPositionalSphere = 1,
        kAmbientSphere = 2,
    };

    bool active = true;
    int32_t type = kBox;
    int32_t index = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    float radiusSq = 0.0f;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float sizeZ = 0.0f;
    float angle = 0.0f;
    float effectiveAngle = 0.0f;

    bool IsSphere() const { return type == kPositionalSphere || type == kAmbientSphere; }
    // The order among shapes at the same distance: a box's cosine of its angle, a sphere's radius.
    float TieValue() const;
    // A box takes the point's height with its sign turned; a sphere does not.
    bool Contains(float px, float py, float pz) const;
};

struct ContainingShape
{
    int32_t shape = 0;
    float distanceSq = 0.0f;
    float tie = 0.0f;
};

// The sound-type history shared by all regions (main thread only): how many active regions play
// each sound type, when a region of a type last became inactive, and the longest time any region
// lists in "fade_on_sound_types" (seconds).
std::map<int32_t, int32_t>& ActiveSoundTypes();
std::map<int32_t, uint32_t>& StoppedSoundTypes();
int32_t& LongestTypeFade();
void ClearSoundTypeHistory();

class SoundRegion
{
public:
    static constexpr int32_t kDefaultFade = 3;
    static constexpr int32_t kDefaultMaxShapeInstances = 6;

    // Clamps the volumes and times and appends the sound; with `draw`, draws its first volume and
    // interval as well (the loader thread leaves that to the main thread, which owns the shared
    // generator: see DrawSound).
    void AddSound(RegionSound sound, bool draw = true);
    // Draws the sound's volume and interval and starts its interval timer now.
    static void DrawSound(RegionSound& sound);
    // Gives the shape its index and appends it.
    void AddShape(RegionShape shape);

    void Update(float timeOfDay, float listenerX, float listenerY, float listenerZ, bool listenerIndoors);
    void CollectFilters(float x, float y, float z, bool regionFlag, std::list<FilterEntry>& out) const;
    // Stops every instance at once and empties the region.
    void Stop();

    int32_t number = -1;
    std::vector<RegionSound> sounds;
    std::vector<RegionShape> shapes;
    std::map<int32_t, int32_t> instancesPerShape;
    std::vector<ContainingShape> containingShapes;
    int32_t soundCount = 0;
    int32_t shapeCount = 0;
    int32_t fadeIn = kDefaultFade;
    int32_t fadeOut = kDefaultFade;
    int32_t zoneWide = 0;
    int32_t slideSounds = 0;
    int32_t soundType = 0;
    std::map<int32_t, int32_t> fadeOnSoundTypes;
    int32_t maxShapeInstances = kDefaultMaxShapeInstances;
    bool allowMultipleStreams = false;
    bool active = false;
    bool disabledIndoors = false;
    bool disabledOutdoors = false;
    int32_t indoorOutdoorFade = -1;
    bool indoorFiltersOn = false;
    bool outdoorFiltersOn = false;
    bool hasFilters = false;
    bool forceIndoor = false;
    bool forceOutdoor = false;
    bool inside = false;
    bool indoorState = false;
    int32_t indoorChangeCount = 0;
    bool outdoorHasDistanceFilter = false;
    int32_t startCount = 0;
    int32_t recurrence = 0;
    int32_t minTriggerTimeMs = 0;
    uint32_t insideSince = 0;
    std::map<int32_t, float> modelBindings;
    int32_t dynamicNumber = -1;
    std::vector<uint32_t> indoorFilters;
    std::vector<uint32_t> outdoorFilters;

private:
    // How the region fades in this update: whether it fades out (and over how many seconds) and
    // over how many seconds its continuous sounds fade in.
    struct RegionFade
    {
        bool fading = false;
        bool typeGaveTime = false; // a listed sound type plays and gave fadeTime
        int32_t fadeTime = 0;
        int32_t fadeInTime = 0;
    };

    // The steps of Update, in their order.
    // A listed sound type that plays makes the region fade; one that stopped lately gives the
    // fade-in time.
    RegionFade FadeBySoundTypes() const;
    // The active shapes that hold the listener, nearest first, at most maxShapeInstances.
    void FindContainingShapes(float listenerX, float listenerY, float listenerZ);
    // Inside, and the manager's force flags that the region raises while it is.
    void UpdateInside();
    // Whether the listener counts as indoors: forced, or the given flag once it held for five
    // updates.
    bool UpdateIndoorState(bool listenerIndoors);
    // A region disabled for the listener's state fades.
    void FadeWhereDisabled(bool countsIndoors, RegionFade& fade) const;
    void UpdateInsideSince(bool fading, uint32_t now);
    void UpdateFilters(bool countsIndoors, bool fading);
    // Frees ended slots; fades instances out while the region fades, or in while it does not.
    void TendPlayingInstances(const RegionFade& fade);
    // Starts what is due; false when no sound object is free (the update ends there).
    bool StartDueInstances(uint32_t now, int32_t hhmm, const RegionFade& fade, bool& started);
    // Fades out, or ends, the instances of the shapes the listener has left.
    void LetGoOfLeftShapes();
    // Active or not, and the sound-type history.
    void UpdateActivity(uint32_t now, bool started);

    // Parts of StartDueInstances.
    // The interval timer: state 1 when the interval ran out, 0 until then, 2 for a continuous sound.
    static void StepSoundTimer(RegionSound& sound, uint32_t now);
    static RegionSoundSlot* FreeSlotOf(RegionSound& sound);
    bool StartZoneWide(RegionSound& sound, int32_t fadeInTime, bool& started);
    // An interval sound's one shape at random, or a continuous sound's shapes nearest first up to
    // the first that has one of its instances.
    std::vector<int32_t> ChooseShapes(const RegionSound& sound) const;
    // Takes over an instance whose shape the listener has left; false when there is none.
    bool SlideInstance(RegionSound& sound, int32_t shapeIndex);
    bool StartInShapes(RegionSound& sound, bool isStream, int32_t fadeInTime, bool& started);

    // A slot whose object still plays the instance it started.
    static bool IsPlaying(const RegionSoundSlot& slot);
    static bool IsFadingToZero(const RegionSoundSlot& slot);
    void FreeSlot(RegionSoundSlot& slot);
    bool ShapeContainsListener(int32_t shape) const;
    bool IsOwnFilter(uint32_t id) const;
    void SwitchFiltersOff();
    void SwitchFiltersOn(bool indoor);
    // The non-room filters of both lists, each with the state of its list.
    void SetFiltersOn(CorvAudio::Sound& sound) const;
    // Starts one instance in the slot; false when no sound object is free (the update ends).
    bool StartInstance(RegionSound& sound, RegionSoundSlot& slot, const RegionShape* shape, bool positional,
                       bool fadeFromZero, int32_t fadeInSeconds, bool& started);
};
