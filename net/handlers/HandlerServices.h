// The services of neighbouring subsystems that the message handlers call beyond the world
// objects (which they reach through the object services): the shell's state and cursor and the
// interface's windows. Each subsystem installs its side when it exists; an absent side answers
// as not in play, not targeting, and does nothing.
#pragma once

#include <cstdint>

class IHandlerShell
{
public:
    virtual ~IHandlerShell() = default;
    virtual bool IsInPlayState() = 0;
    // The mouse cursor's kind; 4 is the targeting cursor.
    virtual int32_t GetCursorKind() = 0;
};

class IHandlerInterface
{
public:
    virtual ~IHandlerInterface() = default;
    // Closes "PaperdollWindow<id>".
    virtual void ClosePaperdollWindow(uint32_t serial) = 0;
    virtual void NotifyHealthBarMobileGone(uint32_t serial) = 0;
    virtual void CloseOverheadTextWindow(uint32_t serial) = 0;
};

struct HandlerServices
{
    IHandlerShell* shell = nullptr;
    IHandlerInterface* gameInterface = nullptr;
};

// The process-wide set; installed on the main thread at start-up.
HandlerServices& GetHandlerServices();

constexpr int32_t kTargetingCursorKind = 4;

// Shorthands; without the shell the game is never in play and never targeting.
bool HandlerIsInPlayState();
bool HandlerIsTargeting();
