// The encoders search exhaustively over short per-channel lists of endpoint pairs taken from the
// block's statistics; the per-channel palette errors are computed once per candidate, so the
// inner loop only adds and compares. All arithmetic is integer.
#include "core/image/DxtBlockCodec.h"

#include <algorithm>

namespace tessmor
{

namespace
{

enum DxtWeighting : int
{
    kDxtFixed = 0,
    kDxtAlpha = 1,
    kDxtMap = 2,
    kDxtChannel = 3,
};

// Channel order inside the codec: red, green, blue.
constexpr int kDxtRed = 0;
constexpr int kDxtGreen = 1;
constexpr int kDxtBlue = 2;

struct DxtFactors
{
    uint32_t full;
    uint32_t third;
    uint32_t half;
};

// Palette factors in 16.16 fixed point: the fixed-weight encoders work in red x 5, green x 9,
// blue x 2; the channel-weighted ones in plain 8-bit units.
constexpr DxtFactors kDxtFixedFactors[3] = {
    {2695432, 898477, 1347716}, {2387382, 795794, 1193691}, {1078172, 359390, 539086}};
constexpr DxtFactors kDxtChannelFactors[3] = {
    {539086, 179695, 269543}, {265264, 88421, 132632}, {539086, 179695, 269543}};
constexpr int32_t kDxtFixedScale[3] = {5, 9, 2};

// The most candidates a channel can have (quality 2 green: 12 levels, pairs with j >= i).
constexpr int kDxtMaxCandidates = 78;

struct DxtCandidates
{
    uint32_t pair[kDxtMaxCandidates];
    int count = 0;

    void Add(uint32_t first, uint32_t second) { pair[count++] = first | (second << 16); }

