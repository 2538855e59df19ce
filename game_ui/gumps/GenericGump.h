// A server gump shown as an interface window: the gump's layout commands become items in a
// window "GenericGump<instance>" made from "GenericGumpTemplate", a summary goes to the scripts
// under GumpData.Gumps[<gump id>], and the player's answer goes back as message 0xB1. The list of
// open gumps, the saved positions and the parse state live for the whole run. Main thread only.
#pragma once

#include "game/handlers/HandlerServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CorvUi
{
class Window;
}

struct GumpReply;

namespace qm_gumps
{
class GGumpItem;

// What the commands of one parse set; reset to nothing after each parse.
struct GumpParseState
{
    int32_t page = 0;
    int32_t group = 0;
    GGumpItem* lastItem = nullptr;
    // Items the parse made, children of groups included.
    int32_t items = 0;
    bool hvHandleInput = false;
    bool upperWordCase = false;
    bool croppedText = false;
    bool limitGumpScale = false;
    // The UI's removal count when the parse began, and the gump window the parse made when its
    // name finds it: the items go under it without looking its name up while that count stands.
    CorvUi::Window* window = nullptr;
    uint64_t windowAtRemovals = 0;
};

class GenericGump final : public IGenericGumpWindow
{
public:
    static constexpr const char* kTemplate = "GenericGumpTemplate";
    static constexpr const char* kItemImageTemplate = "GenericGumpImageTemplate";
    static constexpr uint32_t kEventDataReady = 0x3001A;
    // Bounds no server's real dialog comes near: a gump's parse stops at its item limit, and a gump
    // opened while the limit of open gumps stands closes the oldest one first (with reply 0).
    static constexpr int32_t kMaxItems = 4096;
    static constexpr size_t kMaxOpenGumps = 128;
    // Server coordinates and sizes of items are clamped to this many units either way, so that
    // no sum of them overflows.
    static constexpr int32_t kMaxCoordinate = 65535;

    GenericGump(uint32_t x, uint32_t y, std::vector<uint8_t> layout, std::vector<std::u16string> lines,
                uint32_t lineCount, uint32_t serial, uint32_t gumpId);
    ~GenericGump() override;
    GenericGump(const GenericGump&) = delete;
    GenericGump& operator=(const GenericGump&) = delete;

    // Makes a gump, parses it, appends it to the open gumps and raises GG_DATA_READY. A parse
    // that fails leaves an open gump without a window. At kMaxOpenGumps the oldest gump is
    // answered with button 0 and closed first.
    static GenericGump* Open(uint32_t x, uint32_t y, std::vector<uint8_t> layout,
                             std::vector<std::u16string> lines, uint32_t lineCount, uint32_t serial,
                             uint32_t gumpId);

    // New layout and lines into the same window, at its current place; ignored without a window
    // or while the player drags it.
    void Update(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                uint32_t lineCount) override;
    // Builds the window and the items from the layout.
    void ParseLayout();
    // New items from the same layout and lines (after the interface was reloaded).
    void Rebuild();
    // Saves the place, lets the window go, deletes the items and leaves the open gumps; the gump
    // object is freed.
    void Close();
    // Replies with button 0 and closes when closable.
    void CloseWithReply();
    // Message 0xB1 with the button and what the items gather; nothing for serial 0.
    void SendReply(uint32_t buttonId);
    void SetPage(int32_t page);

    GGumpItem* FindItemByWindowName(std::string_view name) const;
    GGumpItem* FindGroupItem(int32_t group) const;
    // The window, or null when it was not made (or is gone).
    CorvUi::Window* GetWindow() const;
    // During a parse, the window its name finds; null when a window was let go since the parse made
    // it (the name has to be looked up again) or outside a parse.
    CorvUi::Window* GetParseWindow() const;

    // Whether the parse's current group has its group item (group 0 always has the top level) and
    // the gump is below its item limit.
    bool CanAddItem() const;
    bool IsItemLimitReached() const { return m_parse.items >= kMaxItems; }
    // Appends an item to the current group item's children (or the top level for group 0) and
    // makes it the parse's last item; false, and the item is dropped, when the group has no item.
    bool AddItem(std::unique_ptr<GGumpItem> item);
    void ReserveItems(size_t count);
    // Grows the content extent to hold a right and bottom edge.
    void GrowExtent(float right, float bottom);
    // The text line of an index, or empty past the declared count or the received lines; the item
    // that shows it makes the one copy it keeps.
    const std::u16string& GetTextLine(int32_t index) const;

    const std::string& GetWindowName() const { return m_windowName; }
    const std::vector<std::unique_ptr<GGumpItem>>& GetItems() const { return m_items; }
    const GumpParseState& GetParseState() const { return m_parse; }
    GumpParseState& GetParseState() { return m_parse; }
    uint32_t GetSerial() const { return m_serial; }
    uint32_t GetGumpId() const { return m_gumpId; }
    int32_t GetInstance() const { return m_instance; }
    int32_t GetCurrentPage() const { return m_currentPage; }
    bool IsClosable() const { return m_closable; }
    bool IsMovable() const { return m_movable; }
    bool IsDisposable() const { return m_disposable; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    const std::vector<uint8_t>& GetLayout() const { return m_layout; }
    const std::vector<std::u16string>& GetTextLines() const { return m_lines; }
    // Set by the layout's commands and saved places.
    void SetClosable(bool closable) { m_closable = closable; }
    void SetMovable(bool movable) { m_movable = movable; }
    void SetDisposable(bool disposable) { m_disposable = disposable; }
    void SetPosition(float x, float y)
    {
        m_x = x;
        m_y = y;
    }

private:
    void DeleteItems();
    void SavePosition() const;
    void RemoveScriptTable() const;

    float m_x = 0.0f;
    float m_y = 0.0f;
    std::vector<uint8_t> m_layout;
    std::vector<std::u16string> m_lines;
    uint32_t m_lineCount = 0;
    uint32_t m_serial = 0;
    uint32_t m_gumpId = 0;
    int32_t m_instance = 0;
    std::string m_windowName;
    int32_t m_currentPage = 1;
    bool m_closable = true;
    bool m_movable = true;
    bool m_disposable = true;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::vector<std::unique_ptr<GGumpItem>> m_items;
    GumpParseState m_parse;
};

// The open gumps in the order they opened.
const std::vector<std::unique_ptr<GenericGump>>& GetOpenGenericGumps();
GenericGump* FindGenericGumpByGumpId(uint32_t gumpId);
GenericGump* FindGenericGumpByInstance(int32_t instance);
// Closes every gump of the id without a reply.
void CloseGenericGumpsByGumpId(uint32_t gumpId);
// Replies with button 0 to every disposable gump and closes it.
void CloseDisposableGumps();
// Closes the disposable gumps and parses every other one again; then GG_DATA_READY once.
void RebuildAllGenericGumps();
// Every open gump, without replies (the end of the interface or of a test).
void CloseAllGenericGumps();
// Raises GG_DATA_READY to the scripts now.
void RaiseGenericGumpDataReady();

// Gump ids that share one saved place; a gump without a master is its own.
void SetMasterGump(uint32_t gumpId, uint32_t masterId);
uint32_t GetMasterGump(uint32_t gumpId);
void SaveGumpPosition(uint32_t gumpId, float x, float y);
// (-1, -1) when nothing was saved.
std::pair<float, float> LoadGumpPosition(uint32_t gumpId);
void ClearGumpPositions();
} // namespace qm_gumps
