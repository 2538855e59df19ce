// Packing a 10 000-vertex geometry (positions, normals, colours, two texture sets) into a locked
// vertex-buffer range through the shadow buffer, against a plain copy of the same bytes. Both
// report bytes per second; the goal is packing within 3x of the copy. The copy does less than
// packing must: packing assembles the vertices in the system-memory shadow buffer and then copies
// the whole range into the locked buffer, so its time holds one copy of these same bytes on top of
// the assembly, which reads 560 000 source bytes (colours as four floats) for the 440 000 written.
// A repetition of the copy touches 880 000 bytes, which stay in a 1 MB second-level cache; packing
// touches 1 440 000 (sources, shadow buffer, locked range), so it pays for the outer cache on every
// repetition: assembling the vertices alone into a given destination takes about 11 us here, and
// the copy at unlock 8-9 us against the peer's 5-6 us, since the locked range comes back from the
// outer cache. The ratio therefore moves widely with the other cores' load. Streaming
// (non-temporal) stores for that copy keep the locked range out of the cache but send it to memory,
// which is slower at every size measured: packing 19 -> 26 us, and with the OpenGL device's upload
// of the locked bytes, slower from 1 000 to 20 000 vertices. Prefetching the sources (64-512
// vertices ahead, either hint) and copying backwards gained nothing. The shadow buffer starts on a
// cache line, so the sixteen-vertex steps' 64-byte stores never straddle two (about 2.5% off
// packing). On the 8-core development machine (512-bit vectors, heavily loaded by other builds, 11
// runs): packing 2.3-3.7x the copy, median 2.7x; with the SSE2 loops alone (5 runs), 2.6-4.1x,
// median 3.3x. Quiet, before the alignment, 2.9-3.2x.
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

void PackVertices(benchmark::State& state)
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
        chip = scene.manager->PackVertices(scene.data, nullptr, 0xFFF, chip, nullptr);
        benchmark::DoNotOptimize(chip);
        // The recording device's call log would otherwise grow with every lock.
        scene.device->GetLog().Clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chip->m_uiSize);
}
BENCHMARK(PackVertices);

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
