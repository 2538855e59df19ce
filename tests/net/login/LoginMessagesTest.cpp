// The login road's message layouts: every writer byte-exact against its table, and the readers
// with short messages and counts that do not fit.
#include "net/login/LoginMessages.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/login/KeepAliveTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes SentLoginBytes(const QMNetMessageSendPtr& message)
{
    EXPECT_NE(message, nullptr);
    if (message == nullptr)
    {
        return {};
    }
    const BasicNetBuffer& buffer = *message->GetBuffer();
    return Bytes(buffer.GetDataAt(0), buffer.GetDataAt(0) + buffer.GetSize());
}

// A received message positioned behind its header (1 byte, or 3 for a variable message).
QMNetMessageReceive ReceivedLogin(const Bytes& bytes, uint32_t header)
{
    auto buffer = std::make_shared<BasicNetBuffer>(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return QMNetMessageReceive(buffer, header, bytes[0]);
}

void PutText(Bytes& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
    {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

class LoginMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateMessageDefinitionTable(); }
    void TearDown() override { DestroyMessageDefinitionTable(); }
};
} // namespace

TEST_F(LoginMessagesTest, AccountLoginCutsNamesAtThirtyBytes)
{
    const std::string thirty(30, 'a');
    Bytes bytes = SentLoginBytes(BuildAccountLogin(thirty + "b", "pw"));
    ASSERT_EQ(bytes.size(), 62u);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 31), thirty) << "no terminator when full";
    EXPECT_EQ(bytes[31], 'p');
    EXPECT_EQ(bytes[32], 'w');
    EXPECT_EQ(bytes[33], 0);
    EXPECT_EQ(bytes[61], 0);
}

TEST_F(LoginMessagesTest, FixedRequestsAreByteExact)
{
    EXPECT_EQ(SentLoginBytes(BuildShardChoice(0x0102)), (Bytes{0xA0, 0x01, 0x02}));
    EXPECT_EQ(SentLoginBytes(BuildStatusRequest(5, 0x01020304)),
              (Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 0x05, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(SentLoginBytes(BuildMessage0xC8(24)), (Bytes{0xC8, 0x18}));
    EXPECT_EQ(SentLoginBytes(BuildClientLanguage("ENU")),
              (Bytes{0xBF, 0x00, 0x09, 0x00, 0x0B, 'E', 'N', 'U', 0x00}));
    Bytes chat(64, 0);
    chat[0] = 0xB5;
    EXPECT_EQ(SentLoginBytes(BuildChatLoginRequest()), chat);

    Bytes game = SentLoginBytes(BuildGameLogin(0xA1B2C3D4, "acct", "pass"));
    Bytes expected{0x91, 0xA1, 0xB2, 0xC3, 0xD4};
    PutText(expected, "acct", 30);
    PutText(expected, "pass", 30);
    EXPECT_EQ(game, expected);

    Bytes deletion = SentLoginBytes(BuildCharacterDeletion("pw", 2, 0x7F000001));
    expected = {0x83};
    PutText(expected, "pw", 30);
    expected.insert(expected.end(), {0, 0, 0, 2, 127, 0, 0, 1});
    EXPECT_EQ(deletion, expected);
}

TEST_F(LoginMessagesTest, CharacterChoiceMarksTheSecondField)
{
    Bytes bytes = SentLoginBytes(BuildCharacterChoice("Hero", "", -1, 0xC0A80102));
    ASSERT_EQ(bytes.size(), 73u);
    Bytes expected{0x5D, 0xED, 0xED, 0xED, 0xED};
    PutText(expected, "Hero", 30);
    Bytes second(30, 0);
    second[5] = 0xFF;
    second[6] = 0xFF;
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF, 192, 168, 1, 2});
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes[40], 0xFF);
    EXPECT_EQ(bytes[41], 0xFF);
}

TEST_F(LoginMessagesTest, CreationSendsOnlyTheKnownEquipSlotsInOrder)
{
    CreateCharacterRequest request;
    request.freeSlot = 3;
    request.name = "New";
    request.skinColor = 0x0203;
    request.skills = {SkillPair{1, 50}, SkillPair{2, 40}, SkillPair{3, 10}, SkillPair{4, 0}};
    request.equipSlots = {{0, EquipItem{1, 1}},
                          {15, EquipItem{0x0A0B, 0x0C0D}},
                          {11, EquipItem{0x0102, 0x0304}},
                          {20, EquipItem{2, 2}}};
    Bytes bytes = SentLoginBytes(BuildCreateCharacterRequest(request));
    ASSERT_EQ(bytes.size(), 98u);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 98);
    EXPECT_EQ(Bytes(bytes.begin() + 7, bytes.begin() + 11), (Bytes{0, 0, 0, 3}));
    EXPECT_EQ(Bytes(bytes.begin() + 78, bytes.begin() + 88), (Bytes{0x02, 0x03, 1, 50, 2, 40, 3, 10, 4, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 88, bytes.end()),
              (Bytes{11, 0x01, 0x02, 0x03, 0x04, 15, 0x0A, 0x0B, 0x0C, 0x0D}));
}

