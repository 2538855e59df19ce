// The game's general script functions driven from scripts: argument checks, the chat line and its
// speech types, the text-entry reply, the settings functions, hues, dates, random numbers, text
// files, web links, the ignore lists and the registration list.
#include "InterfaceTestShell.h"

#include "files/assets/LocalizedStringTableAsset.h"
#include "files/fs/FileSystem.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/systems/PartyList.h"
#include "game_ui/actions/ChatLineChannels.h"
#include "game_ui/interface/GeneralLuaFunctions.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/interface/SpeechInput.h"
#include "game_ui/interface/WebLinks.h"
#include "net/core/GameServerConnection.h"
#include "tests/support/ScriptApiHostCheck.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "world/objects/QMEquipmentManager.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace InterfaceLifeTest
{
namespace
{
// The chat line's parser with the speech actions recorded instead of sent.
class RecordingSpeechActions final : public qm_actions::ChatLineSpeech
{
public:
    void RunSpeechAction(int32_t type, const std::u16string& text) override
    {
        spoken.emplace_back(type, text);
    }
    std::vector<std::pair<int32_t, std::u16string>> spoken;
};

class GeneralFunctions : public InterfaceLife
{
protected:
    void SetUp() override
    {
        InterfaceLife::SetUp();
        ASSERT_TRUE(CreateGameServerConnection());
        qm_actions::ResetChatLineState();
        qm_interface::InitializeInterface();
    }
    void TearDown() override
    {
        ServiceSlot<qm_interface::IInterfaceSpeech>::Install(nullptr);
        qm_actions::ResetChatLineState();
        qm_interface::SetWebLinkOpener({});
        InterfaceLife::TearDown();
        DestroyGameServerConnection();
    }
    std::string RunProtected(const std::string& code)
    {
        const std::string wrapped = "local ok, message = pcall(function() " + code +
                                    " end) LastError = ok and '' or tostring(message)";
        EXPECT_TRUE(Run(wrapped.c_str()));
        return std::string(Read("LastError", LuaData::kString).GetString());
    }
    double Number(const char* name) { return Read(name, LuaData::kNumber).GetNumber(); }
    std::string Text(const std::string& expression)
    {
        EXPECT_EQ(RunProtected("TestText = tostring(" + expression + ")"), "");
        return std::string(Read("TestText", LuaData::kString).GetString());
    }
    Bytes Sent() const { return ContainerBytes(GetGameServerConnection()->GetSendQueue()); }
};

struct GeneralBadCall
{
    const char* code;
    const char* function;
};

class GeneralFunctionArguments : public GeneralFunctions, public ::testing::WithParamInterface<GeneralBadCall>
{
};

TEST_P(GeneralFunctionArguments, AMissingExtraOrMistypedArgumentRaisesTheErrorAndDoesNothing)
{
    RecordingSpeechActions speech;
    ScopedService<qm_interface::IInterfaceSpeech> installedSpeech(&speech);
    const std::string error = RunProtected(GetParam().code);
    EXPECT_NE(error.find(std::string("Invalid Parameters to:  ") + GetParam().function), std::string::npos)
        << GetParam().code << ": " << error;
    EXPECT_TRUE(Sent().empty()) << GetParam().code;
    EXPECT_TRUE(speech.spoken.empty()) << GetParam().code;
    EXPECT_TRUE(shell.viewport.empty()) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, GeneralFunctionArguments,
    ::testing::Values(
        GeneralBadCall{"SendChat(towstring('hi'))", "SendChat"}, GeneralBadCall{"SendChat(1, 2)", "SendChat"},
        GeneralBadCall{"SendTextEntry(1, 2, towstring('x'))", "SendTextEntry"},
        GeneralBadCall{"SendTextEntry(1, 2, 3, 4)", "SendTextEntry"},
        GeneralBadCall{"GetRandomNumber()", "GetRandomNumber"},
        GeneralBadCall{"GetRandomNumber(4, 5)", "GetRandomNumber"},
        GeneralBadCall{"IsMobile('seven')", "IsMobile"}, GeneralBadCall{"IsValidObject()", "IsValidObject"},
        GeneralBadCall{"AttachWindowToWorldObject(5)", "AttachWindowToWorldObject"},
        GeneralBadCall{"DetachWindowFromWorldObject('Frame', 5)", "DetachWindowFromWorldObject"},
        GeneralBadCall{"HueRGBAValue(1, 2)", "HueRGBAValue"},
        GeneralBadCall{"GetHueFromRGB(1, 2)", "GetHueFromRGB"},
        GeneralBadCall{"UpdateViewport(0, 0, 1)", "UpdateViewport"},
        GeneralBadCall{"OpenWebBrowser()", "OpenWebBrowser"},
        GeneralBadCall{"LoadTextFile('Data/a.txt', 'Data/b.txt')", "LoadTextFile"},
        GeneralBadCall{"QMBuildTableFromCSV('Data/a.csv')", "QMBuildTableFromCSV"},
        GeneralBadCall{"QMUnloadCSVTable()", "QMUnloadCSVTable"},
        GeneralBadCall{"RequestContextMenu('x')", "RequestContextMenu"},
        GeneralBadCall{"DeleteFromIgnoreList(3)", "DeleteFromIgnoreList"},
        GeneralBadCall{"PrintWStringToChatWindow('plain', 1)", "PrintWStringToChatWindow"}));

TEST_F(GeneralFunctions, TheRegisteredNamesAreTheReferenceList)
{
    LuaScriptHost host;
    qm_interface::RegisterInterfaceLuaFunctions(host);
    const NameDifferences differences = CompareHostWithScriptApi(host, {"game-interface"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
    EXPECT_TRUE(differences.duplicated.empty());
    // The general functions run in the interface's own host.
    EXPECT_EQ(Text("type(SendChat)"), "function");
    EXPECT_EQ(Text("type(QMBuildTableFromCSV)"), "function");
}

TEST_F(GeneralFunctions, TheTextEntryReplyCarriesItsValuesSwappedAndTheTextLowByteFirst)
{
    // Deeper extra arguments are ignored; 2.9 and -0.5 are truncated toward zero.
    ASSERT_EQ(RunProtected("SendTextEntry('ignored', 2.9, -0.5, 7.9, towstring('Hi'))"), "");
    EXPECT_EQ(Sent(), (Bytes{0xC2, 0, 27, 0, 0, 0,   0, 0,   0, 0, 2, 0, 0, 0,
                             7,    0, 0,  0, 0, 'H', 0, 'i', 0, 0, 0, 0, 0}));
    GetGameServerConnection()->GetSendQueue().Clear();

    ASSERT_EQ(RunProtected("SendTextEntry(1, 2, 3, towstring(''))"), "");
    EXPECT_EQ(Sent(), (Bytes{0xC2, 0, 19, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0}))
        << "an empty text has no terminator";
}

struct GeneralChatCase
{
    const char16_t* channel;
    const char16_t* text;
    int32_t type;
    const char16_t* sent;
};

TEST_F(GeneralFunctions, TheChatLineTakesItsSpeechTypeFromItsPrefixOrTheChannel)
{
    RecordingSpeechActions speech;
    qm_actions::GetChatLineState().tellTarget = u"Bob";
    qm_actions::SetReplyTarget(u"Ann");
    ScopedService<qm_interface::IInterfaceSpeech> installedSpeech(&speech);
    const GeneralChatCase cases[] = {
        {u"", u"!loud", 55, u"loud"},
        {u"", u"'far", 118, u"far"},
        {u"", u",conf", 70, u"conf"},
        {u"", u":waves", 53, u"waves"},
        {u"", u";psst", 54, u"psst"},
        {u"", u"[gm", 60, u"gm"},
        {u"", u"\\guild", 67, u"guild"},
        {u"", u"|ally", 68, u"ally"},
        {u"", u"plain", 52, u"plain"},
        {u"", u"`bow", 52, u"`bow"}, // the gesture mark is no prefix
        {u"!", u"from channel", 55, u"from channel"},
        {u"", u"/yell hello there", 55, u"hello there"},
        {u"", u"plain again", 55, u"plain again"}, // the "/" command is remembered
        {u"", u"!once", 55, u"once"},
        {u"", u";quiet", 54, u"quiet"},
        {u"", u"still yelling", 55, u"still yelling"}, // a one-character prefix is not remembered
        {u"", u"/t hi", 57, u"\"Bob\" hi"},
        {u"", u"/r yo", 57, u"\"Ann\" yo"},
        {u"/s", u"said", 52, u"said"},
    };
    for (const GeneralChatCase& entry : cases)
    {
        speech.spoken.clear();
        LuaScriptHost& host = Host();
        LuaVariablePath channel;
        LuaVariablePath text;
        ASSERT_TRUE(host.MakeVariablePath(0, channel, "ChatChannel"));
        ASSERT_TRUE(host.MakeVariablePath(0, text, "ChatText"));
        host.RegisterWString(channel, 0, u"");
        host.RegisterWString(text, 0, u"");
        host.SetWString(channel, entry.channel);
        host.SetWString(text, entry.text);
        ASSERT_EQ(RunProtected("SendChat(ChatChannel, ChatText)"), "");
        ASSERT_EQ(speech.spoken.size(), 1u);
        EXPECT_EQ(speech.spoken[0].first, entry.type);
        EXPECT_EQ(speech.spoken[0].second, std::u16string(entry.sent));
    }
}

TEST_F(GeneralFunctions, ThePartyCommandsOfTheChatLineAreCarriedOutNotSpoken)
{
    RecordingSpeechActions speech;
    ScopedService<qm_interface::IInterfaceSpeech> installedSpeech(&speech);
    PartyList* party = CreatePartyList();
    party->SetInvitePending(1);
    ASSERT_EQ(RunProtected("SendChat(towstring(''), towstring('/accept'))"), "");
    EXPECT_TRUE(speech.spoken.empty());
    EXPECT_EQ(party->GetInvitePending(), 0);
    DestroyPartyList();
}

TEST_F(GeneralFunctions, TheChatLineGoesOutAsThePlainSpeechRequestOfItsType)
{
    ASSERT_EQ(RunProtected("SendChat(towstring(''), towstring('!Hi'))"), "");
    const Bytes sent = Sent();
    ASSERT_EQ(sent.size(), 20u);
    // A yell: mode 9, the default speech hue 52 and font 3.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 8), (Bytes{0xAD, 0, 20, 9, 0, 52, 0, 3}));
    EXPECT_EQ(Bytes(sent.begin() + 12, sent.end()), (Bytes{0, 'H', 0, 'i', 0, 0, 0, 0}));
}

TEST_F(GeneralFunctions, SettingsFunctionsReachTheShellAndTheChatLists)
{
    const std::filesystem::path userFolder = shell.folder / "chatlists";
    std::filesystem::create_directories(userFolder);
    ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Create();
    chat->RegisterHandlers(nullptr, userFolder);
    chat->ignoreList = {{7, u"Pest"}, {9, u"Noise"}};
    chat->confIgnoreList = {{7, u"Pest"}};

    shell.settingsChanged = true;
    ASSERT_EQ(RunProtected("Changed = UserSettingsChanged()"), "");
    EXPECT_EQ(Text("Changed"), "true");
    EXPECT_TRUE(std::filesystem::exists(userFolder / "ignore.lst"));
    shell.settingsChanged = false;
    EXPECT_EQ(Text("UserSettingsChanged()"), "false");

    ASSERT_EQ(RunProtected("ResetLegacyKeyBinding() ResetMMOKeyBinding()"), "");
    EXPECT_EQ(LogOf({"ResetDefaultKeyBindings legacy", "ResetDefaultKeyBindings mmo"}),
              (std::vector<std::string>{"ResetDefaultKeyBindings legacy", "ResetDefaultKeyBindings mmo"}));

    ASSERT_EQ(RunProtected("DeleteFromIgnoreList(7.9, 0)"), "");
    EXPECT_EQ(chat->ignoreList.count(7), 0u);
    EXPECT_EQ(chat->confIgnoreList.count(7), 1u);
    ASSERT_EQ(RunProtected("DeleteFromIgnoreList(7, 2)"), "") << "another list changes nothing";
    EXPECT_EQ(chat->confIgnoreList.count(7), 1u);
    ASSERT_EQ(RunProtected("DeleteFromIgnoreList(7, 1)"), "");
    EXPECT_TRUE(chat->confIgnoreList.empty());
    EXPECT_EQ(chat->ignoreList.size(), 1u);
    HandlerInstance<ChatPacketHandler>::Destroy();
}

TEST_F(GeneralFunctions, TheViewportIsStoredAsFourFloats)
{
    ASSERT_EQ(RunProtected("UpdateViewport(0.1, 0.2, 0.5, 0.75)"), "");
    EXPECT_EQ(shell.viewport, (std::vector<float>{0.1f, 0.2f, 0.5f, 0.75f}));
}

TEST_F(GeneralFunctions, TheDateAndTimeCountMonthsFromZero)
{
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "UTC", 1);
    tzset();
    shell.wallSeconds = 1704164645u; // 2 January 2024, 03:04:05 UTC
    ASSERT_EQ(RunProtected("S, Y, Mo, D, H, Mi, Se = GetCurrentDateTime()"), "");
    EXPECT_EQ((std::vector<double>{Number("S"), Number("Y"), Number("Mo"), Number("D"), Number("H"),
                                   Number("Mi"), Number("Se")}),
              (std::vector<double>{1704164645.0, 124, 0, 2, 3, 4, 5}));
    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(GeneralFunctions, RandomNumbersStayBelowNAndNothingDividesByZero)
{
    qm_interface::SeedInterfaceRandom(12345);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(RunProtected("R = GetRandomNumber(6.9)"), "");
        const double r = Number("R");
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 6.0);
    }
    for (const char* call : {"R = GetRandomNumber(0)", "R = GetRandomNumber(-3)", "R = GetRandomNumber(0.5)"})
    {
        ASSERT_EQ(RunProtected(call), "") << call;
        EXPECT_EQ(Number("R"), 0.0) << call;
    }
    // The same seed gives the same numbers; every value of the 15-bit range can come out.
    qm_interface::SeedInterfaceRandom(99);
    const int32_t first = qm_interface::InterfaceRandomBelow(32768);
    qm_interface::SeedInterfaceRandom(99);
    EXPECT_EQ(qm_interface::InterfaceRandomBelow(32768), first);
    int32_t highest = 0;
    for (int i = 0; i < 5000; ++i)
        highest = std::max(highest, qm_interface::InterfaceRandomBelow(1 << 20));
    EXPECT_LE(highest, 32767);
    EXPECT_GT(highest, 30000);
}

TEST_F(GeneralFunctions, HueZeroIsWhiteAndAnUnknownHueIsTransparentBlack)
{
    ASSERT_EQ(RunProtected("R, G, B, A = HueRGBAValue(0)"), "");
    EXPECT_EQ((std::vector<double>{Number("R"), Number("G"), Number("B"), Number("A")}),
              (std::vector<double>{255, 255, 255, 255}));
    ASSERT_EQ(RunProtected("R, G, B, A = HueRGBAValue(999)"), "");
    EXPECT_EQ((std::vector<double>{Number("R"), Number("G"), Number("B"), Number("A")}),
              (std::vector<double>{0, 0, 0, 0}));
    ASSERT_EQ(RunProtected("H = GetHueFromRGB(255, 255, 255)"), "");
    EXPECT_EQ(Number("H"), 0.0) << "no hue table holds a colour";
}

TEST_F(GeneralFunctions, TextFilesAreReadFromTheDataFoldersOnlyAndWidenedByteByByte)
{
    const std::filesystem::path root = shell.folder / "root";
    std::filesystem::create_directories(root / "Data" / "Interface");
    std::ofstream(root / "Data" / "Interface" / "notes.txt", std::ios::binary) << "A\xC3\xA9z";
    std::filesystem::create_directories(root / "logs");
    std::ofstream(root / "logs" / "secret.txt", std::ios::binary) << "secret";
    FileSystem::SetRootPath((root.string() + "/").c_str());

    ASSERT_EQ(RunProtected("Loaded = LoadTextFile('Data/Interface/notes.txt')"), "");
    EXPECT_EQ(Text("Loaded == towstring('A') .. wstring.char(0xC3, 0xA9) .. towstring('z')"), "true");
    std::u16string loaded;
    ASSERT_TRUE(qm_interface::LoadInterfaceTextFile("data\\interface\\NOTES.txt", loaded));
    EXPECT_EQ(loaded, (std::u16string{u'A', 0xC3, 0xA9, u'z'}));

    for (const char* name : {"logs/secret.txt", "Data/../logs/secret.txt", "/etc/hostname", "C:/x.txt",
                             "Data/missing.txt", "Data"})
    {
        const std::string code = std::string("Count = select('#', LoadTextFile('") + name + "'))";
        ASSERT_EQ(RunProtected(code), "") << name;
        EXPECT_EQ(Number("Count"), 0.0) << name;
    }
    FileSystem::SetRootPath("");
}

TEST_F(GeneralFunctions, ATextFileReachedThroughALinkOutOfTheFoldersIsRefusedAndAnsweredAsMissing)
{
    const std::filesystem::path root = shell.folder / "root";
    const std::filesystem::path outside = shell.folder / "outside";
    std::filesystem::create_directories(root / "UserInterface");
    std::filesystem::create_directories(root / "Data" / "Interface");
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "secret.txt", std::ios::binary) << "secret";
    std::filesystem::create_symlink(outside / "secret.txt", root / "UserInterface" / "notes.txt");
    std::filesystem::create_directory_symlink(outside, root / "Data" / "Interface" / "Linked");
    FileSystem::SetRootPath((root.string() + "/").c_str());
    for (const char* name :
         {"UserInterface/notes.txt", "Data/Interface/Linked/secret.txt", "logs/secret.txt"})
    {
        const std::string code = std::string("Count = select('#', LoadTextFile('") + name + "'))";
        ASSERT_EQ(RunProtected(code), "") << name;
        EXPECT_EQ(Number("Count"), 0.0) << name;
        bool refused = false;
        const std::string expected = std::string("Error in function call 'LoadTextFile': ") + name +
                                     " is outside the interface's folders";
        CorvUi::TextLog& log = CorvUi::CorvelInterface::Get()->GetUiLog();
        for (size_t i = 0; i < log.GetEntryCount(); ++i)
        {
            std::string narrow;
            for (const char16_t c : log.GetEntry(i).text)
                narrow.push_back(static_cast<char>(c));
            refused = refused || narrow == expected;
        }
        EXPECT_TRUE(refused) << name;
    }
    FileSystem::SetRootPath("");
}

TEST(WebLinks, OnlyAnAllowedHostFollowedByASlashOrNothingOpens)
{
    const std::vector<std::string> hosts = {"help.example.org", "shop.example.net"};
    struct Case
    {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://help.example.org/guide?page=1", true},
        {"http://help.example.org/", true},
        {"https://help.example.org", true},
        {"https://shop.example.net/cart", true},
        {"https://help.example.org:8080/guide", false},
        {"https://help.example.org.evil.test/", false},
        {"https://help.example.orgx", false},
        {"HTTPS://help.example.org/", false},
        {"ftp://help.example.org/", false},
        {"https://other.example.org/", false},
        {"", false},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(qm_interface::IsAllowedUrl(entry.url, hosts), entry.allowed) << entry.url;
    EXPECT_FALSE(qm_interface::IsAllowedUrl("https://help.example.org/", {}));
    EXPECT_EQ(qm_interface::SplitWebHostList(" help.example.org,shop.example.net  ,,x.test\t"),
              (std::vector<std::string>{"help.example.org", "shop.example.net", "x.test"}));
    EXPECT_TRUE(qm_interface::SplitWebHostList("").empty());
}

TEST_F(GeneralFunctions, OpenWebBrowserHandsOnlyAllowedLinksToTheOpener)
{
    std::vector<std::string> opened;
    qm_interface::SetWebLinkOpener(
        [&](const std::string& url)
        {
            opened.push_back(url);
            return true;
        });
    ASSERT_EQ(RunProtected("OpenWebBrowser('https://help.example.org/guide')"), "");
    EXPECT_TRUE(opened.empty()) << "the allow list is empty by default";
    shell.webHosts = {"help.example.org"};
    for (const char* url :
         {"https://help.example.org/guide", "https://help.example.org:81/", "http://help.example.org"})
        ASSERT_EQ(RunProtected(std::string("OpenWebBrowser('") + url + "')"), "");
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://help.example.org/guide", "http://help.example.org"}));
}

TEST_F(GeneralFunctions, AContextMenuRequestIsLoggedAndSent)
{
    ASSERT_EQ(RunProtected("RequestContextMenu(4660.7)"), "");
    EXPECT_EQ(shell.infoLines, (std::vector<std::string>{
                                   "LuaRequestContextMenu: asking for context menu for object id= 4660\n"}));
    EXPECT_EQ(Sent(), (Bytes{0xBF, 0, 9, 0, 0x13, 0, 0, 0x12, 0x34}));
    EXPECT_EQ(Text("WindowData.ContextMenu.objectId"), "4660");
}

TEST_F(GeneralFunctions, QueriesWithoutWorldObjectsAnswerFalse)
{
    EXPECT_EQ(Text("IsInternalBuild()"), "false");
    EXPECT_EQ(Text("IsMobile(5)"), "false");
    EXPECT_EQ(Text("IsValidObject(5)"), "false");
    EXPECT_EQ(Text("DoesPlayerHaveItem(5)"), "false");
    EXPECT_EQ(Text("IsPartyRequestPending()"), "false");
    EXPECT_EQ(Text("DoesWindowNameExist('Root')"), "true");
    EXPECT_EQ(Text("DoesWindowNameExist('NoSuchWindow')"), "false");
    EXPECT_EQ(Text("GetPaperdollObject(5, 1.5)"), "0");
    const std::string error = RunProtected("QMGetTextureSize('NoSuchTexture')");
    EXPECT_NE(error.find("Error in function call 'QMGetTextureSize': texture NoSuchTexture does not exist"),
              std::string::npos)
        << error;
}
TEST_F(GeneralFunctions, PrintWStringToChatWindowWritesALineWithoutASender)
{
    ASSERT_EQ(RunProtected("PrintWStringToChatWindow(towstring('Hello there'), 6.8)"), "");
    EXPECT_EQ(Text("SystemData.Text == towstring('Hello there')"), "true");
    EXPECT_EQ(Text("SystemData.TextChannelID"), "6");
    EXPECT_EQ(Text("SystemData.TextSourceID"), "4294967295");
    EXPECT_EQ(Text("SystemData.TextColor"), "0");
    EXPECT_EQ(Text("SystemData.TextID"), "0");
}

// Localized texts of a small table for the tests that print them.
class LocalizedGeneralFunctions : public GeneralFunctions
{
protected:
    void SetUp() override
    {
        GeneralFunctions::SetUp();
        LanguageSettings* language = CreateLanguageSettings();
        auto table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(3000222, u"No invitation");
        table->SetString(3000238, u"Nothing to decline");
        table->SetString(500100, u"Ship ahoy");
        language->SetTableLoader([table](uint32_t) { return table; });
    }
    void TearDown() override
    {
        DestroyLanguageSettings();
        GeneralFunctions::TearDown();
    }
};

TEST_F(LocalizedGeneralFunctions, PartyAnswersClearThePendingInvitationOrSayThereIsNone)
{
    ASSERT_EQ(GetPartyList(), nullptr);
    ASSERT_EQ(RunProtected("AcceptPartyInvite()"), "");
    EXPECT_EQ(Text("SystemData.Text == towstring('No invitation')"), "true");
    EXPECT_EQ(Text("SystemData.TextChannelID"), "9");
    ASSERT_EQ(RunProtected("DeclinePartyInvite()"), "");
    EXPECT_EQ(Text("SystemData.Text == towstring('Nothing to decline')"), "true");

    PartyList* party = CreatePartyList();
    party->SetInvitePending(1);
    EXPECT_EQ(Text("IsPartyRequestPending()"), "true");
    ASSERT_EQ(RunProtected("AcceptPartyInvite()"), "");
    EXPECT_EQ(Text("IsPartyRequestPending()"), "false");
    party->SetInvitePending(1);
    ASSERT_EQ(RunProtected("DeclinePartyInvite()"), "");
    EXPECT_EQ(Text("IsPartyRequestPending()"), "false");
    DestroyPartyList();
}

TEST_F(LocalizedGeneralFunctions, LocalizedStringsByTextId)
{
    EXPECT_EQ(Text("GetStringFromTid(500100.9) == towstring('Ship ahoy')"), "true");
    EXPECT_EQ(Text("GetStringUpppercaseFromTid(500100) == towstring('SHIP AHOY')"), "true");
    ASSERT_EQ(RunProtected("PrintTidToChatWindow(500100, 3)"), "");
    EXPECT_EQ(Text("SystemData.Text == towstring('Ship ahoy')"), "true");
    EXPECT_EQ(Text("SystemData.TextChannelID"), "3");
}

TEST_F(GeneralFunctions, ObjectQueriesAndClosePaperdollFollowTheWorldObjects)
{
    ScopedPlayerMovementWorld world;
    const uint32_t player = ScopedPlayerMovementWorld::kPlayerSerial;
    const std::string id = std::to_string(player);
    EXPECT_EQ(Text("IsValidObject(" + id + ".6)"), "true");
    EXPECT_EQ(Text("IsMobile(" + id + ")"), "true");
    EXPECT_EQ(Text("IsValidObject(" + id + " + 1)"), "false");
    EXPECT_EQ(Text("IsMobile(" + id + " + 1)"), "false");

    EXPECT_EQ(Text("DoesPlayerHaveItem(1073741840)"), "false");
    ASSERT_NE(GetEquipmentManager(), nullptr);
    world.scope.world.services.AddDefinition(0x1F00);
    GetEquipmentManager()->EquipItem(0x40000010, 0x1F00, 0, 5, player);
    EXPECT_EQ(Text("DoesPlayerHaveItem(1073741840)"), "true") << "worn by the player";
    EXPECT_EQ(Text("DoesPlayerHaveItem(1073741841)"), "false");

    qm_interface::OpenPaperdollWindow(player, "Ann", 0x02);
    ASSERT_TRUE(qm_interface::IsPaperdollOpen(player));
    ASSERT_EQ(RunProtected("ClosePaperdoll(" + id + ")"), "");
    EXPECT_FALSE(qm_interface::IsPaperdollOpen(player));
}
TEST_F(GeneralFunctions, TextureSizesComeFromTheInterfaceTextures)
{
    struct OneTexture final : qm_interface::IInterfaceTextureSizes
    {
        bool GetTextureSize(const std::string& name, uint32_t& width, uint32_t& height) override
        {
            if (name != "Parchment")
                return false;
            width = 256;
            height = 128;
            return true;
        }
    } parchment;
    ScopedService<qm_interface::IInterfaceTextureSizes> installed(&parchment);
    ASSERT_EQ(RunProtected("W, H = QMGetTextureSize('Parchment')"), "");
    EXPECT_EQ(Number("W"), 256.0);
    EXPECT_EQ(Number("H"), 128.0);
    const std::string error = RunProtected("QMGetTextureSize('parchment')");
    EXPECT_NE(error.find("texture parchment does not exist"), std::string::npos) << error;
}

TEST_F(GeneralFunctions, ASingleClickWithoutATargetCursorMakesTheCurrentTarget)
{
    recorder.Reset();
    ASSERT_EQ(RunProtected("HandleSingleLeftClkTarget(4096)"), "");
    EXPECT_EQ(recorder.Count("SetCurrentTarget"), 1);
}
TEST_F(GeneralFunctions, IsShiftDownFollowsTheKeyboard)
{
    qm_interface::ResetInputState();
    const auto shift = [](bool pressed)
    {
        qm_interface::InterfaceRawInput input;
        input.deviceId = 1;
        input.code = 0x2A; // left Shift
        input.pressed = pressed;
        input.isButton = true;
        qm_interface::OnRawDeviceData(input);
    };
    EXPECT_EQ(Text("IsShiftDown()"), "false");
    shift(true);
    EXPECT_EQ(Text("IsShiftDown()"), "true");
    shift(false);
    EXPECT_EQ(Text("IsShiftDown()"), "false");
    qm_interface::ResetInputState();
}
} // namespace
} // namespace InterfaceLifeTest
