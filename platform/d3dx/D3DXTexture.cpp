// Texture loading over the installed image decoder: the decoded levels are copied into a managed
// texture row by row through the device's locks, or, for a one-level file the decoder can write
// straight, its rows go into the locked top level with no image made first; a file without a mip
// chain gets one box-filtered from its top level.
#include "platform/d3dx/D3DXTexture.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::d3dx
{

namespace
{

std::mutex& DecoderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ImageDecoder>& DecoderSlot()
{
    static std::shared_ptr<ImageDecoder> decoder;
    return decoder;
}

uint32_t FullChain(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t levels = 1;
    uint32_t largest = std::max({width, height, depth});
    while (largest > 1)
    {
        largest /= 2;
        ++levels;
    }
    return levels;
}

// One texel of a filterable format as four floats and back.
struct Channels
{
    float v[4] = {};
};

bool IsFilterable(d3d9::Format format)
{
    switch (format)
    {
    case d3d9::FMT_A8R8G8B8:
    case d3d9::FMT_X8R8G8B8:
    case d3d9::FMT_A8B8G8R8:
    case d3d9::FMT_R5G6B5:
    case d3d9::FMT_X1R5G5B5:
    case d3d9::FMT_A1R5G5B5:
    case d3d9::FMT_A4R4G4B4:
    case d3d9::FMT_X4R4G4B4:
    case d3d9::FMT_L8:
    case d3d9::FMT_A8:
    case d3d9::FMT_A8L8:
    case d3d9::FMT_R32F:
    case d3d9::FMT_G32R32F:
    case d3d9::FMT_A32B32G32R32F:
        return true;
    default:
        return false;
    }
}

uint32_t BytesPerTexel(d3d9::Format format)
{
    return d3d9::GetBitsPerPixel(format) / 8;
}

struct PackedField
{
    uint32_t shift;
    uint32_t bits;
};

// The 16-bit packed formats' fields, in channel order (blue, green, red, alpha).
bool PackedFields(d3d9::Format format, PackedField (&fields)[4])
{
    switch (format)
    {
    case d3d9::FMT_R5G6B5:
        fields[0] = {0, 5}, fields[1] = {5, 6}, fields[2] = {11, 5}, fields[3] = {0, 0};
        return true;
    case d3d9::FMT_X1R5G5B5:
        fields[0] = {0, 5}, fields[1] = {5, 5}, fields[2] = {10, 5}, fields[3] = {0, 0};
        return true;
    case d3d9::FMT_A1R5G5B5:
        fields[0] = {0, 5}, fields[1] = {5, 5}, fields[2] = {10, 5}, fields[3] = {15, 1};
        return true;
    case d3d9::FMT_A4R4G4B4:
    case d3d9::FMT_X4R4G4B4:
        fields[0] = {0, 4}, fields[1] = {4, 4}, fields[2] = {8, 4},
        fields[3] = {12, format == d3d9::FMT_A4R4G4B4 ? 4u : 0u};
        return true;
    default:
        return false;
    }
}

Channels Load(d3d9::Format format, const uint8_t* texel)
{
    Channels c;
    PackedField fields[4];
    if (PackedFields(format, fields))
    {
        const uint32_t value = texel[0] | (texel[1] << 8);
        for (int i = 0; i < 4; ++i)
        {
            if (fields[i].bits != 0)
            {
                c.v[i] = static_cast<float>((value >> fields[i].shift) & ((1u << fields[i].bits) - 1));
            }
        }
        return c;
    }
    switch (format)
    {
    case d3d9::FMT_R32F:
    case d3d9::FMT_G32R32F:
    case d3d9::FMT_A32B32G32R32F:
        std::memcpy(c.v, texel, BytesPerTexel(format));
        return c;
    default:
        for (uint32_t i = 0; i < BytesPerTexel(format); ++i)
        {
            c.v[i] = texel[i];
        }
        return c;
    }
}

void Store(d3d9::Format format, const Channels& c, uint8_t* texel)
{
    PackedField fields[4];
    if (PackedFields(format, fields))
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (fields[i].bits != 0)
            {
                const float top = static_cast<float>((1u << fields[i].bits) - 1);
                value |= static_cast<uint32_t>(std::clamp(c.v[i] + 0.5f, 0.0f, top)) << fields[i].shift;
            }
            else if (i == 3 && (format == d3d9::FMT_X1R5G5B5 || format == d3d9::FMT_X4R4G4B4))
            {
                value |= format == d3d9::FMT_X1R5G5B5 ? 0x8000u : 0xF000u;
            }
        }
        texel[0] = static_cast<uint8_t>(value);
        texel[1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    switch (format)
    {
    case d3d9::FMT_R32F:
    case d3d9::FMT_G32R32F:
    case d3d9::FMT_A32B32G32R32F:
        std::memcpy(texel, c.v, BytesPerTexel(format));
        return;
    default:
        for (uint32_t i = 0; i < BytesPerTexel(format); ++i)
        {
            texel[i] = static_cast<uint8_t>(std::clamp(c.v[i] + 0.5f, 0.0f, 255.0f));
        }
        return;
    }
}

bool IsByteChannels(d3d9::Format format)
{
    return format == d3d9::FMT_A8R8G8B8 || format == d3d9::FMT_X8R8G8B8 || format == d3d9::FMT_A8B8G8R8 ||
           format == d3d9::FMT_L8 || format == d3d9::FMT_A8 || format == d3d9::FMT_A8L8;
}

// The box filter for formats of 8-bit channels, byte by byte in integers. Where a dimension is
// already 1 its second tap repeats the first, which leaves the average unchanged, so every texel
// sums four taps (eight for volumes) without branches.
// The first texels of a row of 4-byte texels halved both ways, four at a time: out[x] averages
// texels 2x and 2x + 1 of rows a and b, as the scalar filter below does. Returns how many
// texels it wrote.
uint32_t HalveRowOf4ByteTexels(const uint8_t* a, const uint8_t* b, uint8_t* out, uint32_t width)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    const auto load = [](const uint8_t* from)
    { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); };
    // Even and odd texels of eight in a row, each set as one vector of four.
    const auto even = [](__m128i low, __m128i high)
    {
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
    };
    const auto odd = [](__m128i low, __m128i high)
    {
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), _MM_SHUFFLE(3, 1, 3, 1)));
    };
    for (; x + 4 <= width; x += 4)
    {
        const __m128i topLow = load(a + 8 * x);
        const __m128i topHigh = load(a + 8 * x + 16);
        const __m128i bottomLow = load(b + 8 * x);
        const __m128i bottomHigh = load(b + 8 * x + 16);
        const __m128i p = even(topLow, topHigh);
        const __m128i q = odd(topLow, topHigh);
        const __m128i r = even(bottomLow, bottomHigh);
        const __m128i t = odd(bottomLow, bottomHigh);
        // (p + q + r + t + 2) / 4 byte by byte from rounded pair averages: the average of the two
        // averages is one too high exactly when a pair sum is odd and the averages differ in
        // their lowest bit.
        const __m128i pq = _mm_avg_epu8(p, q);
        const __m128i rt = _mm_avg_epu8(r, t);
        const __m128i oddPair = _mm_or_si128(_mm_xor_si128(p, q), _mm_xor_si128(r, t));
        const __m128i excess = _mm_and_si128(_mm_and_si128(oddPair, _mm_xor_si128(pq, rt)), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_sub_epi8(_mm_avg_epu8(pq, rt), excess));
    }
