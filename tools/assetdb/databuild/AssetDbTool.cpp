// The `assetdb` program's work: its command line, the packages, the database, the scans of the
// five source folders and the data build.
#include "tools/assetdb/databuild/AssetDbTool.h"

#include "assetdb/database/Database.h"
#include "files/fs/FileSystem.h"
#include "tools/assetdb/databuild/DataBuild.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace tessmor
{
namespace
{
// The source folders below DIR, in scan order; each is named after its kind.
constexpr const char* kAssetDbKindFolders[] = {"fixtures", "figures", "equipment", "zones", "skies"};

bool IsSourceFolder(const std::string& path)
{
    std::string resolved;
    struct stat info
    {
    };
    return FileSystem::ResolveDiskPath(path, resolved) && ::stat(resolved.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

std::string TrimFolderSlashes(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// Scans one source folder; answers how many sources it found there, new or already known.
int ScanSourceRoot(CorvAssets::Database& db, const std::string& path, const char* name)
{
    const size_t roots = db.sourceRoots.size();
    db.AddSourceRoot(0, path.c_str());
    if (db.sourceRoots.size() == roots)
        return 0;
    CorvAssets::SourceKey key;
    key.kind = static_cast<uint8_t>(CorvAssets::KindFromName(name));
    const auto firstFolder = static_cast<int32_t>(db.sourceFolders.size());
    db.ScanSourceFolder(&key, db.sourceRoots.back().path.c_str());
    int found = 0;
    for (const CorvAssets::SourceEntry& entry : db.sources)
    {
        if (entry.folder >= firstFolder)
            ++found;
    }
    return found;
}
} // namespace

bool ParseAssetDbCommandLine(int argc, const char* const* argv, AssetDbOptions& options, std::string& error)
{
    error.clear();
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "build") != 0)
    {
        error = std::string("unknown command '") + argv[1] + "'";
        return false;
    }
    bool sourceGiven = false;
    for (int i = 2; i < argc; ++i)
    {
        const char* option = argv[i];
        const bool isSource = std::strcmp(option, "--source") == 0;
        const bool isPackage = std::strcmp(option, "--package") == 0;
        if (!isSource && !isPackage)
        {
            error = std::string("unknown option '") + option + "'";
            return false;
        }
        if (i + 1 >= argc || argv[i + 1][0] == 0)
        {
            error = std::string("option ") + option + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        if (isPackage)
        {
            options.packages.emplace_back(value);
            continue;
        }
        if (sourceGiven)
        {
            error = "option --source is given twice";
            return false;
        }
        sourceGiven = true;
        options.sourceFolder = value;
    }
    return true;
}

int RunAssetDb(int argc, const char* const* argv)
{
    FILE* const out = GetDataBuildStream();
    AssetDbOptions options;
    std::string error;
    if (!ParseAssetDbCommandLine(argc, argv, options, error))
    {
        if (!error.empty())
            std::fprintf(out, "assetdb: %s\n", error.c_str());
        std::fputs(kAssetDbUsage, out);
        std::fflush(out);
        return kAssetDbUsageError;
    }
    // The current folder is the root of every path.
    FileSystem::SetRootPath("");
    const std::string source = TrimFolderSlashes(options.sourceFolder);
    if (!IsSourceFolder(FileSystem::MakeDiskPath(source.c_str(), false)))
    {
        std::fprintf(out, "assetdb: no source folder %s\n", source.c_str());
        std::fflush(out);
        return kAssetDbUsageError;
    }

    std::vector<std::string> mounted;
    const auto unmount = [&mounted]
    {
        for (const std::string& package : mounted)
            FileSystem::UnmountArchive(package.c_str());
    };
    for (const std::string& package : options.packages)
    {
        if (!FileSystem::MountArchive(package.c_str()))
        {
            std::fprintf(out, "assetdb: cannot open package %s\n", package.c_str());
            std::fflush(out);
            unmount();
            return kAssetDbUsageError;
        }
        mounted.push_back(package);
    }

    CorvAssets::OpenDatabase();
    CorvAssets::Database* db = CorvAssets::GetDatabase();
    for (const char* name : kAssetDbKindFolders)
    {
        std::fprintf(out, "Scanning %s/%s: ", source.c_str(), name);
        std::fflush(out);
        const int found = ScanSourceRoot(*db, source + "/" + name, name);
        std::fprintf(out, "%d sources\n", found);
        std::fflush(out);
    }
    const bool built = BuildData(db);
    CorvAssets::CloseDatabase();
    unmount();
    return built ? kAssetDbBuilt : kAssetDbFailed;
}
} // namespace tessmor
