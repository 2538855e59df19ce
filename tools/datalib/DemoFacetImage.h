// The demonstration facet's overview image "facet00.dds": DXT1, one pixel per cell at level 0
// and half as many each way at each further level, sea everywhere and land around the town at
// (1000, 1000), so that sea charts and the radar show something.
#pragma once

#include <cstdint>
#include <string>

// The cells of the town's square and the land's radius around (1000, 1000).
constexpr int32_t kDemoTownHalfSide = 40;
constexpr int32_t kDemoLandRadius = 400;
constexpr uint32_t kDemoFacetImageLevels = 5;

bool WriteDemoFacetImage(const std::string& path);