#else
    (void)a, (void)b, (void)out, (void)width;
#endif
    return x;
}

// `target` gives the size and pitches of the level written at `base`.
template <uint32_t texelBytes>
void BoxFilterBytes(const DecodedLevel& source, const DecodedLevel& target, uint8_t* base)
{
    const uint32_t stepX = source.width > 1 ? 2 : 1;
    const uint32_t stepY = source.height > 1 ? 2 : 1;
    const uint32_t stepZ = source.depth > 1 ? 2 : 1;
    for (uint32_t z = 0; z < target.depth; ++z)
    {
        const uint32_t z0 = std::min(source.depth - 1, z * stepZ);
        const uint32_t z1 = std::min(source.depth - 1, z * stepZ + stepZ - 1);
        for (uint32_t y = 0; y < target.height; ++y)
        {
            const uint32_t y0 = std::min(source.height - 1, y * stepY);
            const uint32_t y1 = std::min(source.height - 1, y * stepY + stepY - 1);
            const uint8_t* a = source.Data() + static_cast<size_t>(z0) * source.slicePitch +
                               static_cast<size_t>(y0) * source.rowPitch;
            const uint8_t* b = source.Data() + static_cast<size_t>(z0) * source.slicePitch +
                               static_cast<size_t>(y1) * source.rowPitch;
            const uint8_t* c = source.Data() + static_cast<size_t>(z1) * source.slicePitch +
                               static_cast<size_t>(y0) * source.rowPitch;
            const uint8_t* d = source.Data() + static_cast<size_t>(z1) * source.slicePitch +
                               static_cast<size_t>(y1) * source.rowPitch;
            uint8_t* out =
                base + static_cast<size_t>(z) * target.slicePitch + static_cast<size_t>(y) * target.rowPitch;
            uint32_t x = 0;
            // Halving both ways never clamps: texel 2x + 1 is inside any row of width 2w or 2w + 1.
            if (texelBytes == 4 && stepX == 2 && stepY == 2 && stepZ == 1)
            {
                x = HalveRowOf4ByteTexels(a, b, out, target.width);
            }
            for (; x < target.width; ++x)
            {
                const size_t x0 = static_cast<size_t>(std::min(source.width - 1, x * stepX)) * texelBytes;
                const size_t x1 =
                    static_cast<size_t>(std::min(source.width - 1, x * stepX + stepX - 1)) * texelBytes;
                uint8_t* texel = out + static_cast<size_t>(x) * texelBytes;
                if (stepZ == 1)
                {
                    for (uint32_t i = 0; i < texelBytes; ++i)
                    {
                        const uint32_t sum = a[x0 + i] + a[x1 + i] + b[x0 + i] + b[x1 + i];
                        texel[i] = static_cast<uint8_t>((sum + 2) >> 2);
                    }
                }
                else
                {
                    for (uint32_t i = 0; i < texelBytes; ++i)
                    {
                        const uint32_t sum = a[x0 + i] + a[x1 + i] + b[x0 + i] + b[x1 + i] + c[x0 + i] +
                                             c[x1 + i] + d[x0 + i] + d[x1 + i];
                        texel[i] = static_cast<uint8_t>((sum + 4) >> 3);
                    }
                }
            }
        }
    }
}

