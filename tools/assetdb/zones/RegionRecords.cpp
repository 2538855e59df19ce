// The region's patch grid and its height queries, and the opening and reading of zone files.
#include "assetdb/database/Database.h"
#include "assetdb/database/SourceKinds.h"
#include "core/text/SafeString.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tools/assetdb/image/PcxImage.h"
#include "tools/assetdb/zones/RegionLoader.h"

#include <cmath>

namespace tessmor
{

RegionLoader::RegionLoader() : m_patches(static_cast<size_t>(kRegionSectors) * kRegionSectors, nullptr)
{
    fixtures.minNodeSize = 2.0f;
}

RegionLoader::~RegionLoader()
{
    for (RegionPatch*& patch : m_patches)
    {
        delete patch;
        patch = nullptr;
    }
    zones.clear();
    fixtures.Clear();
    fixtures.Release();
}

RegionPatch* RegionLoader::PatchAt(int32_t sectorX, int32_t sectorY) const
{
    if (sectorX < 0 || sectorX >= kRegionSectors || sectorY < 0 || sectorY >= kRegionSectors)
        return nullptr;
    return m_patches[static_cast<size_t>(sectorY) * kRegionSectors + static_cast<size_t>(sectorX)];
}

void RegionLoader::SetPatch(int32_t sectorX, int32_t sectorY, RegionPatch* patch)
{
    m_patches[static_cast<size_t>(sectorY) * kRegionSectors + static_cast<size_t>(sectorX)] = patch;
}

void RegionLoader::RemovePatch(int32_t sectorX, int32_t sectorY)
{
    RegionPatch*& cell =
        m_patches[static_cast<size_t>(sectorY) * kRegionSectors + static_cast<size_t>(sectorX)];
    delete cell;
    cell = nullptr;
}

float RegionLoader::HeightSample(int32_t sampleX, int32_t sampleY) const
{
    constexpr int32_t kLast = kRegionSectors * kPatchSamples;
    if (sampleX < 0 || sampleY < 0 || sampleX > kLast || sampleY > kLast)
        return kNoHeight;
    if (sampleX == kLast)
        sampleX = kLast - 1;
    if (sampleY == kLast)
        sampleY = kLast - 1;
    const int32_t sx = sampleX / kPatchSamples;
    const int32_t sy = sampleY / kPatchSamples;
    const int32_t lx = sampleX % kPatchSamples;
    const int32_t ly = sampleY % kPatchSamples;
    constexpr int32_t kEdge = kPatchSamples - 1;
    if (const RegionPatch* patch = PatchAt(sx, sy))
        return patch->heights[ly * kPatchSamples + lx];
    if (sx > 0 && lx == 0)
    {
        if (const RegionPatch* left = PatchAt(sx - 1, sy))
            return left->heights[ly * kPatchSamples + kEdge];
        if (sy > 0 && ly == 0)
        {
            if (const RegionPatch* above = PatchAt(sx, sy - 1))
                return above->heights[kEdge * kPatchSamples];
            if (const RegionPatch* corner = PatchAt(sx - 1, sy - 1))
                return corner->heights[kEdge * kPatchSamples + kEdge];
        }
        return kNoHeight;
    }
    if (sy > 0 && ly == 0)
    {
        if (const RegionPatch* above = PatchAt(sx, sy - 1))
            return above->heights[kEdge * kPatchSamples + lx];
    }
    return kNoHeight;
}

float RegionLoader::OwnSample(int32_t sampleX, int32_t sampleY) const
{
    if (sampleX < 0 || sampleY < 0)
        return kNoHeight;
    const RegionPatch* patch = PatchAt(sampleX / kPatchSamples, sampleY / kPatchSamples);
    if (patch == nullptr)
        return kNoHeight;
    return patch->heights[(sampleY % kPatchSamples) * kPatchSamples + sampleX % kPatchSamples];
}

namespace
{
// Fills missing corners (above 0) from the others in a fixed order.
void FillMissing(float& h00, float& h10, float& h01, float& h11)
{
    auto missing = [](float h) { return h > 0.0f; };
    if (missing(h00))
        h00 = h10;
    if (missing(h10))
        h10 = h00;
    if (missing(h01))
        h01 = h10;
    if (missing(h11))
        h11 = h00;
    if (missing(h00))
        h00 = h01;
    if (missing(h01))
        h01 = h00;
    if (missing(h10))
        h10 = h01;
    if (missing(h11))
        h11 = h00;
}

// Interpolates over the triangle of the cell split along the diagonal from (1, 0) to (0, 1),
// after filling missing corners.
float BlendCell(float h00, float h10, float h01, float h11, float dx, float dy)
{
    if ((h00 > 0.0f) | (h10 > 0.0f) | (h01 > 0.0f) | (h11 > 0.0f))
        FillMissing(h00, h10, h01, h11);
    const float s = dx + dy;
    // Both triangles are evaluated and one is selected: which one is a coin toss per query.
    const float lower = (1.0f - s) * h00 + dx * h10 + dy * h01;
    const float upper = (1.0f - dy) * h10 + (1.0f - dx) * h01 + (s - 1.0f) * h11;
    return s < 1.0f ? lower : upper;
}

// Sample indices outside the int range all count as far outside the region.
int32_t SampleIndex(float f)
{
    if (!(f > -1.0e9f && f < 1.0e9f))
        return -1000000000;
    return static_cast<int32_t>(f);
}
} // namespace

float RegionLoader::HeightAt(float x, float y) const
{
    const float fx = x * 0.015625f;
    const float fy = y * 0.015625f;
    const float x0 = std::floor(fx);
    const float y0 = std::floor(fy);
    const int32_t ix = SampleIndex(x0);
    const int32_t iy = SampleIndex(y0);
    // Most cells lie inside one patch: read its four samples directly.
    const int32_t lx = ix & (kPatchSamples - 1);
    const int32_t ly = iy & (kPatchSamples - 1);
    constexpr uint32_t kSampleEnd = kRegionSectors * kPatchSamples;
    if (static_cast<uint32_t>(ix) < kSampleEnd && static_cast<uint32_t>(iy) < kSampleEnd &&
        lx < kPatchSamples - 1 && ly < kPatchSamples - 1)
    {
        const size_t cell = (static_cast<size_t>(iy) / kPatchSamples) * kRegionSectors +
                            static_cast<size_t>(ix) / kPatchSamples;
        if (const RegionPatch* patch = m_patches[cell])
        {
            const float* row = patch->heights + ly * kPatchSamples + lx;
            return BlendCell(row[0], row[1], row[kPatchSamples], row[kPatchSamples + 1], fx - x0, fy - y0);
        }
    }
    return BlendCell(HeightSample(ix, iy), HeightSample(ix + 1, iy), HeightSample(ix, iy + 1),
                     HeightSample(ix + 1, iy + 1), fx - x0, fy - y0);
}

float RegionLoader::HeightAtOwnPatches(float x, float y) const
{
    const float fx = x * 0.015625f;
    const float fy = y * 0.015625f;
    const float x0 = std::floor(fx);
    const float y0 = std::floor(fy);
    const int32_t ix = SampleIndex(x0);
    const int32_t iy = SampleIndex(y0);
    return BlendCell(OwnSample(ix, iy), OwnSample(ix + 1, iy), OwnSample(ix, iy + 1),
                     OwnSample(ix + 1, iy + 1), fx - x0, fy - y0);
}

std::unique_ptr<CorvInputFile> OpenZoneFile(int32_t zone, const char* folder, const char* name,
                                            const char* extension)
{
    if (CorvAssets::Database* db = CorvAssets::GetDatabase())
        db->GetSourceIndex(name, false, CorvAssets::kKindZones, static_cast<uint16_t>(zone), extension);
    char path[260];
    if (zone > 0 && folder != nullptr)
        SafeFormat(path, sizeof(path), "zones/zone%03d/%s/%s.%s", zone, folder, name, extension);
    else if (zone > 0)
        SafeFormat(path, sizeof(path), "zones/zone%03d/%s.%s", zone, name, extension);
    else if (folder != nullptr)
        SafeFormat(path, sizeof(path), "zones/%s/%s.%s", folder, name, extension);
    else
        SafeFormat(path, sizeof(path), "zones/%s.%s", name, extension);
    return FileSystem::OpenInputFile(path, FileSystem::kLookupDefault);
}

bool ReadZoneFile(int32_t zone, const char* folder, const char* name, const char* extension,
                  std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::unique_ptr<CorvInputFile> file = OpenZoneFile(zone, folder, name, extension);
    if (file == nullptr)
        return false;
    bytes.resize(file->GetSize());
    file->Seek(0, 0, kSeekStart);
    if (!bytes.empty())
        file->Read(bytes.data(), 1, bytes.size());
    return true;
}

bool LoadZoneMap(int32_t zone, const char* name, PcxImage& image)
{
    std::vector<uint8_t> bytes;
    if (!ReadZoneFile(zone, nullptr, name, "pcx", bytes))
        return false;
    return image.Load(bytes.data(), bytes.size()) >= 0;
}

} // namespace tessmor
