// Shadow-buffered vertex-buffer locks, fixed-function vertex packing and the pooled rings.
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"

#include "engine/core/NiGeometryData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Processors with 512-bit vectors pack sixteen vertices a step; the rest keep the SSE2 loops.
#define NI_WIDE_VERTEX_PACKING 1
#endif
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace d3d = plat::d3d9;

namespace
{
[[maybe_unused]] inline uint32_t VertexPackChannel(float value)
{
    // Out-of-range channels (and NaN) are held to a byte so that they cannot spill into their
    // neighbours.
    const float scaled = std::min(255.0f, std::max(0.0f, value * 255.0f));
    // Adding and taking away 1.5 * 2^23 rounds to the nearest integer, ties to even, in the
    // default rounding mode and without a library call.
    constexpr float kRound = 12582912.0f;
    return static_cast<uint32_t>((scaled + kRound) - kRound);
}

#if defined(__SSE2__)
// The four channels of a colour, already in b, g, r, a order, as rounded 32-bit integers. The
// bound is minps's first operand so that NaN, which minps passes through from its second,
// converts to the integer indefinite value (negative) like every other negative; the unsigned
// byte packing that follows holds negatives at 0, and the bound above has kept the rest at most
// 255. cvtps2dq rounds to nearest, ties to even, in the default MXCSR mode: the same integers as
// VertexPackChannel gives, for every input.
inline __m128i ChannelWords(__m128 bgra)
{
    const __m128 scale = _mm_set1_ps(255.0f);
    return _mm_cvtps_epi32(_mm_min_ps(scale, _mm_mul_ps(bgra, scale)));
}

inline __m128 LoadBgra(const NiColorA& color)
{
    static_assert(sizeof(NiColorA) == 16);
    const __m128 channels = _mm_loadu_ps(&color.r);                     // r, g, b, a
    return _mm_shuffle_ps(channels, channels, _MM_SHUFFLE(3, 0, 1, 2)); // b, g, r, a
}
#endif

inline uint32_t PackArgb(const NiColorA& color)
{
#if defined(__SSE2__)
    const __m128i words = ChannelWords(LoadBgra(color));
    const __m128i halves = _mm_packs_epi32(words, words);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves)));
#else
    return VertexPackChannel(color.a) << 24 | VertexPackChannel(color.r) << 16 |
           VertexPackChannel(color.g) << 8 | VertexPackChannel(color.b);
#endif
}

#if defined(__SSE2__)
// Four colours packed as PackArgb packs one, into four 32-bit words.
inline __m128i PackArgb4(const NiColorA* colors)
{
    const __m128i low = _mm_packs_epi32(ChannelWords(LoadBgra(colors[0])), ChannelWords(LoadBgra(colors[1])));
    const __m128i high =
        _mm_packs_epi32(ChannelWords(LoadBgra(colors[2])), ChannelWords(LoadBgra(colors[3])));
    return _mm_packus_epi16(low, high);
}
#endif

void Put(uint8_t* vertex, uint32_t offset, const void* source, size_t bytes)
{
    std::memcpy(vertex + offset, source, bytes);
}
// A layout always carries at least one set; sets the geometry lacks are written as zeros
// rather than left with whatever the buffer held. Vertices `first` to `end` - 1.
void ZeroMissingSets(uint8_t* out, uint32_t first, uint32_t end, uint32_t stride,
                     const NiDX9VertexBufferManager::VertexFormat& format, uint32_t present)
{
    for (uint32_t set = present; set < format.m_uiTextureSets; ++set)
    {
        for (uint32_t i = first; i < end; ++i)
        {
            std::memset(out + i * stride + format.m_uiTextureOffset + 8 * set, 0, 8);
        }
    }
}
// Whether packing without a skin writes every byte of every vertex of the layout: positions are
// there and the mask asks for every array the layout holds (texture sets the geometry lacks are
// zeroed).
bool WritesWholeVertices(const NiGeometryData* data, const NiSkinInstance* skin, uint16_t mask)
{
    if (skin != nullptr || data->GetVertices() == nullptr || (mask & NiGeometryData::VERTEX_MASK) == 0 ||
        (mask & NiGeometryData::TEXTURE_MASK) == 0)
    {
        return false;
    }
    if (data->GetNormals() != nullptr && (mask & NiGeometryData::NORMAL_MASK) == 0)
    {
        return false;
    }
    return data->GetColors() == nullptr || (mask & NiGeometryData::COLOR_MASK) != 0;
}

#if defined(__SSE2__)
// One vertex of a layout with normals, position at 0 and normal at 12, in three stores: the
// position's 16 bytes, whose last lane the normal's store overwrites; [nx ny nz colour] (or the
// normal and a lane the texture store overwrites, without colours); then the texture sets, 8
// bytes a set, already side by side in `sets`. Every store stays inside the vertex. The 16-byte
// loads read 4 bytes past the position and the normal: never for the last vertex.
template <bool kColors, uint32_t kSets, int kLane>
inline void PackWithNormal(uint8_t* vertex, const NiPoint3* position, const NiPoint3* normal, __m128 colors,
                           __m128d sets)
{
    constexpr uint32_t kTextureOffset = kColors ? 28 : 24;
    _mm_storeu_ps(reinterpret_cast<float*>(vertex), _mm_loadu_ps(&position->x));
    const __m128 n = _mm_loadu_ps(&normal->x);
    if constexpr (kColors)
    {
        const __m128 zc = _mm_shuffle_ps(n, colors, _MM_SHUFFLE(kLane, kLane, 2, 2)); // nz nz c c
        _mm_storeu_ps(reinterpret_cast<float*>(vertex + 12), _mm_shuffle_ps(n, zc, _MM_SHUFFLE(2, 0, 1, 0)));
    }
    else
    {
        _mm_storeu_ps(reinterpret_cast<float*>(vertex + 12), n);
    }
    if constexpr (kSets > 1)
    {
        _mm_storeu_pd(reinterpret_cast<double*>(vertex + kTextureOffset), sets);
    }
    else
    {
        _mm_store_sd(reinterpret_cast<double*>(vertex + kTextureOffset), sets);
    }
}
#endif

