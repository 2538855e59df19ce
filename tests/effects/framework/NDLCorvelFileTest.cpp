// The engine file over a memory buffer: seeks and reads stay within the bytes held, a bad seek
// spoils the file for good, swapped reads, loose files behind their switch, and a scene loaded
// through it.
#include "effects/framework/NDLCorvelFile.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kCorvelSize = 64;
constexpr const char* kCorvelName = "Data/Effects/Bytes.bin";

class NDLCorvelFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_kBytes.resize(kCorvelSize);
        std::iota(m_kBytes.begin(), m_kBytes.end(), uint8_t{10});
    }
    void TearDown() override
    {
        NDLCorvelFile::SetLooseFilesFirst(false);
        FileSystem::UnmountAllArchives();
        NiShutdown();
    }
    void Mount(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files)
    {
        QmpWriter writer;
        for (const auto& [name, bytes] : files)
        {
            writer.Add(name, bytes, 0);
        }
        const std::string archive = m_kFolder.Path() + "/corvel.qmp";
        ASSERT_TRUE(writer.WriteFile(archive));
        ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    }

    ScopedTempFolder m_kFolder;
    std::vector<uint8_t> m_kBytes;
};

TEST_F(NDLCorvelFileTest, SeeksLandWithinTheBytesOrSpoilTheFileForGood)
{
    struct Case
    {
        int32_t start;
        int32_t offset;
        int whence;
        bool good;
        uint32_t position;
    };
    const int32_t size = static_cast<int32_t>(kCorvelSize);
    const Case cases[] = {
        {0, size, NiFile::SEEK_BEGIN, false, 0},
        {0, size - 1, NiFile::SEEK_BEGIN, true, kCorvelSize - 1},
        {0, -1, NiFile::SEEK_BEGIN, false, 0},
        {5, 0, NiFile::SEEK_END_OF_FILE, false, 5},
        {5, 1, NiFile::SEEK_END_OF_FILE, true, kCorvelSize - 1},
        {5, size, NiFile::SEEK_END_OF_FILE, true, 0},
        {5, -1, NiFile::SEEK_END_OF_FILE, false, 5},
        {40, size - 41, NiFile::SEEK_CURRENT, true, kCorvelSize - 1},
        {40, size - 40, NiFile::SEEK_CURRENT, false, 40},
        {40, -41, NiFile::SEEK_CURRENT, false, 40},
        {40, 7, 9, true, 7},
    };
    Mount({{kCorvelName, m_kBytes}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.offset << " " << c.whence);
        NDLCorvelFile file(kCorvelName);
        file.Seek(c.start, NiFile::SEEK_BEGIN);
        ASSERT_TRUE(static_cast<bool>(file));
        file.Seek(c.offset, c.whence);
        EXPECT_EQ(static_cast<bool>(file), c.good);
        EXPECT_EQ(file.GetPosition(), c.position);
        uint8_t byte = 0;
        EXPECT_EQ(file.Read(&byte, 1), c.good ? 1u : 0u);
        if (c.good)
        {
            EXPECT_EQ(byte, m_kBytes[c.position]);
        }
        else
        {
            // A later seek inside the bytes does not make it good again.
            file.Seek(0, NiFile::SEEK_BEGIN);
            EXPECT_FALSE(static_cast<bool>(file));
            EXPECT_EQ(file.Read(&byte, 1), 0u);
        }
    }
}

TEST_F(NDLCorvelFileTest, AReadPastTheEndIsCutToWhatIsLeft)
{
    Mount({{kCorvelName, m_kBytes}});
    NDLCorvelFile file(kCorvelName);
    EXPECT_EQ(file.GetFileSize(), kCorvelSize);
    file.Seek(static_cast<int32_t>(kCorvelSize - 10), NiFile::SEEK_BEGIN);
    std::vector<uint8_t> buffer(100, 0);
    ASSERT_EQ(file.Read(buffer.data(), 100), 10u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 10, m_kBytes.end() - 10));
    EXPECT_EQ(buffer[10], 0);
    EXPECT_EQ(file.GetPosition(), kCorvelSize);
    EXPECT_EQ(file.Read(buffer.data(), 1), 0u);
    // Writes never write, swapped or not.
    EXPECT_EQ(file.Write(buffer.data(), 4), 0u);
    file.SetEndianSwap(true);
    const uint32_t sizes[1] = {2};
    EXPECT_EQ(file.Write(buffer.data(), 4, sizes, 1), 0u);
}

