// A patch image that lies on its region's terrain, read back through the patch record's load: the
// floor query and the region's height sample agree on it, and the bridge and cell codes built into
// it answer as the floor rules say.
#include "tests/support/assetdb/PatchImage.h"
#include "assetdb/database/Database.h"
#include "core/threads/ThreadManager.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/assetdb/ZoneTree.h"
#include "tools/assetdb/zones/PatchRecords.h"
#include "tools/assetdb/zones/PatchTerrain.h"
#include "tools/assetdb/zones/RegionLoader.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using CorvAssets::Database;
using patchtest::FloorEntry;
using zonetest::ZoneTree;

// The terrain map's pixel of sample (sx, sy); the region makes its height -8 times the pixel.
uint8_t TerrainPixel(int sx, int sy)
{
    return static_cast<uint8_t>((sy * 3 + sx * 5) % 251);
}

// Floor cells are a quarter of a height sample on each side.
uint16_t TerrainDepth(int cellX, int cellY)
{
    return static_cast<uint16_t>(8 * TerrainPixel(cellX / 4, cellY / 4));
}

constexpr int kBridgeX0 = 200, kBridgeY0 = 300, kBridgeX1 = 263, kBridgeY1 = 315;

std::vector<uint8_t> TerrainPatchImage()
{
    patchtest::PatchImage image;
    image.AddRectangle(0, 0, 511, 511, 1,
                       [](int x, int y) { return std::vector<uint16_t>{TerrainDepth(x, y)}; });
    image.AddRectangle(kBridgeX0, kBridgeY0, kBridgeX1, kBridgeY1, 2,
                       [](int, int) {
                           return std::vector<uint16_t>{FloorEntry(3000), FloorEntry(3500, true)};
                       });
    for (int x = 0; x < 4; ++x)
        image.SetCode(x, 0, 1);
    image.SetCode(10, 10, 2);
    return image.Bytes();
}

class PatchImageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        tree.Text("zones.dat", "[region007]\n" + ZoneTree::ZoneSection(1, 7, 2, 1, 1, 1));
        tree.Zone(1, 1, 1);
        tree.Bytes(
            "zone001/terrain.pcx",
            zonetest::MapImage(128, 128, [](int row, int column) { return TerrainPixel(column, row); }));
        ASSERT_TRUE(tree.Mount(working.Path()));

        db.SetBaseFolder();
        terrainPatch = tessmor::GetPatchIndex(db, 1, 2, 1);
        barePatch = tessmor::GetPatchIndex(db, 1, 3, 1);
        missingPatch = tessmor::GetPatchIndex(db, 1, 4, 1);
        patchtest::PatchImage bare;
        bare.OmitFloor();
        QmpWriter writer;
        writer.Add(EntryName(terrainPatch), TerrainPatchImage(), 1);
        writer.Add(EntryName(barePatch), bare.Bytes(), 1);
        archive = working.Path() + "/patches.qmp";
        ASSERT_TRUE(writer.WriteFile(archive));
        ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    }

    void TearDown() override
    {
        if (!archive.empty())
            FileSystem::UnmountArchive(archive.c_str());
    }

    std::string EntryName(int32_t patch)
    {
        char name[tessmor::kPatchFileNameCapacity];
        EXPECT_TRUE(tessmor::GetPatchFileName(db, patch, name));
        std::string entry = name;
        for (char& c : entry)
            c = c == '\\' ? '/' : c;
        return entry;
    }

    std::vector<uint8_t> Load(int32_t patch)
    {
        std::unique_ptr<CorvInputFile> file;
        tessmor::LoadPatchFile(db, patch, file);
        if (file == nullptr)
            return {};
        std::vector<uint8_t> bytes(file->GetSize());
        file->Seek(0, 0, kSeekStart);
        file->Read(bytes.data(), 1, bytes.size());
        return bytes;
    }

    ScopedWorkingFolder working;
    ZoneTree tree;
    std::string archive;
    thread_monitor::ThreadManager manager{true};
    Database db;
    int32_t terrainPatch = -1;
    int32_t barePatch = -1;
    int32_t missingPatch = -1;
};

