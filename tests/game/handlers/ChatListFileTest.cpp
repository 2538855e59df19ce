// The chat list files: UTF-16LE lines, 127-character pieces, trimming, ignore-line parsing, and
// the handler's load and save of the three files, each on its own.
#include "game/handlers/ChatListFile.h"

#include "game/handlers/ChatPacketHandler.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedFifo.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

std::string Utf16Le(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text)
    {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

TEST(ChatListFileTest, BadWordsAreTrimmedAndEmptyLinesSkipped)
{
    EXPECT_EQ(ParseBadWordLines(Utf16Le(u"  darn \n\n\theck\nlast")),
              (std::vector<std::u16string>{u"darn", u"heck", u"last"}));
}

TEST(ChatListFileTest, LongLinesAreReadInPiecesOf127)
{
    const std::u16string line(200, u'x');
    const std::vector<std::u16string> words = ParseBadWordLines(Utf16Le(line + u"\n"));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].size(), 127u);
    EXPECT_EQ(words[1].size(), 73u);
}

struct IgnoreLineCase
{
    std::u16string line;
    bool kept;
    uint64_t id;
    std::u16string name;
};

class IgnoreLineTest : public ::testing::TestWithParam<IgnoreLineCase>
{
};

TEST_P(IgnoreLineTest, LineGivesItsEntry)
{
    const IgnoreLineCase& c = GetParam();
    const ChatIgnoreMap entries = ParseIgnoreLines(Utf16Le(c.line));
    if (!c.kept)
    {
        EXPECT_TRUE(entries.empty());
        return;
    }
    EXPECT_EQ(entries, (ChatIgnoreMap{{c.id, c.name}}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IgnoreLineTest,
    ::testing::Values(IgnoreLineCase{u"12, Bob\n", true, 12, u"Bob"},
                      IgnoreLineCase{u" 12 \t Bob Smith \r\n", true, 12, u"Bob Smith"},
                      IgnoreLineCase{u"4294967295, High\n", true, 4294967295u, u"High"},
                      IgnoreLineCase{u"18446744073709551615, Max\n", true, UINT64_MAX, u"Max"},
                      IgnoreLineCase{u"18446744073709551616, Over\n", false, 0, u""},
                      IgnoreLineCase{u"12,\n", false, 0, u""}, IgnoreLineCase{u", Bob\n", false, 0, u""},
                      IgnoreLineCase{u"abc, Bob\n", false, 0, u""},
                      IgnoreLineCase{u"12 Bob\n", false, 0, u""}));

TEST(ChatListFileTest, LaterLineWithTheSameIdReplacesTheName)
{
    EXPECT_EQ(ParseIgnoreLines(Utf16Le(u"5, A\n5, B\n")), (ChatIgnoreMap{{5, u"B"}}));
}

TEST(ChatListFileTest, FormatsAreUtf16LeWithLineFeeds)
{
    EXPECT_EQ(FormatIgnoreLines({{7, u"Bob"}}), Utf16Le(u"7, Bob\n"));
    EXPECT_EQ(FormatBadWordLines({u"a", u"b"}), Utf16Le(u"a\nb\n"));
}

TEST(ChatListFileTest, HandlerSavesAndReadsBackEveryList)
{
    ScopedTempFolder folder;
    FakeHandlerServices services;
    ChatPacketHandler saved;
    saved.RegisterHandlers(nullptr, folder.Path());
    saved.badWords = {u"darn", u"two words"};
    saved.ignoreList = {
        {1, u"One"}, {0x80000000u, u"High"}, {0xFFFFFFFFull, u"Top"}, {0x123456789ull, u"Wide"}};
    saved.confIgnoreList = {{42, u"Conf \u00e9"}};
    saved.SaveLists();

    ChatPacketHandler loaded;
    loaded.RegisterHandlers(nullptr, folder.Path());
    EXPECT_EQ(loaded.badWords, saved.badWords);
    EXPECT_EQ(loaded.ignoreList, saved.ignoreList);
    EXPECT_EQ(loaded.confIgnoreList, saved.confIgnoreList);
    EXPECT_EQ(loaded.GetBuiltinWords().size(), 8u);
}

TEST(ChatListFileTest, EachFileLoadsOnItsOwn)
{
    ScopedTempFolder folder;
    FakeHandlerServices services;
    // Only the last file exists: the others stay empty and the built-in words still load.
    ASSERT_TRUE(WriteChatListFile(folder / "channel_ignore.lst", FormatIgnoreLines({{9, u"Nine"}})));
    ChatPacketHandler handler;
    handler.RegisterHandlers(nullptr, folder.Path());
    EXPECT_TRUE(handler.ignoreList.empty());
    EXPECT_EQ(handler.confIgnoreList, (ChatIgnoreMap{{9, u"Nine"}}));
    EXPECT_EQ(handler.GetBuiltinWords().size(), 8u);
}

TEST(ChatListFileTest, ListThatIsAFifoOrAFolderIsRefusedAtOnceAndLogged)
{
    ScopedTempFolder folder;
    ScopedFifo fifo(folder / "badwords.lst");
    ASSERT_TRUE(fifo.IsMade());
    std::filesystem::create_directory(folder / "ignore.lst");
    for (const std::string& path : {fifo.Path(), folder / "ignore.lst"})
    {
        FileLogCapture log;
        std::string bytes = "kept";
        EXPECT_FALSE(ReadChatListFile(path, bytes)) << path;
        EXPECT_EQ(bytes, "kept");
        ASSERT_EQ(log.ErrorCount(), 1u) << path;
        EXPECT_NE(log.Texts()[0].find(path), std::string::npos);
    }
    EXPECT_FALSE(fifo.WatchdogFired());
}

TEST(ChatListFileTest, EachFileSavesOnItsOwn)
{
    ScopedTempFolder folder;
    FakeHandlerServices services;
    // "ignore.lst" cannot be created while a folder holds its name; the other two still are.
    std::filesystem::create_directory(folder / "ignore.lst");
    ChatPacketHandler handler;
    handler.RegisterHandlers(nullptr, folder.Path());
    handler.badWords = {u"darn"};
    handler.confIgnoreList = {{3, u"Three"}};
    handler.SaveLists();
    std::string bytes;
    ASSERT_TRUE(ReadChatListFile(folder / "channel_ignore.lst", bytes));
    EXPECT_EQ(bytes, FormatIgnoreLines({{3, u"Three"}}));
    ASSERT_TRUE(ReadChatListFile(folder / "badwords.lst", bytes));
    EXPECT_EQ(bytes, FormatBadWordLines({u"darn"}));
}

} // namespace
