// Localized and plain server text lines: token filling from the tab-separated arguments,
// affixes, sources and channels, ignored speakers and the party-invitation text.
#include "game/handlers/TextIdPacketHandler.h"

#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/systems/PartyList.h"
#include "tests/game/handlers/ChatTestSupport.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace
{

constexpr uint32_t kKnown = 0x300;

// The argument text as the server sends it: each unit little-endian.
Writer& Arguments(Writer& writer, const std::u16string& text)
{
    for (char16_t unit : text)
        writer.U8(static_cast<uint8_t>(unit)).U8(static_cast<uint8_t>(unit >> 8));
    return writer.U16(0);
}

QMNetMessageReceivePtr LocalizedMessage(uint32_t serial, uint32_t textId, const std::string& name,
                                        const std::u16string* arguments)
{
    Writer body;
    body.U32(serial).U16(0).U8(0).U16(0).U16(3).U32(textId).Text(name, 30);
    if (arguments != nullptr)
        Arguments(body, *arguments);
    return Received(0xC1, body.bytes, true);
}

QMNetMessageReceivePtr AffixMessage(uint32_t textId, uint8_t flags, const std::string& affix,
                                    const std::u16string& arguments)
{
    Writer body;
    body.U32(0x999).U16(0).U8(0).U16(0).U16(3).U32(textId).U8(flags).Text("", 30).Text(affix,
                                                                                       affix.size() + 1);
    Arguments(body, arguments);
    return Received(0xCC, body.bytes, true);
}

class TextIdPacketHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(kKnown);
        world.world.objects[kKnown] = object;
    }
    void TearDown() override { HandlerInstance<ChatPacketHandler>::Destroy(); }

    const FakeHandlerServices::ChatLine& OnlyLine() const
    {
        EXPECT_EQ(services.chat.size(), 1u);
        return services.chat.at(0);
    }

    ScopedFakeObjectWorld world;
    FakeHandlerServices services;
    ScopedLanguageTable language{{{500, u"~1_WHO~ gives ~2_WHAT~ to ~3~."},
                                  {501, u"~2~ before ~1~"},
                                  {502, u"Item ~1~"},
                                  {600, u"a sword"},
                                  {1008092, u"The invitation ended."}}};
    TextIdPacketHandler handler;
};

struct TokenCase
{
    uint32_t textId;
    bool withArguments;
    std::u16string arguments;
    std::u16string shown;
};

class TokenFillingTest : public TextIdPacketHandlerTest, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(TokenFillingTest, TokensTakeTheirNumberedArguments)
{
    const TokenCase& c = GetParam();
    handler.HandleLocalizedText(
        LocalizedMessage(kKnown, c.textId, "Bob", c.withArguments ? &c.arguments : nullptr));
    EXPECT_EQ(OnlyLine().text, c.shown);
    EXPECT_EQ(OnlyLine().textId, c.textId);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenFillingTest,
    ::testing::Values(TokenCase{500, false, u"", u"~1_WHO~ gives ~2_WHAT~ to ~3~."},
                      TokenCase{500, true, u"Ann\tbread\tBob", u"Ann gives bread to Bob."},
                      TokenCase{500, true, u"Ann\tbread", u"Ann gives bread to ~3~."},
                      TokenCase{501, true, u"a\tb", u"b before a"},
                      TokenCase{502, true, u"#600", u"Item a sword"}, TokenCase{999, true, u"x", u""}));

TEST_F(TextIdPacketHandlerTest, OnlyTheFirstArgumentRunIsUsed)
{
    Writer body;
    body.U32(kKnown).U16(0).U8(0).U16(0).U16(3).U32(502).Text("Bob", 30);
    Arguments(body, u"first");
    Arguments(body, u"second");
    body.U8(7); // a trailing odd byte
    handler.HandleLocalizedText(Received(0xC1, body.bytes, true));
    EXPECT_EQ(OnlyLine().text, u"Item first");
}

