// The demonstration facet's overview image "facet00.dds": DXT1, one level, one pixel per cell,
// sea everywhere and land around the town at (1000, 1000), so that sea charts show something.
#pragma once

#include <string>

bool WriteDemoFacetImage(const std::string& path);
