// One drawing or input command of a generic gump: where it sits (page, group, offsets), the
// windows it made under the gump window, the art it holds, and what it adds to the reply.
// Group items hold the items of their group. Windows are found by name when needed, so an item
// never keeps a window that the UI already let go; the window an item made is used straight only
// while no window at all has been let go since (what its name would find).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GumpReply;

namespace CorvUi
{
class Label;
class Window;
enum class WindowType : int32_t;
} // namespace CorvUi

namespace qm_gumps
{
class GenericGump;

enum class GGumpItemKind : int32_t
{
    kNoDraw = 0,
    kGumpPic = 1,
    kTilePic = 2,
    kResizePic = 3,
    kText = 4,
    kButton = 5,
    kCheckBox = 6,
    kRadioButton = 7,
    kTextEntry = 8,
    kCroppedText = 9,
    kHtml = 10,
    kCheckerTrans = 11,
    kGumpPicTiled = 12,
    kButtonTileArt = 13,
    kGumpPicInPic = 14,
    kGumpPicPHued = 15,
};

class GGumpItem
{
public:
    // Takes the next item number and destroys at once any window left under the item's name.
    GGumpItem(GenericGump& gump, int32_t x, int32_t y);
    virtual ~GGumpItem();
    GGumpItem(const GGumpItem&) = delete;
    GGumpItem& operator=(const GGumpItem&) = delete;

    virtual int32_t GetId() const { return m_id; }
    virtual std::u16string GetToolTipText() const { return m_toolTip; }
    int32_t GetItemPropertiesId() const { return m_itemPropertiesId; }
    // Shows the window on its page (or every page for page 0), then the children.
    virtual void ShowForPage(int32_t page);
    // The children's answers, first to last.
    virtual void GatherReply(GumpReply& reply) const;
    virtual GGumpItemKind GetKind() const = 0;
    // May close the gump (and delete this item): nothing of the item may be used afterwards.
    virtual void OnClicked() {}
    virtual void OnDoubleClicked() {}

    GenericGump& GetGump() const { return m_gump; }
    GGumpItem* GetParent() const { return m_parent; }
    const std::vector<std::unique_ptr<GGumpItem>>& GetChildren() const { return m_children; }
    int32_t GetPage() const { return m_page; }
    int32_t GetGroup() const { return m_group; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetNumber() const { return m_number; }
    const std::string& GetWindowName() const { return m_windowName; }
    CorvUi::Window* GetWindow() const;
    const std::vector<uint32_t>& GetGumpArtIds() const { return m_gumpArtIds; }
    const std::vector<uint32_t>& GetTileArtIds() const { return m_tileArtIds; }

    // A further tool-tip text goes on a line of its own.
    void AddToolTip(const std::u16string& text);
    void SetItemPropertiesId(int32_t serial) { m_itemPropertiesId = serial; }

    // Depth first, an item before its children.
    GGumpItem* FindByWindowName(std::string_view name);
    GGumpItem* FindGroup(int32_t group);
    void AddChild(std::unique_ptr<GGumpItem> child);

protected:
    // A window from the template under the gump window, of the expected type (any other is let go
    // again), anchored at (x, y) in the gump. With setId the
    // window carries the gump's instance number as its id. A parent name other than empty places
    // the window inside that window instead.
    CorvUi::Window* CreateItemWindow(const std::string& name, const char* templateName,
                                     CorvUi::WindowType expected, float x, float y, bool setId,
                                     const std::string& parentName = {});
    // A label from the template at the item's place (null when none, or not a label).
    CorvUi::Label* CreateItemLabel(const char* templateName);
    // The gump's extent grows to hold the window's size at (x, y).
    void GrowGumpToWindow(const CorvUi::Window& window, float x, float y);
    // The gump art's texture for this item (released with it); false when the art is missing.
    bool LoadGumpArt(uint32_t gumpId, std::string& texture, int32_t& width, int32_t& height, float& scale);
    bool LoadTileArt(uint32_t tileId, bool legacy, std::string& texture, int32_t& width, int32_t& height,
                     float& scale, int32_t& artX, int32_t& artY);
    void ShowWindowForPage(const std::string& name, int32_t page) const;

    void SetSize(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
    }
    void SetId(int32_t id) { m_id = id; }
    void SetGroup(int32_t group) { m_group = group; }

private:
    GenericGump& m_gump;
    GGumpItem* m_parent = nullptr;
    std::vector<std::unique_ptr<GGumpItem>> m_children;
    int32_t m_page = 0;
    int32_t m_group = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_number = 0;
    int32_t m_id = 0;
    std::u16string m_toolTip;
    std::string m_windowName;
    // The window made under m_windowName while nothing else bore that name, and the UI's removal
    // count then: good for as long as that count stands.
    CorvUi::Window* m_madeWindow = nullptr;
    uint64_t m_madeAtRemovals = 0;
    bool m_nameWasFree = false;
    std::vector<uint32_t> m_gumpArtIds;
    std::vector<uint32_t> m_tileArtIds;
    int32_t m_itemPropertiesId = 0;
};

// The group command's item: no window, a page and a group number, the group's items below it.
class GGumpItemNoDraw final : public GGumpItem
{
public:
    GGumpItemNoDraw(GenericGump& gump, int32_t groupNumber);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kNoDraw; }
    int32_t GetGroupNumber() const { return m_groupNumber; }

private:
    int32_t m_groupNumber = 0;
};

// Dims the windows made before it on its page and in its group that lie wholly in its rectangle.
class GGumpItemCheckerTrans final : public GGumpItem
{
public:
    GGumpItemCheckerTrans(GenericGump& gump, int32_t x, int32_t y, int32_t width, int32_t height);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kCheckerTrans; }
    static constexpr float kAlpha = 0.5f;
};

// The number the next item takes.
int32_t PeekNextGumpItemNumber();
} // namespace qm_gumps
