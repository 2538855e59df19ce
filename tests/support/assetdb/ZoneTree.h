// Builder of art-tree zone folders for the region loader's tests, fuzz seeds and benchmarks: text
// and PCX files under "zones/", packed into one package archive that is mounted while the tree
// lives. Paths are given below "zones/" ("zones.dat", "zone001/sector.dat").
#pragma once

#include "files/fs/FileSystem.h"
#include "tests/support/PcxWriter.h"
#include "tools/datalib/QmpWriter.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zonetest
{

// An 8-bit PCX image of width x height pixels whose pixel (row, column) is value(row, column).
inline std::vector<uint8_t> MapImage(int width, int height, const std::function<uint8_t(int, int)>& value)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
            pixels.push_back(value(row, column));
    }
    pcxtest::PcxFile file;
    file.xmax = static_cast<int16_t>(width - 1);
    file.ymax = static_cast<int16_t>(height - 1);
    file.data = pcxtest::LiteralRuns(pixels);
    return pcxtest::WritePcx(file);
}

inline std::vector<uint8_t> FlatImage(int width, int height, uint8_t value)
{
    return MapImage(width, height, [value](int, int) { return value; });
}

inline std::string ZoneFolder(int zone)
{
    char name[16];
    std::snprintf(name, sizeof(name), "zone%03d", zone);
    return name;
}

class ZoneTree
{
public:
    ZoneTree() = default;
    ~ZoneTree() { Unmount(); }
    ZoneTree(const ZoneTree&) = delete;
    ZoneTree& operator=(const ZoneTree&) = delete;

    void Text(const std::string& path, const std::string& text)
    {
        m_files[path] = {text.begin(), text.end()};
    }
    void Bytes(const std::string& path, std::vector<uint8_t> bytes) { m_files[path] = std::move(bytes); }
    void Remove(const std::string& path) { m_files.erase(path); }
    // The tree's files by path below "zones/", for writing them loose (tests/support/assetdb/ArtTree).
    const std::map<std::string, std::vector<uint8_t>>& Files() const { return m_files; }

    // A terrain zone section for zones.dat.
    static std::string ZoneSection(int zone, int region, int x, int y, int width, int height)
    {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "[zone%03d]\nenabled=1\nregion=%d\ntype=0\nregion_offset_x=%d\nregion_offset_y=%d\n"
                      "width=%d\nheight=%d\n",
                      zone, region, x, y, width, height);
        return text;
    }

    // sector.dat, flat terrain and offset maps and an empty textures.csv for a zone of the size.
    void Zone(int zone, int sizeX, int sizeY, uint8_t terrain = 0, uint8_t offset = 0)
    {
        const std::string folder = ZoneFolder(zone);
        char text[128];
        std::snprintf(text, sizeof(text), "[main]\n[sectorsize]\nsizex=%d\nsizey=%d\n", sizeX, sizeY);
        Text(folder + "/sector.dat", text);
        Bytes(folder + "/terrain.pcx", FlatImage(128 * sizeX, 128 * sizeY, terrain));
        Bytes(folder + "/offset.pcx", FlatImage(128 * sizeX, 128 * sizeY, offset));
        Text(folder + "/textures/textures.csv", "x,y,name\n");
    }

    // Writes the archive into `folder` and mounts it (replacing this tree's earlier mount).
    bool Mount(const std::string& folder)
    {
        Unmount();
        QmpWriter writer;
        for (const auto& [path, bytes] : m_files)
            writer.Add("zones/" + path, bytes, 1);
        m_path = folder + "/zones" + std::to_string(++m_generation) + ".qmp";
        if (!writer.WriteFile(m_path) || !FileSystem::MountArchive(m_path.c_str()))
        {
            m_path.clear();
            return false;
        }
        return true;
    }

    void Unmount()
    {
        if (!m_path.empty())
            FileSystem::UnmountArchive(m_path.c_str());
        m_path.clear();
    }

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::string m_path;
    int m_generation = 0;
};

} // namespace zonetest
