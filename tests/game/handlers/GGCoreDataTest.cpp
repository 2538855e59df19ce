// The script-drawn gumps' tables: publication into WindowData.GG_Core, and the three replies
// built from ReturnWindowData.GG_Core on the request events, byte by byte.
#include "game/handlers/GGCoreData.h"

#include "core/events/Event.h"
#include "game/handlers/GGCoreLayout.h"
#include "net/core/GameServerConnection.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

class GGCoreDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateGameServerConnection());
        InitializeGGCoreData(host);
        ASSERT_TRUE(host.OpenState());
    }
    void TearDown() override
    {
        ShutdownGGCoreData();
        DestroyGameServerConnection();
    }

    void Run(const std::string& script)
    {
        ASSERT_TRUE(host.RunString(script.c_str(), script.size(), "test"));
    }

    double Number(const char* name)
    {
        LuaVariablePath path;
        double value = -1.0;
        EXPECT_TRUE(host.MakeVariablePath(0, path, name));
        EXPECT_TRUE(host.ReadNumber(path, value)) << name;
        return value;
    }
    std::vector<double> Numbers(const char* name)
    {
        std::vector<double> values;
        ReadNumberTableByName(host, name, values);
        return values;
    }
    std::vector<std::u16string> Texts(const char* name)
    {
        std::vector<std::u16string> values;
        ReadWStringTableByName(host, name, values);
        return values;
    }

    Bytes TakeSent()
    {
        const Bytes sent = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        DestroyGameServerConnection();
        EXPECT_TRUE(CreateGameServerConnection());
        return sent;
    }

    void Raise(uint32_t id)
    {
        Event event(id);
        qm_generic_gump_system::GetGenericGumpEventProcessor().HandleEvent(event);
    }

    FakeHandlerServices services;
    LuaScriptHost host;
};

TEST_F(GGCoreDataTest, InitializationSubscribesTheProcessorToTheThreeRequests)
{
    EXPECT_EQ(services.subscribedEvents, (std::vector<uint32_t>{0x10017, 0x10018, 0x10019}));
    Run("assert(type(WindowData.GG_Core.buttonIdData) == 'table')\n"
        "assert(WindowData.GG_Core.GumpId == 0)\n"
        "assert(type(ReturnWindowData.GG_Core.CountEntries.Text) == 'table')\n"
        "assert(ReturnWindowData.GG_Core.TheCode == 0)\n");
}

TEST_F(GGCoreDataTest, PublicationWritesEveryKeyAndRaisesArrived)
{
    GGCoreLayout layout;
    layout.descriptionIds = {"1044000", "12abc", "x"};
    layout.localizedTexts = {u"loc"};
    layout.buttonIds = {11, -2};
    layout.tileArtIds = {3954};
    layout.gumpArtIds = {210, 211};
    layout.textHues = {33};
    layout.tooltipIds = {1011000};
    for (size_t list = 0; list < kPageListCount; ++list)
    {
        layout.pageIndexes[list] = {1, static_cast<int32_t>(list + 2)};
    }
    PublishGGCoreGump(686, layout, {u"first", u"second"}, 0x40000100);

    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30006}));
    EXPECT_EQ(Number("WindowData.GG_Core.GumpId"), 686.0);
    EXPECT_EQ(Number("WindowData.GG_Core.ObjectId"), static_cast<double>(0x40000100));
    EXPECT_EQ(Number("WindowData.GG_Core.descCount"), 3.0);
    EXPECT_EQ(Numbers("WindowData.GG_Core.desc"), (std::vector<double>{1044000, 12, 0}));
    EXPECT_EQ(Number("WindowData.GG_Core.stringDataCount"), 2.0);
    EXPECT_EQ(Texts("WindowData.GG_Core.stringData"), (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_EQ(Number("WindowData.GG_Core.localizedDataCount"), 1.0);
    EXPECT_EQ(Texts("WindowData.GG_Core.localizedData"), (std::vector<std::u16string>{u"loc"}));
    EXPECT_EQ(Number("WindowData.GG_Core.buttonIdDataCount"), 2.0);
    EXPECT_EQ(Numbers("WindowData.GG_Core.buttonIdData"), (std::vector<double>{11, -2}));
    EXPECT_EQ(Number("WindowData.GG_Core.gumppicNumDataCount"), 1.0);
    EXPECT_EQ(Numbers("WindowData.GG_Core.gumppicNumData"), (std::vector<double>{3954}));
    EXPECT_EQ(Numbers("WindowData.GG_Core.portImgData"), (std::vector<double>{210, 211}));
    EXPECT_EQ(Number("WindowData.GG_Core.textHueDataCount"), 1.0);
    EXPECT_EQ(Numbers("WindowData.GG_Core.textHueData"), (std::vector<double>{33}));
    EXPECT_EQ(Numbers("WindowData.GG_Core.toolTipData"), (std::vector<double>{1011000}));
    const char* pageKeys[] = {"descPageIndex", "stringPageIndex", "buttonPageIndex", "tilePageIndex",
                              "portPageIndex", "tokenPageIndex",  "huePageIndex",    "toolTipPageIndex"};
    for (size_t list = 0; list < kPageListCount; ++list)
    {
        SCOPED_TRACE(pageKeys[list]);
        EXPECT_EQ(Numbers((std::string("WindowData.GG_Core.") + pageKeys[list]).c_str()),
                  (std::vector<double>{1, static_cast<double>(list + 2)}));
    }
}

TEST_F(GGCoreDataTest, AVariableOfAnotherKindIsSkippedOnPublication)
{
    LuaScriptHost other;
    LuaVariablePath path;
    ASSERT_TRUE(other.MakeVariablePath(0, path, "WindowData.GG_Core.GumpId"));
    ASSERT_TRUE(other.RegisterString(path, 0, "kept"));
    InitializeGGCoreData(other);
    PublishGGCoreGump(89, GGCoreLayout{}, {}, 5);
    std::string text;
    EXPECT_TRUE(other.ReadString(path, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30006}));
}

