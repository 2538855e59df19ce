// Limits how fast the player's speech requests (0xAD) leave the client: a budget that rises by
// each request's cost and falls with play time; requests over budget wait in a queue that the
// play state's update drains, and the player is told how long they wait.
#pragma once

#include "game/handlers/SpeechRequests.h"

#include <cstdint>
#include <deque>
#include <string>

class QMChatSpamHandler
{
public:
    // A request goes out at once only while the budget is below this.
    static constexpr int32_t kThreshold = 40;
    // Points the budget falls per second of play.
    static constexpr int32_t kDecayPerSecond = 40;

    void SubmitSpeech(const SpeechRequest& speech, int32_t cost);
    // The play state's update: the budget falls by the frame's share, then waiting requests go
    // out while the budget allows.
    void Update(uint32_t elapsedMs);
    void PumpQueue();
    // Drops every waiting request and resets the budget.
    void ClearQueue();
    int32_t QueuedSeconds() const;

    bool IsBelowThreshold() const { return s_budget < kThreshold; }
    void AddToBudget(int32_t points) { s_budget += points; }
    static int32_t GetBudget() { return s_budget; }
    size_t GetQueuedCount() const { return m_queue.size(); }

private:
    struct Entry
    {
        SpeechRequest speech;
        int32_t cost = 0;
    };

    void Send(const SpeechRequest& speech, int32_t cost);

    std::deque<Entry> m_queue;
    // Milliseconds of play not yet turned into decay.
    uint32_t m_pendingMs = 0;
    // Lives for the whole run, like the handler's users expect.
    static inline int32_t s_budget = 0;
};
