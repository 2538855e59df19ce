// The roof cut-off and the visibility tests built on it.
#include "render/world/QMRoofCutoff.h"

#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "world/objects/IQMObject.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace QMSceneGraph
{
namespace
{
constexpr int32_t kVisitedSide = 64;
constexpr int32_t kCoverProbeHeight = 20;
constexpr int32_t kLowSpriteHeight = 8;
constexpr int32_t kTerrainCapHeight = 16;
constexpr int32_t kCeilingMinHeight = 14;

// Read from build jobs and culling on other threads while the main thread recomputes it.
std::atomic<int32_t> g_cutoff{kNoRoofCutoff};
std::atomic<int32_t> g_changed{0};
// Main thread only, like the computation that uses it.
std::array<uint8_t, kVisitedSide * kVisitedSide> g_visited{};

using ObjectList = std::vector<std::shared_ptr<IQMObject>>;

bool HasAny(uint64_t flags, uint64_t mask)
{
    return (flags & mask) != 0;
}

bool RoofExempt(const IQMObject& object)
{
    return object.GetId() == ~0ull;
}

size_t VisitedIndex(int32_t x, int32_t y)
{
    return static_cast<size_t>((y & (kVisitedSide - 1)) * kVisitedSide + (x & (kVisitedSide - 1)));
}

// Lowers the cut over every roof piece joined to the cell. The cells are visited in the order a
// depth-first walk west, east, north, south would take; the stack keeps that order without
// recursing up to 4096 cells deep.
void FloodRoof(IWorldViewerWorld& world, int32_t& cut, int32_t startX, int32_t startY, int32_t startHeight)
{
    struct Step
    {
        int32_t x;
        int32_t y;
        int32_t height;
    };
    std::vector<Step> pending{{startX, startY, startHeight}};
    ObjectList contents;
    while (!pending.empty())
    {
        const Step step = pending.back();
        pending.pop_back();
        uint8_t& visited = g_visited[VisitedIndex(step.x, step.y)];
        if (visited != 0)
        {
            continue;
        }
        visited = 1;
        contents.clear();
        world.GetTileContents(step.x, step.y, contents);
        const IQMObject* piece = nullptr;
        for (const std::shared_ptr<IQMObject>& object : contents)
        {
            if (object == nullptr || object->IsMobile() || !HasAny(object->GetFlags(), kRoofFlagRoof))
            {
                continue;
            }
            const int32_t difference = object->GetPosition().z - step.height;
            if (difference >= -kRoofJoinHeight && difference <= kRoofJoinHeight)
            {
                piece = object.get();
                break;
            }
        }
        if (piece == nullptr)
        {
            continue;
        }
        const int32_t z = piece->GetPosition().z;
        if (z < cut)
        {
            cut = z;
        }
        // Pushed in reverse so that west comes off the stack first.
        pending.push_back({step.x, step.y + 1, z});
        pending.push_back({step.x, step.y - 1, z});
        pending.push_back({step.x + 1, step.y, z});
        pending.push_back({step.x - 1, step.y, z});
    }
}
} // namespace

bool ComputeRoofCutoff()
{
    IWorldViewerWorld& world = GetService<IWorldViewerWorld>();
    int32_t cut = kNoRoofCutoff;
    const std::shared_ptr<IQMObject> player = world.GetPlayer();
    if (player != nullptr)
    {
        const QMCellPosition cell = player->GetPosition();
        const int32_t x = cell.x;
        const int32_t y = cell.y;
        const int32_t z = cell.z;
        if (world.GetTerrainZ(x, y) > z + kTerrainCapHeight)
        {
            cut = z + kTerrainCapHeight;
        }
        ObjectList contents;
        world.GetTileContents(x, y, contents);
        for (const std::shared_ptr<IQMObject>& object : contents)
        {
            if (object == nullptr || object->IsMobile())
            {
                continue;
            }
            const int32_t objectZ = object->GetPosition().z;
            const uint64_t flags = object->GetFlags();
            if (objectZ < cut && objectZ > z + kCeilingMinHeight && !HasAny(flags, kRoofIgnoredOnCell) &&
                (!HasAny(flags, kRoofFlagRoof) || HasAny(flags, kRoofFlagSurface)))
            {
                cut = objectZ;
            }
        }
        contents.clear();
        world.GetTileContents(x + 1, y + 1, contents);
        for (const std::shared_ptr<IQMObject>& object : contents)
        {
            if (object == nullptr || object->IsMobile())
            {
                continue;
            }
            const QMCellPosition at = object->GetPosition();
            const uint64_t flags = object->GetFlags();
            if (at.z < cut && at.z > z + kCeilingMinHeight && !HasAny(flags, kRoofIgnoredDiagonal) &&
                HasAny(flags, kRoofFlagRoof))
            {
                cut = at.z;
                g_visited.fill(0);
                FloodRoof(world, cut, at.x, at.y, at.z);
            }
        }
        if (cut < z + kTerrainCapHeight)
        {
            cut = z + kTerrainCapHeight;
        }
    }
    const int32_t old = g_cutoff.load();
    if (cut == old)
    {
        return false;
    }
    g_changed.store(cut - old);
    g_cutoff.store(cut);
    return true;
}

int32_t GetRoofCutoff()
{
    return g_cutoff.load();
}

int32_t GetRoofChanged()
{
    return g_changed.load();
}

void ClearRoofChanged()
{
    g_changed.store(0);
}

void ResetRoofCutoff()
{
    g_cutoff.store(kNoRoofCutoff);
    g_changed.store(0);
}

bool IsCoveredAt(int32_t x, int32_t y, int32_t minimumZ)
{
    ObjectList contents;
    GetService<IWorldViewerWorld>().GetTileContents(x, y, contents);
    const int32_t cut = g_cutoff.load();
    for (const std::shared_ptr<IQMObject>& object : contents)
    {
        if (object == nullptr)
        {
            continue;
        }
        const int32_t z = object->GetPosition().z;
        if (z >= minimumZ && z < cut && HasAny(object->GetFlags(), kRoofFlagRoof | kRoofFlagSurface))
        {
            return true;
        }
    }
    return false;
}

bool IsHiddenByRoof(int32_t x, int32_t y, int32_t z)
{
    if (z >= g_cutoff.load())
    {
        return true;
    }
    const int32_t minimum = z + kCoverProbeHeight;
    return IsCoveredAt(x, y, minimum) && IsCoveredAt(x + 1, y + 1, minimum) &&
           IsCoveredAt(x + 1, y, minimum) && IsCoveredAt(x, y + 1, minimum) &&
           IsCoveredAt(x + 2, y + 2, minimum);
}

bool IsObjectVisible(const IQMObject& object)
{
    const int32_t cut = g_cutoff.load();
    if (HasAny(object.GetFlags(), kRoofFlagRoof) && !RoofExempt(object) && cut < kNoRoofCutoff)
    {
        return false;
    }
    return object.GetPosition().z < cut;
}

bool IsSpriteVisible(const SpriteArtInfo* record)
{
    if (record == nullptr || HasAny(record->artFlags, kRoofFlagHidden))
    {
        return false;
    }
    const int32_t cut = g_cutoff.load();
    if (HasAny(record->artFlags, kRoofFlagRoof) && record->roofExempt == 0 && cut < kNoRoofCutoff)
    {
        return false;
    }
    return record->cellZ < cut;
}

bool IsSpriteInNormalList(int32_t z, uint64_t artFlags)
{
    IWorldViewerWorld& world = GetService<IWorldViewerWorld>();
    if (!world.HasObjectManager())
    {
        return false;
    }
    const std::shared_ptr<IQMObject> player = world.GetPlayer();
    const bool low = player == nullptr || z < player->GetPosition().z + kLowSpriteHeight;
    if (HasAny(artFlags, kRoofFlagSurface | kRoofFlagBridge))
    {
        return !low;
    }
    return true;
}

bool IsObjectInNormalList(const IQMObject& object)
{
    return IsSpriteInNormalList(object.GetPosition().z, object.GetFlags());
}
} // namespace QMSceneGraph
