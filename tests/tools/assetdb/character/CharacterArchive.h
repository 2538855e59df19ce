// Derived files of the character records for a test: written into one package archive in the
// test's working folder, mounted, with a thread manager whose disk threads load them.
#pragma once

#include "core/threads/ThreadManager.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/QmpWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace character_test
{
class DerivedFileArchive
{
public:
    DerivedFileArchive(const std::string& name, const std::string& text)
    {
        QmpWriter writer;
        writer.Add(name, std::vector<uint8_t>(text.begin(), text.end()), 1);
        m_mounted = writer.WriteFile(m_working.Folder() / "derived.qmp") &&
                    FileSystem::MountArchive((m_working.Folder() / "derived.qmp").c_str());
    }
    bool Mounted() const { return m_mounted; }

private:
    ScopedWorkingFolder m_working;
    thread_monitor::ThreadManager m_manager{true};
    bool m_mounted = false;
};

inline std::string Contents(CorvInputFile* file)
{
    std::string bytes(file->GetSize(), '\0');
    file->Seek(0, 0, kSeekStart);
    file->Read(bytes.data(), 1, bytes.size());
    return bytes;
}
} // namespace character_test
