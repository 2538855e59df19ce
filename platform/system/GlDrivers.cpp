// Driver libraries are found among the loaded objects by the parts of their paths.
#include "platform/system/GlDrivers.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace plat
{
namespace
{

int CollectDriverPath(struct dl_phdr_info* info, size_t, void* data)
{
    const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
    static const char* const kParts[] = {"/dri/", "mesa", "gallium", "LLVM", "glapi", "libEGL", "libGL"};
    for (const char* part : kParts)
    {
        if (path.find(part) != std::string::npos)
        {
            static_cast<std::vector<std::string>*>(data)->push_back(path);
            break;
        }
    }
    return 0;
}

} // namespace

void KeepGlDriversLoaded()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(CollectDriverPath, &paths);
    for (const std::string& path : paths)
    {
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace plat
