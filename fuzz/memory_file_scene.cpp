// Fuzz target: a scene file read whole through the game's file system into the engine file over a
// memory buffer, and loaded by the engine's scene reader through it. The file must hold exactly the
// input's bytes; loading may fail but never crash, and what loads is saved back.
#include "effects/framework/NDLCorvelFile.h"
#include "files/fs/FileSystem.h"
#include "fuzz/SceneFileFuzz.h"
#include "tools/datalib/QmpWriter.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartSceneFileFuzz();
    QmpWriter writer;
    writer.Add("Data/Effects/Fuzz.nif", std::vector<uint8_t>(data, data + size), 0);
    static const std::string path = "/tmp/fuzz_memory_file_scene_" + std::to_string(getpid()) + ".qmp";
    if (!writer.WriteFile(path) || !FileSystem::MountArchive(path.c_str()))
    {
        return 0;
    }
    {
        NDLCorvelFile file("Data/Effects/Fuzz.nif");
        if (file && file.GetFileSize() != size)
        {
            std::abort();
        }
        NiStream stream;
        if (stream.Load(&file))
        {
            ExerciseSceneFile(stream, [](NiObject*) {});
        }
    }
    FileSystem::UnmountAllArchives();
    return 0;
}
