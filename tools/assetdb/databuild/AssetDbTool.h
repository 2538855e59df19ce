// The `assetdb` program: "assetdb build [--source DIR] [--package FILE]..." mounts the packages,
// opens the database from them ("assetdb/tessmor.db", else the empty one), scans the five
// source folders of DIR (default "art_source") and runs the data build, all reported on stderr.
#pragma once

#include <string>
#include <vector>

namespace tessmor
{
// Exit codes.
constexpr int kAssetDbBuilt = 0;
constexpr int kAssetDbFailed = 1;
constexpr int kAssetDbUsageError = 2;

constexpr const char* kAssetDbUsage = "usage: assetdb build [--source DIR] [--package FILE]...\n";

struct AssetDbOptions
{
    std::string sourceFolder = "art_source";
    std::vector<std::string> packages;
};

// Reads the arguments after the program name; false with the reason when they are not a
// command this program knows (the reason is empty when there were no arguments at all).
bool ParseAssetDbCommandLine(int argc, const char* const* argv, AssetDbOptions& options, std::string& error);

// The whole program; answers its exit code. Output goes to the data-build stream.
int RunAssetDb(int argc, const char* const* argv);
} // namespace tessmor
