// The page window: the pages cut from its content window and the children handed to each page.
#include "ui/widgets/PageWindow.h"

#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/definitions/TextDefs.h"
#include "ui/definitions/WindowDef.h"
#include "ui/text/Label.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>

namespace CorvUi
{
namespace
{
std::u16string PageNumberText(int32_t page)
{
    const std::string narrow = std::to_string(page);
    return std::u16string(narrow.begin(), narrow.end());
}
} // namespace

PageView::PageView(const WindowDef& def, const WindowCreationInfo& info) : Window(def, info) {}

void PageView::SetShift(float shift)
{
    if (shift == m_shift)
        return;
    m_shift = shift;
    MarkLayoutDirty();
}

void PageView::ShiftChildPlacement(const Window&, float&, float& y) const
{
    y -= m_shift * GetScale();
}

PageWindow::PageWindow(const PageWindowDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    m_pagesDisplayed = std::clamp(def.pagesdisplayed.value, 0, kMaxPagesDisplayed);
    m_gutter = static_cast<float>(def.guttersize.value);
    m_contentName = ReplaceParentToken(def.childcontentswindow, GetName());
    m_numberTemplate = def.pagenumbertemplate;
    BuildViews();
}

PageWindow::~PageWindow()
{
    // The views go before the definitions they point to.
    for (PageView* view : m_views)
    {
        if (IsChildOf(*this, view))
            DestroyChild(*view);
    }
}

PageWindow* AsPageWindow(Window* window)
{
    return window != nullptr && window->GetTypeId() == WindowType::kPageWindow
               ? static_cast<PageWindow*>(window)
               : nullptr;
}

void PageWindow::BuildViews()
{
    for (int32_t slot = 0; slot < m_pagesDisplayed; ++slot)
    {
        auto viewDef = std::make_shared<WindowDef>();
        viewDef->name = GetName() + "Page" + std::to_string(slot + 1);
        WindowCreationInfo info = GetCreationInfo();
        info.parent = this;
        auto view = std::make_unique<PageView>(*viewDef, info);
        if (view->IsRefused())
            break;
        // A view takes no input itself; what it shows does.
        view->SetHandleInput(false);
        auto* const attached = static_cast<PageView*>(AttachChild(std::move(view)));
        m_views.push_back(attached);
        m_viewDefs.push_back(std::move(viewDef));
        Window* const number =
            BuildTemplatePart(*this, m_numberTemplate, GetName() + "PageNumber" + std::to_string(slot + 1),
                              {LabelDef::kTag, FixedFontLabelDef::kTag, ButtonDef::kTag, WindowDef::kTag});
        m_numbers.push_back(number);
    }
}

Window* PageWindow::GetContent() const
{
    Window* const content = FindWindowNear(*this, m_contentName);
    return content != nullptr && IsAncestorOf(*content) ? content : nullptr;
}

Window* PageWindow::GetPageView(int32_t slot) const
{
    if (slot < 0 || slot >= static_cast<int32_t>(m_views.size()))
        return nullptr;
    PageView* const view = m_views[static_cast<size_t>(slot)];
    return IsChildOf(*this, view) ? view : nullptr;
}

float PageWindow::GetPageWidth() const
{
    if (m_pagesDisplayed <= 0)
        return 0.0f;
    const float free = GetWidth() - m_gutter * static_cast<float>(m_pagesDisplayed - 1);
    return std::max(free / static_cast<float>(m_pagesDisplayed), 0.0f);
}

bool PageWindow::IsItemAlive(const Window* window) const
{
    if (Window* const content = GetContent(); content != nullptr && IsChildOf(*content, window))
        return true;
    for (PageView* view : m_views)
    {
        if (IsChildOf(*this, view) && IsChildOf(*view, window))
            return true;
    }
    return false;
}

int32_t PageWindow::GetNumPages()
{
    Distribute();
    const float height = GetPageHeight();
    int32_t pages = 1;
    if (Window* const content = GetContent(); content != nullptr && height > 0.0f)
        pages = std::max(pages, static_cast<int32_t>(std::ceil(content->GetHeight() / height - 1e-4f)));
    for (const Item& item : m_items)
        pages = std::max(pages, item.page);
    return pages;
}

void PageWindow::SetCurrentPage(int32_t page)
{
    m_currentPage = std::clamp(page, 1, GetNumPages());
    Distribute();
    PlaceViews();
    ForceProcessAnchors();
}

void PageWindow::Update(float elapsedSeconds)
{
    if (!m_distributed)
    {
        Distribute();
        PlaceViews();
    }
    Window::Update(elapsedSeconds);
}

void PageWindow::OnLayoutResolved()
{
    PlaceViews();
}

void PageWindow::PlaceViews()
{
    const float width = GetPageWidth();
    const float height = GetPageHeight();
    for (size_t slot = 0; slot < m_views.size(); ++slot)
    {
        const float x = static_cast<float>(slot) * (width + m_gutter);
        const int32_t page = m_currentPage + static_cast<int32_t>(slot);
        if (Window* const view = GetPageView(static_cast<int32_t>(slot)))
        {
            PlacePart(*this, *view, x, 0.0f, width, height);
            m_views[slot]->SetShift(static_cast<float>(page - 1) * height);
        }
        Window* const number = m_numbers[slot];
        if (!IsChildOf(*this, number))
            continue;
        PlacePart(*this, *number, x, height - number->GetHeight(), width, number->GetHeight());
        if (auto* label = dynamic_cast<Label*>(number))
            label->SetText(PageNumberText(page));
        else if (number->GetTypeId() == WindowType::kButton)
            static_cast<Button*>(number)->SetText(PageNumberText(page));
    }
}

void PageWindow::Distribute()
{
    Window* const content = GetContent();
    if (content == nullptr)
        return;
    m_distributed = true;
    // Only the pages show the content.
    if (content->IsShowing())
        content->SetShowingState(false);
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [this](const Item& item) { return !IsItemAlive(item.window); }),
                  m_items.end());
    const float height = GetPageHeight();
    bool laidOut = false;
    for (const auto& child : content->GetChildren())
    {
        Window* const window = child.get();
        const bool known = std::any_of(m_items.begin(), m_items.end(),
                                       [window](const Item& item) { return item.window == window; });
        if (known)
            continue;
        if (!laidOut)
        {
            content->ForceProcessAnchors();
            laidOut = true;
        }
        const float scale = content->GetScale() > 0.0f ? content->GetScale() : 1.0f;
        const float top = (window->GetScreenY() - content->GetScreenY()) / scale;
        const int32_t page = height > 0.0f ? static_cast<int32_t>(std::floor(top / height + 1e-4f)) + 1 : 1;
        m_items.push_back({window, std::max(page, 1)});
    }
    for (const Item& item : m_items)
    {
        const int32_t slot = item.page - m_currentPage;
        Window* target = content;
        if (slot >= 0 && slot < static_cast<int32_t>(m_views.size()))
        {
            if (Window* const view = GetPageView(slot))
                target = view;
        }
        if (item.window->GetParent() != target)
            target->AttachChild(*item.window);
    }
}
} // namespace CorvUi
