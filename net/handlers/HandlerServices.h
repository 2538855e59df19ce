// The services of neighbouring subsystems that the message handlers call beyond the world
// objects (which they reach through the object services): the shell's state and cursor, the
// interface's windows and the world viewer's mobile poses. Each subsystem installs its side when
// it exists; an absent side answers as the Parts' defaults and does nothing.
#pragma once

#include <cstdint>

class IQMObject;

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

class IHandlerWorldViewer
{
public:
    virtual ~IHandlerWorldViewer() = default;
    // Copies the frozen-pose flag into the mobile's animation component and, when set, holds the
    // pose animation at the frame. Nothing for an object without a mobile animation component.
    virtual void SetMobilePose(IQMObject& mobile, bool frozen, uint16_t animation, uint16_t frame) = 0;
};

struct HandlerServices
{
    IHandlerShell* shell = nullptr;
    IHandlerInterface* gameInterface = nullptr;
    IHandlerWorldViewer* worldViewer = nullptr;
};

// The process-wide set; installed on the main thread at start-up.
HandlerServices& GetHandlerServices();

constexpr int32_t kTargetingCursorKind = 4;

// Shorthands; without the shell the game is never in play and never targeting.
bool HandlerIsInPlayState();
bool HandlerIsTargeting();