// The next level: each texel averages the 2x2 (2x2x2 for volumes) block above it, edges clamped.
DecodedLevel BoxFilter(d3d9::Format format, const DecodedLevel& source)
{
    DecodedLevel target;
    target.width = std::max(1u, source.width / 2);
    target.height = std::max(1u, source.height / 2);
    target.depth = std::max(1u, source.depth / 2);
    const uint32_t texelBytes = BytesPerTexel(format);
    target.rowPitch = target.width * texelBytes;
    target.slicePitch = target.rowPitch * target.height;
    target.bytes.assign(static_cast<size_t>(target.slicePitch) * target.depth, 0);
    if (IsByteChannels(format))
    {
        switch (texelBytes)
        {
        case 1:
            BoxFilterBytes<1>(source, target, target.bytes.data());
            break;
        case 2:
            BoxFilterBytes<2>(source, target, target.bytes.data());
            break;
        default:
            BoxFilterBytes<4>(source, target, target.bytes.data());
            break;
        }
        return target;
    }
    const uint32_t stepX = source.width > 1 ? 2 : 1;
    const uint32_t stepY = source.height > 1 ? 2 : 1;
    const uint32_t stepZ = source.depth > 1 ? 2 : 1;
    for (uint32_t z = 0; z < target.depth; ++z)
    {
        for (uint32_t y = 0; y < target.height; ++y)
        {
            for (uint32_t x = 0; x < target.width; ++x)
            {
                Channels sum;
                uint32_t count = 0;
                for (uint32_t dz = 0; dz < stepZ; ++dz)
                {
                    for (uint32_t dy = 0; dy < stepY; ++dy)
                    {
                        for (uint32_t dx = 0; dx < stepX; ++dx)
                        {
                            const uint32_t sx = std::min(source.width - 1, x * stepX + dx);
                            const uint32_t sy = std::min(source.height - 1, y * stepY + dy);
                            const uint32_t sz = std::min(source.depth - 1, z * stepZ + dz);
                            const Channels c = Load(format, source.Data() + sz * source.slicePitch +
                                                                sy * source.rowPitch + sx * texelBytes);
                            for (int i = 0; i < 4; ++i)
                            {
                                sum.v[i] += c.v[i];
                            }
                            ++count;
                        }
                    }
                }
                for (float& value : sum.v)
                {
                    value /= static_cast<float>(count);
                }
                Store(format, sum,
                      target.bytes.data() + z * target.slicePitch + y * target.rowPitch + x * texelBytes);
            }
        }
    }
    return target;
}

// The levels a texture of this image gets: the file's, or a full box-filtered chain, which the
// decoder makes for the formats filtered here only through decoding and encoding again.
// The face's levels are moved out of the image.
bool CompleteChain(ImageDecoder& decoder, DecodedImage& image, uint32_t face,
                   std::vector<DecodedLevel>& chain)
{
    const uint32_t fileLevels = image.info.mipLevels;
    if (fileLevels == 0 || image.levels.size() < static_cast<size_t>(face + 1) * fileLevels)
    {
        return false;
    }
    chain.assign(std::make_move_iterator(image.levels.begin() + face * fileLevels),
                 std::make_move_iterator(image.levels.begin() + (face + 1) * fileLevels));
    if (fileLevels > 1)
    {
        return true;
    }
    const bool filterable = IsFilterable(image.textureFormat);
    const uint32_t wanted = FullChain(chain[0].width, chain[0].height, chain[0].depth);
    chain.reserve(wanted);
    while (chain.size() < wanted)
    {
        if (filterable)
        {
            chain.push_back(BoxFilter(image.LevelFormat(), chain.back()));
            continue;
        }
        DecodedLevel next;
        if (!decoder.FilterNextLevel(image.LevelFormat(), chain.back(), next))
        {
            // Whatever the decoder could not make, the texture does without.
            chain.resize(1);
            return true;
        }
        chain.push_back(std::move(next));
    }
    return true;
}