// Every element of every vertex of a common layout written in one tight loop: the offsets and
// stride are constants, so each vertex is a few fixed-size stores. Byte for byte the same as the
// general loop below.
// Vertices `first` to `end` - 1 of `count`: vertex i at out + (i - first) * stride; the sets are
// `count` apart.
template <bool kNormals, bool kColors, uint32_t kSets>
void PackWholeVerticesFrom(uint8_t* out, uint32_t first, uint32_t end, uint32_t count,
                           const NiPoint3* positions, const NiPoint3* normals, const NiColorA* colors,
                           const NiPoint2* textures)
{
    constexpr uint32_t kNormalOffset = 12;
    constexpr uint32_t kColorOffset = kNormalOffset + (kNormals ? 12 : 0);
    constexpr uint32_t kTextureOffset = kColorOffset + (kColors ? 4 : 0);
    constexpr uint32_t kStride = kTextureOffset + 8 * kSets;
    // A 64-bit index lets the compiler step the addresses rather than rebuild them each time.
    size_t i = first;
#if defined(__SSE2__)
    // The four-vertex steps' loads read past their last vertex, so they stop short of the
    // geometry's last one as well as of the range's end.
    const size_t stepsEnd = std::min<size_t>(end, count - 1);
    if constexpr (kNormals)
    {
        // With normals a vertex is put together in registers and leaves in three stores instead
        // of one per element; see PackWithNormal.
        for (; i + 4 <= stepsEnd; i += 4)
        {
            __m128 packed = _mm_setzero_ps();
            if constexpr (kColors)
            {
                packed = _mm_castsi128_ps(PackArgb4(colors + i));
            }
            // Each set's coordinates of two vertices in one load, then paired up per vertex.
            static_assert(sizeof(NiPoint2) == 8);
            const auto* setA = reinterpret_cast<const double*>(textures + i);
            const __m128d a01 = _mm_loadu_pd(setA);
            const __m128d a23 = _mm_loadu_pd(setA + 2);
            __m128d t0 = a01;
            __m128d t1 = _mm_unpackhi_pd(a01, a01);
            __m128d t2 = a23;
            __m128d t3 = _mm_unpackhi_pd(a23, a23);
            if constexpr (kSets > 1)
            {
                const auto* setB = reinterpret_cast<const double*>(textures + count + i);
                const __m128d b01 = _mm_loadu_pd(setB);
                const __m128d b23 = _mm_loadu_pd(setB + 2);
                t0 = _mm_unpacklo_pd(a01, b01);
                t1 = _mm_unpackhi_pd(a01, b01);
                t2 = _mm_unpacklo_pd(a23, b23);
                t3 = _mm_unpackhi_pd(a23, b23);
            }
            uint8_t* vertex = out + (i - first) * kStride;
            PackWithNormal<kColors, kSets, 0>(vertex, positions + i, normals + i, packed, t0);
            PackWithNormal<kColors, kSets, 1>(vertex + kStride, positions + i + 1, normals + i + 1, packed,
                                              t1);
            PackWithNormal<kColors, kSets, 2>(vertex + 2 * kStride, positions + i + 2, normals + i + 2,
                                              packed, t2);
            PackWithNormal<kColors, kSets, 3>(vertex + 3 * kStride, positions + i + 3, normals + i + 3,
                                              packed, t3);
        }
    }
    // Four vertices a step. Positions and normals go as 16-byte moves whose last 4 bytes land on
    // the next element's slot, which the following stores overwrite; the loads read 4 bytes past
    // the element, so the last vertex is left to the plain loop below.
    for (; i + 4 <= stepsEnd; i += 4)
    {
        alignas(16) uint32_t packed[4] = {};
        if constexpr (kColors)
        {
            _mm_store_si128(reinterpret_cast<__m128i*>(packed), PackArgb4(colors + i));
        }
#pragma GCC unroll 4
        for (uint32_t k = 0; k < 4; ++k)
        {
            uint8_t* vertex = out + (i + k - first) * kStride;
            _mm_storeu_ps(reinterpret_cast<float*>(vertex), _mm_loadu_ps(&positions[i + k].x));
            if constexpr (kNormals)
            {
                _mm_storeu_ps(reinterpret_cast<float*>(vertex + kNormalOffset),
                              _mm_loadu_ps(&normals[i + k].x));
            }
            if constexpr (kColors)
            {
                std::memcpy(vertex + kColorOffset, &packed[k], 4);
            }
            for (uint32_t set = 0; set < kSets; ++set)
            {
                std::memcpy(vertex + kTextureOffset + 8 * set, &textures[set * count + i + k], 8);
            }
        }
    }
#endif
    for (; i < end; ++i)
    {
        uint8_t* vertex = out + (i - first) * kStride;
        std::memcpy(vertex, &positions[i], 12);
        if constexpr (kNormals)
        {
            std::memcpy(vertex + kNormalOffset, &normals[i], 12);
        }
        if constexpr (kColors)
        {
            const uint32_t packed = PackArgb(colors[i]);
            std::memcpy(vertex + kColorOffset, &packed, 4);
        }
        for (uint32_t set = 0; set < kSets; ++set)
        {
            std::memcpy(vertex + kTextureOffset + 8 * set, &textures[set * count + i], 8);
        }
    }
}

