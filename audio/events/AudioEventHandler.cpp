// The game's audio events: the audio singletons' life, the sound and music tables, sound effects,
// music and war music, the user's volumes, and the mute while the application is inactive.
#include "audio/events/AudioEventHandler.h"

#include "audio/catalogue/AudioSystem.h"
#include "audio/events/AudioTables.h"
#include "audio/system/AudioSingletons.h"
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "core/events/Event.h"
#include "files/fs/FileSystem.h"
#include "files/fs/TextBuffer.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "net/core/QMNetMessage.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

using CorvAudio::SampleSound;
using CorvAudio::SoundSystem;

namespace
{

constexpr const char* kAudioFolder = "data/audio";
constexpr const char* kSoundTableName = "audio_sounds.csv";
constexpr const char* kMusicTableName = "audio_music.csv";
constexpr uint8_t kPlaySoundMessage = 0x54;
constexpr uint8_t kPlayMusicMessage = 0x6D;
constexpr uint16_t kNoSound = 0xFFFF;
constexpr uint16_t kMusicNumberMask = 0x0FFF;
constexpr int32_t kMusicCategory = 0;
constexpr int32_t kEffectsCategory = 1;
constexpr float kMusicFadeMs = 3000.0f;
constexpr float kCentrePan = 0.5f;
// The gain falls by this much per cell of distance to the player and reaches 0 at 26.67 cells.
constexpr float kGainPerCell = 0.041666668f * 0.9f;
constexpr uint8_t kWarFacet = 5;

// Advanced by every tear-down: a sound started before it belonged to a sound system that is gone.
uint32_t s_soundSystemGeneration = 1;

// A sound that the handler started, recognised as long as the pooled object still plays it.
struct HeldSound
{
    SampleSound* sound = nullptr;
    uint32_t playCount = 0;
    uint32_t generation = 0;

    void Hold(SampleSound* started)
    {
        sound = started;
        playCount = started != nullptr ? started->GetPlayCount() : 0;
        generation = s_soundSystemGeneration;
    }
    bool IsPlaying() const
    {
        return sound != nullptr && generation == s_soundSystemGeneration &&
               sound->GetPlayCount() == playCount && sound->IsPlaying();
    }
    void Stop() const
    {
        if (IsPlaying())
        {
            sound->Stop(false);
        }
    }
};

struct AudioEventState
{
    CorvAudio::SoundTable sounds;
    CorvAudio::MusicTable music;
    int32_t currentMusic = -1;
    int32_t savedMusic = -1;
    // The pointer alone says whether there is a music sound; the held play whether it still plays.
    HeldSound musicSound;
    int32_t musicFileId = 0;
    float savedMasterVolume = 0.0f;
    // A deactivation saved the master volume and the activation after it has not restored it.
    bool deactivated = false;
    AudioSettings settings;
    std::unique_ptr<QMAudioCallback> callback;
};

AudioEventState& State()
{
    static AudioEventState state;
    return state;
}

SoundSystem* Sounds()
{
    return SoundSystem::GetInstance();
}

bool IsStarted(const SoundSystem* sounds)
{
    return sounds != nullptr && sounds->IsStarted();
}

std::string AudioPath(const std::string& fileName)
{
    return std::string(kAudioFolder) + "/" + fileName;
}

void LoadTable(const char* name, void (*parse)(const char*, size_t))
{
    const std::string path = AudioPath(name);
    const std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupDefault);
    if (!file)
    {
        return;
    }
    TextBuffer buffer(file.get());
    if (buffer.HasData())
    {
        parse(buffer.GetData(), static_cast<size_t>(buffer.GetSize()));
    }
}

// The sound-file id that holds the record's file, loading it when needed. A record keeps its id
// while the file loads or is loaded, and a failed load is retried into the same record, so that
// repeated plays never take further sound-file records.
int32_t LoadSoundRecord(SoundSystem& sounds, CorvAudio::SoundTableRecord& record)
{
    const std::string path = AudioPath(record.fileName);
    if (record.fileId > 0)
    {
        const CorvAudio::SoundFileRecord* file = sounds.GetFileRecord(record.fileId);
        if (file != nullptr && file->state == CorvAudio::kFileFailed)
        {
            sounds.LoadSample(record.fileId, path.c_str());
        }
    }
    else if (record.fileId == 0)
    {
        record.fileId = sounds.LoadSampleByName(path.c_str());
    }
    return record.fileId;
}

} // namespace