TEST_F(NDLCorvelFileTest, AFileThatCannotBeOpenedHoldsNothing)
{
    Mount({{kCorvelName, m_kBytes}});
    for (const char* name : {"Data/Effects/Missing.bin", static_cast<const char*>(nullptr)})
    {
        NDLCorvelFile file(name);
        EXPECT_FALSE(static_cast<bool>(file));
        EXPECT_EQ(file.GetFileSize(), 0u);
        uint8_t byte = 0;
        EXPECT_EQ(file.Read(&byte, 1), 0u);
        file.Seek(0, NiFile::SEEK_BEGIN);
        EXPECT_FALSE(static_cast<bool>(file));
    }
}

TEST_F(NDLCorvelFileTest, SwappedReadsReverseEachComponentOfTheBytesRead)
{
    struct Case
    {
        uint32_t start;
        std::vector<uint32_t> sizes;
        uint32_t bytes;
        uint32_t read;
    };
    const Case cases[] = {
        {0, {2}, 6, 6},
        {0, {4}, 8, 8},
        {0, {2, 4}, 12, 12},
        {kCorvelSize - 4, {4}, 8, 4},
    };
    Mount({{kCorvelName, m_kBytes}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.bytes);
        NDLCorvelFile file(kCorvelName);
        file.SetEndianSwap(true);
        file.Seek(static_cast<int32_t>(c.start), NiFile::SEEK_BEGIN);
        std::vector<uint8_t> buffer(c.bytes, 0);
        ASSERT_EQ(file.Read(buffer.data(), c.bytes, c.sizes.data(), static_cast<uint32_t>(c.sizes.size())),
                  c.read);
        uint32_t at = 0;
        while (at < c.read)
        {
            for (uint32_t width : c.sizes)
            {
                for (uint32_t i = 0; i < width; ++i)
                {
                    EXPECT_EQ(buffer[at + i], m_kBytes[c.start + at + width - 1 - i]) << at + i;
                }
                at += width;
            }
        }
        // Back to plain reads.
        file.SetEndianSwap(false);
        file.Seek(static_cast<int32_t>(c.start), NiFile::SEEK_BEGIN);
        ASSERT_EQ(file.Read(buffer.data(), c.read), c.read);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.read, m_kBytes.begin() + c.start));
    }
}

TEST_F(NDLCorvelFileTest, LooseFilesAreFoundOnlyWhileTheirSwitchIsOn)
{
    Mount({{kCorvelName, m_kBytes}});
    const std::string loose = m_kFolder.Path() + "/Loose.bin";
    {
        std::FILE* out = std::fopen(loose.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("ABCDE", out);
        std::fclose(out);
    }
    EXPECT_FALSE(NDLCorvelFile::GetLooseFilesFirst());
    EXPECT_FALSE(static_cast<bool>(NDLCorvelFile(loose.c_str())));
    NDLCorvelFile::SetLooseFilesFirst(true);
    EXPECT_TRUE(NDLCorvelFile::GetLooseFilesFirst());
    const NDLCorvelFile file(loose.c_str());
    EXPECT_TRUE(static_cast<bool>(file));
    EXPECT_EQ(file.GetFileSize(), 5u);
    // Reading access asks the archives only, whatever the switch; writing asks the disk.
    EXPECT_TRUE(NDLCorvelFile::FileAccess(kCorvelName, NiFile::READ_ONLY, false));
    EXPECT_FALSE(NDLCorvelFile::FileAccess(loose.c_str(), NiFile::READ_ONLY, false));
    EXPECT_FALSE(NDLCorvelFile::FileAccess(nullptr, NiFile::READ_ONLY, false));
    EXPECT_TRUE(NDLCorvelFile::FileAccess(loose.c_str(), NiFile::WRITE_ONLY, true));
}

TEST_F(NDLCorvelFileTest, AnEngineStreamLoadsASceneThroughIt)
{
    NiPointer<NiNode> root = new NiNode;
    root->SetName("Lantern");
    NiNode* const child = new NiNode;
    child->SetName("Wick");
    root->AttachChild(child);
    NiStream saver;
    saver.InsertObject(root);
    char* saved = nullptr;
    uint32_t savedSize = 0;
    ASSERT_TRUE(saver.Save(saved, savedSize));
    std::vector<uint8_t> scene(saved, saved + savedSize);
    NiFree(saved);
    Mount({{"Data/Effects/Lantern.nif", scene}});

    NDLCorvelFile file("Data\\Effects\\Lantern.nif");
    ASSERT_TRUE(static_cast<bool>(file));
    NiStream loader;
    ASSERT_TRUE(loader.Load(&file));
    ASSERT_EQ(loader.GetObjectCount(), 1u);
    NiNode* const loaded = NiDynamicCast(NiNode, loader.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Lantern");
    ASSERT_EQ(loaded->GetChildCount(), 1u);
    EXPECT_STREQ(loaded->GetAt(0)->GetName(), "Wick");
}
} // namespace
