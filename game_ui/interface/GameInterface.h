// The game interface's life: start-up of the UI host with every game-side object the Lua
// interface talks to, the per-frame update, the play-time update (context menu, cursor, radar),
// the reload on request and the shutdown. Everything runs on the main thread.
#pragma once

#include <cstdint>

class BaseProcessorObj;

namespace CorvUi
{
class ResourceFactory;
} // namespace CorvUi

namespace qm_interface
{
struct InterfaceRawInput;

// The 30 start-up steps; a second call reuses the UI host (every create step is create-if-absent).
void InitializeInterface();
// Once per frame after the current state's update, in every state.
void UpdateInterface(float elapsedSeconds);
// Once per play-state frame; returns true.
bool UpdatePlayInterface(float elapsedSeconds);
// Once, at shutdown, after the game systems are gone; every global goes to null.
void ShutdownInterface();
// Keeps the game objects and rebuilds the Lua side and the views that depend on it. Asked while
// the interface's Lua runs, it waits for the start of the next UpdateInterface.
void ReloadGameInterface();
// The window was switched between full screen and windowed; nothing without a UI host.
void SetInterfaceResolution(int32_t width, int32_t height);
// The subscriptions of the interface's handlers (step 15 of the start-up).
void RegisterInterfaceEventHandlers();
// Installs the cursor the application's cursor state asks for.
void UpdateMouseCursor();
// Message 0xBF sub-command 0x0013 with the id's low 32 bits, then WindowData.ContextMenu.objectId.
void SendContextMenuRequest(uint64_t objectId);
// SystemData.RequestInfo.ObjectId, then TARGET_SEND_ID_CLIENT through the event processor.
void SendTargetIdToClient(uint64_t objectId);

// The pending context-menu request (armed by the raw-device handling; the timer starts at 0).
void ArmContextMenuRequest(uint64_t objectId);
uint64_t GetPendingContextMenuObject();
// Asks the next update to release the interface's captures of the keyboard and the mouse.
void RequestInputRelease();
// The cursor resource of (set, alternate, kind); 0 outside the table.
int32_t GetCursorResource(int32_t set, bool alternate, int32_t kind);
// True when the window under the mouse keeps the mouse from the world (not the root, takes
// input, its name does not begin with "ChatWindow" in any letter case).
bool IsMouseOverInterface();

// The interface's handlers as the input system subscribes them.
BaseProcessorObj* GetCharacterHandler();
bool OnRawDeviceData(const InterfaceRawInput& input);
const void* GetInterfaceOwnerTag();
// The resource factory of the interface's own resources; null while the interface is down or
// when the shell gives the window factory.
CorvUi::ResourceFactory* GetInterfaceResourceFactory();
} // namespace qm_interface
