// State manager: adding, switching with Exit before Enter, re-entering the current state, and
// the fixed ids of the five states.
#include "app/shell/StateManager.h"
#include "app/shell/AppState.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/LoginState.h"
#include "app/shell/PlayState.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/TitleState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::string IdOf(const AppState* state)
{
    return state == nullptr ? "null" : std::to_string(state->GetId());
}

class LoggingState : public AppState
{
public:
    LoggingState(int id, std::vector<std::string>& log, std::string tag = {})
        : AppState(id), m_log(log), m_tag(std::move(tag))
    {
    }
    ~LoggingState() override { m_log.push_back("delete " + std::to_string(GetId()) + m_tag); }

    void Enter(AppState* previous) override
    {
        m_log.push_back("enter " + std::to_string(GetId()) + m_tag + " from " + IdOf(previous));
    }
    void Exit(AppState* next) override
    {
        m_log.push_back("exit " + std::to_string(GetId()) + m_tag + " to " + IdOf(next));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_tag;
};

} // namespace

TEST(StateManagerTest, ChangeExitsTheCurrentStateBeforeEnteringTheNext)
{
    std::vector<std::string> log;
    StateManager manager;
    ASSERT_TRUE(manager.Add(std::make_unique<LoggingState>(2, log)));
    ASSERT_TRUE(manager.Add(std::make_unique<LoggingState>(3, log)));
    EXPECT_EQ(manager.GetCurrent(), nullptr);

    manager.Change(2);
    manager.Change(3);
    EXPECT_EQ(manager.GetCurrent()->GetId(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"enter 2 from null", "exit 2 to 3", "enter 3 from 2"}));
}

TEST(StateManagerTest, ChangeToTheCurrentIdExitsAndEntersItAgain)
{
    std::vector<std::string> log;
    StateManager manager;
    manager.Add(std::make_unique<LoggingState>(2, log));
    manager.Change(2);
    log.clear();
    manager.Change(2);
    EXPECT_EQ(log, (std::vector<std::string>{"exit 2 to 2", "enter 2 from 2"}));
}

TEST(StateManagerTest, ChangeToAnIdNotHeldIsIgnored)
{
    std::vector<std::string> log;
    StateManager manager;
    manager.Add(std::make_unique<LoggingState>(2, log));
    manager.Change(2);
    log.clear();
    manager.Change(7);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.GetCurrent()->GetId(), 2);
}

TEST(StateManagerTest, AddingASecondStateWithTheSameIdKeepsTheFirst)
{
    std::vector<std::string> log;
    StateManager manager;
    EXPECT_TRUE(manager.Add(std::make_unique<LoggingState>(1, log, "a")));
    EXPECT_FALSE(manager.Add(std::make_unique<LoggingState>(1, log, "b")));
    EXPECT_FALSE(manager.Add(nullptr));
    manager.Change(1);
    EXPECT_EQ(log, (std::vector<std::string>{"delete 1b", "enter 1a from null"}));
}

TEST(StateManagerTest, LeaveCurrentExitsWithNullAndDestructionDeletesEveryState)
{
    std::vector<std::string> log;
    {
        StateManager manager;
        manager.Add(std::make_unique<LoggingState>(0, log));
        manager.Add(std::make_unique<LoggingState>(4, log));
        manager.Change(0);
        manager.LeaveCurrent();
        EXPECT_EQ(manager.GetCurrent(), nullptr);
    }
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 2),
              (std::vector<std::string>{"enter 0 from null", "exit 0 to null"}));
    std::vector<std::string> deleted(log.begin() + 2, log.end());
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"delete 0", "delete 4"}));
}

TEST(StateManagerTest, AStateThatChangesStateWhileEnteredHandsOverInOrder)
{
    // The start-up state moves on to the login state from inside its own Enter.
    class Forwarding : public LoggingState
    {
    public:
        Forwarding(StateManager& manager, std::vector<std::string>& log)
            : LoggingState(0, log), m_manager(manager)
        {
        }
        void Enter(AppState* previous) override
        {
            LoggingState::Enter(previous);
            m_manager.Change(2);
        }

    private:
        StateManager& m_manager;
    };
    std::vector<std::string> log;
    StateManager manager;
    manager.Add(std::make_unique<Forwarding>(manager, log));
    manager.Add(std::make_unique<LoggingState>(2, log));
    manager.Change(0);
    EXPECT_EQ(manager.GetCurrent()->GetId(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"enter 0 from null", "exit 0 to 2", "enter 2 from 0"}));
}

TEST(StateManagerTest, TheFiveStatesCarryTheirFixedIds)
{
    EXPECT_EQ(ClientStartUpState().GetId(), 0);
    EXPECT_EQ(TitleState().GetId(), 1);
    EXPECT_EQ(LoginState().GetId(), 2);
    EXPECT_EQ(PlayState().GetId(), 3);
    EXPECT_EQ(ShutdownState().GetId(), 4);
}
