#include "files/fs/IniReader.h"
#include "files/fs/TextBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::string kIni = "; sound regions\n"
                         "[General]\n"
                         "name = Ostrevane ; the town\n"
                         "\n"
                         "  [Zone1] trailing words\n"
                         "Volume = 5 ; loud\n"
                         "VolumeMax=9\n"
                         "min_trigger_time=2.5\n"
                         "empty=\n"
                         "v=1\n"
                         "[Zone2]\n"
                         "Volume=7\n";

class IniReaderTest : public ::testing::Test
{
protected:
    TextBuffer m_buffer{kIni.data(), static_cast<int32_t>(kIni.size())};
    IniReader m_reader{&m_buffer};
};

TEST_F(IniReaderTest, ValuesOfTheCurrentSection)
{
    ASSERT_TRUE(m_reader.FindSection("general"));
    char value[32];
    EXPECT_TRUE(m_reader.GetValue("NAME", value, sizeof(value)));
    EXPECT_STREQ(value, "Ostrevane");
    EXPECT_FALSE(m_reader.GetValue("missing", value, sizeof(value)));
    ASSERT_TRUE(m_reader.FindSection("Zone2"));
    EXPECT_FALSE(m_reader.GetValue("name", value, sizeof(value))); // belongs to an earlier section
}

TEST_F(IniReaderTest, KeysMatchWholeAtTheStartOfALine)
{
    // The Zone1 header is indented, so before the index is built only the index finds it.
    EXPECT_FALSE(m_reader.FindSection("zone1"));
    ASSERT_TRUE(m_reader.GoToSection(1));
    EXPECT_EQ(m_reader.GetInt("volume", -1), 5);
    EXPECT_EQ(m_reader.GetInt("volumemax", -1), 9);
    EXPECT_EQ(m_reader.GetInt("volum", -1), -1);
    EXPECT_FLOAT_EQ(m_reader.GetFloat(), 2.5f);
    EXPECT_EQ(m_reader.GetInt("v", -1), 1);
    char text[16];
    m_reader.GetString("empty", text, sizeof(text), "fallback");
    EXPECT_STREQ(text, "fallback");
    m_reader.GetString("missing", text, 4, "fallback");
    EXPECT_STREQ(text, "fal");
}

TEST_F(IniReaderTest, SectionHeaderWithTrailingTextMatchesOnlyBeforeTheIndex)
{
    const std::string text = "[Zone1] extra\nk=1\n";
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    IniReader reader(&buffer);
    EXPECT_TRUE(reader.FindSection("zone1"));
    EXPECT_EQ(reader.GetSectionCount(), 1);
    EXPECT_STREQ(reader.GetSectionName(0), "Zone1");
    EXPECT_TRUE(reader.FindSection("ZONE1"));
    EXPECT_FALSE(reader.FindSection("zone1] extra"));
}

TEST_F(IniReaderTest, SectionIndex)
{
    EXPECT_EQ(m_reader.GetSectionCount(), 3);
    EXPECT_STREQ(m_reader.GetSectionName(0), "General");
    EXPECT_STREQ(m_reader.GetSectionName(1), "Zone1");
    EXPECT_STREQ(m_reader.GetSectionName(2), "Zone2");
    EXPECT_EQ(m_reader.GetSectionName(3), nullptr);
    EXPECT_TRUE(m_reader.FindSection("zone2"));
    EXPECT_EQ(m_reader.GetInt("volume", 0), 7);
    EXPECT_FALSE(m_reader.GoToSection(-1));
}

TEST_F(IniReaderTest, EmptyNameAndMissingDataFail)
{
    EXPECT_FALSE(m_reader.FindSection(""));
    char value[8] = "x";
    EXPECT_FALSE(m_reader.GetValue("name", value, sizeof(value)));
    TextBuffer none;
    IniReader empty(&none);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.FindSection("General"));
    EXPECT_EQ(empty.GetSectionCount(), 0);
    EXPECT_EQ(empty.GetInt("a", 3), 3);
}
} // namespace
