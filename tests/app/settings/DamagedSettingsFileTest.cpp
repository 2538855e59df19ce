// A settings file that cannot be parsed is reported once, by name, and kept beside itself as
// "<name>.bad" before the next save writes the defaults over it; missing files and files of
// another version stay quiet.
#include "SettingsFixture.h"

#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/SettingsXmlFile.h"
#include "app/settings/UserSettingsFile.h"
#include "tests/support/FileLogCapture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

constexpr const char* kDamaged =
    "<?xml version=\"1.0\" ?>\n<UserSettings><Version Value=\"1.3\" /><Graphics>\xE3";

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The error lines that name the file.
size_t LinesNaming(const FileLogCapture& log, const std::string& path)
{
    size_t count = 0;
    for (const std::string& line : log.Texts())
    {
        count += line.find(path) != std::string::npos ? 1 : 0;
    }
    return count;
}

class DamagedSettingsFileTest : public ScriptSettingsFixture
{
protected:
    void SetUp() override
    {
        ScriptSettingsFixture::SetUp();
        RegisterSettingsVariables();
    }

    std::string CharacterPath() const { return GetCharacterSettingsPath("account", "Shard One", "Hero"); }
};

} // namespace

TEST_F(DamagedSettingsFileTest, AnUnparsableUserSettingsFileIsReportedAndKeptBeforeTheDefaultsReplaceIt)
{
    WriteSettingsFile(kDamaged);
    const FileLogCapture log;
    EXPECT_FALSE(LoadUserSettings());
    EXPECT_TRUE(GetUserSettings().firstRun);

    EXPECT_EQ(log.ErrorCount(), 1u);
    EXPECT_EQ(LinesNaming(log, SettingsPath().string()), 1u);
    const std::filesystem::path copy = SettingsPath().string() + ".bad";
    EXPECT_EQ(ReadWhole(copy), kDamaged);

    ASSERT_TRUE(SaveUserSettings());
    EXPECT_EQ(ReadWhole(copy), kDamaged) << "the save leaves the copy alone";
    EXPECT_TRUE(LoadUserSettings()) << "the saved file holds the defaults";
}

TEST_F(DamagedSettingsFileTest, AnUnparsableCharacterFileIsReportedAndKeptBeforeTheDefaultsReplaceIt)
{
    const std::string damaged =
        "<?xml version=\"1.0\" ?>\n<CharacterSettings><Version Value=\"1.3\" /><Interface";
    WriteWhole(CharacterPath(), damaged);
    const FileLogCapture log;
    LoadCharacterSettings("account", "Shard One", "Hero");

    EXPECT_EQ(log.ErrorCount(), 1u);
    EXPECT_EQ(LinesNaming(log, CharacterPath()), 1u);
    EXPECT_EQ(GetUserSettings().interface.chatChannel, "Help") << "the character's defaults";
    EXPECT_EQ(ReadWhole(CharacterPath() + ".bad"), damaged);

    ASSERT_TRUE(SaveCharacterSettings("account", "Shard One", "Hero"));
    EXPECT_EQ(ReadWhole(CharacterPath() + ".bad"), damaged);
    EXPECT_NE(ReadWhole(CharacterPath()), damaged);
}

TEST_F(DamagedSettingsFileTest, MissingFilesAndOtherVersionsAreNeitherReportedNorCopied)
{
    const FileLogCapture log;
    EXPECT_FALSE(LoadUserSettings());
    LoadCharacterSettings("account", "Shard One", "Hero");

    WriteSettingsFile("<?xml version=\"1.0\" ?>\n<UserSettings><Version Value=\"1.2\" /></UserSettings>");
    WriteWhole(CharacterPath(), "<CharacterSettings><Version Value=\"1.0\" /></CharacterSettings>");
    EXPECT_FALSE(LoadUserSettings());
    LoadCharacterSettings("account", "Shard One", "Hero");

    EXPECT_EQ(log.ErrorCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath().string() + ".bad"));
    EXPECT_FALSE(std::filesystem::exists(CharacterPath() + ".bad"));
}

TEST_F(DamagedSettingsFileTest, ASettingsPathThatIsAFolderIsReportedWithoutACopy)
{
    std::filesystem::create_directories(SettingsPath());
    const FileLogCapture log;
    EXPECT_FALSE(LoadUserSettings());
    EXPECT_EQ(LinesNaming(log, SettingsPath().string()), 1u);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath().string() + ".bad"));
}

TEST_F(DamagedSettingsFileTest, ATextLargerThanTheReaderTakesIsNotWrittenAndTheOldFileStays)
{
    const std::string path = CharacterPath();
    WriteWhole(path, "old");
    const FileLogCapture log;
    const std::string largest(kMaxSettingsFileBytes, 'x');
    EXPECT_FALSE(::WriteSettingsFile(path, largest + "x"));
    EXPECT_EQ(ReadWhole(path), "old");
    EXPECT_EQ(LinesNaming(log, path), 1u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // The largest text the reader takes is written and read back.
    ASSERT_TRUE(::WriteSettingsFile(path, largest));
    std::string read;
    ASSERT_TRUE(ReadSettingsFile(path, read));
    EXPECT_EQ(read.size(), kMaxSettingsFileBytes);
}
