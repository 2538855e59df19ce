// Sound files for the sound-system tests: level-coded 16-bit WAV images and a package archive of
// named files, mounted in the test's working folder.
#pragma once

#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/audio/SoundImages.h"
#include "tools/datalib/QmpWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CorvAudio::test
{

constexpr float kPcmStep = 1.0f / 32768.0f;
// The volume categories of music and of sound effects.
constexpr int32_t kMusic = 0;
constexpr int32_t kEffects = 1;

// A mono image holding one value throughout (at the driver's 48000 Hz unless told otherwise).
inline std::vector<uint8_t> ConstantWav(uint32_t frames, int16_t value, int rate = 48000)
{
    return qm::test::Pcm16WavImage(std::vector<int16_t>(frames, value), 1, rate);
}

// A mono image whose frame i holds i modulo 30000, so that a rendered value tells the position.
inline std::vector<int16_t> CountingSamples(uint32_t frames)
{
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
    {
        samples[i] = static_cast<int16_t>(i % 30000);
    }
    return samples;
}

using NamedFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Writes the files, stored, into an archive of the working folder and mounts it.
inline bool MountSoundArchive(const ScopedWorkingFolder& folder, const NamedFiles& files,
                              const char* archive = "sounds.qmp")
{
    QmpWriter writer;
    for (const auto& [name, bytes] : files)
    {
        writer.Add(name, bytes, 0);
    }
    return writer.WriteFile(folder.Folder() / archive) && FileSystem::MountArchive(archive);
}

} // namespace CorvAudio::test