TEST_F(LoginMessagesTest, UnattendedCreationPutsTheTemplateIntoTheSecondField)
{
    UnattendedCreateCharacter request;
    request.name = "Auto";
    request.useTemplate = true;
    request.characterTemplate = 7;
    request.shirtColor = 0x1122;
    request.pantsColor = 0x3344;
    Bytes bytes = SentLoginBytes(BuildUnattendedCreateCharacter(request, 0x7F000001));
    ASSERT_EQ(bytes.size(), 106u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10),
              (Bytes{0x00, 0xED, 0xED, 0xED, 0xED, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(bytes[45], 0xFF);
    EXPECT_EQ(bytes[46], 0xFF);
    EXPECT_EQ(bytes[54], 7);
    EXPECT_EQ(Bytes(bytes.begin() + 98, bytes.end()), (Bytes{127, 0, 0, 1, 0x11, 0x22, 0x33, 0x44}));
}

TEST_F(LoginMessagesTest, SmallGameConnectionMessages)
{
    QMNetMessageSendPtr list = CreateNumberListMessage();
    ASSERT_TRUE(WriteNumberList(*list, {3}));
    EXPECT_EQ(SentLoginBytes(list), (Bytes{0xE1, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03}));
    QMNetMessageSendPtr reply = CreateKeyExchangeReplyMessage();
    ASSERT_TRUE(WriteKeyExchangeReply(*reply, {}));
    EXPECT_EQ(SentLoginBytes(reply), (Bytes{0xE4, 0x00, 0x07, 0, 0, 0, 0}));
    EXPECT_EQ(SentLoginBytes(CreateKeepAliveMessage(0)), (Bytes{0x73, 0x00}));
}

TEST_F(LoginMessagesTest, ShardListCarriesTheAddressLastOctetFirst)
{
    Bytes bytes{0xA8, 0, 0, 0x5D, 0, 2};
    for (uint16_t number : {1, 2})
    {
        bytes.insert(bytes.end(), {0, static_cast<uint8_t>(number)});
        PutText(bytes, number == 1 ? "One" : "Two", 32);
        bytes.insert(bytes.end(), {9, 3, 1, 0, 0, 127});
    }
    bytes[2] = static_cast<uint8_t>(bytes.size());
    QMNetMessageReceive message = ReceivedLogin(bytes, 3);
    ShardListMessage list;
    ASSERT_TRUE(ReadShardList(message, list));
    ASSERT_EQ(list.shards.size(), 2u);
    EXPECT_EQ(list.shards[1].number, 2);
    EXPECT_EQ(list.shards[1].name, "Two");
    EXPECT_EQ(list.shards[1].percentFull, 9);
    EXPECT_EQ(list.shards[1].timeZone, 3);
    EXPECT_EQ(ShardHostAddress(list.shards[0]), 0x7F000001u);
}

TEST_F(LoginMessagesTest, CountsThatDoNotFitAreRefused)
{
    // A shard count of 1000 with no entries behind it.
    QMNetMessageReceive shards = ReceivedLogin(Bytes{0xA8, 0, 6, 0, 0x03, 0xE8}, 3);
    ShardListMessage list;
    EXPECT_FALSE(ReadShardList(shards, list));
    EXPECT_TRUE(list.shards.empty());

    // Two characters announced, one present.
    Bytes characters{0xA9, 0, 0, 2};
    PutText(characters, "Only", 60);
    QMNetMessageReceive cities = ReceivedLogin(characters, 3);
    CitiesAndCharsMessage chars;
    EXPECT_FALSE(ReadCitiesAndChars(cities, chars));

    // Seven entries announced for the list after a deletion, five present.
    Bytes all{0x86, 0, 0, 7};
    all.resize(4 + 5 * 60, 0);
    QMNetMessageReceive after = ReceivedLogin(all, 3);
    AllCharactersMessage allChars;
    EXPECT_FALSE(ReadAllCharacters(after, allChars));
}

TEST_F(LoginMessagesTest, CharacterListsReadOptionalTailsAndAtLeastFiveEntries)
{
    Bytes bytes{0xA9, 0, 0, 1};
    PutText(bytes, "Hero", 30);
    PutText(bytes, "pw", 30);
    bytes.push_back(1);
    bytes.push_back(4);
    PutText(bytes, "City", 32);
    PutText(bytes, "Place", 32);
    for (uint8_t v : {1, 2, 3, 4, 5, 6})
    {
        bytes.insert(bytes.end(), {0, 0, 0, v});
    }
    QMNetMessageReceive message = ReceivedLogin(bytes, 3);
    CitiesAndCharsMessage list;
    ASSERT_TRUE(ReadCitiesAndChars(message, list));
    EXPECT_EQ(list.characters[0].name, "Hero");
    EXPECT_EQ(list.characters[0].password, "pw");
    ASSERT_EQ(list.cities.size(), 1u);
    EXPECT_EQ(list.cities[0].index, 4);
    EXPECT_EQ(list.cities[0].placeName, "Place");
    EXPECT_EQ(list.cities[0].descriptionId, 5u);
    EXPECT_EQ(list.flags, 0u) << "a list that ends behind the cities has no flags";

    Bytes none{0x86, 0, 0, 0};
    none.resize(4 + 5 * 60, 0);
    QMNetMessageReceive after = ReceivedLogin(none, 3);
    AllCharactersMessage all;
    ASSERT_TRUE(ReadAllCharacters(after, all));
    EXPECT_EQ(all.characters.size(), 5u);
}

TEST_F(LoginMessagesTest, LoginConfirmKeepsZIsSignedAndShortMessagesLeaveZeros)
{
    Bytes bytes{0x1B, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0x01, 0x90, 0x05, 0xDC, 0x06, 0x40, 0xFF, 0xFB, 0x02};
    QMNetMessageReceive message = ReceivedLogin(bytes, 1);
    LoginConfirmMessage confirm;
    ReadLoginConfirm(message, confirm);
    EXPECT_EQ(confirm.serial, 0x1234u);
    EXPECT_EQ(confirm.body, 400);
    EXPECT_EQ(confirm.x, 1500);
    EXPECT_EQ(confirm.y, 1600);
    EXPECT_EQ(static_cast<int16_t>(confirm.z), -5);
    EXPECT_EQ(confirm.direction, 2);
    EXPECT_EQ(confirm.field2, 0u);
}