TEST_F(GGCoreDataTest, AButtonWithNoSwitchesOrEntriesSendsBothCountsZeroAndResetsTheButton)
{
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.GumpId = 686 r.ObjectId = 1073742080 r.ButtonId = 3\n");
    Raise(0x10017);
    EXPECT_EQ(TakeSent(),
              (Bytes{0xB1, 0, 23, 0x40, 0, 1, 0, 0, 0, 0x02, 0xAE, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Number("ReturnWindowData.GG_Core.ButtonId"), 0.0);
}

TEST_F(GGCoreDataTest, SwitchesAndEntriesAreSentWithTheRealTextLengths)
{
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.GumpId = 89 r.ObjectId = 7 r.ButtonId = 1\n"
        "r.NumCountSelections = 2 r.CountSelections = {12.9, 13, 14}\n"
        "r.NumCountEntries = 1 r.CountEntries.Id = {65541} r.CountEntries.Length = {40}\n"
        "r.CountEntries.Text = {towstring('Hi')}\n");
    Raise(0x10017);
    EXPECT_EQ(TakeSent(), (Bytes{0xB1, 0, 39, 0, 0, 0, 7,  0, 0, 0, 89, 0, 0, 0, 1, 0, 0,   0, 2,  0,
                                 0,    0, 12, 0, 0, 0, 13, 0, 0, 0, 1,  0, 5, 0, 2, 0, 'H', 0, 'i'}));
    EXPECT_EQ(Number("ReturnWindowData.GG_Core.NumCountSelections"), 0.0);
    EXPECT_EQ(Number("ReturnWindowData.GG_Core.NumCountEntries"), 0.0);
}

TEST_F(GGCoreDataTest, CountsBeyondTheTablesAreHeldToWhatTheTablesHold)
{
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.GumpId = 89 r.ObjectId = 7 r.ButtonId = 1\n"
        "r.NumCountSelections = 1000000 r.CountSelections = {4}\n"
        "r.NumCountEntries = 5 r.CountEntries.Id = {1, 2} r.CountEntries.Text = {towstring('a')}\n");
    Raise(0x10017);
    EXPECT_EQ(TakeSent(), (Bytes{0xB1, 0, 33, 0, 0, 0, 7, 0, 0, 0, 89, 0, 0, 0, 1, 0,  0,
                                 0,    1, 0,  0, 0, 4, 0, 0, 0, 1, 0,  1, 0, 1, 0, 'a'}));
}

TEST_F(GGCoreDataTest, ScriptNumbersOutOfRangeBecomeZero)
{
    EXPECT_EQ(ScriptNumberToU32(3.9), 3u);
    EXPECT_EQ(ScriptNumberToU32(-1.0), 0xFFFFFFFFu);
    EXPECT_EQ(ScriptNumberToU32(4294967295.0), 0xFFFFFFFFu);
    EXPECT_EQ(ScriptNumberToU32(4294967296.0), 0u);
    EXPECT_EQ(ScriptNumberToU32(-2147483648.0), 0x80000000u);
    EXPECT_EQ(ScriptNumberToU32(-2147483649.0), 0u);
    EXPECT_EQ(ScriptNumberToU32(1e300), 0u);
    EXPECT_EQ(ScriptNumberToU32(std::nan("")), 0u);
}

