// Shader files on disk: directory order, letter case and separators, the bare-name fallback of
// reads, writes only into existing directories, and the size limit.
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShaderDirectorySearch, ReadsFromTheFirstDirectoryHoldingTheNameInAnyCase)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("User/Shaders/Water.vsh", "user"));
    ASSERT_TRUE(folder.WriteFile("Data/Shaders/Water.vsh", "data"));
    ASSERT_TRUE(folder.WriteFile("Data/Shaders/Common.hlsl", "common"));
    ShaderDirectorySearch search({folder / "user/shaders", folder / "DATA\\SHADERS"});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(search.ReadShaderInputFile("WATER.VSH", 1024, bytes));
    EXPECT_EQ(Text(bytes), "user");
    ASSERT_TRUE(search.ReadShaderInputFile("common.hlsl", 1024, bytes));
    EXPECT_EQ(Text(bytes), "common");
    EXPECT_FALSE(search.ReadShaderInputFile("missing.hlsl", 1024, bytes));
    EXPECT_TRUE(bytes.empty());
    // After the directories, the name itself.
    ASSERT_TRUE(search.ReadShaderInputFile(folder / "Data\\Shaders\\water.vsh", 1024, bytes));
    EXPECT_EQ(Text(bytes), "data");
}

TEST(ShaderDirectorySearch, RefusesFilesOverTheLimitAndWhatIsNoRegularFile)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("Shaders/Big.vsh.cache", std::string(100, 'x')));
    ASSERT_EQ(::mkdir((folder / "Shaders/Folder.vsh").c_str(), 0755), 0);
    ShaderDirectorySearch search({folder / "Shaders"});
    std::vector<uint8_t> bytes;
    const FileLogCapture log;
    EXPECT_FALSE(search.ReadShaderInputFile("Big.vsh.cache", 99, bytes));
    EXPECT_TRUE(search.ReadShaderInputFile("Big.vsh.cache", 100, bytes));
    EXPECT_EQ(log.ErrorCount(), 0u) << "a file over the limit is only too big";
    // What is no regular file is named in the log.
    EXPECT_FALSE(search.ReadShaderInputFile("Folder.vsh", 1024, bytes));
    ASSERT_EQ(log.ErrorCount(), 1u);
    const std::string line = log.Texts().back();
    EXPECT_NE(line.find("Folder.vsh' is a directory, not a regular file: it is not read."), std::string::npos)
        << line;
}

TEST(ShaderDirectorySearch, WritesIntoTheFirstExistingDirectoryOnly)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("Data/Shaders/Water.vsh.cache", "old"));
    ShaderDirectorySearch search({folder / "NoSuchFolder", folder / "data/shaders"});
    ASSERT_TRUE(search.WriteShaderOutputFile("WATER.vsh.cache", "new", 3));
    EXPECT_EQ(ReadFile(folder / "Data/Shaders/Water.vsh.cache"), "new") << "the existing file's case is kept";
    EXPECT_FALSE(search.WriteShaderOutputFile("Other\\File.cache", "x", 1)) << "no folder Other";

    ShaderDirectorySearch none({});
    EXPECT_FALSE(none.WriteShaderOutputFile(folder / "Data/Shaders/Bare.cache", "x", 1)) << "no bare name";
}

} // namespace