template <bool kNormals, bool kColors, uint32_t kSets>
void PackWholeVertices(uint8_t* out, uint32_t first, uint32_t end, uint32_t count, const NiPoint3* positions,
                       const NiPoint3* normals, const NiColorA* colors, const NiPoint2* textures)
{
    PackWholeVerticesFrom<kNormals, kColors, kSets>(out, first, end, count, positions, normals, colors,
                                                    textures);
}

#if defined(NI_WIDE_VERTEX_PACKING)
// Sixteen vertices of a common layout fill a whole number of 64-byte vectors (one per float of
// the stride). Their sources are as many whole vectors: positions and normals three each, the
// packed colours one, each texture set two. Each output vector is put together by a chain of
// two-table permutes, one per further source it draws from, and leaves in one store, so a vertex
// costs a fraction of the stores and shuffles of the four-vertex loop.
//
// GCC 12 reports the deliberately undefined vectors inside its own 512-bit intrinsics as
// uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace wide
{
// Source vectors: 0-2 positions, 3-5 normals, 6 colours, 7-8 set 0, 9-10 set 1.
constexpr int kSources = 11;
struct Lane
{
    int source;
    int lane;
};

template <bool kNormals, bool kColors, uint32_t kSets> struct Layout
{
    static constexpr int kNormalFloat = 3;
    static constexpr int kColorFloat = kNormalFloat + (kNormals ? 3 : 0);
    static constexpr int kTextureFloat = kColorFloat + (kColors ? 1 : 0);
    static constexpr int kFloats = kTextureFloat + 2 * static_cast<int>(kSets);

    // Where float f of the sixteen packed vertices comes from.
    static constexpr Lane SourceOf(int f)
    {
        const int v = f / kFloats;
        const int c = f % kFloats;
        if (c < kNormalFloat)
        {
            const int x = 3 * v + c;
            return {x / 16, x % 16};
        }
        if (c < kColorFloat)
        {
            const int x = 3 * v + c - kNormalFloat;
            return {3 + x / 16, x % 16};
        }
        if (c < kTextureFloat)
        {
            // The byte packing works within 128-bit lanes: dword 4L + m holds colour 4m + L.
            return {6, 4 * (v % 4) + v / 4};
        }
        const int set = (c - kTextureFloat) / 2;
        const int x = 2 * v + (c - kTextureFloat) % 2;
        return {7 + 2 * set + x / 16, x % 16};
    }
};

// Output vector j: its sources in first-use order; step k permutes the running vector (the first
// source at step 0) with source k + 1, taking from the latter only the lanes it supplies.
struct Plan
{
    int count = 0;
    int order[kSources] = {};
    int index[kSources][16] = {};
};

template <class L> constexpr Plan MakePlan(int j)
{
    Plan plan;
    for (int lane = 0; lane < 16; ++lane)
    {
        const int source = L::SourceOf(16 * j + lane).source;
        bool seen = false;
        for (int k = 0; k < plan.count; ++k)
        {
            seen = seen || plan.order[k] == source;
        }
        if (!seen)
        {
            plan.order[plan.count++] = source;
        }
    }
    for (int k = 0; k + 1 < plan.count; ++k)
    {
        for (int lane = 0; lane < 16; ++lane)
        {
            const Lane from = L::SourceOf(16 * j + lane);
            if (from.source == plan.order[k + 1])
            {
                plan.index[k][lane] = 16 + from.lane;
            }
            else if (k == 0 && from.source == plan.order[0])
            {
                plan.index[k][lane] = from.lane;
            }
            else
            {
                plan.index[k][lane] = lane;
            }
        }
    }
    return plan;
}

template <class L, int J> struct Output
{
    static constexpr Plan kPlan = MakePlan<L>(J);
    // A vector spans more than one vertex, so it always draws from two sources or more.
    static_assert(kPlan.count >= 2);
    template <int K> struct Step
    {
        alignas(64) static constexpr int kIndex[16] = {
            kPlan.index[K][0],  kPlan.index[K][1],  kPlan.index[K][2],  kPlan.index[K][3],
            kPlan.index[K][4],  kPlan.index[K][5],  kPlan.index[K][6],  kPlan.index[K][7],
            kPlan.index[K][8],  kPlan.index[K][9],  kPlan.index[K][10], kPlan.index[K][11],
            kPlan.index[K][12], kPlan.index[K][13], kPlan.index[K][14], kPlan.index[K][15]};
    };

    template <int K>
    __attribute__((target("avx512f"))) static __m512 Chain(const __m512* sources, __m512 built)
    {
        if constexpr (K + 1 >= kPlan.count)
        {
            return built;
        }
        else
        {
            const __m512 table = K == 0 ? sources[kPlan.order[0]] : built;
            return Chain<K + 1>(sources, _mm512_permutex2var_ps(table, _mm512_load_si512(Step<K>::kIndex),
                                                                sources[kPlan.order[K + 1]]));
        }
    }

    __attribute__((target("avx512f"))) static void Store(float* out, const __m512* sources)
    {
        _mm512_storeu_ps(out + 16 * J, Chain<0>(sources, _mm512_setzero_ps()));
    }
};

template <class L, int... J>
__attribute__((target("avx512f"))) inline void StoreAll(float* out, const __m512* sources,
                                                        std::integer_sequence<int, J...>)
{
    (Output<L, J>::Store(out, sources), ...);
}

// Sixteen colours' channels as rounded integers, bounded as ChannelWords bounds them.
__attribute__((target("avx512f"))) inline __m512i ChannelWords16(const NiColorA* colors)
{
    const __m512 scale = _mm512_set1_ps(255.0f);
    return _mm512_cvtps_epi32(_mm512_min_ps(scale, _mm512_mul_ps(_mm512_loadu_ps(&colors->r), scale)));
}
} // namespace wide

