// The demonstration sounds and music mounted for a test and read into the game's audio events.
#pragma once

#include "audio/events/AudioEventHandler.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/WorldDataWriter.h"

#include <string>

namespace qm::test
{

// Writes the demo audio into an archive of the working folder, mounts it and reads both tables
// into fresh audio events; false when the archive cannot be written or mounted.
inline bool LoadDemoAudio(const ScopedWorkingFolder& folder)
{
    WorldDataSet data;
    AddDemoAudio(data);
    const std::string archive = folder.Folder() / "audio.qmp";
    if (!data.WriteArchive(archive) || !FileSystem::MountArchive(archive.c_str()))
        return false;
    AudioEventHandler::ResetState();
    AudioEventHandler::LoadSoundTable();
    AudioEventHandler::LoadMusicTable();
    return true;
}

} // namespace qm::test
