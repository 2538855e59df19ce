// The archive transform decoder. Only the first 256 places of the symbol list are ever touched
// (payload bytes index it), so a 256-entry list gives the same result as the full 65536 one.
#include "files/fs/CvpTransform.h"

#include "files/fs/CvpFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace
{
uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
} // namespace

int64_t CvpTransformDecode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t capacity)
{
    using namespace CvpFormat;
    if (input == nullptr || inputSize < kTransformOverhead)
        return -1;
    const uint64_t length = ReadLe32(input) ^ kTransformLengthKey;
    const size_t payloadSize = inputSize - 4;
    // The rank stream must hold one byte per output byte.
    if (length > payloadSize - kTransformCountsSize || length > capacity)
        return -1;

    // Inverse move-to-front over the payload.
    std::unique_ptr<uint8_t[]> m(new (std::nothrow) uint8_t[payloadSize]);
    if (!m)
        return -1;
    std::array<uint8_t, 256> symbols;
    for (int i = 0; i < 256; ++i)
        symbols[i] = static_cast<uint8_t>(i);
    const uint8_t* payload = input + 4;
    for (size_t i = 0; i < payloadSize; ++i)
    {
        const uint8_t k = payload[i];
        const uint8_t s = symbols[k];
        std::memmove(&symbols[1], &symbols[0], k);
        symbols[0] = s;
        m[i] = s;
    }

    uint32_t counts[256];
    uint64_t total = 0;
    for (int i = 0; i < 256; ++i)
    {
        counts[i] = ReadLe32(&m[i * 4]);
        total += counts[i];
    }
    if (total != length)
        return -1;
    const uint8_t* ranks = m.get() + kTransformCountsSize;

    // Values present, by descending count, ties by ascending value.
    std::array<uint8_t, 256> order;
    int valueCount = 0;
    for (int x = 0; x < 256; ++x)
    {
        if (counts[x] > 0)
            order[valueCount++] = static_cast<uint8_t>(x);
    }
    std::stable_sort(order.begin(), order.begin() + valueCount,
                     [&counts](uint8_t l, uint8_t r) { return counts[l] > counts[r]; });

    std::array<uint8_t, 256> list;
    for (int i = 0; i < 256; ++i)
        list[i] = static_cast<uint8_t>(i);
    uint64_t nextRead[256] = {};
    uint64_t readEnd[256] = {};
    uint64_t p = 0;
    for (int i = 0; i < valueCount; ++i)
    {
        const uint8_t x = order[i];
        list[ranks[p]] = x;
        nextRead[x] = p + 1;
        readEnd[x] = p + counts[x];
        p += counts[x];
    }

    std::unique_ptr<uint8_t[]> decoded(new (std::nothrow) uint8_t[length > 0 ? length : 1]);
    if (!decoded)
        return -1;
    int active = valueCount;
    uint8_t current = list[0];
    for (uint64_t out = 0; out < length; ++out)
    {
        decoded[out] = current;
        if (nextRead[current] < readEnd[current])
        {
            const uint8_t r = ranks[nextRead[current]++];
            if (r != 0)
            {
                std::memmove(&list[0], &list[1], r);
                list[r] = current;
                current = list[0];
            }
        }
        else
        {
            if (active > 0)
                --active;
            std::memmove(&list[0], &list[1], static_cast<size_t>(active));
            current = list[0];
        }
    }
    if (length > 0)
        std::memcpy(output, decoded.get(), length);
    return static_cast<int64_t>(length);
}