// Whether a file of one level gets its chain filtered in the texture itself, each level from the
// one locked above it, with no level made and copied on the side. Formats of 8-bit channels are
// filtered byte by byte, so reordering the channels before or after filtering gives the same
// texels, and an alpha made opaque stays opaque (four 255s average to 255).
bool FiltersInTexture(const DecodedImage& image)
{
    return image.info.mipLevels == 1 && image.info.depth == 1 && IsByteChannels(image.textureFormat) &&
           BytesPerTexel(image.LevelFormat()) == BytesPerTexel(image.textureFormat);
}

// The next level of a byte-channel texture from the locked level above it into its own locked
// rows; false when the rows do not fit the pitch.
bool FilterIntoLevel(d3d9::Format format, const DecodedLevel& above, uint8_t* bits, int32_t pitch,
                     DecodedLevel& written)
{
    const uint32_t texelBytes = BytesPerTexel(format);
    written = DecodedLevel{};
    written.width = std::max(1u, above.width / 2);
    written.height = std::max(1u, above.height / 2);
    if (bits == nullptr || pitch < static_cast<int32_t>(written.width * texelBytes))
    {
        return false;
    }
    written.rowPitch = static_cast<uint32_t>(pitch);
    written.slicePitch = written.rowPitch * written.height;
    switch (texelBytes)
    {
    case 1:
        BoxFilterBytes<1>(above, written, bits);
        break;
    case 2:
        BoxFilterBytes<2>(above, written, bits);
        break;
    default:
        BoxFilterBytes<4>(above, written, bits);
        break;
    }
    written.view = bits;
    written.viewSize = written.slicePitch;
    return true;
}

// One row from the level's layout into the texture's: a copy, or RGBA bytes made BGRA (opaque
// for X8R8G8B8). False for any other pair.
bool ConvertRow(d3d9::Format texture, d3d9::Format level, const uint8_t* from, uint8_t* to, uint32_t bytes)
{
    if (level == texture)
    {
        std::memcpy(to, from, bytes);
        return true;
    }
    if (level != d3d9::FMT_A8B8G8R8 || (texture != d3d9::FMT_A8R8G8B8 && texture != d3d9::FMT_X8R8G8B8))
    {
        return false;
    }
    const uint32_t alpha = texture == d3d9::FMT_X8R8G8B8 ? 0xFF000000u : 0u;
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i kept = _mm_set1_epi32(static_cast<int32_t>(0xFF00FF00u));
    const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(alpha));
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    for (; i + 16 <= bytes; i += 16)
    {
        const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        // Red and blue are the two 16-bit halves of each texel's masked word: swap the halves.
        __m128i swapped = _mm_and_si128(texels, redBlue);
        swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(swapped, _MM_SHUFFLE(2, 3, 0, 1)),
                                      _MM_SHUFFLE(2, 3, 0, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(_mm_or_si128(_mm_and_si128(texels, kept), opaque), swapped));
    }
#endif
    for (; i + 4 <= bytes; i += 4)
    {
        // Bytes r, g, b, a read as one little-endian word; red and blue trade places.
        uint32_t texel = 0;
        std::memcpy(&texel, from + i, 4);
        texel = (texel & 0xFF00FF00u) | ((texel >> 16) & 0xFFu) | ((texel & 0xFFu) << 16) | alpha;
        std::memcpy(to + i, &texel, 4);
    }
    return true;
}

// Copies rows into a locked level whose pitch may be wider than the decoded rows, converting
// them from the level's layout to the texture's.
bool CopyRows(d3d9::Format format, d3d9::Format levelFormat, const DecodedLevel& level, uint8_t* target,
              int32_t pitch, int32_t slicePitch)
{
    uint32_t rowBytes = 0;
    uint32_t rows = 0;
    if (target == nullptr || !GetRowLayout(format, level.width, level.height, rowBytes, rows) ||
        pitch < static_cast<int32_t>(rowBytes) || level.rowPitch < rowBytes ||
        static_cast<uint64_t>(level.slicePitch) * (level.depth - 1) +
                static_cast<uint64_t>(level.rowPitch) * rows >
            level.Size())
    {
        return false;
    }
    const uint8_t* source = level.Data();
    // Rows packed alike on both sides go as one run per slice.
    const bool packed = static_cast<uint32_t>(pitch) == rowBytes && level.rowPitch == rowBytes;
    for (uint32_t z = 0; z < level.depth; ++z)
    {
        uint8_t* slice = target + static_cast<size_t>(z) * slicePitch;
        const uint8_t* from = source + static_cast<size_t>(z) * level.slicePitch;
        if (packed)
        {
            if (!ConvertRow(format, levelFormat, from, slice, rowBytes * rows))
            {
                return false;
            }
            continue;
        }
        for (uint32_t row = 0; row < rows; ++row)
        {
            if (!ConvertRow(format, levelFormat, from + static_cast<size_t>(row) * level.rowPitch,
                            slice + static_cast<size_t>(row) * pitch, rowBytes))
            {
                return false;
            }
        }
    }
    return true;
}