    // An entry equal to an earlier one is replaced by the last entry and examined again.
    void RemoveDuplicates()
    {
        int i = 1;
        while (i < count)
        {
            bool duplicate = false;
            for (int j = 0; j < i; ++j)
            {
                if (pair[j] == pair[i])
                {
                    duplicate = true;
                    break;
                }
            }
            if (duplicate)
            {
                pair[i] = pair[count - 1];
                --count;
            }
            else
            {
                ++i;
            }
        }
    }
};

struct DxtBlockState
{
    // 8-bit channel values and the values in error units.
    uint32_t raw[16][3];
    int32_t value[16][3];
    // Per-channel multipliers of the squared errors (channel-weighted encoders; else 1).
    uint32_t channelWeight[16][3];
    // Weights of the statistics, per channel.
    uint32_t statWeight[16][3];
    // A pixel's contribution is (smallest error x pixelWeight) >> shift.
    uint32_t pixelWeight[16];
    uint32_t shift = 0;
    bool counted[16];
    bool transparent[16];
};

uint32_t Quantise(uint32_t value, int channel)
{
    return channel == kDxtGreen ? (value * 63 + 128) >> 8 : (value * 31 + 128) >> 8;
}

void BuildCandidates(const DxtBlockState& state, int channel, int quality, DxtCandidates& list)
{
    uint32_t minimum = 255;
    uint32_t maximum = 0;
    uint64_t weighted = 0;
    uint64_t weightSum = 0;
    uint64_t plain = 0;
    uint64_t countedPixels = 0;
    for (int i = 0; i < 16; ++i)
    {
        if (!state.counted[i])
        {
            continue;
        }
        const uint32_t v = state.raw[i][channel];
        minimum = v < minimum ? v : minimum;
        maximum = v > maximum ? v : maximum;
        weighted += static_cast<uint64_t>(state.statWeight[i][channel]) * v;
        weightSum += state.statWeight[i][channel];
        plain += v;
        ++countedPixels;
    }
    if (countedPixels == 0)
    {
        minimum = maximum = 0;
    }
    const uint32_t top = channel == kDxtGreen ? 63 : 31;
    // A channel whose weights are all zero falls back to the plain average of the counted pixels.
    if (weightSum == 0)
    {
        weighted = plain;
        weightSum = countedPixels;
    }
    uint32_t average = 0;
    if (weightSum != 0)
    {
        const uint32_t denominator = static_cast<uint32_t>(weightSum * 255);
        average =
            static_cast<uint32_t>((static_cast<uint32_t>(weighted) * top + (denominator >> 1)) / denominator);
    }
    const uint32_t lo = Quantise(minimum, channel);
    const uint32_t hi = Quantise(maximum, channel);
    list.count = 0;
    if (quality == 2)
    {
        const int levelCount = channel == kDxtRed ? 7 : (channel == kDxtBlue ? 5 : 12);
        const uint32_t divisor = channel == kDxtRed ? 6 : (channel == kDxtBlue ? 4 : 11);
        const uint32_t bias = channel == kDxtRed ? 3 : (channel == kDxtBlue ? 2 : 6);
        uint32_t levels[12];
        int distinct = 0;
        for (int k = 0; k < levelCount; ++k)
        {
            const uint32_t level = lo + (bias + static_cast<uint32_t>(k) * (hi - lo)) / divisor;
            if (distinct == 0 || levels[distinct - 1] != level)
            {
                levels[distinct++] = level;
            }
        }
        for (int i = 0; i < distinct; ++i)
        {
            for (int j = channel == kDxtGreen ? i : 0; j < distinct; ++j)
            {
                list.Add(levels[j], levels[i]);
            }
        }
        return;
    }
    if (channel == kDxtGreen)
    {
        list.Add(hi, lo);
        list.Add(average, average);
        if (quality == 1)
        {
            list.Add(average, lo);
            list.Add(hi, average);
        }
    }
    else
    {
        list.Add(hi, lo);
        list.Add(average, average);
        list.Add(lo, hi);
        if (quality == 1)
        {
            list.Add(average, lo);
            list.Add(lo, average);
            list.Add(hi, average);
            list.Add(average, hi);
        }
    }
    list.RemoveDuplicates();
}

// The palette of one channel for one candidate, in error units.
void ChannelPalette(uint32_t pair, const DxtFactors& factors, bool fourColour, int32_t (&palette)[4])
{
    const uint32_t lo = pair & 0xFFFF;
    const uint32_t hi = pair >> 16;
    palette[0] = static_cast<int32_t>((lo * factors.full) >> 16);
    palette[1] = static_cast<int32_t>((hi * factors.full) >> 16);
    if (fourColour)
    {
        palette[2] = static_cast<int32_t>(((2 * lo + hi) * factors.third) >> 16);
        palette[3] = static_cast<int32_t>(((lo + 2 * hi) * factors.third) >> 16);
    }
    else
    {
        palette[2] = static_cast<int32_t>(((lo + hi) * factors.half) >> 16);
        palette[3] = 0;
    }
}

// Per candidate, per slot, per pixel: the weighted squared error of one channel.
struct DxtChannelErrors
{
    uint32_t error[kDxtMaxCandidates][4][16];
};

void ComputeChannelErrors(const DxtBlockState& state, int channel, const DxtCandidates& list,
                          const DxtFactors& factors, bool fourColour, DxtChannelErrors& errors)
{
    for (int c = 0; c < list.count; ++c)
    {
        int32_t palette[4];
        ChannelPalette(list.pair[c], factors, fourColour, palette);
        for (int s = 0; s < 4; ++s)
        {
            for (int i = 0; i < 16; ++i)
            {
                const int32_t d = palette[s] - state.value[i][channel];
                errors.error[c][s][i] = static_cast<uint32_t>(d * d) * state.channelWeight[i][channel];
            }
        }
    }
}

struct DxtEncodeWork
{
    DxtCandidates candidates[3];
    DxtChannelErrors errors[3];
};

thread_local DxtEncodeWork t_dxtWork;

void WriteBlock(uint8_t* block, uint32_t c0, uint32_t c1, uint32_t indices)
{
    block[0] = static_cast<uint8_t>(c0);
    block[1] = static_cast<uint8_t>(c0 >> 8);
    block[2] = static_cast<uint8_t>(c1);
    block[3] = static_cast<uint8_t>(c1 >> 8);
    block[4] = static_cast<uint8_t>(indices);
    block[5] = static_cast<uint8_t>(indices >> 8);
    block[6] = static_cast<uint8_t>(indices >> 16);
    block[7] = static_cast<uint8_t>(indices >> 24);
}

// The search and the index assignment over a prepared block.
void SearchAndWrite(const DxtBlockState& state, int row, int quality, bool channelWeighted, uint8_t* block)
{
    DxtEncodeWork& work = t_dxtWork;
    const bool fourColour = row == 0;
    const int slots = fourColour ? 4 : 3;
    const DxtFactors* factors = channelWeighted ? kDxtChannelFactors : kDxtFixedFactors;
    for (int channel = 0; channel < 3; ++channel)
    {
        BuildCandidates(state, channel, quality, work.candidates[channel]);
        ComputeChannelErrors(state, channel, work.candidates[channel], factors[channel], fourColour,
                             work.errors[channel]);
    }
    int pixelList[16];
    int pixelCount = 0;
    uint64_t bound = 0;
    for (int i = 0; i < 16; ++i)
    {
        if (state.counted[i])
        {
            pixelList[pixelCount++] = i;
            // The largest error a pixel can have, to know whether the unsigned sum can wrap.
            const uint64_t largest =
                channelWeighted ? 3ull * 255 * 255 * 255 : 1275ull * 1275 + 2295ull * 2295 + 510ull * 510;
            bound += (largest * state.pixelWeight[i]) >> state.shift;
        }
    }
    // Stopping a sum once it reaches the best is exact only while no sum can wrap.
    const bool earlyExit = bound < 0xFFFFFFFFull;

    const DxtCandidates& greens = work.candidates[kDxtGreen];
    const DxtCandidates& reds = work.candidates[kDxtRed];
    const DxtCandidates& blues = work.candidates[kDxtBlue];
    uint32_t best = 0xFFFFFFFFu;
    int bestGreen = 0;
    int bestRed = 0;
    int bestBlue = 0;
    uint32_t partial[4][16];
    for (int g = 0; g < greens.count; ++g)
    {
        for (int r = 0; r < reds.count; ++r)
        {
            for (int s = 0; s < slots; ++s)
            {
                for (int i = 0; i < 16; ++i)
                {
                    partial[s][i] =
                        work.errors[kDxtGreen].error[g][s][i] + work.errors[kDxtRed].error[r][s][i];
                }
            }
            for (int b = 0; b < blues.count; ++b)
            {
                const auto& blueErrors = work.errors[kDxtBlue].error[b];
                uint32_t sum = 0;
                bool over = false;
                for (int k = 0; k < pixelCount; ++k)
                {
                    const int i = pixelList[k];
                    uint32_t smallest = partial[0][i] + blueErrors[0][i];
                    for (int s = 1; s < slots; ++s)
                    {
                        const uint32_t e = partial[s][i] + blueErrors[s][i];
                        smallest = e < smallest ? e : smallest;
                    }
                    sum += (smallest * state.pixelWeight[i]) >> state.shift;
                    if (earlyExit && sum >= best)
                    {
                        over = true;
                        break;
                    }
                }
                if (!over && sum < best)
                {
                    best = sum;
                    bestGreen = g;
                    bestRed = r;
                    bestBlue = b;
                }
            }
        }
    }

    const uint32_t pairs[3] = {reds.pair[bestRed], greens.pair[bestGreen], blues.pair[bestBlue]};
    int32_t palette[3][4];
    for (int channel = 0; channel < 3; ++channel)
    {
        ChannelPalette(pairs[channel], factors[channel], fourColour, palette[channel]);
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i)
    {
        uint32_t index = 0;
        if (!fourColour && state.transparent[i])
        {
            index = 3;
        }
        else
        {
            uint32_t smallest = 0;
            for (int s = 0; s < slots; ++s)
            {
                uint32_t e = 0;
                for (int channel = 0; channel < 3; ++channel)
                {
                    const int32_t d = palette[channel][s] - state.value[i][channel];
                    e += static_cast<uint32_t>(d * d) *
                         (channelWeighted ? state.channelWeight[i][channel] : 1u);
                }
                if (s == 0 || e < smallest)
                {
                    smallest = e;
                    index = static_cast<uint32_t>(s);
                }
            }
        }
        indices |= index << (2 * i);
    }
    uint32_t c0 =
        ((pairs[kDxtRed] & 0xFFFF) << 11) | ((pairs[kDxtGreen] & 0xFFFF) << 5) | (pairs[kDxtBlue] & 0xFFFF);
    uint32_t c1 = ((pairs[kDxtRed] >> 16) << 11) | ((pairs[kDxtGreen] >> 16) << 5) | (pairs[kDxtBlue] >> 16);
    if (fourColour)
    {
        if (c1 > c0)
        {
            const uint32_t t = c0;
            c0 = c1;
            c1 = t;
            indices ^= 0x55555555u;
        }
    }
    else if (c1 < c0)
    {
        const uint32_t t = c0;
        c0 = c1;
        c1 = t;
        indices ^= (~indices >> 1) & 0x55555555u;
    }
    WriteBlock(block, c0, c1, indices);
}

// Fills the block state for one encoder; false when no pixel counts (the caller falls back).
bool PrepareBlock(const uint32_t* pixels, const uint8_t* weights, int row, int weighting,
                  DxtBlockState& state)
{
    const bool channelWeighted = weighting == kDxtChannel;
    bool any = false;
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t p = pixels[i];
        const uint32_t rgb[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
        const uint32_t alpha = p >> 24;
        const bool transparent = row == 1 && alpha < 128;
        state.transparent[i] = transparent;
        uint32_t channelWeights[3] = {1, 1, 1};
        uint32_t pixelWeight = 1;
        switch (weighting)
        {
        case kDxtAlpha:
            pixelWeight = alpha;
            break;
        case kDxtMap:
            pixelWeight = weights != nullptr ? weights[i] : 0;
            break;
        case kDxtChannel:
            // The map holds each pixel's weights in its byte order: blue, green, red.
            channelWeights[kDxtBlue] = weights != nullptr ? weights[3 * i] : 0;
            channelWeights[kDxtGreen] = weights != nullptr ? weights[3 * i + 1] : 0;
            channelWeights[kDxtRed] = weights != nullptr ? weights[3 * i + 2] : 0;
            break;
        default:
            break;
        }
        bool counted = !transparent;
        if (weighting == kDxtAlpha || weighting == kDxtMap)
        {
            counted = counted && pixelWeight != 0;
        }
        else if (channelWeighted)
        {
            counted = counted && (channelWeights[0] | channelWeights[1] | channelWeights[2]) != 0;
        }
        state.counted[i] = counted;
        any = any || counted;
        for (int c = 0; c < 3; ++c)
        {
            state.raw[i][c] = rgb[c];
            state.value[i][c] = static_cast<int32_t>(rgb[c]) * (channelWeighted ? 1 : kDxtFixedScale[c]);
            state.channelWeight[i][c] = channelWeighted ? (transparent ? 0 : channelWeights[c]) : 1;
            state.statWeight[i][c] =
                channelWeighted ? channelWeights[c] : (weighting == kDxtFixed ? 1 : pixelWeight);
        }
        state.pixelWeight[i] = weighting == kDxtAlpha || weighting == kDxtMap ? pixelWeight : 1;
    }
    state.shift =
        (weighting == kDxtAlpha || weighting == kDxtMap || (row == 1 && weighting == kDxtFixed)) ? 2 : 0;
    return any;
}

template <int Weighting, int Quality>
void EncodeFourColour(uint8_t* block, const uint32_t* pixels, const uint8_t* weights)
{
    DxtBlockState state;
    if (!PrepareBlock(pixels, weights, 0, Weighting, state))
    {
        if (Weighting != kDxtFixed)
        {
            EncodeFourColour<kDxtFixed, Quality>(block, pixels, weights);
            return;
        }
    }
    SearchAndWrite(state, 0, Quality, Weighting == kDxtChannel, block);
}

template <int Weighting, int Quality>
void EncodeThreeColour(uint8_t* block, const uint32_t* pixels, const uint8_t* weights)
{
    uint32_t opaque = 0;
    for (int i = 0; i < 16; ++i)
    {
        if ((pixels[i] >> 24) >= 128)
        {
            opaque |= 1u << i;
        }
    }
    if (opaque == 0xFFFF)
    {
        EncodeFourColour<Weighting, Quality>(block, pixels, weights);
        return;
    }
    if (opaque == 0)
    {
        // Every pixel transparent: the four-colour endpoints, exchanged, with every index 3.
        EncodeFourColour<Weighting, Quality>(block, pixels, weights);
        WriteBlock(block, block[2] | (block[3] << 8), block[0] | (block[1] << 8), 0xFFFFFFFFu);
        return;
    }
    DxtBlockState state;
    if (!PrepareBlock(pixels, weights, 1, Weighting, state) && Weighting != kDxtFixed)
    {
        EncodeThreeColour<kDxtFixed, Quality>(block, pixels, weights);
        return;
    }
    SearchAndWrite(state, 1, Quality, Weighting == kDxtChannel, block);
}

uint32_t Expand5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}

uint32_t Expand6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}

