// Name hashing and text conversion throughput: lookup2 on short names and 4 KiB blocks beside a
// memcpy of the same size, and the UTF-8 to UTF-16 converters against a plain byte-widening loop.
#include "core/text/HashString.h"
#include "core/text/TextConvert.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> Bytes(size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    return bytes;
}

void BM_Lookup2(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = Bytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Lookup2Hash(bytes.data(), bytes.size(), kHashStringSeed));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Lookup2)->Arg(16)->Arg(4096);

// Copying the same number of bytes: the memory-speed ceiling the hash rows are read against.
void BM_Lookup2SizedMemcpy(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = Bytes(static_cast<size_t>(state.range(0)));
    std::vector<unsigned char> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Lookup2SizedMemcpy)->Arg(16)->Arg(4096);

// Mixed text: mostly ASCII with two- and three-byte sequences, as UI strings are.
std::string Utf8Text(size_t bytes)
{
    std::string text;
    while (text.size() + 3 <= bytes)
        text += (text.size() % 40 == 0) ? "\xE2\x82\xAC" : ((text.size() % 17 == 0) ? "\xC3\xA9" : "a");
    text.resize(bytes, 'a');
    return text;
}

void BM_Utf8ToWideN(benchmark::State& state)
{
    const std::string text = Utf8Text(static_cast<size_t>(state.range(0)));
    std::vector<char16_t> out(text.size() + 1);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Utf8ToWideN(out.data(), static_cast<int>(out.size()), text.data(),
                                             static_cast<int>(text.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Utf8ToWideN)->Arg(255)->Arg(4096);

// The client's own decoder handles at most 255 characters per call.
void BM_Utf8ToUtf16Own(benchmark::State& state)
{
    const std::string text = Utf8Text(255);
    char16_t out[kUtf8ToUtf16Capacity];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Utf8ToUtf16(out, text.data(), static_cast<int>(text.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 255);
}
BENCHMARK(BM_Utf8ToUtf16Own);

// Baseline: widening every byte to a unit with no decoding at all.
void BM_PlainWideningLoop(benchmark::State& state)
{
    const std::string text = Utf8Text(static_cast<size_t>(state.range(0)));
    std::vector<char16_t> out(text.size() + 1);
    for (auto _ : state)
    {
        for (size_t i = 0; i < text.size(); ++i)
            out[i] = static_cast<unsigned char>(text[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PlainWideningLoop)->Arg(255)->Arg(4096);
} // namespace
