// One region of the art tree in memory: its zones, one terrain patch per occupied sector (heights,
// holes, texture layers), the placed fixtures in a loose octree, the grass models and placements
// and the sky names; loaded from the zone source files by RegionLoader::Load.
//
// World units: a sector is 8192 units square; a patch holds 128 x 128 height samples, one every
// 64 units; a hole map cell is 256 units. A region is 256 x 256 sectors; sector (0, 0) starts at
// region coordinates (0, 0).
#pragma once

#include "tools/assetdb/zones/FixtureOctree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CorvInputFile;

namespace tessmor
{

class PcxImage;
class RegionLoader;
struct RegionPatch;

constexpr int kRegionSectors = 256;
constexpr int kSectorUnits = 8192;
constexpr int kPatchSamples = 128;
constexpr int kPatchHoles = 32;
constexpr int kZoneMaxSectors = 8;
// A height sample answering this (or anything above 0) means that there is no terrain there.
constexpr float kNoHeight = 1.0f;

struct PatchTextureLayer
{
    std::string name;
    std::string secondName;
    bool flag1 = true;
    float float1 = 0.0f;
    float float2 = 0.0f;
    float float3 = 0.0f;
    float float4 = 1.0f;
    float float5 = 1.0f;
    bool flag2 = true;
    int32_t int1 = 256;
    float tint[3] = {0, 0, 0};
    float float6 = 16.0f;
    int32_t int2 = 0;
    int32_t int3 = 16;
};

struct GrassPlacement
{
    int32_t modelIndex = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rotation = 0.0f;
    float scale = 0.0f;
    bool flag = false;
    int32_t zone = 0;
};

struct RegionZone
{
    RegionLoader* region = nullptr;
    int32_t number = 0;
    bool serverEnabled = false;
    // Sector rectangle inside the region; x1 and y1 exclusive.
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    bool zoneInside = false;
    bool noMount = false;
    bool distantTerrainEnabled = false;
    int32_t pairing = 0;
    int32_t tier = 0;
    std::string skydome;
    // localY * 8 + localX; the region owns the patches.
    RegionPatch* patches[kZoneMaxSectors * kZoneMaxSectors] = {};
};

struct RegionPatch
{
    RegionZone* zone = nullptr;
    int32_t zoneNumber = 0;
    int32_t localX = 0;
    int32_t localY = 0;
    int32_t regionX = 0;
    int32_t regionY = 0;
    // Row-major, row = y within the patch; stored negated, so terrain is at 0 or below.
    float heights[kPatchSamples * kPatchSamples] = {};
    // Row-major; 1 = hole.
    uint8_t holes[kPatchHoles * kPatchHoles] = {};
    std::vector<PatchTextureLayer> textureLayers;
};

class RegionLoader
{
public:
    RegionLoader();
    ~RegionLoader();
    RegionLoader(const RegionLoader&) = delete;
    RegionLoader& operator=(const RegionLoader&) = delete;

    // Builds the region from zones/zones.dat, its layout and its zones' files; null when
    // zones.dat, the region's section or a readable layout is missing. Fixtures and grass need
    // the terrain, which is then loaded as well. Problems are reported on stderr.
    static std::unique_ptr<RegionLoader> Load(int32_t regionNumber, bool loadTerrain, bool loadTextures,
                                              bool loadFixtures, bool loadGrass);

    // The sample at integer sample coordinates (128 per sector), borrowing the shared edge of a
    // neighbour for the first row or column of a missing patch; kNoHeight where there is none.
    float HeightSample(int32_t sampleX, int32_t sampleY) const;
    // The terrain height at region coordinates (units), over the two triangles of the sample
    // cell.
    float HeightAt(float x, float y) const;
    // As HeightAt, without borrowing from neighbouring patches.
    float HeightAtOwnPatches(float x, float y) const;

    RegionPatch* PatchAt(int32_t sectorX, int32_t sectorY) const;
    // Takes a patch into the grid (the region owns it from then on); the cell must be empty.
    void SetPatch(int32_t sectorX, int32_t sectorY, RegionPatch* patch);
    // Takes the patch out of the grid and deletes it.
    void RemovePatch(int32_t sectorX, int32_t sectorY);

    int32_t number = 0;
    std::unordered_map<int32_t, std::unique_ptr<RegionZone>> zones;
    FixtureOctree fixtures;
    std::vector<GrassPlacement> grassPlacements;
    std::vector<std::string> grassModels;
    std::map<std::string, int32_t> grassModelIndex;
    std::string minimapSky;
    std::string skydome;
    bool terrainLoaded = false;
    bool texturesLoaded = false;
    bool fixturesLoaded = false;
    bool grassLoaded = false;

private:
    float OwnSample(int32_t sampleX, int32_t sampleY) const;

    // y * 256 + x.
    std::vector<RegionPatch*> m_patches;
};

// Opens a zone source file from the package archives: zones/zoneNNN/[folder/]name.ext for a zone
// above 0, else zones/[folder/]name.ext (paths cut to 259 characters). Null when missing.
std::unique_ptr<CorvInputFile> OpenZoneFile(int32_t zone, const char* folder, const char* name,
                                            const char* extension);
// The whole file as bytes; false when it is missing.
bool ReadZoneFile(int32_t zone, const char* folder, const char* name, const char* extension,
                  std::vector<uint8_t>& bytes);
// Loads zoneNNN/name.pcx into the image; false when it is missing or does not decode.
bool LoadZoneMap(int32_t zone, const char* name, PcxImage& image);

} // namespace tessmor