uint32_t Pack(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha << 24) | ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

// The four colours of a colour half (alpha 255; slot 3 of three-colour mode is 0) and its mode.
// `alwaysFour` reads the half as the four-colour mode whatever its endpoints' order.
bool ColourPalette(const uint8_t* half, uint32_t (&colours)[4], bool alwaysFour = false)
{
    const uint32_t c0 = half[0] | (half[1] << 8);
    const uint32_t c1 = half[2] | (half[3] << 8);
    const uint32_t r0 = c0 >> 11, g0 = (c0 >> 5) & 63, b0 = c0 & 31;
    const uint32_t r1 = c1 >> 11, g1 = (c1 >> 5) & 63, b1 = c1 & 31;
    colours[0] = Pack(255, Expand5(r0), Expand6(g0), Expand5(b0));
    colours[1] = Pack(255, Expand5(r1), Expand6(g1), Expand5(b1));
    if (c0 > c1 || alwaysFour)
    {
        colours[2] =
            Pack(255, ((2 * r0 + r1) * 179695) >> 16, ((2 * g0 + g1) * 345) >> 8, ((2 * b0 + b1) * 701) >> 8);
        colours[3] =
            Pack(255, ((r0 + 2 * r1) * 179695) >> 16, ((g0 + 2 * g1) * 345) >> 8, ((b0 + 2 * b1) * 701) >> 8);
        return true;
    }
    colours[2] = Pack(255, ((r0 + r1) * 269543) >> 16, 2 * (g0 + g1), ((b0 + b1) * 269543) >> 16);
    colours[3] = 0;
    return false;
}

