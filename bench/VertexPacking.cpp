// Packing a 10 000-vertex geometry (positions, normals, colours, two texture sets) into a locked
// vertex-buffer range through the shadow buffer, against a plain copy of the same bytes. Both
// report bytes per second; the goal is packing within 3x of the copy. The copy does less than
// packing must: packing assembles the vertices in system memory and copies them on into the
// locked buffer, so its time holds one copy of these same bytes on top of the assembly, which
// reads 560 000 source bytes (colours as four floats) for the 440 000 written.
// A repetition of the copy touches 880 000 bytes, which stay in a 1 MB second-level cache. Packing
// the whole geometry into the shadow buffer and copying it at unlock touched 1 440 000 (sources,
// whole shadow buffer, locked range), so it paid for the outer cache on every repetition: about
// 11 us of assembly and 8-9 us of copy, against the peer's 5-6 us. Packing now puts the vertices
// together 8 KiB at a time at the head of the shadow buffer and copies each piece on to the locked
// range at once, while it is in the first-level cache; about 1 000 000 bytes are touched. Copying
// each piece early but leaving it in its own place in a whole shadow buffer gained nothing (the
// footprint was the cost, not the copy's source); pieces of 4 KiB were slower, 8 and 16 KiB alike,
// 32 KiB a little slower. Streaming (non-temporal) stores for the copy keep the locked range out of
// the cache but send it to memory, which was slower at every size measured (packing 19 -> 26 us,
// and with the OpenGL device's upload of the locked bytes, slower from 1 000 to 20 000 vertices).
// Prefetching the sources (64-512 vertices ahead, either hint) and copying backwards gained
// nothing. The shadow buffer starts on a cache line, so the sixteen-vertex steps' 64-byte stores
// never straddle two (about 2.5% off packing).
// On the 8-core development machine (512-bit vectors, loaded by other builds, 12 interleaved
// repetitions, medians of 9 runs alternated with the build before the pieces): packing 14.8 us,
// 1.9-2.5x the copy, median 2.2x; before, 2.3-3.4x, median 2.7x (18-19 us). With another bench
// on a neighbouring core (3 runs): 2.1-2.9x, median 2.3x; before, 2.6-3.1x, median 2.7x.
// The second row repacks positions, colours and texture coordinates with the normals kept: the
// general per-vertex loop, whose lock reads the range back first (the elements it leaves alone
// must survive), in the same pieces copied on from their own places: 45-60 us against 66-70 us
// before; as fast with the whole range as one piece, so that gain is the reshaped loop's code,
// not the early copies.
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "platform/d3d9/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
constexpr uint16_t kVertices = 10000;

template <class T> T* Filled(size_t count, T value)
{
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * count));
    for (size_t i = 0; i < count; ++i)
    {
        array[i] = value;
    }
    return array;
}

struct Scene
{
    Scene()
    {
        NiInit(nullptr);
        d3d::PresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        device = new d3d::RecordingDevice(std::make_shared<d3d::CallLog>(),
                                          d3d::AdapterProfile::MakeDefault(), parameters);
        manager = new NiDX9VertexBufferManager(device, 8);
        group.SetDevice(device);
        data = new NiTriShapeData(kVertices, Filled(kVertices, NiPoint3(1, 2, 3)),
                                  Filled(kVertices, NiPoint3(0, 0, 1)),
                                  Filled(kVertices, NiColorA(1.0f, 0.5f, 0.25f, 1.0f)),
                                  Filled(2 * kVertices, NiPoint2(0.5f, 0.25f)), 2, 0, 0, nullptr);
        group.AddGeometryData(data, nullptr, nullptr);
    }
    ~Scene()
    {
        group.RemoveGeometryData(data);
        data = nullptr;
        manager = nullptr;
        group.SetDevice(nullptr);
        device->Release();
        NiShutdown();
    }
    d3d::RecordingDevice* device = nullptr;
    NiDX9VertexBufferManagerPtr manager;
    NiPrivateGeometryGroup group;
    NiGeometryDataPtr data;
};

// Repacks the geometry with the elements of `mask`, after a first pack of all of them.
void Repack(benchmark::State& state, uint16_t mask)
{
    Scene scene;
    NiVBChip* chip = scene.manager->PackVertices(scene.data, nullptr, 0xFFF, nullptr, nullptr);
    if (chip == nullptr)
    {
        state.SkipWithError("no chip");
        return;
    }
    for (auto _ : state)
    {
        chip = scene.manager->PackVertices(scene.data, nullptr, mask, chip, nullptr);
        benchmark::DoNotOptimize(chip);
        // The recording device's call log would otherwise grow with every lock.
        scene.device->GetLog().Clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chip->m_uiSize);
}

void PackVertices(benchmark::State& state)
{
    Repack(state, 0xFFF);
}
BENCHMARK(PackVertices);

// Positions, colours and texture coordinates again, the normals kept: the general per-vertex loop.
void PackVerticesKeepingNormals(benchmark::State& state)
{
    Repack(state, NiGeometryData::VERTEX_MASK | NiGeometryData::COLOR_MASK | NiGeometryData::TEXTURE_MASK);
}
BENCHMARK(PackVerticesKeepingNormals);

void CopySameBytes(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(kVertices) * 44;
    std::vector<uint8_t> source(bytes, 1);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(CopySameBytes);
} // namespace