template <bool kNormals, bool kColors, uint32_t kSets>
__attribute__((target("avx512f,avx512bw"))) void
PackWholeVerticesWide(uint8_t* out, uint32_t first, uint32_t end, uint32_t count, const NiPoint3* positions,
                      const NiPoint3* normals, const NiColorA* colors, const NiPoint2* textures)
{
    using L = wide::Layout<kNormals, kColors, kSets>;
    static_assert(sizeof(NiPoint3) == 12 && sizeof(NiPoint2) == 8 && sizeof(NiColorA) == 16);
    // Within each colour's four bytes r, g, b, a become b, g, r, a.
    const __m512i bgra =
        _mm512_broadcast_i32x4(_mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15));
    uint32_t i = first;
    for (; i + 16 <= end; i += 16)
    {
        __m512 sources[wide::kSources];
        const float* p = &positions[i].x;
        sources[0] = _mm512_loadu_ps(p);
        sources[1] = _mm512_loadu_ps(p + 16);
        sources[2] = _mm512_loadu_ps(p + 32);
        if constexpr (kNormals)
        {
            const float* n = &normals[i].x;
            sources[3] = _mm512_loadu_ps(n);
            sources[4] = _mm512_loadu_ps(n + 16);
            sources[5] = _mm512_loadu_ps(n + 32);
        }
        if constexpr (kColors)
        {
            // The same saturating packs as PackArgb4, lane by lane.
            const __m512i low =
                _mm512_packs_epi32(wide::ChannelWords16(colors + i), wide::ChannelWords16(colors + i + 4));
            const __m512i high = _mm512_packs_epi32(wide::ChannelWords16(colors + i + 8),
                                                    wide::ChannelWords16(colors + i + 12));
            sources[6] = _mm512_castsi512_ps(_mm512_shuffle_epi8(_mm512_packus_epi16(low, high), bgra));
        }
        for (uint32_t set = 0; set < kSets; ++set)
        {
            const float* t = &textures[set * count + i].x;
            sources[7 + 2 * set] = _mm512_loadu_ps(t);
            sources[8 + 2 * set] = _mm512_loadu_ps(t + 16);
        }
        wide::StoreAll<L>(reinterpret_cast<float*>(out + static_cast<size_t>(i - first) * 4 * L::kFloats),
                          sources, std::make_integer_sequence<int, L::kFloats>());
    }
    PackWholeVerticesFrom<kNormals, kColors, kSets>(out + static_cast<size_t>(i - first) * 4 * L::kFloats, i,
                                                    end, count, positions, normals, colors, textures);
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool WideVectorsAvailable()
{
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }();
    return available;
}
#endif

// Packs vertices `first` to `end` - 1 of `count`, vertex `first` at `out`.
using WholePacker = void (*)(uint8_t* out, uint32_t first, uint32_t end, uint32_t count, const NiPoint3*,
                             const NiPoint3*, const NiColorA*, const NiPoint2*);

// The tight loop for a layout of up to two texture sets, or null.
WholePacker FindWholePacker(bool normals, bool colors, uint32_t sets)
{
    static constexpr WholePacker kPackers[2][2][2] = {
        {{&PackWholeVertices<false, false, 1>, &PackWholeVertices<false, false, 2>},
         {&PackWholeVertices<false, true, 1>, &PackWholeVertices<false, true, 2>}},
        {{&PackWholeVertices<true, false, 1>, &PackWholeVertices<true, false, 2>},
         {&PackWholeVertices<true, true, 1>, &PackWholeVertices<true, true, 2>}},
    };
    if (sets < 1 || sets > 2)
    {
        return nullptr;
    }
#if defined(NI_WIDE_VERTEX_PACKING)
    static constexpr WholePacker kWidePackers[2][2][2] = {
        {{&PackWholeVerticesWide<false, false, 1>, &PackWholeVerticesWide<false, false, 2>},
         {&PackWholeVerticesWide<false, true, 1>, &PackWholeVerticesWide<false, true, 2>}},
        {{&PackWholeVerticesWide<true, false, 1>, &PackWholeVerticesWide<true, false, 2>},
         {&PackWholeVerticesWide<true, true, 1>, &PackWholeVerticesWide<true, true, 2>}},
    };
    if (WideVectorsAvailable())
    {
        return kWidePackers[normals ? 1 : 0][colors ? 1 : 0][sets - 1];
    }
#endif
    return kPackers[normals ? 1 : 0][colors ? 1 : 0][sets - 1];
}
} // namespace

NiDX9VertexBufferManager::NiDX9VertexBufferManager(d3d::Device* device, uint32_t textureStages)
    : m_pkDevice(device), m_uiTextureStages(textureStages)
{
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->AddRef();
    }
}

