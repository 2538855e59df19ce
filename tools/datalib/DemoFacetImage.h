// The demonstration facet's overview image "facet00.dds": DXT1, one level, one pixel per cell,
// sea everywhere and land around the town at (1000, 1000), so that sea charts show something.
#pragma once

#include <cstdint>
#include <string>

// The cells of the town's square and the land's radius around (1000, 1000).
constexpr int32_t kDemoTownHalfSide = 40;
constexpr int32_t kDemoLandRadius = 400;

bool WriteDemoFacetImage(const std::string& path);