uint32_t IndexWord(const uint8_t* half)
{
    return half[4] | (half[5] << 8) | (half[6] << 16) | (static_cast<uint32_t>(half[7]) << 24);
}

// The eight alphas an interpolated alpha half names, with the engine decoder's truncation.
void AlphaRamp(uint32_t a0, uint32_t a1, uint32_t (&alphas)[8])
{
    alphas[0] = a0;
    alphas[1] = a1;
    if (a0 > a1)
    {
        for (uint32_t k = 1; k < 7; ++k)
        {
            alphas[1 + k] = ((7 - k) * a0 + k * a1) / 7;
        }
        return;
    }
    for (uint32_t k = 1; k < 5; ++k)
    {
        alphas[1 + k] = ((5 - k) * a0 + k * a1) / 5;
    }
    alphas[6] = 0;
    alphas[7] = 255;
}

// The nearest ramp entry of each pixel's alpha as 3-bit indices, and the summed squared error.
uint64_t FitAlphaRamp(const uint32_t* pixels, const uint32_t (&alphas)[8], uint64_t& indices)
{
    uint64_t error = 0;
    indices = 0;
    for (int i = 0; i < 16; ++i)
    {
        const int32_t alpha = static_cast<int32_t>(pixels[i] >> 24);
        uint32_t best = 0;
        int32_t bestError = 256 * 256;
        for (uint32_t k = 0; k < 8; ++k)
        {
            const int32_t d = alpha - static_cast<int32_t>(alphas[k]);
            if (d * d < bestError)
            {
                bestError = d * d;
                best = k;
            }
        }
        error += static_cast<uint64_t>(bestError);
        indices |= static_cast<uint64_t>(best) << (3 * i);
    }
    return error;
}

