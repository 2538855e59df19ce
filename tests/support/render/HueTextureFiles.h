// The hue texture and other art files for sprite-shader tests, written into one package archive
// (mounted by the caller) the way the client finds them: "Build/Hues/Hues.dds" with the given
// ramps, plus any further files.
#pragma once

#include "tools/datalib/HueTextureWriter.h"
#include "tools/datalib/QmpWriter.h"

#include <map>
#include <string>
#include <vector>

namespace qm::test
{
inline bool WriteHueArchive(const std::string& path, const std::vector<HueRamp>& ramps,
                            const std::map<std::string, std::vector<uint8_t>>& files = {})
{
    QmpWriter writer;
    writer.Add(kHueTexturePath, WriteHueTexture(ramps), 1);
    for (const auto& [name, bytes] : files)
    {
        writer.Add(name, bytes, 0);
    }
    return writer.WriteFile(path);
}
} // namespace qm::test