NiDX9VertexBufferManager::~NiDX9VertexBufferManager()
{
    for (uint32_t pool = 0; pool < m_akRings.size(); ++pool)
    {
        ReleaseRings(pool);
    }
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->Release();
    }
    NiAlignedFree(m_pucShadow);
}

uint32_t NiDX9VertexBufferManager::PackColor(const NiColorA& color)
{
    return PackArgb(color);
}

void* NiDX9VertexBufferManager::LockBuffer(d3d::VertexBuffer* buffer, uint32_t offset, uint32_t length,
                                           uint32_t flags)
{
    return LockRange(buffer, offset, length, flags, 0);
}

void* NiDX9VertexBufferManager::LockRange(d3d::VertexBuffer* buffer, uint32_t offset, uint32_t length,
                                          uint32_t flags, uint32_t keepFrom)
{
    if (buffer == nullptr || length == 0)
    {
        return nullptr;
    }
    // The shadow buffer and the locked range are single: a nested lock on the holding thread
    // would overwrite the first range, so it is refused before anything is touched.
    if (m_kLock.GetOwningThreadID() == NiCriticalSection::GetCurrentThreadID() && m_pvLocked != nullptr)
    {
        return nullptr;
    }
    void* locked = nullptr;
    if (!d3d::Succeeded(buffer->Lock(offset, length, &locked, flags)) || locked == nullptr)
    {
        return nullptr;
    }
    m_kLock.Lock();
    m_pvLocked = locked;
    m_uiLockedLength = length;
    m_uiCopied = 0;
    if (m_uiShadowCapacity < length)
    {
        NiAlignedFree(m_pucShadow);
        // Whole cache lines: the sixteen-vertex packing stores 64-byte vectors at multiples of 64
        // from the start, which would otherwise each straddle two lines.
        m_pucShadow = static_cast<uint8_t*>(NiAlignedMalloc(length, 64));
        m_uiShadowCapacity = m_pucShadow != nullptr ? length : 0;
        if (m_pucShadow == nullptr)
        {
            m_pvLocked = nullptr;
            m_uiLockedLength = 0;
            m_kLock.Unlock();
            buffer->Unlock();
            return nullptr;
        }
    }
    if ((flags & (d3d::LOCK_DISCARD | d3d::LOCK_NOOVERWRITE)) == 0 && keepFrom < length)
    {
        std::memcpy(m_pucShadow + keepFrom, static_cast<const uint8_t*>(locked) + keepFrom,
                    length - keepFrom);
    }
    return m_pucShadow;
}

bool NiDX9VertexBufferManager::UnlockBuffer(d3d::VertexBuffer* buffer)
{
    if (buffer == nullptr)
    {
        return false;
    }
    const bool held =
        m_kLock.GetOwningThreadID() == NiCriticalSection::GetCurrentThreadID() && m_pvLocked != nullptr;
    if (held)
    {
        std::memcpy(static_cast<uint8_t*>(m_pvLocked) + m_uiCopied, m_pucShadow + m_uiCopied,
                    m_uiLockedLength - m_uiCopied);
        m_pvLocked = nullptr;
        m_uiLockedLength = 0;
        m_uiCopied = 0;
        m_kLock.Unlock();
    }
    return d3d::Succeeded(buffer->Unlock());
}

void NiDX9VertexBufferManager::CopyToLocked(const uint8_t* source, uint32_t length)
{
    if (m_pvLocked != nullptr && length <= m_uiLockedLength - m_uiCopied && source >= m_pucShadow &&
        source + length <= m_pucShadow + m_uiLockedLength)
    {
        std::memcpy(static_cast<uint8_t*>(m_pvLocked) + m_uiCopied, source, length);
        m_uiCopied += length;
    }
}

uint32_t NiDX9VertexBufferManager::GetPackingPiece(uint32_t stride)
{
    // Well inside a first-level cache, with room for the sources; whole sixteen-vertex steps, so
    // that every piece of the wide loops starts on a cache line. 8 KiB and 16 KiB measured alike.
    constexpr uint32_t kPieceBytes = 8 * 1024;
    return std::max<uint32_t>(16, kPieceBytes / std::max<uint32_t>(stride, 1) / 16 * 16);
}

NiDX9VertexBufferManager::VertexFormat
NiDX9VertexBufferManager::GetVertexFormat(const NiGeometryData* data,
                                          const NiSkinPartition::Partition* partition) const
{
    VertexFormat format;
    if (partition != nullptr && partition->m_usBonesPerVertex != 0)
    {
        format.m_uiFVF = d3d::FVF_XYZB3;
        format.m_uiWeightOffset = 12;
        format.m_uiStride = 24;
    }
    else
    {
        format.m_uiFVF = d3d::FVF_XYZ;
        format.m_uiStride = 12;
    }
    if (data != nullptr && data->GetNormals() != nullptr)
    {
        format.m_uiFVF |= d3d::FVF_NORMAL;
        format.m_uiNormalOffset = format.m_uiStride;
        format.m_uiStride += 12;
    }
    if (data != nullptr && data->GetColors() != nullptr)
    {
        format.m_uiFVF |= d3d::FVF_DIFFUSE;
        format.m_uiColorOffset = format.m_uiStride;
        format.m_uiStride += 4;
    }
    uint32_t sets = data != nullptr ? std::min<uint32_t>(data->GetTextureSets(), m_uiTextureStages) : 0;
    if (sets == 0)
    {
        sets = 1;
    }
    format.m_uiTextureSets = sets;
    format.m_uiFVF |= sets << 8;
    format.m_uiTextureOffset = format.m_uiStride;
    format.m_uiStride += 8 * sets;
    return format;
}