void WriteAlphaHalf(uint8_t* half, uint32_t a0, uint32_t a1, uint64_t indices)
{
    half[0] = static_cast<uint8_t>(a0);
    half[1] = static_cast<uint8_t>(a1);
    for (int i = 0; i < 6; ++i)
    {
        half[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
    }
}

} // namespace

#define QM_DXT_ROW(Encode)                                                                                   \
    Encode<kDxtFixed, 0>, Encode<kDxtFixed, 1>, Encode<kDxtFixed, 2>, Encode<kDxtAlpha, 0>,                  \
        Encode<kDxtAlpha, 1>, Encode<kDxtAlpha, 2>, Encode<kDxtMap, 0>, Encode<kDxtMap, 1>,                  \
        Encode<kDxtMap, 2>, Encode<kDxtChannel, 0>, Encode<kDxtChannel, 1>, Encode<kDxtChannel, 2>

const ColorBlockEncoder ColorBlockEncoderTable[kColorBlockEncoderRows * kColorBlockEncoderColumns] = {
    QM_DXT_ROW(EncodeFourColour), QM_DXT_ROW(EncodeThreeColour)};

#undef QM_DXT_ROW

void EncodeColorBlock(int row, uint8_t* block, const uint32_t* pixels, int column, const uint8_t* weights)
{
    if (row < 0 || row >= kColorBlockEncoderRows || column < 0 || column >= kColorBlockEncoderColumns)
    {
        return;
    }
    ColorBlockEncoderTable[row * kColorBlockEncoderColumns + column](block, pixels, weights);
}

