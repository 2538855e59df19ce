// The page window: `pagesdisplayed` pages side by side, `guttersize` apart, each as high as the
// window, cut from one tall content window (`childcontentswindow`, "$parent" replaced, a child of
// the page window) that holds page after page downwards: page k shows the content from (k - 1) x
// the page height. Each page is a clipping window "<name>Page<i>"; the content's direct children
// are handed to the page that shows them (by where their top lay in the content when first seen)
// and the content window itself stays hidden, keeping the children of the pages not shown. A page
// number label "<name>PageNumber<i>" from `pagenumbertemplate` sits at the bottom of each page.
#pragma once

#include "ui/core/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvUi
{
class PageWindowDef;
class PageView;

class PageWindow : public Window
{
public:
    // Pages shown side by side at most, whatever the template says.
    static constexpr int32_t kMaxPagesDisplayed = 16;

    PageWindow(const PageWindowDef& def, const WindowCreationInfo& info);
    ~PageWindow() override;

    WindowType GetTypeId() const override { return WindowType::kPageWindow; }

    int32_t GetPagesDisplayed() const { return m_pagesDisplayed; }
    const std::string& GetContentName() const { return m_contentName; }
    Window* GetContent() const;
    // The page view of a 0-based slot; null outside.
    Window* GetPageView(int32_t slot) const;

    // The page in the first slot (1-based).
    int32_t GetCurrentPage() const { return m_currentPage; }
    // Clamped to 1 .. the page count; lays the pages out again.
    void SetCurrentPage(int32_t page);
    // Pages the content fills (at least 1): its height, or the lowest child's page.
    int32_t GetNumPages();
    float GetPageWidth() const;
    float GetPageHeight() const { return GetHeight(); }

    void Update(float elapsedSeconds) override;

protected:
    void OnLayoutResolved() override;

private:
    struct Item
    {
        Window* window;
        int32_t page;
    };

    void BuildViews();
    void PlaceViews();
    // Takes in the content's new direct children and hands every item to its page.
    void Distribute();
    bool IsItemAlive(const Window* window) const;

    int32_t m_pagesDisplayed = 2;
    float m_gutter = 0.0f;
    std::string m_contentName;
    std::string m_numberTemplate;
    std::vector<PageView*> m_views;
    std::vector<std::shared_ptr<WindowDef>> m_viewDefs;
    std::vector<Window*> m_numbers;
    std::vector<Item> m_items;
    int32_t m_currentPage = 1;
    bool m_distributed = false;
};

// One page of a page window: clips what it shows and moves it up by the page's start.
class PageView : public Window
{
public:
    PageView(const WindowDef& def, const WindowCreationInfo& info);

    bool ClipsChildren() const override { return true; }
    float GetShift() const { return m_shift; }
    void SetShift(float shift);

protected:
    void ShiftChildPlacement(const Window& child, float& x, float& y) const override;

private:
    float m_shift = 0.0f;
};

// The page window a window is, or null.
PageWindow* AsPageWindow(Window* window);
} // namespace CorvUi
