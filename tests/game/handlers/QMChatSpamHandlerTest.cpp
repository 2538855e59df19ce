// The speech throttle: budget, queue, notice and decay.
#include "game/handlers/QMChatSpamHandler.h"

#include "net/core/GameServerConnection.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{

class QMChatSpamHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateGameServerConnection());
        spam.ClearQueue();
    }
    void TearDown() override
    {
        spam.ClearQueue();
        DestroyGameServerConnection();
    }
    // Count of 0xAD requests on the game connection's send queue.
    size_t SentRequests() const
    {
        const Bytes sent = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        size_t count = 0;
        for (size_t at = 0; at + 3 <= sent.size(); ++count)
        {
            at += (static_cast<size_t>(sent[at + 1]) << 8) | sent[at + 2];
        }
        return count;
    }

    FakeHandlerServices services;
    QMChatSpamHandler spam;
    SpeechRequest speech{0, 0x0034, 3, "ENU", u"hi"};
};

TEST(SpeechRequestTest, TheRequestCarriesTypeHueLanguageAndTerminatedText)
{
    const SpeechRequest hello{2, 0x0102, 3, "ENGLISH", u"Hi"};
    QMNetMessageSendPtr message = BuildSpeechRequest(hello);
    ASSERT_TRUE(message->FinalizeLength());
    EXPECT_EQ(BufferBytes(*message->GetBuffer()),
              (Bytes{0xAD, 0, 20, 2, 1, 2, 0, 3, 'E', 'N', 'G', 'L', 0, 'H', 0, 'i', 0, 0, 0, 0}));

    QMNetMessageSendPtr empty = BuildSpeechRequest({0, 0, 3, "DE", u""});
    ASSERT_TRUE(empty->FinalizeLength());
    EXPECT_EQ(BufferBytes(*empty->GetBuffer()), (Bytes{0xAD, 0, 12, 0, 0, 0, 0, 3, 'D', 'E', 0, 0}));
}

TEST_F(QMChatSpamHandlerTest, OverBudgetSpeechWaitsAndThePlayerIsTold)
{
    spam.AddToBudget(39);
    spam.SubmitSpeech(speech, 10);
    EXPECT_EQ(SentRequests(), 1u);
    EXPECT_EQ(QMChatSpamHandler::GetBudget(), 49);

    spam.SubmitSpeech(speech, 10);
    EXPECT_EQ(SentRequests(), 1u);
    EXPECT_EQ(spam.GetQueuedCount(), 1u);
    ASSERT_EQ(services.chat.size(), 1u);
    EXPECT_EQ(services.chat[0].text, u"[Spam detected, speech queued for 0 seconds]"); // (10 + 49 - 40) / 40
    EXPECT_EQ(services.chat[0].sourceId, -1);
    EXPECT_EQ(services.chat[0].channel, 1);

    // With something waiting even a request within budget queues behind it.
    spam.SubmitSpeech(speech, 80);
    EXPECT_EQ(services.chat.back().text,
              u"[Spam detected, speech queued for 2 seconds]"); // (90 + 49 - 40) / 40
    spam.SubmitSpeech(speech, 0);                               // free speech is dropped
    EXPECT_EQ(spam.GetQueuedCount(), 2u);
}

TEST_F(QMChatSpamHandlerTest, TheBudgetFallsWithPlayTimeAndTheQueueDrains)
{
    spam.AddToBudget(45);
    spam.SubmitSpeech(speech, 5);
    spam.SubmitSpeech(speech, 5);
    EXPECT_EQ(SentRequests(), 0u);

    spam.Update(100); // 4 points: 41, still at or over the threshold
    EXPECT_EQ(QMChatSpamHandler::GetBudget(), 41);
    EXPECT_EQ(SentRequests(), 0u);
    spam.Update(50); // 2 points: 39, the first goes (44), the second waits
    EXPECT_EQ(SentRequests(), 1u);
    EXPECT_EQ(QMChatSpamHandler::GetBudget(), 44);
    spam.Update(1000);
    EXPECT_EQ(SentRequests(), 2u);
    EXPECT_EQ(QMChatSpamHandler::GetBudget(), 9);
    spam.Update(10000);
    EXPECT_EQ(QMChatSpamHandler::GetBudget(), 0); // never below 0
}

TEST_F(QMChatSpamHandlerTest, ShortFramesStillAddUpToDecay)
{
    struct Case
    {
        uint32_t frameMs;
        int frames;
        int32_t expectedFall;
    };
    const Case cases[] = {
        {33, 30, 39}, // 990 ms
        {20, 50, 40}, // 1000 ms in frames shorter than one point each
        {5, 400, 80},
    };
    for (const Case& c : cases)
    {
        spam.ClearQueue();
        spam.AddToBudget(100);
        for (int i = 0; i < c.frames; ++i)
        {
            spam.Update(c.frameMs);
        }
        EXPECT_EQ(100 - QMChatSpamHandler::GetBudget(), c.expectedFall) << c.frameMs << " ms frames";
    }
}

TEST_F(QMChatSpamHandlerTest, ClearingDropsWaitingSpeechAndResetsTheBudget)
{
    spam.AddToBudget(60);
    spam.SubmitSpeech(speech, 5);
    spam.ClearQueue();
    EXPECT_EQ(spam.GetQueuedCount(), 0u);
    EXPECT_EQ(QMChatSpamHandler::GetBudget(), 0);
    spam.Update(0);
    EXPECT_EQ(SentRequests(), 0u);
}

} // namespace
