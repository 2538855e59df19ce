#include "InterfaceTestSupport.h"

#include "ui/core/TextLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
using namespace InterfaceTest;

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(InterfaceFixture, UiLogLineGoesToTheLogFileInItsOwnFolder)
{
    ui->LogF(CorvUi::kUiLogFilterError, "x");
    const std::filesystem::path path = folder / "logs" / "ui.log";
    EXPECT_EQ(ReadAll(path), "[26/01/20][09:05:07] [Error]: x\r\n");
}

TEST_F(InterfaceFixture, EveryFilterHasItsPrefixAndTheFileStartsEmptyEachRun)
{
    const std::filesystem::path path = folder / "logs" / "ui.log";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "left over from an earlier run\n";
    const char* expected[] = {"[System]: ",   "[Warning]: ", "[Error]: ",       "[Debug]: ",
                              "[Function]: ", "[Loading]: ", "[Update Spam]: ", "[Mouse Move Spam]: "};
    std::string file;
    for (int filter = 1; filter <= 8; ++filter)
    {
        ui->LogF(filter, "line %d", filter);
        file += std::string("[26/01/20][09:05:07] ") + expected[filter - 1] + "line " +
                std::to_string(filter) + "\r\n";
    }
    EXPECT_EQ(ReadAll(path), file);
}

TEST_F(InterfaceFixture, TheEntryAfterTheLimitDropsTheOldest)
{
    CorvUi::TextLog& log = ui->GetUiLog();
    for (int i = 0; i < CorvUi::kUiLogEntryLimit + 1; ++i)
        ui->LogF(4, "entry %d", i);
    ASSERT_EQ(log.GetEntryCount(), 2048u);
    EXPECT_EQ(log.GetEntry(0).text, u"entry 1");
    EXPECT_EQ(log.GetEntry(2047).text, u"entry 2048");
}

TEST_F(InterfaceFixture, LogFCutsAtTheLimitWithoutSplittingACharacter)
{
    struct Case
    {
        size_t asciiBefore;
        const char* tail;
        size_t expectedBytes;
    };
    // "é" is two bytes, "€" three, "𝄞" four; each starts just before the 4096th byte.
    const Case cases[] = {
        {4095, "\xC3\xA9", 4095},
        {4094, "\xE2\x82\xAC", 4094},
        {4093, "\xF0\x9D\x84\x9E", 4093},
        {4094, "\xC3\xA9", 4096},
        {5000, "", 4096},
    };
    for (const Case& c : cases)
    {
        const std::string text = std::string(c.asciiBefore, 'a') + c.tail + "zzz";
        ui->LogF(4, "%s", text.c_str());
        const std::u16string& logged = ui->GetUiLog().GetEntry(ui->GetUiLog().GetEntryCount() - 1).text;
        // Count UTF-8 bytes of the logged text.
        size_t bytes = 0;
        for (char16_t unit : logged)
            bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : (unit >= 0xD800 && unit < 0xE000) ? 2 : 3;
        EXPECT_EQ(bytes, c.expectedBytes) << c.asciiBefore;
        EXPECT_EQ(logged.find(u'\xFFFD'), std::u16string::npos);
    }
}

TEST(TextLog, FiltersFileNameAndFlags)
{
    CorvUi::TextLog log("Chat", CorvUi::TextLog::kNoLimit,
                        [] { return CorvUi::UiWallTime{2030, 12, 3, 23, 59, 1}; });
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qm_text_log_" + std::to_string(getpid()));
    log.SetFileRoot(root);
    EXPECT_FALSE(log.GetFileOutput());
    log.SetFileName("logs\\chat.log");
    EXPECT_EQ(log.GetFileName(), "logs/chat.log");
    EXPECT_TRUE(log.GetFileSettingsChanged());
    log.ClearFileSettingsChanged();
    log.SetFileOutput(true);
    EXPECT_TRUE(log.GetFileSettingsChanged());
    log.SetFilterPrefix(1, u"");
    log.SetFilterPrefix(2, u"[Party]: ");
    log.AddEntry(1, u"hello", u"Someone");
    log.AddEntry(2, u"hi");
    EXPECT_EQ(log.FormatFileLine(log.GetEntry(0)), "[30/12/03][23:59:01] hello\r\n");
    EXPECT_EQ(log.FormatFileLine(log.GetEntry(1)), "[30/12/03][23:59:01] [Party]: hi\r\n");
    EXPECT_EQ(log.GetEntry(0).source, u"Someone");
    EXPECT_EQ(ReadAll(root / "logs" / "chat.log"),
              "[30/12/03][23:59:01] hello\r\n[30/12/03][23:59:01] [Party]: hi\r\n");
    log.SetFileName(std::string(300, 'n'));
    EXPECT_EQ(log.GetFileName().size(), CorvUi::TextLog::kMaxFileNameLength);
    log.SetFileOutput(false);
    for (int i = 0; i < 5000; ++i)
        log.AddEntry(1, u"x");
    EXPECT_EQ(log.GetEntryCount(), 5002u);
    const uint64_t changes = log.GetChangeCount();
    log.Clear();
    EXPECT_EQ(log.GetEntryCount(), 0u);
    EXPECT_GT(log.GetChangeCount(), changes);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

TEST_F(InterfaceFixture, TemplateReaderLinesAndScriptMessagesReachTheUiLog)
{
    CorvUi::WriteUiLog(nullptr, CorvUi::kUiLogFilterError, "bad template %s", "Thing");
    ui->GetLuaHost()->PostMessage(LuaScriptHost::kMessageLoading, "loading %s", "Mod");
    const CorvUi::TextLog& log = ui->GetUiLog();
    ASSERT_GE(log.GetEntryCount(), 2u);
    EXPECT_EQ(log.GetEntry(log.GetEntryCount() - 2).filter, 3);
    EXPECT_EQ(log.GetEntry(log.GetEntryCount() - 2).text, u"bad template Thing");
    EXPECT_EQ(log.GetEntry(log.GetEntryCount() - 1).filter, 6);
}
} // namespace
