// JPEG XR coding of lightmap pages through jxrlib: 8-bit pixels of 1 or 3 to 8 channels (or RGB
// in 4:2:2) into a caller's buffer, and decoding at 1/2^shift of the stored size. Both work over
// the caller's memory only and refuse, rather than cut short, what does not fit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessmor
{

// Encodes `height` rows of `width` pixels of `channels` bytes each. `size` is the buffer's
// capacity on entry and the encoded length on return; 0 (and false) when the image cannot be
// encoded or does not fit. With `rgb` the pixels are RGB triples (channels must be 3), coded
// lossily as 4:2:2; otherwise the channels are coded apart. Quality 1 is lossless for 1 and 3
// channels.
bool EncodeJpegXr(uint8_t* out, size_t& size, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t channels, bool rgb, uint8_t quality);

// Decodes the image at its size shifted right by `shift` (rounded down) into `out`, rows packed at
// the reduced width times the stored pixel size. False, with `out` untouched, for data that does
// not decode, a container other than the one the encoder writes (one directory of image entries),
// a pixel format the encoder does not write, an empty reduced size or one that needs more than
// `capacity` bytes. The reduced size and bytes per pixel go to the optional outputs. jxrlib runs
// in a child process with a limit of CPU time and memory: a fault, a loop or a runaway allocation
// there on malformed coded data is a false answer here, and leaves the caller's process as it was.
bool DecodeJpegXr(uint8_t* out, size_t capacity, const uint8_t* data, size_t size, uint32_t shift,
                  int32_t* outWidth = nullptr, int32_t* outHeight = nullptr,
                  int32_t* outPixelBytes = nullptr);

// The largest reduction, a sixteenth of the stored size: jxrlib divides by zero at a
// thirty-second.
constexpr uint32_t kJpegXrMaxShift = 4;

} // namespace tessmor