Result DecodeWith(const void* data, uint32_t size, DecodedImage& image,
                  std::shared_ptr<ImageDecoder>& decoder)
{
    decoder = GetImageDecoder();
    if (data == nullptr || size == 0)
    {
        return kErrorInvalidCall;
    }
    if (decoder == nullptr || !decoder->Decode(data, size, image))
    {
        return kErrorInvalidData;
    }
    const size_t expected = static_cast<size_t>(image.faces) * image.info.mipLevels;
    if (image.faces == 0 || image.info.mipLevels == 0 || image.levels.size() != expected)
    {
        return kErrorInvalidData;
    }
    return kOk;
}

template <class T> void ReleaseInto(T*& object)
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

// Fills levels 1 and down of a texture whose level 0 (`width` x `height`, rows `pitch` apart at
// `bits`) is locked and written: each level is filtered from the one above while that one stays
// locked, and every level is unlocked on return.
Result FilterChainInTexture(d3d9::Texture& created, d3d9::Format format, uint32_t width, uint32_t height,
                            uint8_t* bits, int32_t pitch)
{
    DecodedLevel above;
    above.width = width;
    above.height = height;
    above.rowPitch = static_cast<uint32_t>(pitch);
    above.slicePitch = above.rowPitch * height;
    above.view = bits;
    above.viewSize = above.slicePitch;
    uint32_t lockedAbove = 0;
    Result result = kOk;
    const uint32_t levels = std::min(FullChain(width, height, 1), created.GetLevelCount());
    for (uint32_t level = 1; level < levels; ++level)
    {
        d3d9::LockedRect locked;
        // The filter writes every texel of the level.
        result = created.LockRect(level, locked, nullptr, d3d9::LOCK_WRITES_EVERY_TEXEL);
        if (result != kOk)
        {
            break;
        }
        DecodedLevel next;
        const bool written =
            FilterIntoLevel(format, above, static_cast<uint8_t*>(locked.bits), locked.pitch, next);
        created.UnlockRect(lockedAbove);
        lockedAbove = level;
        if (!written)
        {
            result = kErrorInvalidData;
            break;
        }
        above = next;
    }
    created.UnlockRect(lockedAbove);
    return result;
}

// The flags for locking a texture level that CopyRows or the filter fills from `level`: it
// writes every texel when the texture's level has the decoded level's size, so the device need
// not clear it first.
uint32_t FillLockFlags(const d3d9::BaseTexture& texture, uint32_t index, const DecodedLevel& level)
{
    d3d9::SurfaceDesc desc;
    return texture.GetLevelDesc(index, desc) == kOk && desc.width == level.width &&
                   desc.height == level.height && level.depth == 1
               ? d3d9::LOCK_WRITES_EVERY_TEXEL
               : 0;
}

uint32_t FillLockFlags(const d3d9::VolumeTexture& texture, uint32_t index, const DecodedLevel& level)
{
    d3d9::VolumeDesc desc;
    return texture.GetLevelDesc(index, desc) == kOk && desc.width == level.width &&
                   desc.height == level.height && desc.depth == level.depth
               ? d3d9::LOCK_WRITES_EVERY_TEXEL
               : 0;
}

// Where a locked level's rows go.
struct LevelTarget
{
    uint8_t* bits = nullptr;
    int32_t rowPitch = 0;
    int32_t slicePitch = 0;
};

// Copies `count` decoded levels into the texture's levels 0 and down (as many as it has), each
// level locked only for its copy; the first failure ends the copy and is the result.
// `lock(level, decoded, target)` locks a level for `decoded`, `unlock(level)` unlocks it.
template <class Lock, class Unlock>
Result CopyChainIntoLevels(const DecodedImage& image, const DecodedLevel* chain, size_t count,
                           uint32_t textureLevels, Lock lock, Unlock unlock)
{
    for (uint32_t level = 0; level < count && level < textureLevels; ++level)
    {
        LevelTarget target;
        const Result result = lock(level, chain[level], target);
        if (result != kOk)
        {
            return result;
        }
        const bool copied = CopyRows(image.textureFormat, image.LevelFormat(), chain[level], target.bits,
                                     target.rowPitch, target.slicePitch);
        unlock(level);
        if (!copied)
        {
            return kErrorInvalidData;
        }
    }
    return kOk;
}

