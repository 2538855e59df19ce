// Texture loading through the D3DX substitute on the OpenGL device against the engine reader
// decoding the same bytes, in the same run: a 256 x 256 DXT5 DDS with its mip chain and a 256 x 256
// 32-bit TGA (which D3DX also gives a box-filtered chain). Goal: the D3DX path within 1.3x. The
// OpenGL device, not the recording one: its call log is no loader's cost, and it has no first use.
// How the goal is read: the goal row is *ThroughD3DX, the managed texture made and filled, which
// touches its system-memory copy only; the device makes the OpenGL texture and sends the levels
// at the texture's first draw. *ThroughD3DXAndFirstUse adds that first use (what a draw does for
// a texture it has never bound: the OpenGL texture made, every level sent), so the full cost stays
// in view; it is no goal, as the reader makes no texture at all. D3DX still makes a device texture
// and writes every level into it, which the reader alone never does, so each file has a second
// peer, *ReaderAndFill: the reader, then a managed texture of the levels D3DX makes, each locked,
// the reader's levels copied in once, and unlocked. A DXT5 file's levels are stored as the texture
// keeps them, so D3DX has the reader check the file and say where each level lies, and copies each
// level once from the file into its locked level, which it locks with the promise to write every
// texel so the device does not clear it first; against the reader alone (which copies the same
// payload once into its pixel data) what remains is the texture: its creation, one allocation for
// its levels, nine locks. BM_Dxt5DeviceOnly and ReaderAndFill lock without that promise, so their
// levels are cleared. A true-colour TGA goes through the same reader's ReadBGRA instead of
// ReadFile, straight into the locked top level in the texture's byte order, so D3DX skips the
// reader's pixel data and its RGBA reordering but filters the eight smaller levels, which neither
// peer does.
// Figures (CPU-time medians of 12 interleaved repetitions, three runs on one core of a loaded
// machine): DXT5 through D3DX 2.4-2.5 us, the reader 1.9-2.0 us (about 1.25x), ReaderAndFill
// 4.5-4.6 us, the device alone 1.5 us, with first use 8.8 us; TGA through D3DX 14-14.8 us, the
// reader 15.4-15.9 us (about 0.93x), with first use 141 us.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiInit.h"
#include "engine/core/NiMemStream.h"
#include "engine/dx9/NiDX9ImageDecoders.h"
#include "engine/scene/NiDDSReader.h"
#include "engine/scene/NiTGAReader.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlResources.h"
#include "platform/d3dx/D3DXTexture.h"

#include "tests/support/ImageWriter.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kSize = 256;

// The OpenGL device the client draws with, current on the benchmark's thread; null when no
// context can be made.
plat::d3d9::Device* Device()
{
    static plat::d3d9::Device* device = []
    {
        // Not glbench::StartEngineOnGl: nothing is drawn here, and the heap setting it makes for
        // the driver's draws fixes glibc's mmap threshold, so that every 256 KiB image of the TGA
        // rows would be mapped and unmapped afresh.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        NiInit(nullptr);
        NiDX9ImageDecoders::Install();
        std::string error;
        plat::d3d9::Direct3D* direct3D =
            plat::d3d9::GlDirect3D::Create(plat::d3d9::GlContextOptions{}, error);
        if (direct3D == nullptr)
        {
            return static_cast<plat::d3d9::Device*>(nullptr);
        }
        plat::d3d9::PresentParameters parameters;
        parameters.backBufferWidth = 8;
        parameters.backBufferHeight = 8;
        parameters.backBufferFormat = plat::d3d9::FMT_X8R8G8B8;
        plat::d3d9::Device* created = nullptr;
        direct3D->CreateDevice(0, plat::d3d9::DEVTYPE_HAL, nullptr,
                               plat::d3d9::CREATE_HARDWARE_VERTEXPROCESSING, parameters, &created);
        return created;
    }();
    return device;
}

