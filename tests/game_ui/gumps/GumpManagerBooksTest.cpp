// The gump manager's books, hue picker, character profiles and the player's face type: what the
// server's messages publish and open, and the bytes of what the scripts send back.
#include "GumpManagerTestSupport.h"

#include "game_ui/gumps/GenericGumpServices.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/minimodels/CMiniModelType.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectComponentEquipment.h"

namespace GumpManagerTest
{
namespace
{
constexpr uint32_t kBookId = 0x40000700;
constexpr uint32_t kPlayerId = 0x00000701;
constexpr uint32_t kFaceId = 0x40000702;

class Books : public GumpManagerFixture
{
protected:
    std::vector<std::u16string> Pages()
    {
        const LuaData pages = Read("WindowData.Book.Pages", LuaData::kWStringTable);
        return pages.GetWStringTable() != nullptr ? *pages.GetWStringTable() : std::vector<std::u16string>{};
    }
    std::vector<double> PageNumbers()
    {
        const LuaData numbers = Read("WindowData.Book.PageNums", LuaData::kNumberTable);
        return numbers.GetNumberTable() != nullptr ? *numbers.GetNumberTable() : std::vector<double>{};
    }
    std::u16string WideText(const char* name)
    {
        return std::u16string(Read(name, LuaData::kWString).GetWString());
    }
    void OpenBook(uint32_t id = kBookId)
    {
        Deliver(BuildBookHeaderMessage(id, 1, 1, 4, "Tides", "Mira"));
        ASSERT_TRUE(IsShowing("Book" + std::to_string(static_cast<int32_t>(id))));
    }
};

TEST_F(Books, AHeaderWritesTheBookAndOpensItsWindow)
{
    const struct
    {
        uint32_t id;
        uint8_t flag1;
        uint8_t flag2;
        bool canEdit;
    } cases[] = {{kBookId, 1, 0, false},
                 {kBookId + 1, 1, 1, true},
                 {kBookId + 2, 0, 1, false},
                 {kBookId + 3, 2, 7, true}};
    for (const auto& c : cases)
    {
        Deliver(BuildBookHeaderMessage(c.id, c.flag1, c.flag2, 12, "Sea Lore", "Ansel Brook"));
        EXPECT_TRUE(IsShowing("Book" + std::to_string(c.id))) << c.id;
        EXPECT_EQ(Number("WindowData.Book.ObjectId"), c.id);
        EXPECT_EQ(Boolean("WindowData.Book.CanEdit"), c.canEdit) << c.id;
        EXPECT_EQ(LuaType("WindowData.Book.CanEdit"), "boolean");
        EXPECT_EQ(Number("WindowData.Book.NumPages"), 12.0);
        EXPECT_EQ(WideText("WindowData.Book.Title"), u"Sea Lore");
        EXPECT_EQ(WideText("WindowData.Book.Author"), u"Ansel Brook");
    }
}

TEST_F(Books, TextsAreDecodedAndCutAt255Characters)
{
    Deliver(BuildBookHeaderMessage(kBookId, 1, 1, 1, "Caf\xC3\xA9 \xE2\x82\xAC", std::string(300, 'q')));
    EXPECT_EQ(WideText("WindowData.Book.Title"), u"Caf\u00E9 \u20AC");
    EXPECT_EQ(WideText("WindowData.Book.Author"), std::u16string(255, u'q'));
}

TEST_F(Books, AHeaderForAnOpenBookIsIgnored)
{
    OpenBook();
    Deliver(BuildBookHeaderMessage(kBookId, 0, 0, 9, "Other", "Someone"));
    EXPECT_EQ(WideText("WindowData.Book.Title"), u"Tides");
    EXPECT_TRUE(Boolean("WindowData.Book.CanEdit"));
    EXPECT_EQ(Number("WindowData.Book.NumPages"), 4.0);
}

TEST_F(Books, PagesOfAnOpenBookFillItsTablesAndRaiseTheEvent)
{
    OpenBook();
    shell.bus.dispatched.clear();
    Deliver(
        BuildBookPagesMessage(kBookId, {{1, {"Hello", "world"}}, {2, {}}, {3, {"", "\xC3\xA9t\xC3\xA9"}}}));
    EXPECT_EQ(PageNumbers(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Pages(), (std::vector<std::u16string>{u"Hello\nworld\n", u"", u"\n\u00E9t\u00E9\n"}));
    EXPECT_EQ(Dispatched(qm_gumps::kEventBookPagesReceived), 1u);

    // No pages: both tables stay, empty.
    Deliver(BuildBookPagesMessage(kBookId, {}));
    EXPECT_EQ(LuaType("WindowData.Book.PageNums"), "table");
    EXPECT_EQ(LuaType("WindowData.Book.Pages"), "table");
    EXPECT_TRUE(PageNumbers().empty());
    EXPECT_TRUE(Pages().empty());
    EXPECT_EQ(Dispatched(qm_gumps::kEventBookPagesReceived), 2u);
}

TEST_F(Books, PagesOfAClosedBookChangeNothingButStillRaiseTheEvent)
{
    OpenBook();
    Deliver(BuildBookPagesMessage(kBookId, {{1, {"Kept"}}}));
    shell.bus.dispatched.clear();
    Deliver(BuildBookPagesMessage(kBookId + 5, {{7, {"Lost"}}}));
    EXPECT_EQ(Number("WindowData.Book.ObjectId"), kBookId);
    EXPECT_EQ(Pages(), (std::vector<std::u16string>{u"Kept\n"}));
    EXPECT_EQ(Dispatched(qm_gumps::kEventBookPagesReceived), 1u);
}

TEST_F(Books, AShortPagesMessageReadsOnlyWhatIsThere)
{
    OpenBook();
    // Three pages promised, one and a half given: the line ends with the message, the rest are
    // empty pages numbered 0.
    MessageBytes message = BuildBookPagesMessage(kBookId, {{4, {"Half"}}});
    message[7] = 0;
    message[8] = 3;
    message.pop_back(); // the line's NUL
    Deliver(message);
    EXPECT_EQ(PageNumbers(), (std::vector<double>{4, 0, 0}));
    EXPECT_EQ(Pages(), (std::vector<std::u16string>{u"Half\n", u"", u""}));
}

TEST_F(Books, PageRequestsAreThirteenBytesEach)
{
    ASSERT_TRUE(Run("GumpManagerRequestBookPages(1073743616, {3, 4.9})"));
    EXPECT_EQ(TakeSent(),
              (Bytes{0x66, 0x00, 0x0D, 0x40, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0x03, 0xFF, 0xFF,
                     0x66, 0x00, 0x0D, 0x40, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0x04, 0xFF, 0xFF}));
    ASSERT_TRUE(Run("GumpManagerRequestBookPages(5, {})"));
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Books, WrittenPagesTakeTheFirstLinesThenTheOthers)
{
    ASSERT_TRUE(Run("GumpManagerSendBookPages(7, {5, 6}, {towstring(\"ab\")}, {towstring(\"\"), "
                    "towstring(\"\\195\\169\")})"));
    EXPECT_EQ(TakeSent(), (Bytes{0x66, 0x00, 0x10, 0x00, 0x00, 0x00, 0x07, 0x00, 0x01, 0x00, 0x05,
                                 0x00, 0x01, 'a',  'b',  0x00, 0x66, 0x00, 0x11, 0x00, 0x00, 0x00,
                                 0x07, 0x00, 0x01, 0x00, 0x06, 0x00, 0x02, 0x00, 0xC3, 0xA9, 0x00}));
}

TEST_F(Books, APageHoldsAtMostTwentyLinesAndNeverNone)
{
    const struct
    {
        int lines;
        uint16_t sentLines;
        size_t length;
    } cases[] = {{25, 20, 13 + 20 * 2}, {20, 20, 13 + 20 * 2}, {1, 1, 15}, {0, 1, 14}};
    for (const auto& c : cases)
    {
        const std::string code =
            "local lines = {} for i = 1, " + std::to_string(c.lines) +
            " do lines[i] = towstring(\"x\") end GumpManagerSendBookPages(1, {2}, lines, {})";
        ASSERT_TRUE(Run(code.c_str()));
        const Bytes sent = TakeSent();
        ASSERT_EQ(sent.size(), c.length) << c.lines;
        EXPECT_EQ(sent[2], c.length) << c.lines;
        EXPECT_EQ(sent[11] << 8 | sent[12], c.sentLines) << c.lines;
    }
    ASSERT_TRUE(Run("GumpManagerSendBookPages(1, {}, {towstring(\"x\")}, {})"));
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Books, TheTitleAndAuthorCountTheirBytesAndASpace)
{
    // The UTF-8 bytes and a space, the length counting both; long texts cut where a character
    // ends (at most 127 bytes).
    const auto field = [](const std::string& bytes)
    {
        Bytes out{static_cast<uint8_t>((bytes.size() + 1) >> 8), static_cast<uint8_t>(bytes.size() + 1)};
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.push_back(' ');
        return out;
    };
    std::string longTitle;
    for (int i = 0; i < 63; ++i)
        longTitle += "\xC3\xA9";
    const struct
    {
        const char* title;
        const char* author;
        std::string titleBytes;
        std::string authorBytes;
    } cases[] = {{"towstring(\"abc\")", "towstring(\"Mira\")", "abc", "Mira"},
                 {"towstring(\"\\195\\169\")", "nil", "\xC3\xA9", ""},
                 {"wstring.rep(towstring(\"\\195\\169\"), 100)", "towstring(\"\")", longTitle, ""},
                 {"wstring.rep(towstring(\"z\"), 200)", "towstring(\"y\")", std::string(127, 'z'), "y"}};
    for (const auto& c : cases)
    {
        const std::string code =
            std::string("GumpManagerSendAuthorTitle(1073743616, ") + c.title + ", " + c.author + ")";
        ASSERT_TRUE(Run(code.c_str())) << code;
        Bytes expected{0xD4, 0, 0, 0x40, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00};
        for (const Bytes& part : {field(c.titleBytes), field(c.authorBytes)})
            expected.insert(expected.end(), part.begin(), part.end());
        expected[1] = static_cast<uint8_t>(expected.size() >> 8);
        expected[2] = static_cast<uint8_t>(expected.size());
        EXPECT_EQ(TakeSent(), expected) << code;
    }
}

TEST_F(Books, WrongArgumentsRaiseTheErrorAndSendNothing)
{
    for (const char* code :
         {"GumpManagerRequestBookPages(1)", "GumpManagerRequestBookPages(1, {\"a\"})",
          "GumpManagerRequestBookPages(\"1\", {3})", "GumpManagerSendBookPages(1, {2}, {})",
          "GumpManagerSendBookPages(1, {2}, {\"plain\"}, {})",
          "GumpManagerSendAuthorTitle(1, 2, towstring(\"a\"))", "GumpManagerSendAuthorTitle()"})
    {
        EXPECT_FALSE(Run(code)) << code;
        EXPECT_TRUE(TakeSent().empty()) << code;
    }
}

class Dialogs : public GumpManagerFixture
{
protected:
    std::u16string WideText(const char* name)
    {
        return std::u16string(Read(name, LuaData::kWString).GetWString());
    }
    size_t Delivered(uint32_t id)
    {
        shell.bus.dispatched.clear();
        CorvUi::CorvelInterface::Get()->Update(0.0f);
        return Dispatched(id);
    }
};

TEST_F(Dialogs, TheHuePickerOpensOnePerObject)
{
    Deliver(BuildHuePickerMessage(4660, 0x0102, 0x0FAB));
    EXPECT_TRUE(IsShowing("HuePicker4660"));
    EXPECT_EQ(Number("WindowData.HuePicker.ObjectId"), 4660.0);
    EXPECT_EQ(Number("WindowData.HuePicker.ListType"), 0x0102);
    EXPECT_EQ(Number("WindowData.HuePicker.ObjectType"), 0x0FAB);
    Deliver(BuildHuePickerMessage(4660, 7, 8));
    EXPECT_EQ(Number("WindowData.HuePicker.ListType"), 0x0102);
    Deliver(BuildHuePickerMessage(0x80000001, 7, 8));
    EXPECT_TRUE(IsShowing("HuePicker-2147483647"));
    EXPECT_EQ(Number("WindowData.HuePicker.ObjectId"), 2147483649.0);
}

TEST_F(Dialogs, TheChosenHueGoesBackAsNineBytes)
{
    ASSERT_TRUE(Run("HuePickerColorSelected(4660, 0, 1153)"));
    EXPECT_EQ(TakeSent(), (Bytes{0x95, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x04, 0x81}));
    ASSERT_TRUE(Run("HuePickerColorSelected(4294967295, 65537.7, -1)"));
    EXPECT_EQ(TakeSent(), (Bytes{0x95, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF}));
    EXPECT_FALSE(Run("HuePickerColorSelected(4660, 0)"));
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Dialogs, AProfileIsPublishedAndItsEventQueued)
{
    const struct
    {
        std::u16string age;
        std::u16string info;
    } cases[] = {{u"Young", u"A wanderer\nof the hills \u00E9"}, {u"", u""}};
    for (const auto& c : cases)
    {
        Deliver(BuildCharProfileMessage(kPlayerId, "Lady Tess", c.age, c.info));
        EXPECT_EQ(Number("WindowData.CharProfile.Id"), kPlayerId);
        EXPECT_EQ(LuaType("WindowData.CharProfile.Info"), "userdata");
        EXPECT_EQ(WideText("WindowData.CharProfile.Age"), c.age);
        EXPECT_EQ(WideText("WindowData.CharProfile.Info"), c.info);
        EXPECT_EQ(Delivered(qm_gumps::kEventCharProfileUpdated), 1u);
    }
}

TEST_F(Dialogs, AProfileTextEndsWithTheMessage)
{
    MessageBytes message = BuildCharProfileMessage(kPlayerId, "T", u"Old", u"Cut");
    message.resize(message.size() - 3); // the terminator and half of the last character
    message[1] = static_cast<uint8_t>(message.size() >> 8);
    message[2] = static_cast<uint8_t>(message.size());
    Deliver(message);
    EXPECT_EQ(WideText("WindowData.CharProfile.Age"), u"Old");
    EXPECT_EQ(WideText("WindowData.CharProfile.Info"), u"Cu");
}

TEST_F(Dialogs, OnlyThePlayersOwnProfileIsSent)
{
    AddPlayer(kPlayerId, u"Tess");
    ASSERT_TRUE(Run("UpdateCharProfile(1793, towstring(\"a\\195\\169c\"))"));
    EXPECT_EQ(TakeSent(), (Bytes{0xB8, 0x00, 0x12, 0x01, 0x00, 0x00, 0x07, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00,
                                 'a', 0x00, 0xE9, 0x00, 'c'}));
    ASSERT_TRUE(Run("UpdateCharProfile(1793, nil)"));
    EXPECT_EQ(TakeSent(), (Bytes{0xB8, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x07, 0x01, 0x00, 0x01, 0x00, 0x00}));
    ASSERT_TRUE(Run("UpdateCharProfile(1794, towstring(\"abc\"))"));
    EXPECT_TRUE(TakeSent().empty());
    objects.world.player = nullptr;
    ASSERT_TRUE(Run("UpdateCharProfile(1793, towstring(\"abc\"))"));
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Dialogs, AProfileKeepsWithinTheMessagesLength)
{
    constexpr size_t kMostUnits = (0xFFFF - 12) / 2;
    const struct
    {
        std::u16string text;
        size_t units;
    } cases[] = {{std::u16string(40000, u'a'), kMostUnits},
                 {std::u16string(kMostUnits, u'b'), kMostUnits},
                 // A pair whose second half would be cut goes whole.
                 {std::u16string(kMostUnits - 1, u'c') + u"\U0001F600", kMostUnits - 1}};
    for (const auto& c : cases)
    {
        qm_gumps::SendGumpMessage(qm_gumps::BuildCharProfileUpdate(kPlayerId, c.text));
        const Bytes bytes = TakeSent();
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(bytes.size(), 12 + 2 * c.units);
        EXPECT_EQ(static_cast<size_t>(bytes[10] << 8 | bytes[11]), c.units);
    }
}

TEST_F(Dialogs, TheInterfacesProfileRequestGoesOut)
{
    qm_gumps::InstallGenericGumpServices();
    GetService<qm_interface::IInterfaceInputGumps>().RequestProfile(0x0000000100000702ull);
    qm_gumps::RemoveGenericGumpServices();
    EXPECT_EQ(TakeSent(), (Bytes{0xB8, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x07, 0x02, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(Dialogs, AProfileRequestIsTwelveBytes)
{
    for (const uint32_t id : {0x00000702u, 0xFFFFFFFFu})
    {
        qm_gumps::SendCharProfileRequest(id);
        EXPECT_EQ(TakeSent(), (Bytes{0xB8, 0x00, 0x0C, 0x00, static_cast<uint8_t>(id >> 24),
                                     static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8),
                                     static_cast<uint8_t>(id), 0x00, 0x00, 0x00, 0x00}));
    }
}

class FaceType : public GumpManagerFixture
{
protected:
    void SetUp() override
    {
        GumpManagerFixture::SetUp();
        CreateEquipmentManager();
    }
    void TearDown() override
    {
        DestroyEquipmentManager();
        GumpManagerFixture::TearDown();
    }
    std::shared_ptr<QMObject> WearFace(uint32_t type)
    {
        auto face = AddObject(kFaceId, type);
        GetEquipmentManager()->GetOrCreateEquipment(kPlayerId, true)->SetLayerItem(kFaceId, 15);
        return face;
    }
    double FaceTypeFromScript()
    {
        EXPECT_TRUE(Run("FaceTypeSeen = GumpManagerGetPlayerFaceType()"));
        return Number("FaceTypeSeen");
    }
};

TEST_F(FaceType, IsTheFacesShownTypeOrItsOwn)
{
    EXPECT_EQ(FaceTypeFromScript(), 0.0); // no player
    auto player = AddPlayer(kPlayerId, u"Tess");
    EXPECT_EQ(FaceTypeFromScript(), 0.0); // no face; the player now has equipment
    EXPECT_NE(player->GetComponent(kComponentEquipment), nullptr);
    auto face = WearFace(0x3B44);
    EXPECT_EQ(FaceTypeFromScript(), 0x3B44);
    ASSERT_TRUE(Run("GumpManagerSetPlayerFaceType(15437.8)"));
    EXPECT_EQ(face->GetDisplayGraphic(), 15437u);
    EXPECT_EQ(face->GetType(), 0x3B44u);
    EXPECT_EQ(FaceTypeFromScript(), 15437.0);
}

TEST_F(FaceType, AChangePublishesTheSlotAndThePaperdollOnce)
{
    AddPlayer(kPlayerId, u"Tess");
    auto face = WearFace(0x3B44);
    ASSERT_TRUE(Run("RegisterWindowData(WindowData.PlayerEquipmentSlot.Type, 15) "
                    "RegisterWindowData(WindowData.Paperdoll.Type, 1793)"));
    const auto slotEvent = static_cast<uint32_t>(Number("WindowData.PlayerEquipmentSlot.Event"));
    const auto paperdollEvent = static_cast<uint32_t>(Number("WindowData.Paperdoll.Event"));
    shell.bus.dispatched.clear();
    ASSERT_TRUE(Run("GumpManagerSetPlayerFaceType(15437)"));
    EXPECT_EQ(Dispatched(slotEvent), 1u);
    EXPECT_EQ(Dispatched(paperdollEvent), 1u);
    // The type already shown publishes nothing.
    ASSERT_TRUE(Run("GumpManagerSetPlayerFaceType(15437)"));
    EXPECT_EQ(Dispatched(slotEvent), 1u);
    EXPECT_EQ(Dispatched(paperdollEvent), 1u);
}

TEST_F(FaceType, SettingNeedsAPlayerWithAFaceAndOneNumber)
{
    ASSERT_TRUE(Run("GumpManagerSetPlayerFaceType(5)")); // no player
    auto player = AddPlayer(kPlayerId, u"Tess");
    ASSERT_TRUE(Run("GumpManagerSetPlayerFaceType(5)")); // no face: no equipment made either
    EXPECT_EQ(player->GetComponent(kComponentEquipment), nullptr);
    auto face = WearFace(0x3B44);
    for (const char* code : {"GumpManagerSetPlayerFaceType()", "GumpManagerSetPlayerFaceType(\"5\")",
                             "GumpManagerSetPlayerFaceType(5, 6)"})
        EXPECT_FALSE(Run(code)) << code;
    EXPECT_EQ(face->GetDisplayGraphic(), 0u);
}
} // namespace
} // namespace GumpManagerTest