// The decoded chain into a plain texture's levels.
Result CopyChainIntoTexture(d3d9::Texture& created, const DecodedImage& image, const DecodedLevel* chain,
                            size_t count)
{
    return CopyChainIntoLevels(
        image, chain, count, created.GetLevelCount(),
        [&created](uint32_t level, const DecodedLevel& decoded, LevelTarget& target)
        {
            d3d9::LockedRect locked;
            const Result result =
                created.LockRect(level, locked, nullptr, FillLockFlags(created, level, decoded));
            target.bits = static_cast<uint8_t*>(locked.bits);
            target.rowPitch = locked.pitch;
            return result;
        },
        [&created](uint32_t level) { created.UnlockRect(level); });
}

// Hands a made texture to the caller on success; releases it otherwise.
template <class T> Result HandOver(T*& created, Result result, T** texture)
{
    if (result != kOk)
    {
        ReleaseInto(created);
        return result;
    }
    *texture = created;
    return kOk;
}

// Not a result the device gives: the file is not one the decoder writes straight into a texture.
constexpr Result kNotLoadedDirectly = 1;

// A one-level file the decoder writes straight into level 0 of the texture made for it, its chain
// then filtered in the texture. kNotLoadedDirectly when the decoder does not take the file that
// way; otherwise the load's result, `created` holding the texture on success.
Result LoadTopLevelDirectly(d3d9::Device* device, const void* data, uint32_t size, d3d9::Texture*& created)
{
    const std::shared_ptr<ImageDecoder> decoder = GetImageDecoder();
    if (decoder == nullptr || data == nullptr || size == 0)
    {
        return kNotLoadedDirectly;
    }
    Result result = kNotLoadedDirectly;
    d3d9::Format format = d3d9::FMT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t* top = nullptr;
    int32_t topPitch = 0;
    bool locked = false;
    const TopLevelTarget target = [&](const DecodedImage& image, uint32_t& pitch) -> uint8_t*
    {
        // Any other kind of image goes the decoded way.
        if (image.info.mipLevels != 1 || image.faces != 1 || image.info.depth != 1 ||
            image.info.resourceType != d3d9::RTYPE_TEXTURE || !FiltersInTexture(image) ||
            BytesPerTexel(image.textureFormat) != 4)
        {
            return nullptr;
        }
        format = image.textureFormat;
        width = image.info.width;
        height = image.info.height;
        result = device->CreateTexture(width, height, FullChain(width, height, 1), 0, format,
                                       d3d9::POOL_MANAGED, &created);
        if (result != kOk)
        {
            created = nullptr;
            return nullptr;
        }
        d3d9::LockedRect rect;
        // The reader writes every row, or fails and the texture goes.
        result = created->LockRect(0, rect, nullptr, d3d9::LOCK_WRITES_EVERY_TEXEL);
        if (result != kOk)
        {
            return nullptr;
        }
        locked = true;
        top = static_cast<uint8_t*>(rect.bits);
        topPitch = rect.pitch;
        if (top == nullptr || rect.pitch < static_cast<int32_t>(width * 4))
        {
            result = kErrorInvalidData;
            return nullptr;
        }
        pitch = static_cast<uint32_t>(rect.pitch);
        return top;
    };
    const DirectDecode decoded = decoder->DecodeTopLevelInto(data, size, target);
    if (created == nullptr && (decoded == DirectDecode::NotTaken || result == kNotLoadedDirectly))
    {
        return result;
    }
    if (decoded == DirectDecode::Written && result == kOk)
    {
        result = FilterChainInTexture(*created, format, width, height, top, topPitch);
    }
    else
    {
        if (locked)
        {
            created->UnlockRect(0);
        }
        // The rows were given but the file failed while they were written.
        result = result == kOk ? kErrorInvalidData : result;
    }
    if (result != kOk)
    {
        ReleaseInto(created);
    }
    return result;
}

} // namespace

void SetImageDecoder(std::shared_ptr<ImageDecoder> decoder)
{
    std::lock_guard<std::mutex> lock(DecoderMutex());
    DecoderSlot() = std::move(decoder);
}

std::shared_ptr<ImageDecoder> GetImageDecoder()
{
    std::lock_guard<std::mutex> lock(DecoderMutex());
    return DecoderSlot();
}

bool GetRowLayout(d3d9::Format format, uint32_t width, uint32_t height, uint32_t& rowBytes, uint32_t& rows)
{
    if (d3d9::IsCompressedFormat(format))
    {
        rowBytes = (width + 3) / 4 * (format == d3d9::FMT_DXT1 ? 8u : 16u);
        rows = (height + 3) / 4;
        return true;
    }
    const uint32_t bits = d3d9::GetBitsPerPixel(format);
    if (bits == 0 || bits % 8 != 0 || d3d9::IsDepthFormat(format))
    {
        return false;
    }
    rowBytes = width * (bits / 8);
    rows = height;
    return true;
}

