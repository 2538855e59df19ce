// The sound library's calls, each a thin entry into the library, a driver or a voice.
#include "platform/sound/SoundCalls.h"

#include "platform/sound/FilterProvider.h"
#include "platform/sound/MixDriver.h"
#include "platform/sound/OpenFilter.h"
#include "platform/sound/SoundLibrary.h"
#include "platform/sound/Voice.h"

namespace plat::sound
{
namespace
{

Voice* StreamVoiceOf(StreamHandle stream)
{
    return reinterpret_cast<Voice*>(stream);
}

} // namespace

void AIL_set_redist_directory(const char*)
{
    // Nothing is loaded from it: the mixer has no plug-ins.
}

int32_t AIL_startup()
{
    return SoundLibrary::Instance().Startup();
}

void AIL_shutdown()
{
    SoundLibrary::Instance().Shutdown();
}

void AIL_set_file_callbacks(FileOpenCallback open, FileCloseCallback close, FileSeekCallback seek,
                            FileReadCallback read, FileSpareCallback spare)
{
    SoundLibrary::Instance().SetFileCallbacks(FileCallbacks{open, close, seek, read, spare});
}

DriverHandle AIL_open_digital_driver(uint32_t rate, int32_t bits, int32_t channelSpec, uint32_t)
{
    return SoundLibrary::Instance().OpenDriver(rate, bits, channelSpec);
}

void AIL_close_digital_driver(DriverHandle driver)
{
    if (driver != nullptr)
    {
        SoundLibrary::Instance().CloseDriver(driver);
    }
}

void AIL_set_speaker_configuration(DriverHandle driver, const float*, int32_t, float falloffPower)
{
    if (driver != nullptr)
    {
        driver->SetSpeakerFalloff(falloffPower);
    }
}

void AIL_speaker_configuration(DriverHandle driver, int32_t* speakerCount, float* falloffPower)
{
    if (driver == nullptr)
    {
        return;
    }
    if (speakerCount != nullptr)
    {
        *speakerCount = driver->Channels();
    }
    if (falloffPower != nullptr)
    {
        *falloffPower = driver->SpeakerFalloff();
    }
}

void AIL_set_digital_master_volume_level(DriverHandle driver, float level)
{
    if (driver != nullptr)
    {
        driver->SetMasterVolume(level);
    }
}

float AIL_digital_master_volume_level(DriverHandle driver)
{
    return driver != nullptr ? driver->MasterVolume() : 0.0f;
}

void AIL_set_3D_rolloff_factor(DriverHandle driver, float factor)
{
    if (driver != nullptr)
    {
        driver->SetRolloff(factor);
    }
}

float AIL_3D_rolloff_factor(DriverHandle driver)
{
    return driver != nullptr ? driver->Rolloff() : 0.0f;
}

void AIL_set_listener_3D_position(DriverHandle driver, float x, float y, float z)
{
    if (driver != nullptr)
    {
        driver->SetListenerPosition(Vector3{x, y, z});
    }
}

void AIL_set_listener_3D_orientation(DriverHandle driver, float forwardX, float forwardY, float forwardZ,
                                     float upX, float upY, float upZ)
{
    if (driver != nullptr)
    {
        driver->SetListenerOrientation(Vector3{forwardX, forwardY, forwardZ}, Vector3{upX, upY, upZ});
    }
}

void AIL_serve() {}

int32_t AIL_digital_CPU_percent(DriverHandle driver)
{
    return driver != nullptr ? driver->CpuPercent() : 0;
}

SampleHandle AIL_allocate_sample_handle(DriverHandle driver)
{
    return driver != nullptr ? driver->AllocateVoice(false) : nullptr;
}

void AIL_release_sample_handle(SampleHandle sample)
{
    // A stream's voice goes with its stream.
    if (sample != nullptr && !sample->IsStream())
    {
        sample->Release();
    }
}

int32_t AIL_set_named_sample_file(SampleHandle sample, const char*, const void* image, int32_t size, int32_t)
{
    if (sample == nullptr || size <= 0)
    {
        return 0;
    }
    return sample->SetImage(static_cast<const uint8_t*>(image), static_cast<size_t>(size)) ? 1 : 0;
}

void AIL_start_sample(SampleHandle sample)
{
    if (sample != nullptr)
    {
        sample->Start();
    }
}

void AIL_end_sample(SampleHandle sample)
{
    if (sample != nullptr)
    {
        sample->End();
    }
}

uint32_t AIL_sample_status(SampleHandle sample)
{
    return sample != nullptr ? sample->Status() : kStatusDone;
}

void AIL_set_sample_loop_count(SampleHandle sample, int32_t count)
{
    if (sample != nullptr)
    {
        sample->SetLoopCount(count);
    }
}

int32_t AIL_sample_playback_rate(SampleHandle sample)
{
    return sample != nullptr ? sample->PlaybackRate() : 0;
}

void AIL_set_sample_playback_rate(SampleHandle sample, int32_t rate)
{
    if (sample != nullptr)
    {
        sample->SetPlaybackRate(rate);
    }
}

void AIL_sample_ms_position(SampleHandle sample, int32_t* total, int32_t* current)
{
    if (sample != nullptr)
    {
        sample->MsPosition(total, current);
        return;
    }
    if (total != nullptr)
    {
        *total = 0;
    }
    if (current != nullptr)
    {
        *current = 0;
    }
}

void AIL_set_sample_ms_position(SampleHandle sample, int32_t milliseconds)
{
    if (sample != nullptr)
    {
        sample->SetMsPosition(milliseconds);
    }
}

void AIL_set_sample_volume_pan(SampleHandle sample, float volume, float pan)
{
    if (sample != nullptr)
    {
        sample->SetVolumePan(volume, pan);
    }
}

void AIL_sample_volume_levels(SampleHandle sample, float* left, float* right)
{
    if (sample != nullptr)
    {
        sample->Levels(left, right);
    }
}

void AIL_set_sample_volume_levels(SampleHandle sample, float left, float right)
{
    if (sample != nullptr)
    {
        sample->SetLevels(left, right);
    }
}

void AIL_set_sample_3D_position(SampleHandle sample, float x, float y, float z)
{
    if (sample != nullptr)
    {
        sample->Set3DPosition(x, y, z);
    }
}

void AIL_set_sample_3D_distances(SampleHandle sample, float maxDistance, float minDistance,
                                 int32_t silentBeyondMax)
{
    if (sample != nullptr)
    {
        sample->Set3DDistances(maxDistance, minDistance, silentBeyondMax != 0);
    }
}

void AIL_set_sample_3D_orientation(SampleHandle sample, float forwardX, float forwardY, float forwardZ,
                                   float upX, float upY, float upZ)
{
    if (sample != nullptr)
    {
        sample->Set3DOrientation(Vector3{forwardX, forwardY, forwardZ}, Vector3{upX, upY, upZ});
    }
}

EndOfSampleCallback AIL_register_EOB_callback(SampleHandle sample, EndOfSampleCallback callback)
{
    return sample != nullptr ? sample->RegisterEndCallback(callback) : nullptr;
}

StreamHandle AIL_open_stream(DriverHandle driver, const char* name, int32_t)
{
    if (driver == nullptr || name == nullptr)
    {
        return nullptr;
    }
    const FileCallbacks callbacks = SoundLibrary::Instance().GetFileCallbacks();
    if (!callbacks.Usable())
    {
        return nullptr;
    }
    Voice* voice = driver->AllocateVoice(true);
    if (voice == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<SoundFile> file =
        driver->DecoderFails() ? nullptr : SoundFile::OpenStream(callbacks, name);
    if (file == nullptr)
    {
        voice->Release();
        return nullptr;
    }
    voice->SetStreamFile(std::move(file));
    return reinterpret_cast<StreamHandle>(voice);
}

void AIL_close_stream(StreamHandle stream)
{
    if (stream != nullptr)
    {
        StreamVoiceOf(stream)->Release();
    }
}

void AIL_start_stream(StreamHandle stream)
{
    if (stream != nullptr)
    {
        StreamVoiceOf(stream)->Start();
    }
}

uint32_t AIL_stream_status(StreamHandle stream)
{
    return stream != nullptr ? StreamVoiceOf(stream)->Status() : kStatusDone;
}

void AIL_stream_ms_position(StreamHandle stream, int32_t* total, int32_t* current)
{
    AIL_sample_ms_position(StreamVoiceOf(stream), total, current);
}

void AIL_set_stream_ms_position(StreamHandle stream, int32_t milliseconds)
{
    AIL_set_sample_ms_position(StreamVoiceOf(stream), milliseconds);
}

void AIL_set_stream_loop_count(StreamHandle stream, int32_t count)
{
    AIL_set_sample_loop_count(StreamVoiceOf(stream), count);
}

SampleHandle AIL_stream_sample_handle(StreamHandle stream)
{
    return StreamVoiceOf(stream);
}

ProviderHandle AIL_find_filter(const char* name)
{
    return FilterProvider::Find(name);
}

FilterHandle AIL_open_filter(ProviderHandle provider, DriverHandle driver)
{
    if (provider == nullptr || driver == nullptr)
    {
        return nullptr;
    }
    OpenFilter* filter = driver->OpenProvider(*provider);
    if (filter != nullptr && filter->Capture() != nullptr)
    {
        SoundLibrary::Instance().WakeService();
    }
    return filter;
}

void AIL_close_filter(FilterHandle filter)
{
    if (filter != nullptr)
    {
        filter->Driver().CloseFilter(filter);
    }
}

int32_t AIL_filter_property(ProviderHandle provider, const char* name, void* before, const void* value,
                            void* after)
{
    return provider != nullptr && provider->Property(name, before, value, after) ? 1 : 0;
}

void AIL_set_sample_processor(SampleHandle sample, int32_t stage, ProviderHandle provider)
{
    if (sample != nullptr)
    {
        sample->SetProcessor(stage, provider);
    }
}

int32_t AIL_sample_stage_property(SampleHandle sample, int32_t stage, const char* name, void* before,
                                  const void* value, void* after)
{
    return sample != nullptr && sample->StageProperty(stage, name, before, value, after) ? 1 : 0;
}

void AIL_set_sample_reverb_levels(SampleHandle sample, float dry, float wet)
{
    if (sample != nullptr)
    {
        sample->SetReverbLevels(dry, wet);
    }
}

void AIL_set_digital_master_reverb(DriverHandle driver, float time, float predelay, float damping)
{
    if (driver != nullptr)
    {
        driver->SetMasterReverb(time, predelay, damping);
    }
}

void AIL_set_digital_master_reverb_levels(DriverHandle driver, float dry, float wet)
{
    if (driver != nullptr)
    {
        driver->SetMasterReverbLevels(dry, wet);
    }
}

int32_t AIL_room_type(DriverHandle driver)
{
    return driver != nullptr ? driver->RoomType() : 0;
}

void AIL_set_room_type(DriverHandle driver, int32_t roomType)
{
    if (driver != nullptr)
    {
        driver->SetRoomType(roomType);
    }
}

float AIL_sample_occlusion(SampleHandle sample)
{
    return sample != nullptr ? sample->Occlusion() : 0.0f;
}

void AIL_set_sample_occlusion(SampleHandle sample, float occlusion)
{
    if (sample != nullptr)
    {
        sample->SetOcclusion(occlusion);
    }
}

} // namespace plat::sound
