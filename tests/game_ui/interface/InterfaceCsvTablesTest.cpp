// CSV data tables: the field reader, the column types, comments, short rows, the limits, and the
// tables bound under WindowData from a loose file.
#include "InterfaceTestShell.h"

#include "files/fs/FileSystem.h"
#include "game_ui/interface/InterfaceCsvTables.h"

#include <fstream>

namespace InterfaceLifeTest
{
namespace
{
using qm_interface::CsvColumnType;

TEST(CsvTableText, QuotesProtectCommasAndAreDropped)
{
    std::string field;
    EXPECT_EQ(qm_interface::ReadCsvTableField("\"a,b\"c,d", field), 7u);
    EXPECT_EQ(field, "a,bc");
    EXPECT_EQ(qm_interface::SplitCsvTableLine("x,\"\"y,,z,"), (std::vector<std::string>{"x", "y", "", "z"}));
    EXPECT_EQ(qm_interface::ReadCsvTableField("", field), 0u);
    // A field keeps 511 characters; the rest of it is skipped, not taken as the next field.
    const std::string line = std::string(600, 'a') + ",next";
    EXPECT_EQ(qm_interface::SplitCsvTableLine(line),
              (std::vector<std::string>{std::string(511, 'a'), "next"}));
}

TEST(CsvTableText, TypesComeFromTheFirstDataRow)
{
    struct Case
    {
        const char* field;
        CsvColumnType type;
    };
    const Case cases[] = {{"12", CsvColumnType::kNumber},     {"-1.5", CsvColumnType::kNumber},
                          {"", CsvColumnType::kNumber},       {"TRUE", CsvColumnType::kBoolean},
                          {"false", CsvColumnType::kBoolean}, {"abc", CsvColumnType::kString},
                          {"1e5", CsvColumnType::kString},    {"yes", CsvColumnType::kString}};
    for (const Case& entry : cases)
        EXPECT_EQ(qm_interface::DecideCsvColumnType(entry.field), entry.type) << entry.field;
    EXPECT_EQ(qm_interface::ParseCsvTableNumber("12abc"), 12.0);
    EXPECT_EQ(qm_interface::ParseCsvTableNumber("abc"), 0.0);
    EXPECT_EQ(qm_interface::ParseCsvTableNumber("-2.5"), -2.5);
}

TEST(CsvTableText, CommentsAnywhereAndLineEndings)
{
    const qm_interface::CsvTableText table = qm_interface::ParseCsvTableText(
        "# heading\r\nid,name,flag\r\n#note\r\n1,Ann,true\r\n# between\n2,Bo,x,extra\n");
    EXPECT_EQ(table.columns, (std::vector<std::string>{"id", "name", "flag"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"1", "Ann", "true"}));
    EXPECT_EQ(table.rows[1], (std::vector<std::string>{"2", "Bo", "x"}))
        << "fields beyond the header dropped";
    EXPECT_EQ(table.types, (std::vector<CsvColumnType>{CsvColumnType::kNumber, CsvColumnType::kString,
                                                       CsvColumnType::kBoolean}));
    // A line of more than 2047 characters is cut there.
    const std::string longLine = "h\n" + std::string(3000, '7') + "\n";
    const qm_interface::CsvTableText cut = qm_interface::ParseCsvTableText(longLine);
    ASSERT_EQ(cut.rows.size(), 1u);
    EXPECT_EQ(cut.rows[0][0].size(), 511u);
}

class CsvTables : public InterfaceLife
{
protected:
    void SetUp() override
    {
        InterfaceLife::SetUp();
        root = shell.folder / "root";
        // The interface's tables lie in its own folder (loose files elsewhere are not read).
        std::filesystem::create_directories(root / "Data" / "Interface");
        FileSystem::SetRootPath((root.string() + "/").c_str());
        qm_interface::InitializeInterface();
    }
    void TearDown() override
    {
        FileSystem::SetRootPath("");
        InterfaceLife::TearDown();
    }
    void WriteData(const std::string& name, const std::string& text)
    {
        std::ofstream(root / "Data" / "Interface" / name, std::ios::binary) << text;
    }
    std::string Text(const std::string& expression)
    {
        EXPECT_TRUE(Run(("TestText = tostring(" + expression + ")").c_str())) << expression;
        return std::string(Read("TestText", LuaData::kString).GetString());
    }
    std::vector<std::string> UiErrors()
    {
        std::vector<std::string> texts;
        CorvUi::TextLog& log = CorvUi::CorvelInterface::Get()->GetUiLog();
        for (size_t i = 0; i < log.GetEntryCount(); ++i)
        {
            std::string narrow;
            for (const char16_t c : log.GetEntry(i).text)
                narrow.push_back(static_cast<char>(c));
            if (narrow.find("CSV") != std::string::npos)
                texts.push_back(narrow);
        }
        return texts;
    }
    std::filesystem::path root;
};

TEST_F(CsvTables, RowsBecomeTypedVariablesUnderWindowData)
{
    WriteData("items.csv", "# items\nid,name,heavy,weight\n12,\"Axe, large\",TRUE,3.5\n#skip\nabc,Bow,yes\n");
    ASSERT_TRUE(Run("QMBuildTableFromCSV('Data/Interface/items.csv', 'Items')"));
    EXPECT_EQ(Text("WindowData.Items[1].id"), "12");
    EXPECT_EQ(Text("WindowData.Items[1].name == towstring('Axe, large')"), "true");
    EXPECT_EQ(Text("WindowData.Items[1].heavy"), "true");
    EXPECT_EQ(Text("WindowData.Items[1].weight"), "3.5");
    EXPECT_EQ(Text("WindowData.Items[2].id"), "0") << "a number column takes 0 for abc";
    EXPECT_EQ(Text("WindowData.Items[2].heavy"), "false") << "yes is not true";
    EXPECT_EQ(Text("WindowData.Items[2].weight"), "0") << "the missing field";
    EXPECT_EQ(Text("WindowData.Items[3]"), "nil") << "comments take no row number";
    EXPECT_EQ(shell.infoLines,
              (std::vector<std::string>{
                  "CSV file woe: filename=Data/Interface/items.csv, field=weight, column=4 of 4\n"}));

    ASSERT_TRUE(Run("QMUnloadCSVTable('Items')"));
    EXPECT_EQ(Text("WindowData.Items"), "nil");
}

TEST_F(CsvTables, AShortRowLogsOneLinePerMissingColumn)
{
    WriteData("short.csv", "a,b,c\n1,2,3\n4\n");
    ASSERT_TRUE(Run("QMBuildTableFromCSV('Data/Interface/short.csv', 'Short')"));
    EXPECT_EQ(shell.infoLines,
              (std::vector<std::string>{
                  "CSV file woe: filename=Data/Interface/short.csv, field=b, column=2 of 3\n",
                  "CSV file woe: filename=Data/Interface/short.csv, field=c, column=3 of 3\n"}));
    EXPECT_EQ(Text("WindowData.Short[2].c"), "0");
}

TEST_F(CsvTables, ALoadAgainAssignsOnlyAndLongerTablesKeepTheirRows)
{
    WriteData("t.csv", "v\n1\n2\n3\n");
    ASSERT_TRUE(Run("QMBuildTableFromCSV('Data/Interface/t.csv', 'T')"));
    WriteData("t.csv", "v\n9\n");
    ASSERT_TRUE(Run("QMBuildTableFromCSV('Data/Interface/t.csv', 'T')"));
    EXPECT_EQ(Text("WindowData.T[1].v"), "9");
    EXPECT_EQ(Text("WindowData.T[3].v"), "3");
}

TEST_F(CsvTables, AMissingOrEmptyFileIsReportedAndChangesNothing)
{
    WriteData("empty.csv", "");
    ASSERT_TRUE(Run("QMBuildTableFromCSV('Data/Interface/none.csv', 'None') "
                    "QMBuildTableFromCSV('Data/Interface/empty.csv', 'None')"));
    const std::string line = "Error in function call 'BuildTableFromCSV': Unable to open CSV File -";
    EXPECT_EQ(UiErrors(), (std::vector<std::string>{line, line}));
    EXPECT_EQ(Text("WindowData.None"), "nil");
}

TEST_F(CsvTables, AFileOutsideTheInterfacesFoldersIsRefusedAndAnsweredAsMissing)
{
    const std::filesystem::path outside = shell.folder / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "passwd.csv", std::ios::binary) << "name\nroot\n";
    std::filesystem::create_directories(root / "Other");
    std::ofstream(root / "Other" / "rows.csv", std::ios::binary) << "name\nrow\n";
    std::filesystem::create_directories(root / "UserInterface");
    std::filesystem::create_symlink(outside / "passwd.csv", root / "UserInterface" / "link.csv");
    for (const std::string& name :
         {(outside / "passwd.csv").string(), std::string("Data/Interface/../../Other/rows.csv"),
          std::string("UserInterface/link.csv"), std::string("../outside/passwd.csv")})
    {
        CorvUi::CorvelInterface::Get()->GetUiLog().Clear();
        ASSERT_TRUE(Run(("QMBuildTableFromCSV('" + name + "', 'Secret')").c_str())) << name;
        EXPECT_EQ(UiErrors(), (std::vector<std::string>{
                                  "Error in function call 'QMBuildTableFromCSV': " + name +
                                      " is outside the interface's folders",
                                  "Error in function call 'BuildTableFromCSV': Unable to open CSV File -"}))
            << name;
        EXPECT_EQ(Text("WindowData.Secret"), "nil") << name;
    }
}

TEST_F(CsvTables, ATableWhosePathsWouldBeCutIsRefused)
{
    const std::string longColumn(81, 'c'); // one past the 99 characters of the path
    WriteData("wide.csv", "short," + longColumn + "\n1,2\n");
    ASSERT_TRUE(Run("QMBuildTableFromCSV('Data/Interface/wide.csv', 'Wide')"));
    EXPECT_EQ(Text("WindowData.Wide"), "nil") << "no column is bound";
    ASSERT_EQ(UiErrors().size(), 1u);
    EXPECT_NE(UiErrors()[0].find("variable path too long"), std::string::npos);

    // 99 characters still fit.
    WriteData("fits.csv", "short," + std::string(80, 'c') + "\n1,2\n");
    ASSERT_TRUE(Run("QMBuildTableFromCSV('Data/Interface/fits.csv', 'Wide')"));
    EXPECT_EQ(Text("WindowData.Wide[1]." + std::string(80, 'c')), "2");
    EXPECT_EQ(UiErrors().size(), 1u);
}
} // namespace
} // namespace InterfaceLifeTest
