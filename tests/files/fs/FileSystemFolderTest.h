// A file-system test run inside a fresh working folder, with no archives mounted and no
// allocation hooks left behind.
#pragma once

#include "files/fs/FileSystem.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

class FileSystemFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(m_oldFolder, sizeof(m_oldFolder)), nullptr);
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
    }
    void TearDown() override
    {
        FileSystem::UnmountAllArchives();
        FileSystem::SetAllocationHooks(nullptr, nullptr);
        EXPECT_EQ(chdir(m_oldFolder), 0);
    }

    ScopedTempFolder m_folder;
    FileLogCapture m_log;
    char m_oldFolder[4096] = {};
};