// What a texture's first draw does for it: its OpenGL texture made and every level sent.
void FirstUse(plat::d3d9::Texture* texture)
{
    benchmark::DoNotOptimize(dynamic_cast<plat::d3d9::GlTextureBase*>(texture)->GetStore().Prepare());
}

const std::vector<uint8_t>& Dxt5File()
{
    static const std::vector<uint8_t> file = []
    {
        imagetest::DdsOptions options;
        options.width = kSize;
        options.height = kSize;
        options.fourCC = imagetest::FourCC("DXT5");
        options.mipCount = 9;
        options.mipmapCaps = true;
        options.flags = 0x1007 | 0x20000;
        std::vector<uint8_t> payload;
        uint32_t state = 12345;
        for (uint32_t edge = kSize; edge >= 1; edge /= 2)
        {
            const uint32_t blocks = ((edge + 3) / 4) * ((edge + 3) / 4);
            for (uint32_t i = 0; i < blocks * 16; ++i)
            {
                state = state * 1664525u + 1013904223u;
                payload.push_back(static_cast<uint8_t>(state >> 24));
            }
        }
        return imagetest::WriteDds(options, payload);
    }();
    return file;
}

// The same size of DXT5 without mips: D3DX makes its chain by decoding, filtering and encoding
// each level again. Not a goal: it shows what a file without mips costs at load.
const std::vector<uint8_t>& Dxt5FileWithoutMips()
{
    static const std::vector<uint8_t> file = []
    {
        imagetest::DdsOptions options;
        options.width = kSize;
        options.height = kSize;
        options.fourCC = imagetest::FourCC("DXT5");
        std::vector<uint8_t> payload;
        uint32_t state = 54321;
        for (uint32_t i = 0; i < (kSize / 4) * (kSize / 4) * 16; ++i)
        {
            state = state * 1664525u + 1013904223u;
            payload.push_back(static_cast<uint8_t>(state >> 24));
        }
        return imagetest::WriteDds(options, payload);
    }();
    return file;
}

const std::vector<uint8_t>& TgaFile()
{
    static const std::vector<uint8_t> file = []
    {
        imagetest::TgaOptions options;
        options.depth = 32;
        return imagetest::WriteTgaTrueColor(imagetest::MakePattern(kSize, kSize, 5), options);
    }();
    return file;
}

void LoadThroughD3DX(benchmark::State& state, const std::vector<uint8_t>& file, bool firstUse)
{
    plat::d3d9::Device* device = Device();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state)
    {
        plat::d3d9::Texture* texture = nullptr;
        if (plat::d3dx::D3DXCreateTextureFromFileInMemory(
                device, file.data(), static_cast<uint32_t>(file.size()), &texture) != plat::d3dx::kOk)
        {
            state.SkipWithError("the texture did not load");
            return;
        }
        if (firstUse)
        {
            FirstUse(texture);
        }
        texture->Release();
    }
}

template <class Reader> void ReadWithEngine(benchmark::State& state, const std::vector<uint8_t>& file)
{
    Device();
    Reader reader;
    for (auto _ : state)
    {
        NiMemStream stream(file.data(), static_cast<uint32_t>(file.size()));
        NiPixelDataPtr pixels = reader.ReadFile(stream, nullptr);
        if (pixels == nullptr)
        {
            state.SkipWithError("the file did not read");
            return;
        }
        benchmark::DoNotOptimize(pixels->GetPixels());
    }
}

// The device's own part of a DXT5 load: the texture of the same levels made, each level locked and
// unlocked, released; nothing read, nothing copied. Not a goal: with the reader's time it splits
// the D3DX time into reader, device and the loader's own work.
void BM_Dxt5DeviceOnly(benchmark::State& state)
{
    plat::d3d9::Device* device = Device();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state)
    {
        plat::d3d9::Texture* texture = nullptr;
        if (device->CreateTexture(kSize, kSize, 9, 0, plat::d3d9::FMT_DXT5, plat::d3d9::POOL_MANAGED,
                                  &texture) != plat::d3d9::kOk)
        {
            state.SkipWithError("the texture was not made");
            return;
        }
        for (uint32_t level = 0; level < 9; ++level)
        {
            plat::d3d9::LockedRect locked;
            texture->LockRect(level, locked, nullptr, 0);
            benchmark::DoNotOptimize(locked.bits);
            texture->UnlockRect(level);
        }
        texture->Release();
    }
}