NiVBChip* NiDX9VertexBufferManager::PrepareChip(NiGeometryBufferData* buffer, NiVBChip* chip, uint32_t fvf,
                                                uint32_t bytes, bool isVolatile, uint16_t& mask,
                                                bool widenMask)
{
    if (chip != nullptr && chip->m_pkVB != nullptr && !isVolatile && chip->m_uiSize >= bytes)
    {
        d3d::BufferDesc desc;
        // The chip's own size is tested as well as the buffer's: a shared block is larger than
        // any chip in it, and a grown geometry must not write into its neighbour's chip.
        if (d3d::Succeeded(chip->m_pkVB->GetDesc(desc)) && desc.format == d3d::FMT_VERTEXDATA &&
            desc.fvf == fvf && desc.size >= bytes)
        {
            return chip;
        }
    }
    NiGeometryGroup* group = buffer != nullptr ? buffer->GetGroup() : nullptr;
    if (group == nullptr)
    {
        return nullptr;
    }
    group->ReleaseStream(buffer, 0);
    NiVBChip* fresh = group->AllocateStream(buffer, 0);
    if (fresh != nullptr && widenMask)
    {
        mask = 0xFFFF;
    }
    return fresh;
}

NiVBChip* NiDX9VertexBufferManager::PackVertices(NiGeometryData* data, NiSkinInstance* skin, uint16_t mask,
                                                 NiVBChip* chip, uint8_t* destination)
{
    if (data == nullptr)
    {
        return nullptr;
    }
    const uint32_t count = data->GetVertexCount();
    if (count == 0)
    {
        return chip;
    }
    const VertexFormat format = GetVertexFormat(data, nullptr);
    auto* buffer = static_cast<NiGeometryBufferData*>(data->GetRendererData());
    if (buffer != nullptr)
    {
        buffer->SetVertexDeclaration(nullptr);
        buffer->SetFVF(format.m_uiFVF);
        if (buffer->GetStreamCount() == 0)
        {
            buffer->SetStreamCount(1);
        }
        buffer->SetVertexStride(0, format.m_uiStride);
        buffer->SetVertexCount(count);
    }
    const uint32_t bytes = count * format.m_uiStride;
    uint8_t* out = destination;
    const NiPoint3* positions = data->GetVertices();
    const NiPoint3* normals = data->GetNormals();
    if (out == nullptr)
    {
        chip = PrepareChip(buffer, chip, format.m_uiFVF, bytes,
                           data->GetConsistency() == NiGeometryData::VOLATILE, mask, true);
        if (chip == nullptr)
        {
            return nullptr;
        }
        // A chip whose every element is about to be written needs none of its old bytes read
        // back, only those past this geometry's vertices.
        const bool whole = WritesWholeVertices(data, skin, mask);
        out = static_cast<uint8_t*>(LockRange(chip->m_pkVB, chip->m_uiOffset, chip->m_uiSize,
                                              chip->m_uiLockFlags,
                                              whole ? std::min(bytes, chip->m_uiSize) : 0));
        if (out == nullptr)
        {
            return nullptr;
        }
    }

    const uint32_t stride = format.m_uiStride;
    if (WritesWholeVertices(data, skin, mask))
    {
        const uint32_t sets = data->GetTextures() != nullptr ? data->GetTextureSets() : 0;
        if (sets == format.m_uiTextureSets)
        {
            if (const WholePacker packer =
                    FindWholePacker(normals != nullptr, data->GetColors() != nullptr, sets))
            {
                if (destination != nullptr)
                {
                    packer(out, 0, count, count, positions, normals, data->GetColors(), data->GetTextures());
                    return chip;
                }
                // Sources, a whole shadow and the locked range together outgrow the second-level
                // cache, so a large geometry is put together a piece at a time at the head of the
                // shadow buffer and each piece copied on to the locked range while it is still in
                // the first-level cache. The locked range is still only written, once, in order;
                // the shadow buffer is left holding the last piece, which nothing reads after the
                // unlock (a later lock reads its range back unless its flags say the old contents
                // are not wanted).
                const uint32_t step = GetPackingPiece(stride);
                for (uint32_t first = 0; first < count; first += step)
                {
                    const uint32_t end = std::min(count, first + step);
                    packer(out, first, end, count, positions, normals, data->GetColors(),
                           data->GetTextures());
                    CopyToLocked(out, (end - first) * stride);
                }
                if (!UnlockBuffer(chip->m_pkVB))
                {
                    return nullptr;
                }
                return chip;
            }
        }
    }
    if (skin != nullptr && positions != nullptr && (mask & NiGeometryData::VERTEX_MASK) != 0)
    {
        NiSkinInstance::DeformVertices(
            reinterpret_cast<NiPoint3*>(out + format.m_uiPositionOffset), normals, skin, positions, count,
            normals != nullptr ? reinterpret_cast<NiPoint3*>(out + format.m_uiNormalOffset) : nullptr,
            nullptr, nullptr, stride);
    }
    // One pass over the vertices, so that each vertex is written while it is in the cache.
    const bool writePositions =
        skin == nullptr && positions != nullptr && (mask & NiGeometryData::VERTEX_MASK) != 0;
    const bool writeNormals =
        skin == nullptr && normals != nullptr && (mask & NiGeometryData::NORMAL_MASK) != 0;
    const NiColorA* colors = (mask & NiGeometryData::COLOR_MASK) != 0 ? data->GetColors() : nullptr;
    const NiPoint2* textures = (mask & NiGeometryData::TEXTURE_MASK) != 0 ? data->GetTextures() : nullptr;
    const uint32_t sets =
        textures != nullptr ? std::min<uint32_t>(data->GetTextureSets(), format.m_uiTextureSets) : 0;
    // In pieces as above, but each in its own place: the shadow buffer holds the old bytes of
    // the elements this loop leaves alone.
    const uint32_t step = destination == nullptr ? GetPackingPiece(stride) : count;
    for (uint32_t first = 0; first < count; first += step)
    {
        const uint32_t end = std::min(count, first + step);
        for (uint32_t i = first; i < end; ++i)
        {
            uint8_t* vertex = out + static_cast<size_t>(i) * stride;
            if (writePositions)
            {
                Put(vertex, format.m_uiPositionOffset, &positions[i], 12);
            }
            if (writeNormals)
            {
                Put(vertex, format.m_uiNormalOffset, &normals[i], 12);
            }
            if (colors != nullptr)
            {
                const uint32_t packed = PackArgb(colors[i]);
                Put(vertex, format.m_uiColorOffset, &packed, 4);
            }
            for (uint32_t set = 0; set < sets; ++set)
            {
                Put(vertex, format.m_uiTextureOffset + 8 * set, &textures[set * count + i], 8);
            }
        }
        if ((mask & NiGeometryData::TEXTURE_MASK) != 0)
        {
            ZeroMissingSets(out, first, end, stride, format, sets);
        }
        if (destination == nullptr)
        {
            CopyToLocked(out + static_cast<size_t>(first) * stride, (end - first) * stride);
        }
    }
    if (destination == nullptr && !UnlockBuffer(chip->m_pkVB))
    {
        return nullptr;
    }
    return chip;
}

