// A working folder that an asset test runs inside, with every archive unmounted and the asset
// manager destroyed at its end; brings the asset loader's file writers with it.
#pragma once

#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/AssetFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class ScopedWorkingFolder
{
public:
    ScopedWorkingFolder();
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    const ScopedTempFolder& Folder() const { return m_folder; }
    const std::string& Path() const { return m_folder.Path(); }

private:
    ScopedTempFolder m_folder;
    std::string m_previous;
};

// The whole text of a file found in the mounted archives, "<none>" when none holds it.
std::string ReadArchivedText(const char* name);
