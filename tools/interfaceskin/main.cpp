// Writes the default interface's skin textures into the folder it is given.
#include "tools/datalib/InterfaceSkin.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: interfaceskin FOLDER\n");
        return 2;
    }
    std::string error;
    if (!WriteInterfaceSkin(argv[1], error))
    {
        std::fprintf(stderr, "interfaceskin: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
