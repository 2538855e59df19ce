// The MD5 message digest of RFC 1321: a running digest fed in pieces and a one-call digest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessmor
{

struct Md5Context
{
    uint32_t bits[2] = {0, 0}; // message length in bits, low word first
    uint32_t state[4] = {0, 0, 0, 0};
    uint8_t buffer[64] = {};
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* data, size_t length);
// Pads, writes the 16-byte digest and answers 16.
int Md5Final(Md5Context* context, uint8_t* digest);
// The digest of a whole buffer; answers 16, or 0 (nothing written) when a pointer is missing.
int Md5Digest(const void* data, size_t length, uint8_t* digest);

} // namespace tessmor
