// Writes the default interface's data into the client's data folder it is given: the skin
// textures, the missing-texture image and the managed textures with their list.
#include "tools/datalib/InterfaceSkin.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: interfaceskin DATAFOLDER\n");
        return 2;
    }
    std::string error;
    if (!WriteInterfaceData(argv[1], error))
    {
        std::fprintf(stderr, "interfaceskin: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
