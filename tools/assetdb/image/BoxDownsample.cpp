// The three accumulators share one traversal: rows outer, columns inner, partial blocks at the
// right and bottom edges left out.
#include "tools/assetdb/image/BoxDownsample.h"

#include <cmath>

namespace tessmor
{

namespace
{

uint8_t DownsampleByte(float value)
{
    const float rounded = std::floor(value + 0.5f);
    if (!(rounded > 0.0f))
    {
        return 0;
    }
    return rounded >= 255.0f ? 255 : static_cast<uint8_t>(rounded);
}

template <class Accumulator>
bool DownsampleWith(Accumulator& accumulator, int sourceWidth, int sourceHeight, int destinationWidth,
                    int destinationHeight)
{
    if (destinationWidth <= 0 || destinationHeight <= 0)
    {
        return false;
    }
    const int blockWidth = sourceWidth / destinationWidth;
    const int blockHeight = sourceHeight / destinationHeight;
    for (int y = 0; y < destinationHeight; ++y)
    {
        for (int x = 0; x < destinationWidth; ++x)
        {
            for (int sy = y * blockHeight; sy < y * blockHeight + blockHeight; ++sy)
            {
                for (int sx = x * blockWidth; sx < x * blockWidth + blockWidth; ++sx)
                {
                    accumulator.Add(sx, sy);
                }
            }
            accumulator.Write(x, y);
        }
    }
    return true;
}

} // namespace

void GreyAccumulator::Init(int sourcePitchIn, const uint8_t* sourceIn, int destinationPitchIn,
                           uint8_t* destinationIn)
{
    sourcePitch = sourcePitchIn;
    source = sourceIn;
    destinationPitch = destinationPitchIn;
    destination = destinationIn;
    count = 0.0f;
    sum = 0.0f;
}

void GreyAccumulator::Add(int x, int y)
{
    sum += source[y * sourcePitch + x];
    count += 1.0f;
}

void GreyAccumulator::Write(int x, int y)
{
    destination[y * destinationPitch + x] = count > 0.0f ? DownsampleByte(sum / count) : 0;
    count = 0.0f;
    sum = 0.0f;
}

void ColourAccumulator::Init(int sourcePitchIn, const uint8_t* sourceIn, int maskPitchIn,
                             const uint8_t* maskIn, int maskStepIn, int destinationPitchIn,
                             uint8_t* destinationIn, float gammaIn)
{
    sourcePitch = sourcePitchIn;
    source = sourceIn;
    maskPitch = maskPitchIn;
    mask = maskIn;
    maskStep = maskStepIn;
    destinationPitch = destinationPitchIn;
    destination = destinationIn;
    gamma = gammaIn;
    for (int i = 0; i < 256; ++i)
    {
        linear[i] = static_cast<float>(std::pow(i / 255.0, static_cast<double>(gamma)));
    }
    for (auto& group : sums)
    {
        for (float& value : group)
        {
            value = 0.0f;
        }
    }
}

void ColourAccumulator::Add(int x, int y)
{
    const uint8_t* pixel = source + y * sourcePitch + 4 * x;
    const float colour[3] = {linear[pixel[0]], linear[pixel[1]], linear[pixel[2]]};
    const float a = pixel[3];
    const float m = mask[y * maskPitch + x * maskStep];
    // Colour weights and fifth values of groups A (mask and alpha), B (alpha), C (mask), D (none).
    const float weights[4] = {m * a, a, 255.0f * m, 255.0f};
    const float fifth[4] = {m, 1.0f, m, 1.0f};
    for (int g = 0; g < 4; ++g)
    {
        for (int c = 0; c < 3; ++c)
        {
            sums[g][c] += weights[g] * colour[c];
        }
        sums[g][3] += weights[g];
        sums[g][4] += fifth[g];
    }
}

void ColourAccumulator::Write(int x, int y)
{
    uint8_t* out = destination + y * destinationPitch + 4 * x;
    out[0] = out[1] = out[2] = out[3] = 0;
    for (int g = 0; g < 4; ++g)
    {
        if (!(sums[g][3] > 0.0f))
        {
            continue;
        }
        for (int c = 0; c < 3; ++c)
        {
            const double p = std::pow(static_cast<double>(sums[g][c] / sums[g][3]), 1.0 / gamma);
            out[c] = DownsampleByte(static_cast<float>(255.0 * p));
        }
        out[3] = g < 2 ? DownsampleByte(sums[g][3] / sums[g][4]) : 0;
        break;
    }
    for (auto& group : sums)
    {
        for (float& value : group)
        {
            value = 0.0f;
        }
    }
}

void BlendAccumulator::Init(int sourcePitchIn, const uint8_t* sourceIn, int destinationPitchIn,
                            uint8_t* destinationIn)
{
    sourcePitch = sourcePitchIn;
    source = sourceIn;
    destinationPitch = destinationPitchIn;
    destination = destinationIn;
    count = alphaSum = 0.0f;
    weightedSum[0] = weightedSum[1] = plainSum[0] = plainSum[1] = 0.0f;
}

void BlendAccumulator::Add(int x, int y)
{
    const uint8_t* pixel = source + y * sourcePitch + 4 * x;
    count += 1.0f;
    float w1 = pixel[1];
    float w2 = pixel[2];
    if (w1 + w2 > 255.0f)
    {
        const float scale = 255.0f / (w1 + w2);
        w1 *= scale;
        w2 *= scale;
    }
    if (pixel[3] == 0)
    {
        plainSum[0] += w1;
        plainSum[1] += w2;
        return;
    }
    const float alpha = pixel[3] / 255.0f;
    alphaSum += alpha;
    weightedSum[0] += alpha * w1;
    weightedSum[1] += alpha * w2;
}

void BlendAccumulator::Write(int x, int y)
{
    uint8_t* out = destination + y * destinationPitch + 4 * x;
    out[0] = 0;
    if (alphaSum > 0.0f)
    {
        out[1] = DownsampleByte(weightedSum[0] / alphaSum);
        out[2] = DownsampleByte(weightedSum[1] / alphaSum);
        out[3] = DownsampleByte(alphaSum / count * 255.0f);
    }
    else if (count > 0.0f)
    {
        out[1] = DownsampleByte(plainSum[0] / count);
        out[2] = DownsampleByte(plainSum[1] / count);
        out[3] = 0;
    }
    else
    {
        out[1] = out[2] = out[3] = 0;
    }
    if (out[1] + out[2] > 255)
    {
        out[1] = static_cast<uint8_t>(255 - out[2]);
    }
    count = alphaSum = 0.0f;
    weightedSum[0] = weightedSum[1] = plainSum[0] = plainSum[1] = 0.0f;
}

bool DownsampleGrey(GreyAccumulator& accumulator, int sourceWidth, int sourceHeight, int destinationWidth,
                    int destinationHeight)
{
    return DownsampleWith(accumulator, sourceWidth, sourceHeight, destinationWidth, destinationHeight);
}

bool DownsampleColour(ColourAccumulator& accumulator, int sourceWidth, int sourceHeight, int destinationWidth,
                      int destinationHeight)
{
    return DownsampleWith(accumulator, sourceWidth, sourceHeight, destinationWidth, destinationHeight);
}

bool DownsampleBlend(BlendAccumulator& accumulator, int sourceWidth, int sourceHeight, int destinationWidth,
                     int destinationHeight)
{
    return DownsampleWith(accumulator, sourceWidth, sourceHeight, destinationWidth, destinationHeight);
}

int MipLevelCount(int width, int height)
{
    int levels = 1;
    while (width > 1 || height > 1)
    {
        ++levels;
        width /= 2;
        height /= 2;
    }
    return levels;
}

uint32_t Adler32(const uint8_t* data, int length)
{
    uint32_t a = 1;
    uint32_t b = 0;
    while (length > 0)
    {
        const int block = length < 5552 ? length : 5552;
        for (int i = 0; i < block; ++i)
        {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        data += block;
        length -= block;
    }
    return (b << 16) | a;
}

} // namespace tessmor