Result D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, ImageInfo* info)
{
    if (data == nullptr || size == 0 || info == nullptr)
    {
        return kErrorInvalidCall;
    }
    const std::shared_ptr<ImageDecoder> decoder = GetImageDecoder();
    ImageInfo read;
    if (decoder == nullptr || !decoder->ReadInfo(data, size, read))
    {
        return kErrorInvalidData;
    }
    *info = read;
    return kOk;
}

Result D3DXCreateTextureFromFileInMemory(d3d9::Device* device, const void* data, uint32_t size,
                                         d3d9::Texture** texture)
{
    if (device == nullptr || texture == nullptr)
    {
        return kErrorInvalidCall;
    }
    *texture = nullptr;
    d3d9::Texture* created = nullptr;
    const Result direct = LoadTopLevelDirectly(device, data, size, created);
    if (direct != kNotLoadedDirectly)
    {
        *texture = created;
        return direct;
    }
    DecodedImage image;
    std::shared_ptr<ImageDecoder> decoder;
    const Result decoded = DecodeWith(data, size, image, decoder);
    if (decoded != kOk)
    {
        return decoded;
    }
    if (image.info.resourceType == d3d9::RTYPE_VOLUMETEXTURE)
    {
        return kErrorInvalidData;
    }
    // A cube map's first face makes a plain texture.
    std::vector<DecodedLevel> chain;
    const bool filterInTexture = FiltersInTexture(image);
    uint32_t levels = 0;
    if (filterInTexture)
    {
        chain.push_back(std::move(image.levels[0]));
        levels = FullChain(chain[0].width, chain[0].height, 1);
    }
    else
    {
        if (!CompleteChain(*decoder, image, 0, chain))
        {
            return kErrorInvalidData;
        }
        levels = static_cast<uint32_t>(chain.size());
    }
    Result result = device->CreateTexture(chain[0].width, chain[0].height, levels, 0, image.textureFormat,
                                          d3d9::POOL_MANAGED, &created);
    if (result != kOk)
    {
        return result;
    }
    if (filterInTexture)
    {
        d3d9::LockedRect locked;
        result = created->LockRect(0, locked, nullptr, FillLockFlags(*created, 0, chain[0]));
        if (result == kOk)
        {
            auto* bits = static_cast<uint8_t*>(locked.bits);
            if (CopyRows(image.textureFormat, image.LevelFormat(), chain[0], bits, locked.pitch, 0))
            {
                result = FilterChainInTexture(*created, image.textureFormat, chain[0].width, chain[0].height,
                                              bits, locked.pitch);
            }
            else
            {
                created->UnlockRect(0);
                result = kErrorInvalidData;
            }
        }
    }
    else
    {
        result = CopyChainIntoTexture(*created, image, chain.data(), levels);
    }
    return HandOver(created, result, texture);
}

Result D3DXCreateTextureFromFileInMemoryEx(d3d9::Device* device, const void* data, uint32_t size,
                                           uint32_t width, uint32_t height, uint32_t mipLevels,
                                           uint32_t usage, d3d9::Format format, d3d9::Pool pool,
                                           uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                           ImageInfo* info, const void* palette, d3d9::Texture** texture)
{
    if (device == nullptr || texture == nullptr || palette != nullptr || colorKey != 0 ||
        filter != kD3DXDefault || mipFilter != kD3DXDefault)
    {
        return kErrorInvalidCall;
    }
    *texture = nullptr;
    DecodedImage image;
    std::shared_ptr<ImageDecoder> decoder;
    const Result decoded = DecodeWith(data, size, image, decoder);
    if (decoded != kOk)
    {
        return decoded;
    }
    if (image.info.resourceType == d3d9::RTYPE_VOLUMETEXTURE)
    {
        return kErrorInvalidData;
    }
    if (info != nullptr)
    {
        *info = image.info;
    }
    const bool fileFormat = format == d3d9::FMT_UNKNOWN || static_cast<uint32_t>(format) == kD3DXDefault;
    if (!fileFormat && format != image.textureFormat)
    {
        return kErrorInvalidCall;
    }
    std::vector<DecodedLevel> chain;
    if (!CompleteChain(*decoder, image, 0, chain))
    {
        return kErrorInvalidData;
    }
    const uint32_t wantedWidth = width == 0 || width == kD3DXDefault ? chain[0].width : width;
    const uint32_t wantedHeight = height == 0 || height == kD3DXDefault ? chain[0].height : height;
    size_t first = 0;
    while (first < chain.size() && (chain[first].width != wantedWidth || chain[first].height != wantedHeight))
    {
        ++first;
    }
    if (first == chain.size())
    {
        return kErrorInvalidCall;
    }
    size_t levels = chain.size() - first;
    if (mipLevels != 0 && mipLevels != kD3DXDefault && mipLevels < levels)
    {
        levels = mipLevels;
    }
    const d3d9::Pool devicePool = pool == d3d9::POOL_SCRATCH ? d3d9::POOL_SYSTEMMEM : pool;
    d3d9::Texture* created = nullptr;
    Result result = device->CreateTexture(wantedWidth, wantedHeight, static_cast<uint32_t>(levels), usage,
                                          image.textureFormat, devicePool, &created);
    if (result != kOk)
    {
        return result;
    }
    result = CopyChainIntoTexture(*created, image, chain.data() + first, levels);
    return HandOver(created, result, texture);
}

