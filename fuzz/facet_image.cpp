// Fuzz target: arbitrary bytes as a facet overview image of a 64 x 48 facet, mapped read-only,
// its header checked and its levels walked; the first byte picks the level, the area and the
// window's corner of the copy. Every copy stays inside the mapping and the texture.
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "files/fs/FileLog.h"
#include "game_ui/maps/FacetMapImages.h"
#include "world/data/QMFacetDefinition.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFileLogSink([](FileLogLevel, const char*) {});
    if (size == 0 || size > (1u << 20))
        return 0;
    static const std::string folder = "/tmp/fuzz_facet_image_" + std::to_string(getpid()) + "_";
    static const bool ready = []
    {
        NiInit(nullptr);
        auto definition = std::make_shared<QMFacetDefinition>(0, 1, 64, 48, 0, 0, 0);
        definition->AddArea(0, 1, 200, 100, 50, 2);
        definition->AddAreaRect(0, 3, 5, 70, 33);
        definition->AddAreaRect(0, 40, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
        qm_maps::SetFacetDefinitionSource([definition](uint32_t) { return definition; });
        qm_maps::SetFacetImageFolder(folder);
        return true;
    }();
    (void)ready;
    const std::string path = folder + qm_maps::BuildFacetImageName(2, 0);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    qm_maps::ClearFacetImages();
    const uint8_t choice = data[0];
    const uint32_t level = choice & 7u;
    const int32_t area = (choice & 8u) != 0 ? 0 : qm_maps::kWholeFacetArea;
    const int32_t corner = static_cast<int32_t>(choice >> 4) * 5 - 20;
    NiPixelDataPtr texture = new NiPixelData(32, 16, NiPixelFormat::DXT1, 1, 1);
    const qm_maps::MapWindow window =
        qm_maps::CopyFacetImageBlocks(2, 2, area, corner, corner, 32, 16, level, texture);
    if (qm_maps::GetFacetImageLevelCount(2) == 0 && !(window == qm_maps::MapWindow{}))
        __builtin_trap();
    qm_maps::OverlayColourMap colours;
    qm_maps::OverlayBlockMap blocks;
    colours[qm_maps::CellKey(1, 1)] = qm_maps::OverlayCell{3, {9, 8, 7, 255}};
    qm_maps::UpdateOverlayBlocks(texture, 12, 12, blocks, colours, -4, 40, -4, 40, window);
    ::unlink(path.c_str());
    return 0;
}
