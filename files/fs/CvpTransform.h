// Decoder of the package archive transform (compression modes 2 and 3): a move-to-front stage
// over a counts-and-ranks stream that gives back the stored bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes `input` into `output`. Answers the decoded length, or -1 when the input is malformed
// (too short, counts that do not add up to the length, a rank stream that does not fit the input)
// or the decoded length is above `capacity`; the output is untouched on failure.
int64_t CvpTransformDecode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t capacity);
