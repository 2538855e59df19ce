// Compiled-shader caches for the shader sources installed beside the demonstration world, so that
// the client's first start compiles nothing for them.
#pragma once

#include <string>

// For every ".vsh" and ".psh" source in the folder with at most kMaxCachedPermutations
// permutations, compiles every permutation and writes the source's ".cache" beside it. Answers the
// number of caches written; sources that do not load are reported on stderr and skipped.
constexpr unsigned kMaxCachedPermutations = 256;
int WriteShaderCaches(const std::string& folder);
