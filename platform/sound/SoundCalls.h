// The sound library's calls: start-up, the digital driver, sample and stream voices, 3-D placement,
// filter stages, reverb and room types, played by our own float mixer through SDL2 (or through
// the null output of NullOutput.h, which tests render on demand).
//
// Handles are opaque pointers; 0 (null) means none and every call accepts it and does nothing.
// A handle stays valid until it is released or closed, or its driver is closed. The calls may
// come from any thread; the end-of-sample callback runs on the mixer thread and may itself call
// the library (for example to unregister itself).
#pragma once

#include <cstdint>

namespace plat::sound
{

class MixDriver;
class Voice;
class FilterProvider;
class OpenFilter;
struct StreamVoice; // a stream's handle type; never defined

using DriverHandle = MixDriver*;
using SampleHandle = Voice*;
using StreamHandle = StreamVoice*;
using ProviderHandle = FilterProvider*;
using FilterHandle = OpenFilter*;

// Sample and stream status.
constexpr uint32_t kStatusLoaded = 1;  // a file is set and the voice has not been started
constexpr uint32_t kStatusDone = 2;    // ended, played out, or nothing to play
constexpr uint32_t kStatusPlaying = 4; // started and not yet ended

// Speaker layout of a mono driver; every other layout mixes in stereo.
constexpr int32_t kChannelSpecMono = 1;

// Processing stages of a sample: filters go on stages 1 to 8; stage 10 is the output stage,
// whose only property is the slot-volume block.
constexpr int32_t kFirstFilterStage = 1;
constexpr int32_t kLastFilterStage = 8;
constexpr int32_t kOutputStage = 10;

// Room types accepted by AIL_set_room_type.
constexpr int32_t kRoomTypeCount = 26;

// The property "EAX4 slot volumes" of the output stage. The first entry's send level (in
// millibels, 0 full, -10000 silent) scales what the sample sends to the master reverb; the
// other words are kept but do not change the mix.
struct SlotVolume
{
    int32_t slot = 0;
    int32_t sendMillibels = 0;
    int32_t sendHighMillibels = 0;
    int32_t occlusionMillibels = 0;
    float occlusionLowRatio = 0.25f;
    float occlusionRoomRatio = 1.5f;
    float occlusionDirectRatio = 1.0f;
};

struct SlotVolumes
{
    int32_t count = 1;
    SlotVolume entries[2];
};

// File callbacks through which streams read the files they open by name. Seek modes: 0 from the
// start, 1 from the current position, 2 from the end; the seek answers the new position. The
// open answers 1 and a handle, or 0. The fifth callback is kept for the caller's table and never
// called.
constexpr uint32_t kFileSeekBegin = 0;
constexpr uint32_t kFileSeekCurrent = 1;
constexpr uint32_t kFileSeekEnd = 2;
using FileOpenCallback = uint32_t (*)(const char* name, uint32_t* handle);
using FileCloseCallback = void (*)(uint32_t handle);
using FileSeekCallback = int32_t (*)(uint32_t handle, int32_t offset, uint32_t mode);
using FileReadCallback = uint32_t (*)(uint32_t handle, void* buffer, uint32_t count);
using FileSpareCallback = void (*)();

// Called on the mixer thread when a sample plays out; never for an ended sample.
using EndOfSampleCallback = void (*)(SampleHandle sample);

// Library. A shutdown without a matching start-up does nothing; the last shutdown closes every
// driver still open. The redistribution folder is accepted and nothing is loaded from it.
void AIL_set_redist_directory(const char* folder);
int32_t AIL_startup();
void AIL_shutdown();
void AIL_set_file_callbacks(FileOpenCallback open, FileCloseCallback close, FileSeekCallback seek,
                            FileReadCallback read, FileSpareCallback spare);

// Driver. Opens an output at the rate with 8 or 16 bits; 0 when refused or when no device can
// be opened (one log line then gives the reason). The flags are not used.
DriverHandle AIL_open_digital_driver(uint32_t rate, int32_t bits, int32_t channelSpec, uint32_t flags);
void AIL_close_digital_driver(DriverHandle driver);
// Speaker positions are not used (the mix is stereo or mono); the falloff power is kept.
void AIL_set_speaker_configuration(DriverHandle driver, const float* positions, int32_t count,
                                   float falloffPower);
void AIL_speaker_configuration(DriverHandle driver, int32_t* speakerCount, float* falloffPower);
// Scales the whole mix; the level last set is read back.
void AIL_set_digital_master_volume_level(DriverHandle driver, float level);
float AIL_digital_master_volume_level(DriverHandle driver);
void AIL_set_3D_rolloff_factor(DriverHandle driver, float factor);
float AIL_3D_rolloff_factor(DriverHandle driver);
void AIL_set_listener_3D_position(DriverHandle driver, float x, float y, float z);
void AIL_set_listener_3D_orientation(DriverHandle driver, float forwardX, float forwardY, float forwardZ,
                                     float upX, float upY, float upZ);
// The mixer needs no service from the caller.
void AIL_serve();
// Mixing time over the audio time mixed, recently, in percent.
int32_t AIL_digital_CPU_percent(DriverHandle driver);

// Sample voices (64 a driver, shared with streams).
SampleHandle AIL_allocate_sample_handle(DriverHandle driver);
void AIL_release_sample_handle(SampleHandle sample);
// Sets a file image held by the caller (WAV PCM or IMA/MS ADPCM, MP3, Ogg/Vorbis, FLAC), which
// must stay valid until the voice is set again, ended or released. Resets the voice: loop count
// 1, the file's rate, levels 1/1, 3-D off, stages, reverb send, occlusion and end callback
// cleared, status loaded. Answers 0 for an unreadable image or one over 256 MiB (the voice then
// holds nothing). The name and block are not used.
int32_t AIL_set_named_sample_file(SampleHandle sample, const char* fileName, const void* image, int32_t size,
                                  int32_t block);
// Plays from the start (a loaded voice from the position set since).
void AIL_start_sample(SampleHandle sample);
// Stops at once; no end callback.
void AIL_end_sample(SampleHandle sample);
uint32_t AIL_sample_status(SampleHandle sample);
// 0 loops without end; n plays the file n times.
void AIL_set_sample_loop_count(SampleHandle sample, int32_t count);
int32_t AIL_sample_playback_rate(SampleHandle sample);
void AIL_set_sample_playback_rate(SampleHandle sample, int32_t rate);
// Length and position in milliseconds at the current playback rate.
void AIL_sample_ms_position(SampleHandle sample, int32_t* total, int32_t* current);
void AIL_set_sample_ms_position(SampleHandle sample, int32_t milliseconds);
// Left = volume × min(1, 2(1 − pan)), right = volume × min(1, 2 pan).
void AIL_set_sample_volume_pan(SampleHandle sample, float volume, float pan);
void AIL_sample_volume_levels(SampleHandle sample, float* left, float* right);
void AIL_set_sample_volume_levels(SampleHandle sample, float left, float right);
// Any of the three turns 3-D placement on: gain 1 within the minimum distance, min / (min +
// rolloff × (d − min)) up to the maximum, silence beyond it when silentBeyondMax is not 0 (else
// the gain at the maximum), panned by the listener's right; times the explicit levels. The
// orientation is kept (sources are heard alike from every side).
void AIL_set_sample_3D_position(SampleHandle sample, float x, float y, float z);
void AIL_set_sample_3D_distances(SampleHandle sample, float maxDistance, float minDistance,
                                 int32_t silentBeyondMax);
void AIL_set_sample_3D_orientation(SampleHandle sample, float forwardX, float forwardY, float forwardZ,
                                   float upX, float upY, float upZ);
// Answers the callback registered before; null unregisters.
EndOfSampleCallback AIL_register_EOB_callback(SampleHandle sample, EndOfSampleCallback callback);

// Stream voices: a file opened by name through the file callbacks and decoded as it plays.
StreamHandle AIL_open_stream(DriverHandle driver, const char* name, int32_t memory);
void AIL_close_stream(StreamHandle stream);
void AIL_start_stream(StreamHandle stream);
uint32_t AIL_stream_status(StreamHandle stream);
void AIL_stream_ms_position(StreamHandle stream, int32_t* total, int32_t* current);
void AIL_set_stream_ms_position(StreamHandle stream, int32_t milliseconds);
void AIL_set_stream_loop_count(StreamHandle stream, int32_t count);
// The voice that plays the stream, for the level, 3-D, stage and reverb calls.
SampleHandle AIL_stream_sample_handle(StreamHandle stream);

// Filter providers: "Delay Filter", "LowPass Filter", "HighPass Filter", "Parametric EQ Filter"
// and "Capture Filter". The capture provider's properties are "Filename" (the value is a
// NUL-terminated text) and "Enabled" (int32_t); opening it on a driver records the driver's
// output as a 16-bit WAV file until the filter is closed (0 when the file cannot be made).
ProviderHandle AIL_find_filter(const char* name);
FilterHandle AIL_open_filter(ProviderHandle provider, DriverHandle driver);
void AIL_close_filter(FilterHandle filter);
// Answers 1 for a known property; `before` and `after` receive the value (int32_t "Enabled" only).
int32_t AIL_filter_property(ProviderHandle provider, const char* name, void* before, const void* value,
                            void* after);
// Installs a provider's processing on stage 1 to 8 (null empties it); the stage starts from
// its defaults unless the same provider is there already.
void AIL_set_sample_processor(SampleHandle sample, int32_t stage, ProviderHandle provider);
// Reads (before, after) and sets (value) a stage property; answers 1 for a known one. Values are
// floats (milliseconds, hertz, decibels, ratios, "Mix" 0 to 1); "EAX4 slot volumes" on the
// output stage takes a SlotVolumes block.
int32_t AIL_sample_stage_property(SampleHandle sample, int32_t stage, const char* name, void* before,
                                  const void* value, void* after);
// What the sample gives the dry mix and sends to the master reverb (1 and 0 after a reset).
void AIL_set_sample_reverb_levels(SampleHandle sample, float dry, float wet);
// The master reverb (time and predelay in seconds, damping 0 to 1; time 0 turns it off) and the
// levels of the dry mix and of the reverb in the output.
void AIL_set_digital_master_reverb(DriverHandle driver, float time, float predelay, float damping);
void AIL_set_digital_master_reverb_levels(DriverHandle driver, float dry, float wet);
// Room types 0 to 25 set the master reverb from our presets; the type last set is read back.
int32_t AIL_room_type(DriverHandle driver);
void AIL_set_room_type(DriverHandle driver, int32_t roomType);
// Occlusion 0 to 1: attenuation and a low-pass growing with it.
float AIL_sample_occlusion(SampleHandle sample);
void AIL_set_sample_occlusion(SampleHandle sample, float occlusion);

} // namespace plat::sound