AudioEventHandler& AudioEventHandler::Get()
{
    static AudioEventHandler handler;
    return handler;
}

void AudioEventHandler::Initialize(LuaScriptHost* uiHost)
{
    CorvAudio::CreateAudioSingletons();
    AudioEventState& state = State();
    if (!state.callback)
    {
        state.callback = std::make_unique<QMAudioCallback>();
    }
    // Bound on every start-up: a later start-up in the same process has a new game connection.
    RegisterHandlers(state.callback.get());
    LoadSoundTable();
    LoadMusicTable();
    if (uiHost != nullptr)
    {
        uiHost->RegisterFunction("PlaySound", &PlaySoundFunction);
    }
}

void AudioEventHandler::Update()
{
    CorvAudio::UpdateAudioSingletons();
    if (CorvAudio::AudioSystem* const catalogue = CorvAudio::AudioSystem::GetInstance())
    {
        catalogue->Service();
    }
}

void AudioEventHandler::Terminate()
{
    CorvAudio::DestroyAudioSingletons();
    // The sound-file ids and sounds belonged to the sound system just deleted: a later start-up
    // loads the files afresh and starts its music anew.
    ++s_soundSystemGeneration;
    AudioEventState& state = State();
    for (auto& [number, record] : state.sounds)
    {
        record.fileId = 0;
    }
    state.musicSound = HeldSound{};
    state.musicFileId = 0;
    state.currentMusic = -1;
    state.savedMusic = -1;
    // The mute of an inactive window belonged to that sound system too.
    state.deactivated = false;
    state.savedMasterVolume = 0.0f;
}

uint32_t AudioEventHandler::GetSoundSystemGeneration()
{
    return s_soundSystemGeneration;
}

void AudioEventHandler::RegisterHandlers(QMAudioCallback* callback)
{
    if (callback == nullptr)
    {
        return;
    }
    RegisterMessageHandler(kPlaySoundMessage, MakeClassCallback(callback, &QMAudioCallback::OnPlaySound));
    RegisterMessageHandler(kPlayMusicMessage, MakeClassCallback(callback, &QMAudioCallback::OnPlayMusic));
}

void AudioEventHandler::LoadSoundTable()
{
    LoadTable(kSoundTableName,
              [](const char* text, size_t size) { ParseSoundTable(text, size, State().sounds); });
}

void AudioEventHandler::LoadMusicTable()
{
    LoadTable(kMusicTableName,
              [](const char* text, size_t size) { ParseMusicTable(text, size, State().music); });
}

SampleSound* AudioEventHandler::PlaySoundEffect(uint16_t soundNumber, uint8_t kind, int32_t x, int32_t y,
                                                int32_t z)
{
    SoundSystem* const sounds = Sounds();
    if (sounds == nullptr)
    {
        return nullptr;
    }
    if (kind == kKindStopAll)
    {
        sounds->StopAll();
        return nullptr;
    }
    if (kind != kKindPlain && kind != kKindPositional)
    {
        return nullptr;
    }
    if (kind == kKindPlain && soundNumber == 0)
    {
        return nullptr;
    }
    // Numbers the table does not name play nothing and take no record.
    const auto found = State().sounds.find(soundNumber);
    if (found == State().sounds.end() || found->second.fileName.empty())
    {
        return nullptr;
    }
    CorvAudio::SoundTableRecord& record = found->second;
    float gain = 1.0f;
    if (kind == kKindPositional)
    {
        if (const std::shared_ptr<IQMObject> player = GetWorldPlayer())
        {
            const QMCellPosition at = player->GetPosition();
            const float dx = static_cast<float>(int64_t{at.x} - x);
            const float dy = static_cast<float>(int64_t{at.y} - y);
            const float dz = static_cast<float>(int64_t{at.z} - z);
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            gain = std::clamp(1.0f - distance * kGainPerCell, 0.0f, 1.0f);
        }
    }
    const int32_t fileId = LoadSoundRecord(*sounds, record);
    SampleSound* const played =
        sounds->PlaySound(fileId, 0.0f, kEffectsCategory, 0, gain, gain, kCentrePan, 1.0f, false, nullptr);
    if (played == nullptr && kind == kKindPositional && record.fileId < 0)
    {
        // A failure code is not kept for positional plays: the next one tries again.
        record.fileId = 0;
    }
    return played;
}