int32_t FloorAt(const std::vector<uint8_t>& image, int32_t x, int32_t y, int32_t z, uint8_t& flag)
{
    return tessmor::FindFloorHeight(image.data(), image.size(), x, y, z, 0, flag);
}

TEST_F(PatchImageTest, FloorsOnTheTerrainAgreeWithTheRegionsHeightSamples)
{
    const std::vector<uint8_t> image = Load(terrainPatch);
    ASSERT_EQ(image, TerrainPatchImage()) << "the load gives the image whole";
    testing::internal::CaptureStderr();
    std::unique_ptr<tessmor::RegionLoader> region = tessmor::RegionLoader::Load(7, true, true, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(region, nullptr);
    const tessmor::PatchCursor cursor{region.get(), 2, 1};

    // Sample (1, 3) has the pixel 3 * 3 + 5 = 14: 112 below zero.
    uint8_t flag = 7;
    EXPECT_EQ(tessmor::PatchHeightSample(cursor, 1, 3), -112.0f);
    EXPECT_EQ(FloorAt(image, 100, 200, 2500, flag), 112);
    EXPECT_EQ(flag, 0);

    int checked = 0;
    for (int sy = 0; sy < tessmor::kPatchSamples; sy += 3)
    {
        for (int sx = (sy % 5); sx < tessmor::kPatchSamples; sx += 7)
        {
            if (sy == 0 || (sx == 2 && sy == 2))
                continue; // cells with codes of their own
            const int32_t x = sx * 64 + (sx * 13 + sy * 7) % 64;
            const int32_t y = sy * 64 + (sx * 5 + sy * 11) % 64;
            const float sample = tessmor::PatchHeightSample(cursor, sx, sy);
            ASSERT_EQ(FloorAt(image, x, y, 2500, flag), tessmor::HeightDepthCode(sample)) << x << ", " << y;
            ASSERT_EQ(sample, -8.0f * TerrainPixel(sx, sy)) << sx << ", " << sy;
            ++checked;
        }
    }
    EXPECT_GT(checked, 500);
}

TEST_F(PatchImageTest, TheBridgeCellCodesAndEdgesAnswerFromTheLoadedImage)
{
    const std::vector<uint8_t> image = Load(terrainPatch);
    ASSERT_FALSE(image.empty());
    const int32_t x = kBridgeX0 * 16 + 5;
    const int32_t y = kBridgeY1 * 16 + 15;
    const int32_t ground = TerrainDepth(kBridgeX0, kBridgeY1);
    struct Case
    {
        int32_t z;
        int32_t height;
        uint8_t flag;
    };
    // The flagged deck counts with its flag bit, 0x8000 + 3500 = 36268.
    for (const Case& c :
         {Case{2999, ground, 0}, Case{3200, 3000, 0}, Case{36267, 3000, 0}, Case{36268, 3500, 1}})
    {
        uint8_t flag = 9;
        EXPECT_EQ(FloorAt(image, x, y, c.z, flag), c.height) << c.z;
        EXPECT_EQ(flag, c.flag) << c.z;
    }
    uint8_t flag = 9;
    EXPECT_EQ(FloorAt(image, 3 * 16 + 2, 7, 40000, flag), -1) << "an open cell";
    EXPECT_EQ(FloorAt(image, 4 * 16, 7, 40000, flag), TerrainDepth(4, 0)) << "its neighbour";
    EXPECT_EQ(FloorAt(image, 10 * 16 + 8, 10 * 16 + 8, 40000, flag), 0) << "a cell of code 2";
    EXPECT_EQ(FloorAt(image, 8192, 100, 40000, flag), -1) << "past the last floor cell";
}

TEST_F(PatchImageTest, APatchWithoutAFloorOrWithoutAnImageHasNoFloor)
{
    const std::vector<uint8_t> bare = Load(barePatch);
    ASSERT_EQ(bare.size(), patchtest::PatchImage::kFloorBlockAt);
    uint8_t flag = 0;
    EXPECT_EQ(FloorAt(bare, 100, 100, 40000, flag), -1);
    EXPECT_TRUE(Load(missingPatch).empty());
    EXPECT_TRUE(Load(99).empty()) << "past the table";
}
} // namespace
