// DXT1 block encoding of the three generated test images with row 0 columns 0, 1 and 2 (quality
// 2 on 256 of the blocks), against DecodeDxt1Block of the same blocks in the same run. Goals per
// block: quality 0 within 100x of the decode, quality 1 within 500x, quality 2 within 50,000x.
#include "core/image/DxtBlockCodec.h"
#include "tests/support/DxtTestImages.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

struct Blocks
{
    Blocks()
    {
        for (int kind = 0; kind < 3; ++kind)
        {
            const std::vector<uint32_t> image = dxttest::TestImage(kind);
            for (int by = 0; by < 32; ++by)
            {
                for (int bx = 0; bx < 32; ++bx)
                {
                    std::vector<uint32_t> block(16);
                    dxttest::BlockOf(image, bx, by, block.data());
                    pixels.push_back(block);
                    uint8_t encoded[8];
                    tessmor::EncodeColorBlock(0, encoded, block.data(), 0);
                    encodedBlocks.emplace_back(encoded, encoded + 8);
                }
            }
        }
    }
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<std::vector<uint8_t>> encodedBlocks;
};

const Blocks& TestBlocks()
{
    static const Blocks blocks;
    return blocks;
}

void EncodeBlocks(benchmark::State& state, int column, size_t count)
{
    const Blocks& blocks = TestBlocks();
    count = count < blocks.pixels.size() ? count : blocks.pixels.size();
    // Spread the limited count over all three images.
    const size_t step = blocks.pixels.size() / count;
    uint8_t out[8];
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            tessmor::EncodeColorBlock(0, out, blocks.pixels[i * step].data(), column);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

void BM_DecodeDxt1(benchmark::State& state)
{
    const Blocks& blocks = TestBlocks();
    uint32_t out[16];
    for (auto _ : state)
    {
        for (const std::vector<uint8_t>& block : blocks.encodedBlocks)
        {
            tessmor::DecodeDxt1Block(out, block.data(), true);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(blocks.encodedBlocks.size()));
}
BENCHMARK(BM_DecodeDxt1);

void BM_EncodeQuality0(benchmark::State& state)
{
    EncodeBlocks(state, 0, 3 * 1024);
}
BENCHMARK(BM_EncodeQuality0);

void BM_EncodeQuality1(benchmark::State& state)
{
    EncodeBlocks(state, 1, 3 * 1024);
}
BENCHMARK(BM_EncodeQuality1);

void BM_EncodeQuality2(benchmark::State& state)
{
    EncodeBlocks(state, 2, 256);
}
BENCHMARK(BM_EncodeQuality2)->Unit(benchmark::kMillisecond);

} // namespace