void AudioEventHandler::PlayMusic(uint16_t musicNumber)
{
    SoundSystem* const sounds = Sounds();
    if (sounds == nullptr)
    {
        return;
    }
    AudioEventState& state = State();
    if (musicNumber == kStopMusic)
    {
        state.musicSound.Stop();
        return;
    }
    if (musicNumber == state.currentMusic)
    {
        return;
    }
    state.currentMusic = musicNumber;
    const auto found = state.music.find(musicNumber);
    if (found == state.music.end() || found->second.fileName.empty())
    {
        // A track the table does not name ends the current one, as a failed load of it would.
        if (state.musicSound.IsPlaying())
        {
            state.musicSound.sound->Stop(true);
        }
        return;
    }
    const std::string path = AudioPath(found->second.fileName);
    if (state.musicFileId > 0)
    {
        // Every track reuses the one music record; freeing its old file ends the old voice.
        state.musicSound.Stop();
        sounds->LoadSample(state.musicFileId, path.c_str());
    }
    else
    {
        state.musicFileId = sounds->LoadSampleByName(path.c_str());
    }
    state.musicSound.Hold(sounds->PlaySound(state.musicFileId, kMusicFadeMs, kMusicCategory, 0, 1.0f, 1.0f,
                                            kCentrePan, 1.0f, found->second.loop, nullptr));
}

void AudioEventHandler::StopMusic()
{
    State().musicSound.Stop();
}

void AudioEventHandler::StartWarMusic()
{
    AudioEventState& state = State();
    state.savedMusic = state.musicSound.IsPlaying() ? state.currentMusic : -1;
    const uint8_t facet = GetService<IObjectManagerWorldData>().GetCurrentFacet();
    PlayMusic(facet == kWarFacet ? kWarMusicFacet5 : kWarMusic);
}

void AudioEventHandler::RestoreMusic()
{
    AudioEventState& state = State();
    if (state.savedMusic == -1)
    {
        state.musicSound.Stop();
        return;
    }
    PlayMusic(static_cast<uint16_t>(state.savedMusic));
}

void AudioEventHandler::ApplyAudioSettings(const AudioSettings& settings)
{
    AudioEventState& state = State();
    state.settings = settings;
    SoundSystem* const sounds = Sounds();
    if (IsStarted(sounds))
    {
        sounds->SetMasterVolume(settings.master.volume);
    }
    SetMusicVolume(settings.music.volume);
    SetEffectsVolume(settings.effects.volume);
    if (!settings.master.enabled && IsStarted(sounds))
    {
        sounds->SetMasterVolume(0.0f);
    }
    if (!settings.effects.enabled)
    {
        SetEffectsVolume(0.0f);
    }
    if (!settings.music.enabled)
    {
        SetMusicVolume(0.0f);
    }
}

const AudioSettings& AudioEventHandler::GetAudioSettings()
{
    return State().settings;
}

void AudioEventHandler::SetMusicVolume(float volume)
{
    SoundSystem* const sounds = Sounds();
    if (sounds == nullptr)
    {
        return;
    }
    sounds->SetCategoryVolume(kMusicCategory, std::clamp(volume, 0.0f, 1.0f));
    // Heard at once: every playing sound takes its own volume again under the new category.
    for (CorvAudio::Sound* const sound : sounds->GetActiveSounds())
    {
        sound->SetVolume(sound->GetVolume());
    }
}

float AudioEventHandler::GetMasterVolume()
{
    const SoundSystem* const sounds = Sounds();
    return sounds != nullptr ? sounds->GetMasterVolume() : 0.0f;
}

void AudioEventHandler::SetMasterVolume(float volume)
{
    if (SoundSystem* const sounds = Sounds(); IsStarted(sounds))
    {
        sounds->SetMasterVolume(volume);
    }
}

void AudioEventHandler::SetEffectsVolume(float volume)
{
    if (SoundSystem* const sounds = Sounds())
    {
        sounds->SetCategoryVolume(kEffectsCategory, volume);
    }
}

float AudioEventHandler::GetEffectsVolume()
{
    const SoundSystem* const sounds = Sounds();
    return sounds != nullptr ? sounds->CategoryVolume(kEffectsCategory) : 0.0f;
}

float AudioEventHandler::GetMusicVolume()
{
    const SoundSystem* const sounds = Sounds();
    return sounds != nullptr ? sounds->CategoryVolume(kMusicCategory) : 0.0f;
}

