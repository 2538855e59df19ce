// Image decoding speed: a 2048 x 2048 DXT5 image expanded to RGBA32 and a 2048 x 2048 run-length
// TGA read into RGB24, each against a memcpy of the same decoded size in the same run
// (bytes/second in the reported counters are decoded bytes).
#include "engine/core/NiDXTDecoder.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemStream.h"
#include "engine/scene/NiTGAReader.h"

#include "tests/support/ImageWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kSize = 2048;

void StartEngine()
{
    static const bool started = []
    {
        NiInit(nullptr);
        return true;
    }();
    (void)started;
}

NiPixelDataPtr MakeDxt5()
{
    NiPixelDataPtr pixels = new NiPixelData(kSize, kSize, NiPixelFormat::DXT5);
    uint8_t* bytes = pixels->GetPixels();
    uint32_t state = 12345;
    for (uint32_t i = 0; i < pixels->GetSizeInBytes(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(state >> 24);
    }
    return pixels;
}

void BM_DecodeDxt5(benchmark::State& state)
{
    StartEngine();
    NiPixelDataPtr source = MakeDxt5();
    NiDXTDecoder decoder;
    for (auto _ : state)
    {
        NiPixelDataPtr decoded = decoder.Decompress(*source);
        benchmark::DoNotOptimize(decoded->GetPixels());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_DecodeDxt5)->Unit(benchmark::kMillisecond);

void BM_ReadRunLengthTga(benchmark::State& state)
{
    StartEngine();
    imagetest::TgaOptions options;
    options.runLength = true;
    const std::vector<uint8_t> file =
        imagetest::WriteTgaTrueColor(imagetest::MakePattern(kSize, kSize, 3, true), options);
    NiTGAReader reader;
    for (auto _ : state)
    {
        NiMemStream stream(file.data(), static_cast<uint32_t>(file.size()));
        NiPixelDataPtr pixels = reader.ReadFile(stream, nullptr);
        benchmark::DoNotOptimize(pixels->GetPixels());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 3);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ReadRunLengthTga)->Unit(benchmark::kMillisecond);

// The floor both decoders are measured against: copying the decoded bytes once.
void BM_MemcpyDecodedSize(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyDecodedSize)->Arg(kSize* kSize * 4)->Arg(kSize* kSize * 3)->Unit(benchmark::kMillisecond);
} // namespace