NiVBChip* NiDX9VertexBufferManager::PackSkinnedVertices(NiGeometryData* data,
                                                        NiSkinPartition::Partition* partition, uint16_t mask,
                                                        NiVBChip* chip, uint8_t* destination)
{
    if (data == nullptr || partition == nullptr)
    {
        return nullptr;
    }
    // Partitions come from scene files: a vertex map or palette that points outside its
    // tables is skipped rather than read out of bounds.
    if (!partition->IsConsistent(std::numeric_limits<uint32_t>::max(), data->GetVertexCount()) ||
        (partition->m_usVertices != 0 && partition->m_pusVertexMap == nullptr))
    {
        return nullptr;
    }
    const uint32_t count = partition->m_usVertices;
    if (count == 0)
    {
        return chip;
    }
    const VertexFormat format = GetVertexFormat(data, partition);
    auto* buffer = static_cast<NiGeometryBufferData*>(partition->m_pvRendererData);
    if (buffer != nullptr)
    {
        buffer->SetVertexDeclaration(nullptr);
        buffer->SetFVF(format.m_uiFVF);
        if (buffer->GetStreamCount() == 0)
        {
            buffer->SetStreamCount(1);
        }
        buffer->SetVertexStride(0, format.m_uiStride);
        buffer->SetVertexCount(count);
    }
    const uint32_t bytes = count * format.m_uiStride;
    uint8_t* out = destination;
    if (out == nullptr)
    {
        chip = PrepareChip(buffer, chip, format.m_uiFVF, bytes,
                           data->GetConsistency() == NiGeometryData::VOLATILE, mask, true);
        if (chip == nullptr)
        {
            return nullptr;
        }
        out = static_cast<uint8_t*>(
            LockBuffer(chip->m_pkVB, chip->m_uiOffset, chip->m_uiSize, chip->m_uiLockFlags));
        if (out == nullptr)
        {
            return nullptr;
        }
    }

    const uint16_t* map = partition->m_pusVertexMap;
    const uint32_t stride = format.m_uiStride;
    const uint32_t bonesRaw = partition->m_usBonesPerVertex;
    const uint32_t bones = std::min<uint32_t>(bonesRaw, 4);
    const NiPoint3* positions = data->GetVertices();
    if (positions != nullptr && (mask & NiGeometryData::VERTEX_MASK) != 0)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            uint8_t* vertex = out + i * stride;
            Put(vertex, format.m_uiPositionOffset, &positions[map[i]], 12);
            if (bones == 0)
            {
                continue;
            }
            float slots[3] = {0.0f, 0.0f, 0.0f};
            const float* weights =
                partition->m_pfWeights != nullptr ? partition->m_pfWeights + i * bonesRaw : nullptr;
            if (weights != nullptr)
            {
                float rest = 1.0f;
                for (uint32_t b = 0; b < bonesRaw; ++b)
                {
                    rest -= weights[b];
                }
                if (std::fabs(rest) > 0.00001f)
                {
                    // The engine's debug trace discards the text; only the check remains.
                    char text[256];
                    std::snprintf(
                        text, sizeof(text), "ILLEGAL WEIGHTS! Vertex %4d - Weight Sum %8.5f  (%8.5f)\n",
                        static_cast<int>(i), static_cast<double>(1.0f - rest), static_cast<double>(rest));
                }
                const uint32_t written = (bones == 1 || bones == 3) ? bones : bones - 1;
                for (uint32_t b = 0; b < written && b < 3; ++b)
                {
                    slots[b] = weights[b];
                }
            }
            Put(vertex, format.m_uiWeightOffset, slots, sizeof(slots));
        }
    }
    const NiPoint3* normals = data->GetNormals();
    for (uint32_t i = 0; normals != nullptr && (mask & NiGeometryData::NORMAL_MASK) != 0 && i < count; ++i)
    {
        Put(out + i * stride, format.m_uiNormalOffset, &normals[map[i]], 12);
    }
    const NiColorA* colors = data->GetColors();
    for (uint32_t i = 0; colors != nullptr && (mask & NiGeometryData::COLOR_MASK) != 0 && i < count; ++i)
    {
        const uint32_t packed = PackArgb(colors[map[i]]);
        Put(out + i * stride, format.m_uiColorOffset, &packed, 4);
    }
    if ((mask & NiGeometryData::TEXTURE_MASK) != 0)
    {
        const NiPoint2* textures = data->GetTextures();
        const uint32_t sets = std::min<uint32_t>(data->GetTextureSets(), format.m_uiTextureSets);
        const uint32_t meshVertices = data->GetVertexCount();
        for (uint32_t set = 0; textures != nullptr && set < sets; ++set)
        {
            const NiPoint2* source = textures + set * meshVertices;
            for (uint32_t i = 0; i < count; ++i)
            {
                Put(out + i * stride, format.m_uiTextureOffset + 8 * set, &source[map[i]], 8);
            }
        }
        ZeroMissingSets(out, 0, count, stride, format, textures != nullptr ? sets : 0);
    }
    if (destination == nullptr && !UnlockBuffer(chip->m_pkVB))
    {
        return nullptr;
    }
    return chip;
}