TEST_F(TextIdPacketHandlerTest, KnownSpeakerIsTheSourceOnChannelTwoOthersOnChannelOne)
{
    const std::u16string arguments = u"x";
    handler.HandleLocalizedText(LocalizedMessage(kKnown, 502, "Bob", &arguments));
    handler.HandleLocalizedText(LocalizedMessage(0x12345, 502, "", &arguments));
    ASSERT_EQ(services.chat.size(), 2u);
    EXPECT_EQ(services.chat[0].sourceId, static_cast<int32_t>(kKnown));
    EXPECT_EQ(services.chat[0].channel, 2);
    EXPECT_EQ(services.chat[0].name, u"Bob");
    EXPECT_EQ(services.chat[1].sourceId, -1);
    EXPECT_EQ(services.chat[1].channel, 1);
}

struct AffixCase
{
    uint8_t flags;
    std::u16string shown;
};

class AffixTest : public TextIdPacketHandlerTest, public ::testing::WithParamInterface<AffixCase>
{
};

TEST_P(AffixTest, FlagsPlaceTheAffix)
{
    handler.HandleLocalizedAffixText(AffixMessage(502, GetParam().flags, "<A>", u"x"));
    EXPECT_EQ(OnlyLine().text, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Affixes, AffixTest,
                         ::testing::Values(AffixCase{0, u"Item x<A>"}, AffixCase{1, u"<A>Item x"},
                                           AffixCase{2, u"Item x<A>"}, AffixCase{3, u"<A>Item x"},
                                           AffixCase{4, u"Item x<A>"}, AffixCase{5, u"<A>Item x"},
                                           AffixCase{6, u"Item x"}, AffixCase{255, u"Item x"}));

TEST_F(TextIdPacketHandlerTest, PlainTextIsWidenedByteByByte)
{
    Writer body;
    body.U32(kKnown).U16(0).U8(0).U16(0).U16(3).Text("Bob", 30).Text("caf\xe9", 5);
    handler.HandleText(Received(0x1C, body.bytes, true));
    EXPECT_EQ(OnlyLine().text, u"caf\u00e9");
    EXPECT_EQ(OnlyLine().textId, 0u);
}

TEST_F(TextIdPacketHandlerTest, NothingOutsidePlayOrFromIgnoredSpeakers)
{
    const std::u16string arguments = u"x";
    services.inPlay = false;
    handler.HandleLocalizedText(LocalizedMessage(kKnown, 502, "Bob", &arguments));
    services.inPlay = true;
    HandlerInstance<ChatPacketHandler>::Create()->ignoreList[kKnown] = u"Bob";
    handler.HandleLocalizedText(LocalizedMessage(kKnown, 502, "Bob", &arguments));
    EXPECT_TRUE(services.chat.empty());
}

TEST_F(TextIdPacketHandlerTest, InvitationTextClosesThePartyInviteOnlyForLocalizedText)
{
    PartyList* party = CreatePartyList();
    party->SetInvitePending(1);
    handler.HandleLocalizedAffixText(AffixMessage(1008092, 6, "", u""));
    EXPECT_TRUE(services.events.empty());
    EXPECT_EQ(party->GetInvitePending(), 1);
    handler.HandleLocalizedText(LocalizedMessage(0x1, 1008092, "", nullptr));
    EXPECT_EQ(services.events, std::vector<uint32_t>{0x1003D});
    EXPECT_EQ(services.chat.back().text, u"The invitation ended.");
    EXPECT_EQ(party->GetInvitePending(), 0); // nothing is left to accept
    DestroyPartyList();
}

TEST_F(TextIdPacketHandlerTest, ShortMessagesKeepDefaults)
{
    handler.HandleLocalizedText(Received(0xC1, {0, 0, 1}, true));
    handler.HandleLocalizedAffixText(Received(0xCC, {}, true));
    handler.HandleText(Received(0x1C, {1}, true));
    ASSERT_EQ(services.chat.size(), 3u);
    for (const auto& line : services.chat)
        EXPECT_TRUE(line.text.empty());
}

} // namespace
