// Chat text and the chat log: the log line and the SystemData.Text variables with TEXT_ARRIVED
// last, localized lines, the chat log's file switch and rights, the chat input box and the word
// splitters.
#include "InterfaceTestShell.h"

#include "core/events/BaseProcessorObj.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/HandlerInterface.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/TextLog.h"
#include "ui/definitions/TextDefs.h"
#include "ui/widgets/TextEditBox.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace InterfaceLifeTest
{
namespace
{
// What the seven fields held when TEXT_ARRIVED was heard.
struct SeenLine
{
    double sourceId = -1;
    std::u16string sourceName;
    double colour = -1;
    double channel = -1;
    bool alwaysShow = false;
    double textId = -1;
    std::u16string text;
};

class TextArrivedRecorder final : public BaseProcessorObj
{
public:
    explicit TextArrivedRecorder(LuaScriptHost& host) : m_host(host) {}
    void HandleEvent(Event&) override
    {
        SeenLine line;
        line.sourceId = Number("SystemData.TextSourceID");
        line.sourceName = WText("SystemData.SourceName");
        line.colour = Number("SystemData.TextColor");
        line.channel = Number("SystemData.TextChannelID");
        LuaVariablePath path;
        m_host.MakeVariablePath(0, path, "SystemData.TextAlwaysShow");
        m_host.ReadBoolean(path, line.alwaysShow);
        line.textId = Number("SystemData.TextID");
        line.text = WText("SystemData.Text");
        seen.push_back(line);
    }
    std::vector<SeenLine> seen;

private:
    double Number(const char* name)
    {
        LuaVariablePath path;
        double value = -1;
        m_host.MakeVariablePath(0, path, name);
        m_host.ReadNumber(path, value);
        return value;
    }
    std::u16string WText(const char* name)
    {
        LuaVariablePath path;
        std::u16string value;
        m_host.MakeVariablePath(0, path, name);
        m_host.ReadWString(path, value);
        return value;
    }
    LuaScriptHost& m_host;
};

class ChatText : public InterfaceLife
{
protected:
    void SetUp() override
    {
        InterfaceLife::SetUp();
        qm_interface::InitializeInterface();
        recorderOnBus = std::make_unique<TextArrivedRecorder>(Host());
        shell.bus.AddHandler(this, 0x30005, recorderOnBus.get());
        shell.bus.dispatched.clear();
    }
    CorvUi::TextLog& Chat() { return *CorvUi::CorvelInterface::Get()->FindTextLog("Chat"); }
    std::string ChatFile() const
    {
        std::ifstream in(shell.folder / "logs" / "chat.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<TextArrivedRecorder> recorderOnBus;
    // Windows keep their definitions: these live until the interface is shut down.
    std::vector<std::shared_ptr<CorvUi::WindowDef>> defs;
};

TEST_F(ChatText, AllFieldsHoldTheNewLineWhenTextArrivedIsRaisedOnceAndLast)
{
    qm_interface::AddChatText(u"Bob", u"hi", 0x1234, 7, 0x3B2, true, 1042);
    EXPECT_EQ(std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), 0x30005u), 1);
    ASSERT_EQ(recorderOnBus->seen.size(), 1u);
    const SeenLine& line = recorderOnBus->seen[0];
    EXPECT_EQ(line.sourceId, 0x1234);
    EXPECT_EQ(line.sourceName, u"Bob");
    EXPECT_EQ(line.colour, 0x3B2);
    EXPECT_EQ(line.channel, 7);
    EXPECT_TRUE(line.alwaysShow);
    EXPECT_EQ(line.textId, 1042);
    EXPECT_EQ(line.text, u"hi") << "the text alone, without the name";

    ASSERT_EQ(Chat().GetEntryCount(), 1u);
    EXPECT_EQ(Chat().GetEntry(0).text, u"[Bob]: hi");
    EXPECT_EQ(Chat().GetEntry(0).filter, 7);
    EXPECT_EQ(Chat().GetEntry(0).source, u"Bob");

    // A second line with other values: every field follows it before the event.
    qm_interface::AddChatText(u"", u"welcome", 0xFFFFFFFFu, 1, 0, false, 0);
    ASSERT_EQ(recorderOnBus->seen.size(), 2u);
    EXPECT_EQ(recorderOnBus->seen[1].sourceId, 4294967295.0);
    EXPECT_EQ(recorderOnBus->seen[1].sourceName, u"");
    EXPECT_FALSE(recorderOnBus->seen[1].alwaysShow);
    EXPECT_EQ(recorderOnBus->seen[1].text, u"welcome");
    EXPECT_EQ(Chat().GetEntry(1).text, u"welcome") << "no prefix without a sender";
}

TEST_F(ChatText, AnEmptyTextChangesNothing)
{
    qm_interface::AddChatText(u"Bob", u"hi", 1, 2, 3, false, 4);
    shell.bus.dispatched.clear();
    qm_interface::AddChatText(u"Eve", u"", 9, 9, 9, true, 9);
    EXPECT_TRUE(shell.bus.dispatched.empty());
    EXPECT_EQ(Chat().GetEntryCount(), 1u);
    LuaVariablePath path;
    std::u16string name;
    ASSERT_TRUE(Host().MakeVariablePath(0, path, "SystemData.SourceName"));
    Host().ReadWString(path, name);
    EXPECT_EQ(name, u"Bob");
}

TEST_F(ChatText, TheChatHandlersLinesReachTheLogThroughTheHandlerServices)
{
    IHandlerInterface& services = qm_interface::GetInterfaceHandlerServices();
    services.AddChatText(u"Ann", -1, 9, 0x21, false, u"to the party", 0);
    ASSERT_EQ(recorderOnBus->seen.size(), 1u);
    EXPECT_EQ(recorderOnBus->seen[0].sourceId, 4294967295.0) << "no source: all bits set";
    EXPECT_EQ(recorderOnBus->seen[0].channel, 9);
    EXPECT_EQ(Chat().GetEntry(0).text, u"[Ann]: to the party");
}

TEST_F(ChatText, ALocalizedLineHasItsBreakMarkersTurnedIntoLineBreaks)
{
    LanguageSettings* language = CreateLanguageSettings();
    auto table = std::make_shared<LocalizedStringTableAsset>();
    table->SetString(500123, u"one<br>two<br>three");
    language->SetTableLoader([table](uint32_t) { return table; });
    qm_interface::AddChatTextFromTid(500123, 1);
    DestroyLanguageSettings();

    ASSERT_EQ(recorderOnBus->seen.size(), 1u);
    EXPECT_EQ(recorderOnBus->seen[0].text, u"one\ntwo\nthree");
    EXPECT_EQ(recorderOnBus->seen[0].sourceId, 4294967295.0);
    EXPECT_EQ(recorderOnBus->seen[0].sourceName, u"");
    EXPECT_EQ(recorderOnBus->seen[0].colour, 0.0);
    EXPECT_EQ(recorderOnBus->seen[0].textId, 0.0);
    EXPECT_EQ(recorderOnBus->seen[0].channel, 1.0);
    EXPECT_EQ(Chat().GetEntry(0).text, u"one\ntwo\nthree");
}

TEST_F(ChatText, TheChatLogStartsWithoutFileAndWithItsChannels)
{
    EXPECT_EQ(Chat().GetEntryLimit(), CorvUi::TextLog::kNoLimit);
    EXPECT_FALSE(Chat().GetFileOutput());
    EXPECT_EQ(Chat().GetFileName(), "logs/chat.log");
    ASSERT_TRUE(Run("F = SystemData.ChatLogFilters; S, Y, GC, N12 = F.SYSTEM, F.YELL, F.GLOBAL_CHAT, F[12]"));
    EXPECT_EQ(Read("S", LuaData::kNumber).GetNumber(), 1.0);
    EXPECT_EQ(Read("Y", LuaData::kNumber).GetNumber(), 8.0);
    EXPECT_EQ(Read("GC", LuaData::kNumber).GetNumber(), 14.0);
    ASSERT_TRUE(Run("Count = 0 for _ in pairs(SystemData.ChatLogFilters) do Count = Count + 1 end"));
    EXPECT_EQ(Read("Count", LuaData::kNumber).GetNumber(), 13.0) << "no channel 12";
}

TEST_F(ChatText, ChatIsWrittenToTheFileOnlyWhileTheLogIsOnAndOnlyForTheUser)
{
    qm_interface::AddChatText(u"Bob", u"before", 1, 2, 0, false, 0);
    EXPECT_FALSE(std::filesystem::exists(shell.folder / "logs" / "chat.log"));

    qm_interface::SetChatLogEnabled(true);
    qm_interface::AddChatText(u"Bob", u"during", 1, 2, 0, false, 0);
    qm_interface::SetChatLogEnabled(false);
    qm_interface::AddChatText(u"Bob", u"after", 1, 2, 0, false, 0);

    const std::string file = ChatFile();
    EXPECT_EQ(file.find("before"), std::string::npos);
    EXPECT_EQ(file.find("after"), std::string::npos);
    const size_t line = file.find("] [Bob]: during\r\n");
    EXPECT_NE(line, std::string::npos) << file << ": the time stamp, then the text with no prefix";
    struct stat info = {};
    ASSERT_EQ(::stat((shell.folder / "logs" / "chat.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Chat().GetEntryCount(), 3u) << "the on-screen log keeps every line";
}

TEST_F(ChatText, AWindowOfTheChatInputsNameIsTheChatInputOnlyAsATextEditBox)
{
    EXPECT_EQ(qm_interface::FindChatInput(), nullptr);
    InterfaceTest::TestFactory factory;
    shell.factory = &factory;
    qm_interface::ShutdownInterface();
    qm_interface::InitializeInterface();
    factory.templates["Plain"] = [](const std::string& name) { return WindowTest::MakeDef(name); };
    ASSERT_NE(CorvUi::CorvelInterface::Get()->CreateWindowFromTemplate("ChatWindowContainerTextInput",
                                                                       "Plain", "", true),
              nullptr);
    EXPECT_EQ(qm_interface::FindChatInput(), nullptr) << "a plain window is no edit box";
    qm_interface::ShutdownInterface();
    shell.factory = nullptr;
}

TEST_F(ChatText, RecallingTheChatHistoryStartsChatEntryWithTheRecalledTextAndTheCaretAtItsEnd)
{
    qm_interface::RecallChatHistory(true); // no chat input box: nothing
    EXPECT_TRUE(shell.bus.dispatched.empty());

    auto def = std::make_shared<CorvUi::EditBoxDef>();
    def->name = "ChatWindowContainerTextInput";
    def->history.Set(4);
    defs.push_back(def);
    CorvUi::Window& root = *CorvUi::CorvelInterface::Get()->GetRootWindow();
    auto made = CorvUi::MakeWindow<CorvUi::TextEditBox>(
        *def, CorvUi::CorvelInterface::Get()->MakeCreationInfo(&root));
    CorvUi::TextEditBox& box = *made;
    root.AttachChild(std::move(made));
    ASSERT_EQ(qm_interface::FindChatInput(), &box);
    box.AddToHistory(u"first");
    box.AddToHistory(u"second");
    // A chat-entry handler that clears the box: the recalled text is put back after it.
    struct Clearer final : BaseProcessorObj
    {
        CorvUi::TextEditBox* box = nullptr;
        void HandleEvent(Event&) override { box->SetText(u""); }
    } clearer;
    clearer.box = &box;
    shell.bus.AddHandler(this, 0x1000D, &clearer);

    struct Step
    {
        bool older;
        const char16_t* text;
    };
    const Step steps[] = {{true, u"second"}, {true, u"first"}, {false, u"second"}, {false, u""}};
    size_t dispatched = 0;
    for (const Step& step : steps)
    {
        qm_interface::RecallChatHistory(step.older);
        EXPECT_EQ(box.GetText(), step.text);
        EXPECT_EQ(box.GetCaret(), box.GetText().size());
        EXPECT_EQ(std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), 0x1000Du),
                  ++dispatched);
    }
}

TEST_F(ChatText, SetWStringVariableBindsAndSetsThePath)
{
    ASSERT_TRUE(qm_interface::SetWStringVariable("WindowData.Chat.Last", u"h\u00e9llo"));
    std::u16string value;
    LuaVariablePath path;
    ASSERT_TRUE(Host().MakeVariablePath(0, path, "WindowData.Chat.Last"));
    ASSERT_TRUE(Host().ReadWString(path, value));
    EXPECT_EQ(value, u"h\u00e9llo");
}

struct SplitCase
{
    const char16_t* text;
    bool comma;
    size_t bufferSize;
    const char16_t* word;
    size_t next; // offset of the returned position
};

class WordSplitters : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(WordSplitters, CopyTheNextWordIntoTheCallersBufferAndStepPastIt)
{
    const SplitCase& c = GetParam();
    std::vector<char16_t> buffer(c.bufferSize + 1, u'#');
    const char16_t* next = c.comma ? qm_interface::GetNextCommaField(c.text, buffer.data(), c.bufferSize)
                                   : qm_interface::GetNextLowercaseWord(c.text, buffer.data(), c.bufferSize);
    EXPECT_EQ(std::u16string(buffer.data()), c.word);
    EXPECT_EQ(static_cast<size_t>(next - c.text), c.next);
    EXPECT_EQ(buffer[c.bufferSize], u'#') << "nothing written past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Cases, WordSplitters,
                         ::testing::Values(SplitCase{u"  Hello World", false, 64, u"hello", 8},
                                           SplitCase{u"Hello", false, 64, u"hello", 5},
                                           SplitCase{u"\u00c0BC d", false, 64, u"\u00c0bc", 4},
                                           SplitCase{u"Longword rest", false, 4, u"lon", 9},
                                           SplitCase{u"   ", false, 8, u"", 3},
                                           SplitCase{u"  a b, c", true, 64, u"a b", 6},
                                           SplitCase{u"Last Field", true, 64, u"Last Field", 10},
                                           SplitCase{u"abcdef,g", true, 3, u"ab", 7}));
} // namespace
} // namespace InterfaceLifeTest