Result D3DXCreateCubeTextureFromFileInMemory(d3d9::Device* device, const void* data, uint32_t size,
                                             d3d9::CubeTexture** texture)
{
    if (device == nullptr || texture == nullptr)
    {
        return kErrorInvalidCall;
    }
    *texture = nullptr;
    DecodedImage image;
    std::shared_ptr<ImageDecoder> decoder;
    const Result decoded = DecodeWith(data, size, image, decoder);
    if (decoded != kOk)
    {
        return decoded;
    }
    if (image.info.resourceType != d3d9::RTYPE_CUBETEXTURE || image.faces != 6 ||
        image.levels[0].width != image.levels[0].height)
    {
        return kErrorInvalidData;
    }
    std::vector<std::vector<DecodedLevel>> faces(6);
    for (uint32_t face = 0; face < 6; ++face)
    {
        if (!CompleteChain(*decoder, image, face, faces[face]))
        {
            return kErrorInvalidData;
        }
    }
    d3d9::CubeTexture* created = nullptr;
    Result result = device->CreateCubeTexture(faces[0][0].width, static_cast<uint32_t>(faces[0].size()), 0,
                                              image.textureFormat, d3d9::POOL_MANAGED, &created);
    if (result != kOk)
    {
        return result;
    }
    for (uint32_t face = 0; face < 6 && result == kOk; ++face)
    {
        const auto cubeFace = static_cast<d3d9::CubeMapFace>(face);
        result = CopyChainIntoLevels(
            image, faces[face].data(), faces[face].size(), created->GetLevelCount(),
            [created, cubeFace](uint32_t level, const DecodedLevel& decoded, LevelTarget& target)
            {
                d3d9::LockedRect locked;
                const Result locking = created->LockRect(cubeFace, level, locked, nullptr,
                                                         FillLockFlags(*created, level, decoded));
                target.bits = static_cast<uint8_t*>(locked.bits);
                target.rowPitch = locked.pitch;
                return locking;
            },
            [created, cubeFace](uint32_t level) { created->UnlockRect(cubeFace, level); });
    }
    return HandOver(created, result, texture);
}

Result D3DXCreateVolumeTextureFromFileInMemory(d3d9::Device* device, const void* data, uint32_t size,
                                               d3d9::VolumeTexture** texture)
{
    if (device == nullptr || texture == nullptr)
    {
        return kErrorInvalidCall;
    }
    *texture = nullptr;
    DecodedImage image;
    std::shared_ptr<ImageDecoder> decoder;
    const Result decoded = DecodeWith(data, size, image, decoder);
    if (decoded != kOk)
    {
        return decoded;
    }
    // A plain image makes a volume one slice deep; a cube map does not make one.
    if (image.info.resourceType == d3d9::RTYPE_CUBETEXTURE)
    {
        return kErrorInvalidData;
    }
    std::vector<DecodedLevel> chain;
    if (!CompleteChain(*decoder, image, 0, chain))
    {
        return kErrorInvalidData;
    }
    d3d9::VolumeTexture* created = nullptr;
    Result result = device->CreateVolumeTexture(chain[0].width, chain[0].height, chain[0].depth,
                                                static_cast<uint32_t>(chain.size()), 0, image.textureFormat,
                                                d3d9::POOL_MANAGED, &created);
    if (result != kOk)
    {
        return result;
    }
    result = CopyChainIntoLevels(
        image, chain.data(), chain.size(), created->GetLevelCount(),
        [created](uint32_t level, const DecodedLevel& decoded, LevelTarget& target)
        {
            d3d9::LockedBox locked;
            const Result locking =
                created->LockBox(level, locked, nullptr, FillLockFlags(*created, level, decoded));
            target.bits = static_cast<uint8_t*>(locked.bits);
            target.rowPitch = locked.rowPitch;
            target.slicePitch = locked.slicePitch;
            return locking;
        },
        [created](uint32_t level) { created->UnlockBox(level); });
    return HandOver(created, result, texture);
}

} // namespace plat::d3dx