void AudioEventHandler::ProcessEvent(uint32_t eventId)
{
    AudioEventState& state = State();
    SoundSystem* const sounds = Sounds();
    // Only a deactivation while active saves the volume, and only the activation after it restores
    // it: an unmatched or repeated event must not leave the game silent.
    if (eventId == kEventDeactivated && !state.deactivated)
    {
        state.savedMasterVolume = GetMasterVolume();
        state.deactivated = true;
        if (IsStarted(sounds))
        {
            sounds->SetMasterVolume(0.0f);
        }
    }
    else if (eventId == kEventActivated && state.deactivated)
    {
        state.deactivated = false;
        if (IsStarted(sounds))
        {
            sounds->SetMasterVolume(state.savedMasterVolume);
        }
    }
}

void AudioEventHandler::HandleEvent(Event& event)
{
    ProcessEvent(event.GetId());
}

int AudioEventHandler::PlaySoundFunction(lua_State* state)
{
    double arguments[5] = {};
    if (!LuaScriptHost::GetNumberParameters(state, &PlaySoundFunction, 5, arguments))
    {
        return 0;
    }
    // The kind and the sound number are taken by their low bits as the message takes them; a
    // number beyond 32 bits plays nothing, and a far position is only far.
    const std::optional<uint32_t> kindBits = ScriptNumberBits(arguments[0]);
    const std::optional<uint32_t> soundBits = ScriptNumberBits(arguments[1]);
    const auto kind = static_cast<uint8_t>(kindBits.value_or(0));
    if (kindBits && soundBits && (kind == kKindPlain || kind == kKindPositional || kind == kKindStopAll))
    {
        PlaySoundEffect(static_cast<uint16_t>(*soundBits), kind, ScriptNumberClamped<int32_t>(arguments[2]),
                        ScriptNumberClamped<int32_t>(arguments[3]),
                        ScriptNumberClamped<int32_t>(arguments[4]));
    }
    return 0;
}

const std::string* AudioEventHandler::FindSoundFile(int32_t soundNumber)
{
    const auto found = State().sounds.find(soundNumber);
    return found != State().sounds.end() ? &found->second.fileName : nullptr;
}

const std::string* AudioEventHandler::FindMusicFile(int32_t musicNumber, bool* loop)
{
    const auto found = State().music.find(musicNumber);
    if (found == State().music.end())
    {
        return nullptr;
    }
    if (loop != nullptr)
    {
        *loop = found->second.loop;
    }
    return &found->second.fileName;
}

int32_t AudioEventHandler::GetCurrentMusicNumber()
{
    return State().currentMusic;
}

int32_t AudioEventHandler::GetSavedMusicNumber()
{
    return State().savedMusic;
}

SampleSound* AudioEventHandler::GetPlayingMusic()
{
    const HeldSound& music = State().musicSound;
    return music.IsPlaying() ? music.sound : nullptr;
}

void AudioEventHandler::ResetState()
{
    AudioEventState& state = State();
    std::unique_ptr<QMAudioCallback> callback = std::move(state.callback);
    state = AudioEventState{};
    state.callback = std::move(callback);
}

void QMAudioCallback::OnPlaySound(std::shared_ptr<QMNetMessageReceive> message)
{
    if (message == nullptr || !AudioEventHandler::GetAudioSettings().effects.enabled)
    {
        return;
    }
    // Fields the message is too short to hold stay 0.
    uint8_t mode = 0;
    uint16_t soundNumber = 0;
    uint16_t unused = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t z = 0;
    message->ReadUInt8(mode);
    message->ReadUInt16(soundNumber);
    message->ReadUInt16(unused);
    message->ReadUInt16(x);
    message->ReadUInt16(y);
    message->ReadUInt16(z);
    if (soundNumber == kNoSound)
    {
        return;
    }
    AudioEventHandler::PlaySoundEffect(soundNumber, mode, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                       static_cast<int16_t>(z));
}

void QMAudioCallback::OnPlayMusic(std::shared_ptr<QMNetMessageReceive> message)
{
    if (message == nullptr || !AudioEventHandler::GetAudioSettings().music.enabled)
    {
        return;
    }
    uint16_t word = 0;
    message->ReadUInt16(word);
    const uint16_t number = word & kMusicNumberMask;
    AudioEventHandler::PlayMusic(number == kMusicNumberMask ? AudioEventHandler::kStopMusic : number);
}