void DecodeDxt1Block(uint32_t* pixels, const uint8_t* block, bool overwrite)
{
    uint32_t colours[4];
    const bool fourColour = ColourPalette(block, colours);
    const uint32_t indices = IndexWord(block);
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t index = (indices >> (2 * i)) & 3;
        if (index == 3 && !fourColour && !overwrite)
        {
            continue;
        }
        pixels[i] = colours[index];
    }
}

void DecodeDxt3Block(uint32_t* pixels, const uint8_t* block, bool fourColour)
{
    uint32_t colours[4];
    ColourPalette(block + 8, colours, fourColour);
    const uint32_t indices = IndexWord(block + 8);
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t alpha = ((block[i / 2] >> (4 * (i & 1))) & 0xF) * 17;
        pixels[i] = (colours[(indices >> (2 * i)) & 3] & 0x00FFFFFFu) | (alpha << 24);
    }
}

void DecodeDxt5Block(uint32_t* pixels, const uint8_t* block)
{
    uint32_t colours[4];
    ColourPalette(block + 8, colours, true);
    const uint32_t indices = IndexWord(block + 8);
    uint32_t alphas[8];
    AlphaRamp(block[0], block[1], alphas);
    uint64_t alphaIndices = 0;
    for (int i = 0; i < 6; ++i)
    {
        alphaIndices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t alpha = alphas[(alphaIndices >> (3 * i)) & 7];
        pixels[i] = (colours[(indices >> (2 * i)) & 3] & 0x00FFFFFFu) | (alpha << 24);
    }
}

void EncodeDxt3AlphaBlock(uint8_t* alphaHalf, const uint32_t* pixels)
{
    for (int i = 0; i < 8; ++i)
    {
        const uint32_t low = ((pixels[2 * i] >> 24) * 15 + 127) / 255;
        const uint32_t high = ((pixels[2 * i + 1] >> 24) * 15 + 127) / 255;
        alphaHalf[i] = static_cast<uint8_t>(low | (high << 4));
    }
}

void EncodeDxt5AlphaBlock(uint8_t* alphaHalf, const uint32_t* pixels)
{
    uint32_t lowest = 255;
    uint32_t highest = 0;
    // The extremes among the alphas the six-level ramp does not already hold.
    uint32_t innerLowest = 255;
    uint32_t innerHighest = 0;
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t alpha = pixels[i] >> 24;
        lowest = std::min(lowest, alpha);
        highest = std::max(highest, alpha);
        if (alpha != 0 && alpha != 255)
        {
            innerLowest = std::min(innerLowest, alpha);
            innerHighest = std::max(innerHighest, alpha);
        }
    }
    if (lowest == highest)
    {
        // Equal endpoints pick the six-level ramp, whose index 0 is the endpoint itself.
        WriteAlphaHalf(alphaHalf, lowest, lowest, 0);
        return;
    }
    uint32_t alphas[8];
    AlphaRamp(highest, lowest, alphas);
    uint64_t indices = 0;
    const uint64_t error = FitAlphaRamp(pixels, alphas, indices);
    if (innerLowest <= innerHighest && (lowest == 0 || highest == 255))
    {
        AlphaRamp(innerLowest, innerHighest, alphas);
        uint64_t sixIndices = 0;
        if (FitAlphaRamp(pixels, alphas, sixIndices) < error)
        {
            WriteAlphaHalf(alphaHalf, innerLowest, innerHighest, sixIndices);
            return;
        }
    }
    WriteAlphaHalf(alphaHalf, highest, lowest, indices);
}

uint32_t BlendPixel(uint32_t destination, uint32_t source, uint32_t coverage)
{
    const uint32_t keep = 256 - coverage;
    // Red and blue, then alpha and green, two channels to a word.
    const uint32_t redBlue =
        (((destination & 0x00FF00FFu) * keep + (source & 0x00FF00FFu) * coverage) >> 8) & 0x00FF00FFu;
    const uint32_t alphaGreen = (((destination >> 8) & 0x00FF00FFu) * keep +
                                 (((source | 0xFF000000u) >> 8) & 0x00FF00FFu) * coverage) &
                                0xFF00FF00u;
    return redBlue | alphaGreen;
}

void CompositeAlphaBlock(const uint32_t* source, uint32_t* destination, const uint8_t* alphaHalf)
{
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t coverage = ((alphaHalf[i / 2] >> (4 * (i & 1))) & 0xF) * 17;
        destination[i] = BlendPixel(destination[i], source[i], coverage);
    }
}

} // namespace tessmor