TEST_F(GGCoreDataTest, ATextPromptIsCutTo299NarrowedCharacters)
{
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.ObjectId = 9 r.TextEntryID = 4 r.TheCode = 1\n"
        "r.TheTexts = {towstring(string.rep('\\197\\129', 400))}\n"); // U+0141: low byte 0x41
    Raise(0x10018);
    Bytes expected = {0x9A, 0x01, 0x3B, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 1};
    expected.insert(expected.end(), 299, 0x41);
    expected.push_back(0);
    EXPECT_EQ(TakeSent(), expected);
    EXPECT_EQ(Number("ReturnWindowData.GG_Core.TextEntryID"), 0.0);
}

TEST_F(GGCoreDataTest, ATextPromptEndsWhereANarrowedCharacterIsZero)
{
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.ObjectId = 9 r.TextEntryID = 4 r.TheCode = 1\n"
        "r.TheTexts = {towstring('ab\\196\\128cd')}\n"); // U+0100 narrows to 0
    Raise(0x10018);
    EXPECT_EQ(TakeSent(), (Bytes{0x9A, 0, 18, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 1, 'a', 'b', 0}));
}

TEST_F(GGCoreDataTest, AnEmptyAnswerSendsTypeZeroWhateverTheCode)
{
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.ObjectId = 9 r.TextEntryID = 4 r.TheCode = 5 r.TheTexts = {}\n");
    Raise(0x10018);
    EXPECT_EQ(TakeSent(), (Bytes{0x9A, 0, 16, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 0, 0}));

    const QMNetMessageSendPtr unicode = BuildGGCoreUnicodeTextReply(host, 9, "ENU");
    ASSERT_TRUE(unicode->FinalizeLength());
    const NetBufferPtr buffer = unicode->GetBuffer();
    EXPECT_EQ(Bytes(buffer->GetDataAt(0), buffer->GetDataAt(0) + buffer->GetSize()),
              (Bytes{0xC2, 0, 19, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 'E', 'N', 'U', 0}));
}

TEST_F(GGCoreDataTest, AUnicodeAnswerGoesLowByteFirstAndIsCutAt1000Units)
{
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.ObjectId = 9 r.TextEntryID = 4 r.TheCode = 2 r.TheTexts = {towstring('\\228\\184\\173a')}\n"); // U+4E2D 'a'
    QMNetMessageSendPtr reply = BuildGGCoreUnicodeTextReply(host, 9, "ENU");
    ASSERT_TRUE(reply->FinalizeLength());
    NetBufferPtr buffer = reply->GetBuffer();
    EXPECT_EQ(Bytes(buffer->GetDataAt(0), buffer->GetDataAt(0) + buffer->GetSize()),
              (Bytes{0xC2, 0,   27,  0,   0, 0,    9,    0,   0, 0, 4, 0, 0, 0,
                     2,    'E', 'N', 'U', 0, 0x2D, 0x4E, 'a', 0, 0, 0, 0, 0}));
    EXPECT_EQ(Number("ReturnWindowData.GG_Core.TextEntryID"), 0.0);

    Run("ReturnWindowData.GG_Core.TheTexts = {towstring(string.rep('b', 1200))}\n");
    reply = BuildGGCoreUnicodeTextReply(host, 9, "ENU");
    ASSERT_TRUE(reply->FinalizeLength());
    EXPECT_EQ(reply->GetBuffer()->GetSize(), 19u + 2000u + 4u);
}

TEST_F(GGCoreDataTest, TheUnicodeRequestSendsTheReplyWithTheCurrentLanguage)
{
    // No language settings exist here: the language field is four zero bytes.
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.ObjectId = 9 r.TextEntryID = 4 r.TheCode = 2 r.TheTexts = {towstring('ok')}\n");
    Raise(0x10019);
    EXPECT_EQ(TakeSent(), (Bytes{0xC2, 0, 27, 0, 0, 0,   9, 0,   0, 0, 4, 0, 0, 0,
                                 2,    0, 0,  0, 0, 'o', 0, 'k', 0, 0, 0, 0, 0}));
}

TEST_F(GGCoreDataTest, EventsOfOtherCategoriesOrNumbersAreIgnored)
{
    Run("local r = ReturnWindowData.GG_Core\n"
        "r.GumpId = 686 r.ObjectId = 1 r.ButtonId = 3 r.TextEntryID = 4 r.TheTexts = {towstring('x')}\n");
    for (const uint32_t id : {0x20017u, 0x30018u, 0x00019u, 0x10016u, 0x1001Au})
    {
        Raise(id);
    }
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(Number("ReturnWindowData.GG_Core.ButtonId"), 3.0);
}

} // namespace
