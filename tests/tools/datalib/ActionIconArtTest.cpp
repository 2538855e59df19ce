// The skill and ability icons: the icon list names a picture for every icon id of the
// demonstration's skill and abilities tables, each picture is written where the list says, and
// the pictures tell skills from abilities and neighbours from one another.
#include "tools/datalib/ActionIconArt.h"
#include "tools/datalib/WorldDataWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace
{
// The last column of each data row of a CSV text with one header line.
std::set<uint32_t> LastColumnValues(const std::string& csv)
{
    std::set<uint32_t> values;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        values.insert(static_cast<uint32_t>(std::stoul(line.substr(line.rfind(',') + 1))));
    return values;
}

TEST(ActionIconArtTest, TheIconListNamesAWrittenPictureForEverySkillAndAbilityIcon)
{
    std::map<std::string, const InterfaceDataFile*> written;
    const std::vector<InterfaceDataFile> files = MakeActionIcons();
    for (const InterfaceDataFile& file : files)
        written[file.file] = &file;
    ASSERT_EQ(written.count("Interface/Default/Icons.xml"), 1u);
    const std::vector<uint8_t>& listBytes = written["Interface/Default/Icons.xml"]->bytes;
    const std::string list(listBytes.begin(), listBytes.end());

    std::set<uint32_t> listed;
    const std::regex entry(R"re(<Icon id="(\d+)" texture="([\w/.]+)"/>)re");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
    {
        listed.insert(static_cast<uint32_t>(std::stoul((*it)[1])));
        const auto picture = written.find("Interface/Default/" + std::string((*it)[2]));
        ASSERT_NE(picture, written.end()) << (*it)[2];
        const std::vector<uint8_t>& tga = picture->second->bytes;
        ASSERT_GE(tga.size(), 18u);
        EXPECT_EQ(tga[12] | (tga[13] << 8), static_cast<int>(kActionIconSize)) << (*it)[2];
        EXPECT_EQ(tga[14] | (tga[15] << 8), static_cast<int>(kActionIconSize)) << (*it)[2];
    }
    std::set<uint32_t> wanted = LastColumnValues(DemoSkillDataCsv());
    EXPECT_EQ(wanted.size(), demo_strings::kSkillCount);
    // The abilities table's rows show icons 100, 101 and 102.
    for (uint32_t row = 0; row < demo_strings::kAbilityCount; ++row)
        wanted.insert(demo_strings::kAbilityIconBase + row);
    EXPECT_EQ(listed, wanted);
    EXPECT_EQ(files.size(), wanted.size() + 1) << "a picture per icon and the list";
}

TEST(ActionIconArtTest, MarksTellSkillsFromAbilitiesAndColoursTellNeighboursApart)
{
    const uint32_t firstSkill = demo_strings::kSkillIconBase + 1;
    const ArtImage skill = MakeActionIcon(firstSkill);
    const ArtImage nextSkill = MakeActionIcon(firstSkill + 1);
    const ArtImage ability = MakeActionIcon(demo_strings::kAbilityIconBase);
    const auto at = [](const ArtImage& image, uint32_t x, uint32_t y)
    { return image.pixels[y * image.width + x]; };
    const uint32_t middle = kActionIconSize / 2;
    // The rim is gold on every icon; the middle carries the pale mark.
    for (const ArtImage* image : {&skill, &nextSkill, &ability})
    {
        EXPECT_EQ(at(*image, 0, 0), 0xFFC8A050u);
        EXPECT_EQ(at(*image, middle, middle), 0xFFF4ECD8u);
    }
    // A diamond fills the diagonal between the points of a four-pointed star.
    EXPECT_EQ(at(skill, middle + 4, middle + 4), 0xFFF4ECD8u);
    EXPECT_NE(at(ability, middle + 4, middle + 4), 0xFFF4ECD8u);
    EXPECT_EQ(at(ability, middle + 11, middle), 0xFFF4ECD8u);
    EXPECT_NE(at(skill, middle + 11, middle), 0xFFF4ECD8u);
    // Neighbouring skills differ in colour.
    EXPECT_NE(at(skill, 4, 4), at(nextSkill, 4, 4));
}
} // namespace
