// Box-filter shrinking of 8-bit images by whole factors, in three pixel formats (one channel;
// colour with alpha and a mask image; two blend weights with alpha), with the mip level count
// of an image size and the Adler-32 checksum.
#pragma once

#include <cstdint>

namespace tessmor
{

struct GreyAccumulator
{
    int sourcePitch = 0;
    int destinationPitch = 0;
    const uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    float count = 0.0f;
    float sum = 0.0f;

    void Init(int sourcePitch, const uint8_t* source, int destinationPitch, uint8_t* destination);
    void Add(int x, int y);
    // Writes the average and clears the sums.
    void Write(int x, int y);
};

// Source pixels are four bytes: colour channels in bytes 0-2, alpha in byte 3.
struct ColourAccumulator
{
    int sourcePitch = 0;
    int maskPitch = 0;
    int destinationPitch = 0;
    int maskStep = 1;
    const uint8_t* source = nullptr;
    const uint8_t* mask = nullptr;
    uint8_t* destination = nullptr;
    float gamma = 1.0f;
    // Groups A-D: three colour sums, the weight sum and the fifth value.
    float sums[4][5] = {};
    // Linear value (0-1) of every colour byte.
    float linear[256] = {};

    // Sets the images and fills the linear table with (byte / 255) to the power gamma.
    void Init(int sourcePitch, const uint8_t* source, int maskPitch, const uint8_t* mask, int maskStep,
              int destinationPitch, uint8_t* destination, float gamma);
    void Add(int x, int y);
    // A block without samples writes zeros.
    void Write(int x, int y);
};

// Pixels of four bytes: bytes 1 and 2 are blend weights, byte 3 alpha.
struct BlendAccumulator
{
    int sourcePitch = 0;
    int destinationPitch = 0;
    const uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    float count = 0.0f;
    float alphaSum = 0.0f;
    float weightedSum[2] = {};
    float plainSum[2] = {};

    void Init(int sourcePitch, const uint8_t* source, int destinationPitch, uint8_t* destination);
    void Add(int x, int y);
    void Write(int x, int y);
};

// Each destination pixel averages one block of (source / destination) pixels in each direction;
// false, writing nothing, when a destination size is not positive.
bool DownsampleGrey(GreyAccumulator& accumulator, int sourceWidth, int sourceHeight, int destinationWidth,
                    int destinationHeight);
bool DownsampleColour(ColourAccumulator& accumulator, int sourceWidth, int sourceHeight, int destinationWidth,
                      int destinationHeight);
bool DownsampleBlend(BlendAccumulator& accumulator, int sourceWidth, int sourceHeight, int destinationWidth,
                     int destinationHeight);

int MipLevelCount(int width, int height);
// RFC 1950's Adler-32; 1 for no bytes.
uint32_t Adler32(const uint8_t* data, int length);

} // namespace tessmor
