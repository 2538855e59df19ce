// The speech request writer: the keyword block, the keyword form's bounds and the conference
// request.
#include "game/handlers/SpeechRequests.h"

#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
Bytes Finished(const QMNetMessageSendPtr& message)
{
    EXPECT_NE(message, nullptr);
    if (message == nullptr || !message->FinalizeLength())
        return {};
    return BufferBytes(*message->GetBuffer());
}

TEST(SpeechRequests, TheKeywordBlockPacksTheCountAndTheIdsAsTwelveBitValues)
{
    struct Case
    {
        std::vector<uint16_t> ids;
        Bytes block;
    };
    const Case cases[] = {
        {{0x02A}, {0x00, 0x10, 0x2A}},
        {{0x123, 0x456}, {0x00, 0x21, 0x23, 0x45, 0x60}},
        {{0xFFF, 0x001, 0x800}, {0x00, 0x3F, 0xFF, 0x00, 0x18, 0x00}},
        {{}, {0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        const std::string block = PackKeywordBlock(c.ids);
        EXPECT_EQ(Bytes(block.begin(), block.end()), c.block);
    }
}

TEST(SpeechRequests, TheKeywordFormIsRefusedWhenItsFieldsCannotHoldIt)
{
    const std::vector<uint16_t> one = {5};
    const std::vector<uint16_t> tooHigh = {4096};
    const std::vector<uint16_t> tooMany(4096, 1);
    const std::vector<uint16_t> most(4095, 1);
    // One id: a 3-byte block; 1021 text bytes fill the 1024 bytes exactly (no pad: even).
    const std::string fits(1021, 'a');
    const std::string over(1022, 'a');
    EXPECT_NE(BuildKeywordSpeechRequest(kKeywordSayMode, 52, "ENU", one, fits), nullptr);
    EXPECT_EQ(BuildKeywordSpeechRequest(kKeywordSayMode, 52, "ENU", one, over), nullptr)
        << "with its pad byte";
    EXPECT_EQ(BuildKeywordSpeechRequest(kKeywordSayMode, 52, "ENU", {}, "a"), nullptr);
    EXPECT_EQ(BuildKeywordSpeechRequest(kKeywordSayMode, 52, "ENU", tooHigh, "a"), nullptr);
    EXPECT_EQ(BuildKeywordSpeechRequest(kKeywordSayMode, 52, "ENU", tooMany, "a"), nullptr);
    EXPECT_EQ(BuildKeywordSpeechRequest(kKeywordSayMode, 52, "ENU", most, "a"), nullptr)
        << "6144 bytes of block";

    const Bytes whisper =
        Finished(BuildKeywordSpeechRequest(kKeywordWhisperMode, 0x0102, "DEUTSCH", one, "ab"));
    EXPECT_EQ(whisper, (Bytes{0xAD, 0,    22,   0xC8, 1,   2,   0, 3, 'D', 'E', 'U',
                              'T',  0x00, 0x10, 0x05, 'a', 'b', 0, 0, 0,   0,   0}));
}

TEST(SpeechRequests, TheConferenceRequestCarriesLanguageTextAndATrailingZero)
{
    EXPECT_EQ(Finished(BuildChatTextRequest("ENU", u"ahi")),
              (Bytes{0xB3, 0, 19, 'E', 'N', 'U', 0, 0, 'a', 0, 'h', 0, 'i', 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Finished(BuildChatTextRequest("", u"")), (Bytes{0xB3, 0, 9, 0, 0, 0, 0, 0, 0}));
}
} // namespace