// The least any loader over this device does: the reader's pixels, then a texture of `levels`
// levels (0: the reader's own), each locked, the levels the reader made filled with one copy, and
// unlocked. Not a goal: the peer that makes a texture, as D3DX must, showing how much of the D3DX
// time is the device's own creation and locks.
template <class Reader>
void ReadAndFill(benchmark::State& state, const std::vector<uint8_t>& file, plat::d3d9::Format format,
                 uint32_t levels)
{
    plat::d3d9::Device* device = Device();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    Reader reader;
    for (auto _ : state)
    {
        NiMemStream stream(file.data(), static_cast<uint32_t>(file.size()));
        NiPixelDataPtr pixels = reader.ReadFile(stream, nullptr);
        plat::d3d9::Texture* texture = nullptr;
        const uint32_t made = pixels != nullptr ? pixels->GetNumMipmapLevels() : 0;
        const uint32_t count = levels != 0 ? levels : made;
        if (pixels == nullptr || device->CreateTexture(kSize, kSize, count, 0, format,
                                                       plat::d3d9::POOL_MANAGED, &texture) != plat::d3d9::kOk)
        {
            state.SkipWithError("the texture was not made");
            return;
        }
        for (uint32_t level = 0; level < count; ++level)
        {
            plat::d3d9::LockedRect locked;
            texture->LockRect(level, locked, nullptr, 0);
            if (level < made)
            {
                std::memcpy(locked.bits, pixels->GetPixels(level), pixels->GetSizeInBytes(level));
            }
            benchmark::DoNotOptimize(locked.bits);
            texture->UnlockRect(level);
        }
        texture->Release();
    }
}

void BM_Dxt5ReaderAndFill(benchmark::State& state)
{
    ReadAndFill<NiDDSReader>(state, Dxt5File(), plat::d3d9::FMT_DXT5, 0);
}
// The nine levels D3DX makes for the TGA file, the top one filled.
void BM_TgaReaderAndFill(benchmark::State& state)
{
    ReadAndFill<NiTGAReader>(state, TgaFile(), plat::d3d9::FMT_A8R8G8B8, 9);
}

void BM_Dxt5ThroughD3DX(benchmark::State& state)
{
    LoadThroughD3DX(state, Dxt5File(), false);
}
void BM_Dxt5ThroughD3DXAndFirstUse(benchmark::State& state)
{
    LoadThroughD3DX(state, Dxt5File(), true);
}
void BM_Dxt5WithoutMipsThroughD3DX(benchmark::State& state)
{
    LoadThroughD3DX(state, Dxt5FileWithoutMips(), false);
}
void BM_Dxt5EngineReader(benchmark::State& state)
{
    ReadWithEngine<NiDDSReader>(state, Dxt5File());
}
void BM_TgaThroughD3DX(benchmark::State& state)
{
    LoadThroughD3DX(state, TgaFile(), false);
}
void BM_TgaThroughD3DXAndFirstUse(benchmark::State& state)
{
    LoadThroughD3DX(state, TgaFile(), true);
}
void BM_TgaEngineReader(benchmark::State& state)
{
    ReadWithEngine<NiTGAReader>(state, TgaFile());
}
BENCHMARK(BM_Dxt5ThroughD3DX)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_Dxt5ThroughD3DXAndFirstUse)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_Dxt5EngineReader)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_Dxt5ReaderAndFill)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_Dxt5DeviceOnly)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_Dxt5WithoutMipsThroughD3DX)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_TgaThroughD3DX)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_TgaThroughD3DXAndFirstUse)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_TgaEngineReader)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_TgaReaderAndFill)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);
} // namespace
