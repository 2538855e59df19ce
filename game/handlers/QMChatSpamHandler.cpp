// The speech throttle.
#include "game/handlers/QMChatSpamHandler.h"

#include "game/handlers/HandlerServices.h"
#include "game/handlers/PlayerRequests.h"

void QMChatSpamHandler::Send(const SpeechRequest& speech, int32_t cost)
{
    SendGameMessage(BuildSpeechRequest(speech));
    s_budget += cost;
}

void QMChatSpamHandler::SubmitSpeech(const SpeechRequest& speech, int32_t cost)
{
    if (cost == 0)
    {
        return;
    }
    if (s_budget >= kThreshold || !m_queue.empty())
    {
        m_queue.push_back({speech, cost});
        if (IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled())
        {
            const std::string notice =
                "[Spam detected, speech queued for " + std::to_string(QueuedSeconds()) + " seconds]";
            gameInterface->AddChatText(u"", -1, 1, 0, false, std::u16string(notice.begin(), notice.end()), 0);
        }
        return;
    }
    Send(speech, cost);
}

void QMChatSpamHandler::Update(uint32_t elapsedMs)
{
    // The remainder of a frame is carried over: at high frame rates every frame is shorter
    // than one point's 25 ms and the budget would otherwise never fall.
    m_pendingMs += elapsedMs;
    const int64_t points = static_cast<int64_t>(m_pendingMs) * kDecayPerSecond / 1000;
    m_pendingMs -= static_cast<uint32_t>(points * 1000 / kDecayPerSecond);
    const int64_t budget = static_cast<int64_t>(s_budget) - points;
    s_budget = budget < 0 ? 0 : static_cast<int32_t>(budget);
    PumpQueue();
}

void QMChatSpamHandler::PumpQueue()
{
    while (!m_queue.empty() && s_budget < kThreshold)
    {
        const Entry entry = std::move(m_queue.front());
        m_queue.pop_front();
        Send(entry.speech, entry.cost);
    }
}

void QMChatSpamHandler::ClearQueue()
{
    m_queue.clear();
    m_pendingMs = 0;
    s_budget = 0;
}

int32_t QMChatSpamHandler::QueuedSeconds() const
{
    int64_t total = s_budget;
    for (const Entry& entry : m_queue)
    {
        total += entry.cost;
    }
    return static_cast<int32_t>((total - kThreshold) / kThreshold);
}
