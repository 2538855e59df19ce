// Writes the demonstration world data set as one package archive, by default "facet0.qmp" in the
// current folder, with its art (hue tables, hue texture, sprite and missing textures), so that a
// client started there loads a real patch of world around (1000, 1000); the facet's overview image
// "facet00.dds" beside it, which sea charts are cut from; and the compiled-shader caches of the
// shader sources installed in its "Data/Shaders".
#include "tools/datalib/DemoFacetImage.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/worlddata/ShaderCaches.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : "facet0.qmp";
    WorldDataSet data = MakeDemoWorldData();
    if (!data.WriteArchive(path))
    {
        std::fprintf(stderr, "worlddata: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("worlddata: wrote %s\n", path.c_str());
    const size_t slash = path.find_last_of('/');
    const std::string image =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "facet00.dds";
    if (!WriteDemoFacetImage(image))
    {
        std::fprintf(stderr, "worlddata: cannot write %s\n", image.c_str());
        return 1;
    }
    std::printf("worlddata: wrote %s\n", image.c_str());
    WriteShaderCaches("Data/Shaders");
    return 0;
}
