// Tangent frames: face frames per corner, smoothing within position-and-normal groups, welding.
#include "tools/assetdb/character/TangentFrames.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace tessmor
{

namespace
{
constexpr float kFrameTolerance = 1e-5f;
constexpr uint32_t kMaxWeldedVertices = 65535;
// The normal-space method "normals, binormals, tangents" in the data flags' bits 12-15.
constexpr uint16_t kFrameNormalSpace = 0x4000;

NiPoint3 FrameNormalised(const NiPoint3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 1e-6f)
    {
        return NiPoint3(v.x / length, v.y / length, v.z / length);
    }
    return NiPoint3(0, 0, 0);
}

NiPoint3 FrameCross(const NiPoint3& a, const NiPoint3& b)
{
    return NiPoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float FrameDot(const NiPoint3& a, const NiPoint3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Floats compared within the tolerance; the first that differs by more decides.
template <size_t N> bool TolerantLess(const std::array<float, N>& a, const std::array<float, N>& b)
{
    for (size_t i = 0; i < N; ++i)
    {
        if (std::fabs(a[i] - b[i]) > kFrameTolerance)
        {
            return a[i] < b[i];
        }
    }
    return false;
}

using GroupKey = std::array<float, 6>;

struct GroupKeyLess
{
    bool operator()(const GroupKey& a, const GroupKey& b) const { return TolerantLess(a, b); }
};

struct WeldKey
{
    uint32_t vertex = 0;
    std::array<float, 6> frame{};
};

struct WeldKeyLess
{
    bool operator()(const WeldKey& a, const WeldKey& b) const
    {
        if (a.vertex != b.vertex)
        {
            return a.vertex < b.vertex;
        }
        return TolerantLess(a.frame, b.frame);
    }
};

struct TangentCorner
{
    uint32_t vertex = 0;
    int32_t groupHead = -1;
    int32_t groupNext = -1;
    int32_t clusterHead = -1;
    int32_t clusterNext = -1;
    float weight = 0.0f;
    float handedness = 1.0f;
    NiPoint3 faceTangent;
    NiPoint3 faceBinormal;
    NiPoint3 tangent;
    NiPoint3 binormal;
};

bool AloneInCluster(const std::vector<TangentCorner>& corners, int32_t c)
{
    return corners[static_cast<size_t>(c)].clusterHead == c &&
           corners[static_cast<size_t>(c)].clusterNext == -1;
}

void SmoothGroup(std::vector<TangentCorner>& corners, int32_t head)
{
    for (int32_t u = head; u >= 0; u = corners[static_cast<size_t>(u)].groupNext)
    {
        TangentCorner& cu = corners[static_cast<size_t>(u)];
        if (!AloneInCluster(corners, u) || !(cu.weight > 0.0f))
        {
            continue;
        }
        for (int32_t w = cu.groupNext; w >= 0; w = corners[static_cast<size_t>(w)].groupNext)
        {
            TangentCorner& cw = corners[static_cast<size_t>(w)];
            if (!AloneInCluster(corners, w) || !(cw.weight > 0.0f) || cw.handedness != cu.handedness)
            {
                continue;
            }
            bool agrees = true;
            for (int32_t m = u; m >= 0 && agrees; m = corners[static_cast<size_t>(m)].clusterNext)
            {
                const TangentCorner& cm = corners[static_cast<size_t>(m)];
                agrees = FrameDot(cm.faceTangent, cw.faceTangent) >= 0.0f &&
                         FrameDot(cm.faceBinormal, cw.faceBinormal) >= 0.0f;
            }
            if (agrees)
            {
                cw.clusterHead = u;
                cw.clusterNext = cu.clusterNext;
                cu.clusterNext = w;
            }
        }
        if (cu.clusterNext < 0)
        {
            continue;
        }
        NiPoint3 tangentSum(0, 0, 0);
        NiPoint3 binormalSum(0, 0, 0);
        for (int32_t m = u; m >= 0; m = corners[static_cast<size_t>(m)].clusterNext)
        {
            const TangentCorner& cm = corners[static_cast<size_t>(m)];
            const float ts = FrameDot(tangentSum, cm.faceTangent) < 0.0f ? -1.0f : 1.0f;
            tangentSum = tangentSum + cm.faceTangent * (ts * cm.weight);
            const float bs = FrameDot(binormalSum, cm.faceBinormal) < 0.0f ? -1.0f : 1.0f;
            binormalSum = binormalSum + cm.faceBinormal * (bs * cm.weight);
        }
        tangentSum = FrameNormalised(tangentSum);
        binormalSum = FrameNormalised(binormalSum);
        for (int32_t m = u; m >= 0; m = corners[static_cast<size_t>(m)].clusterNext)
        {
            TangentCorner& cm = corners[static_cast<size_t>(m)];
            cm.tangent = FrameDot(tangentSum, cm.faceTangent) < 0.0f ? tangentSum * -1.0f : tangentSum;
            cm.binormal = FrameDot(binormalSum, cm.faceBinormal) < 0.0f ? binormalSum * -1.0f : binormalSum;
        }
    }
    // Corners of degenerate triangles borrow the frame of a later corner of their vertex.
    for (int32_t c = head; c >= 0; c = corners[static_cast<size_t>(c)].groupNext)
    {
        TangentCorner& cc = corners[static_cast<size_t>(c)];
        if (cc.weight != 0.0f)
        {
            continue;
        }
        for (int32_t later = cc.groupNext; later >= 0; later = corners[static_cast<size_t>(later)].groupNext)
        {
            const TangentCorner& cl = corners[static_cast<size_t>(later)];
            if (cl.vertex == cc.vertex && cl.weight > 0.0f)
            {
                cc.tangent = cl.tangent;
                cc.binormal = cl.binormal;
                break;
            }
        }
    }
}
} // namespace

bool BuildTangentFrames(NiTriShapeData* data, uint32_t textureSet)
{
    if (data == nullptr || data->GetVertices() == nullptr || data->GetTextures() == nullptr ||
        data->GetTriList() == nullptr || textureSet >= data->GetTextureSets())
    {
        return false;
    }
    const uint32_t vertexCount = data->GetVertexCount();
    const uint32_t setCount = data->GetTextureSets();
    const uint32_t cornerCount = 3u * data->GetTriangleCount();
    const uint16_t* list = data->GetTriList();
    if (cornerCount > data->GetTriListLength())
    {
        return false;
    }
    for (uint32_t c = 0; c < cornerCount; ++c)
    {
        if (list[c] >= vertexCount)
        {
            return false;
        }
    }
    const NiPoint3* positions = data->GetVertices();
    const NiPoint3* normals = data->GetNormals();
    const NiPoint2* uv = data->GetTextures() + static_cast<size_t>(textureSet) * vertexCount;
    const NiPoint3 zero(0, 0, 0);
    auto normalOf = [&](uint32_t v) { return normals != nullptr ? normals[v] : zero; };

    std::vector<TangentCorner> corners(cornerCount);
    std::map<GroupKey, int32_t, GroupKeyLess> groups;
    std::vector<int32_t> groupTail(cornerCount, -1);
    for (uint32_t t = 0; t < cornerCount / 3; ++t)
    {
        const uint32_t v[3] = {list[3 * t], list[3 * t + 1], list[3 * t + 2]};
        const NiPoint3 e1 = positions[v[1]] - positions[v[0]];
        const NiPoint3 e2 = positions[v[2]] - positions[v[0]];
        const NiPoint3 n = FrameCross(e1, e2);
        const NiPoint3 along1 = FrameCross(e2, n);
        const NiPoint3 along2 = FrameCross(n, e1);
        const NiPoint3 faceTangent =
            FrameNormalised(along1 * (uv[v[1]].x - uv[v[0]].x) + along2 * (uv[v[2]].x - uv[v[0]].x));
        const NiPoint3 faceBinormal =
            FrameNormalised(along1 * (uv[v[1]].y - uv[v[0]].y) + along2 * (uv[v[2]].y - uv[v[0]].y));
        const NiPoint3 m = FrameCross(faceTangent, faceBinormal);
        bool degenerate = false;
        for (uint32_t k = 0; k < 3; ++k)
        {
            const int32_t index = static_cast<int32_t>(3 * t + k);
            TangentCorner& corner = corners[static_cast<size_t>(index)];
            const uint32_t vertex = v[k];
            const NiPoint3 normal = normalOf(vertex);
            corner.vertex = vertex;
            corner.faceTangent = FrameNormalised(faceTangent);
            corner.faceBinormal = FrameNormalised(faceBinormal);
            corner.tangent = corner.faceTangent;
            corner.binormal = corner.faceBinormal;
            corner.clusterHead = index;
            corner.handedness = FrameDot(normal, m) < 0.0f ? -1.0f : 1.0f;
            auto project = [&](const NiPoint3& edge)
            { return FrameNormalised(edge - normal * FrameDot(normal, edge)); };
            const NiPoint3 toNext = project(positions[v[(k + 1) % 3]] - positions[vertex]);
            const NiPoint3 toPrevious = project(positions[v[(k + 2) % 3]] - positions[vertex]);
            corner.weight = std::acos(std::clamp(FrameDot(toNext, toPrevious), -1.0f, 1.0f));
            if (!(corner.weight >= 1e-5f))
            {
                degenerate = true;
            }
            const GroupKey key{
                positions[vertex].x, positions[vertex].y, positions[vertex].z, normal.x, normal.y, normal.z};
            const auto [found, added] = groups.emplace(key, index);
            corner.groupHead = found->second;
            if (!added)
            {
                TangentCorner& tail =
                    corners[static_cast<size_t>(groupTail[static_cast<size_t>(found->second)])];
                tail.groupNext = index;
            }
            groupTail[static_cast<size_t>(found->second)] = index;
        }
        if (degenerate)
        {
            for (uint32_t k = 0; k < 3; ++k)
            {
                corners[3 * t + k].weight = 0.0f;
            }
        }
    }
    for (uint32_t c = 0; c < cornerCount; ++c)
    {
        if (corners[c].groupHead == static_cast<int32_t>(c))
        {
            SmoothGroup(corners, static_cast<int32_t>(c));
        }
    }

    // Weld into a new list first, so that a result too large leaves the data as it was.
    std::map<WeldKey, uint32_t, WeldKeyLess> welds;
    std::vector<uint16_t> newList(cornerCount);
    std::vector<uint32_t> creator;
    for (uint32_t c = 0; c < cornerCount; ++c)
    {
        const TangentCorner& corner = corners[c];
        const WeldKey key{corner.vertex,
                          {corner.tangent.x, corner.tangent.y, corner.tangent.z, corner.binormal.x,
                           corner.binormal.y, corner.binormal.z}};
        const auto [found, added] = welds.emplace(key, static_cast<uint32_t>(creator.size()));
        if (added)
        {
            if (creator.size() >= kMaxWeldedVertices)
            {
                return false;
            }
            creator.push_back(c);
        }
        newList[c] = static_cast<uint16_t>(found->second);
    }

    const uint32_t n = static_cast<uint32_t>(creator.size());
    auto* newPositions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * std::max(n, 1u)));
    auto* newNormals = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 3 * std::max(n, 1u)));
    auto* newTextures = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * setCount * std::max(n, 1u)));
    NiColorA* newColors = nullptr;
    if (data->GetColors() != nullptr)
    {
        newColors = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * std::max(n, 1u)));
        std::memset(static_cast<void*>(newColors), 0, sizeof(NiColorA) * std::max(n, 1u));
    }
    const NiPoint2* textures = data->GetTextures();
    for (uint32_t i = 0; i < n; ++i)
    {
        const TangentCorner& corner = corners[creator[i]];
        const uint32_t source = corner.vertex;
        newPositions[i] = positions[source];
        newNormals[i] = normalOf(source);
        newNormals[n + i] = corner.binormal;
        newNormals[2 * n + i] = corner.tangent;
        for (uint32_t s = 0; s < setCount; ++s)
        {
            newTextures[s * n + i] = textures[static_cast<size_t>(s) * vertexCount + source];
        }
        if (newColors != nullptr)
        {
            newColors[i] = data->GetColors()[source];
        }
    }
    std::copy(newList.begin(), newList.end(), data->GetTriList());
    data->Replace(static_cast<uint16_t>(n), newPositions, newNormals, newColors, newTextures,
                  static_cast<uint16_t>(setCount), kFrameNormalSpace);
    return true;
}

} // namespace tessmor