NiVBChip* NiDX9VertexBufferManager::PackScreenVertices(NiGeometryBufferData* buffer, uint16_t vertices,
                                                       const NiPoint2* positions, const NiColorA* colors,
                                                       const NiPoint2* textures, uint16_t mask,
                                                       NiVBChip* chip)
{
    if (vertices == 0 || positions == nullptr)
    {
        return chip;
    }
    VertexFormat format;
    format.m_uiFVF = d3d::FVF_XYZRHW;
    format.m_uiStride = 16;
    if (colors != nullptr)
    {
        format.m_uiFVF |= d3d::FVF_DIFFUSE;
        format.m_uiColorOffset = 16;
        format.m_uiStride = 20;
    }
    if (textures != nullptr)
    {
        format.m_uiFVF |= d3d::FVF_TEX1;
        format.m_uiTextureOffset = format.m_uiStride;
        format.m_uiStride += 8;
    }
    if (buffer == nullptr)
    {
        return nullptr;
    }
    buffer->SetVertexDeclaration(nullptr);
    buffer->SetFVF(format.m_uiFVF);
    if (buffer->GetStreamCount() == 0)
    {
        buffer->SetStreamCount(1);
    }
    buffer->SetVertexStride(0, format.m_uiStride);
    buffer->SetVertexCount(vertices);
    const uint32_t stride = format.m_uiStride;
    chip = PrepareChip(buffer, chip, format.m_uiFVF, vertices * stride, false, mask, false);
    if (chip == nullptr)
    {
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(
        LockBuffer(chip->m_pkVB, chip->m_uiOffset, chip->m_uiSize, chip->m_uiLockFlags));
    if (out == nullptr)
    {
        return nullptr;
    }
    for (uint32_t i = 0; (mask & 0x1) != 0 && i < vertices; ++i)
    {
        const float xyzw[4] = {positions[i].x, positions[i].y, 0.0f, 1.0f};
        Put(out + i * stride, 0, xyzw, sizeof(xyzw));
    }
    for (uint32_t i = 0; colors != nullptr && (mask & 0x4) != 0 && i < vertices; ++i)
    {
        const uint32_t packed = PackArgb(colors[i]);
        Put(out + i * stride, format.m_uiColorOffset, &packed, 4);
    }
    for (uint32_t i = 0; textures != nullptr && (mask & 0x2) != 0 && i < vertices; ++i)
    {
        Put(out + i * stride, format.m_uiTextureOffset, &textures[i], 8);
    }
    if (!UnlockBuffer(chip->m_pkVB))
    {
        return nullptr;
    }
    return chip;
}

void NiDX9VertexBufferManager::ReleaseRings(uint32_t pool)
{
    for (auto& [key, ring] : m_akRings[pool])
    {
        for (d3d::VertexBuffer*& buffer : ring.m_apkBuffers)
        {
            if (buffer != nullptr)
            {
                buffer->Release();
                buffer = nullptr;
            }
        }
    }
    m_akRings[pool].clear();
}

d3d::VertexBuffer* NiDX9VertexBufferManager::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                                                d3d::Pool pool)
{
    if (m_pkDevice == nullptr || static_cast<uint32_t>(pool) > 2)
    {
        return nullptr;
    }
    Ring& ring = m_akRings[pool][(usage << 16) + (fvf & 0xFFFF)];
    d3d::VertexBuffer*& slot = ring.m_apkBuffers[ring.m_ucNext];
    d3d::BufferDesc desc;
    if (slot != nullptr && !(d3d::Succeeded(slot->GetDesc(desc)) && desc.size >= length && desc.fvf == fvf))
    {
        slot->Release();
        slot = nullptr;
    }
    if (slot == nullptr &&
        (!d3d::Succeeded(m_pkDevice->CreateVertexBuffer(length, usage, fvf, pool, &slot)) || slot == nullptr))
    {
        slot = nullptr;
        return nullptr;
    }
    ring.m_ucNext = static_cast<uint8_t>((ring.m_ucNext + 1) % ring.m_apkBuffers.size());
    return slot;
}

void NiDX9VertexBufferManager::ReleaseBuffers()
{
    ReleaseRings(d3d::POOL_DEFAULT);
}
