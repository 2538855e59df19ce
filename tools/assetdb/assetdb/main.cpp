// The `assetdb` program: runs the data build of the art asset database over an art source tree
// (see tools/README.md). A memory fault ends it through the platform's crash capture.
#include "tools/assetdb/databuild/AssetDbTool.h"
#include "tools/assetdb/databuild/DataBuild.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (!tessmor::InstallDataBuildCrashHandler())
        std::fprintf(stderr, "assetdb: crash capture could not be installed\n");
    return tessmor::RunAssetDb(argc, argv);
}
