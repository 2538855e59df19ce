// The log display: entries read from its text logs, filtered, wrapped and scrolled.
#include "ui/widgets/TextLogDisplay.h"

#include "ui/core/CorvelInterface.h"
#include "ui/core/TextLog.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/definitions/TextDefs.h"
#include "ui/render/UiDrawList.h"
#include "ui/text/FreeTypeScreenFont.h"
#include "ui/text/TextMarkup.h"
#include "ui/widgets/Scrollbar.h"
#include "ui/widgets/TextWidgetSupport.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>

namespace CorvUi
{
namespace
{
TextLog* FindDisplayedLog(std::string_view name)
{
    CorvelInterface* const ui = CorvelInterface::Get();
    return ui ? ui->FindTextLog(name) : nullptr;
}
} // namespace

TextLogDisplay::TextLogDisplay(const LogDisplayDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    m_font = FindTextWidgetFont(def.font);
    m_textColor = TextWidgetColor(def.textColor.get());
    m_maxChars = std::max(0, def.maxchars.value);
    m_maxEntries = std::max(0, def.maxentries.value);
    m_lineSpacing = static_cast<float>(def.linespacing.value);
    m_fadeTime = std::isfinite(def.textFadeTime.value) ? std::max(0.0f, def.textFadeTime.value) : 0.0f;
    m_scrollbarLeft = def.scrollbarPosition == "left";
    m_autoHideScrollbar = def.autoHideScrollBar.value;
    m_scrollbarOffsetX = static_cast<float>(def.scrollbarOffsetX.value);
    m_scrollbarOffsetY = static_cast<float>(def.scrollbarOffsetY.value);
    m_textOffsetX = PointX(def.textOffset.get());
    m_textOffsetY = PointY(def.textOffset.get());
    m_background = def.background;
    m_backgroundX = PointX(def.backgroundTexturePoint.get());
    m_backgroundY = PointY(def.backgroundTexturePoint.get());
    if (!def.scrollbar.empty())
        m_scrollbarPart = BuildTemplatePart(*this, def.scrollbar, GetName() + "Scrollbar",
                                            {VerticalScrollbarDef::kTag}, true);
}

TextLogDisplay::~TextLogDisplay() = default;

// ---- Logs and filters --------------------------------------------------------------------------

bool TextLogDisplay::AddLog(std::string_view name, bool showExisting)
{
    TextLog* const log = FindDisplayedLog(name);
    if (!log)
        return false;
    if (ShowsLog(name))
        return true;
    Refresh();
    BoundLog bound;
    bound.name.assign(name);
    bound.added = log->GetAddedCount();
    bound.clears = log->GetClearCount();
    m_logs.push_back(bound);
    if (showExisting)
    {
        for (size_t i = 0; i < log->GetEntryCount(); ++i)
        {
            const TextLogEntry& entry = log->GetEntry(i);
            Append(bound.name, entry.filter, log->GetFilterPrefix(entry.filter) + entry.text);
        }
        FollowBottom();
    }
    return true;
}

void TextLogDisplay::RemoveLog(std::string_view name)
{
    const auto at =
        std::find_if(m_logs.begin(), m_logs.end(), [name](const BoundLog& log) { return log.name == name; });
    if (at == m_logs.end())
        return;
    m_logs.erase(at);
    DropLogEntries(name);
}

bool TextLogDisplay::ShowsLog(std::string_view name) const
{
    return std::any_of(m_logs.begin(), m_logs.end(),
                       [name](const BoundLog& log) { return log.name == name; });
}

const TextLogDisplay::FilterSetting* TextLogDisplay::FindFilter(std::string_view log, int32_t filter) const
{
    const auto found = m_filters.find({std::string(log), filter});
    return found == m_filters.end() ? nullptr : &found->second;
}

void TextLogDisplay::SetFilterState(std::string_view log, int32_t filter, bool shown)
{
    m_filters[{std::string(log), filter}].shown = shown;
    FollowBottom();
}

bool TextLogDisplay::GetFilterState(std::string_view log, int32_t filter) const
{
    const FilterSetting* setting = FindFilter(log, filter);
    return !setting || setting->shown;
}

void TextLogDisplay::SetFilterColor(std::string_view log, int32_t filter, const UiColor& color)
{
    FilterSetting& setting = m_filters[{std::string(log), filter}];
    setting.hasColor = true;
    setting.color = color;
}

UiColor TextLogDisplay::GetEntryColor(const Entry& entry) const
{
    const FilterSetting* setting = FindFilter(entry.log, entry.filter);
    return setting && setting->hasColor ? setting->color : m_textColor;
}

bool TextLogDisplay::IsShown(const Entry& entry) const
{
    return GetFilterState(entry.log, entry.filter);
}

float TextLogDisplay::GetEntryAlpha(const Entry& entry) const
{
    if (m_fadeTime <= 0.0f || entry.age <= m_fadeTime)
        return 1.0f;
    return std::clamp(1.0f - (entry.age - m_fadeTime) / kFadeSeconds, 0.0f, 1.0f);
}

const std::deque<TextLogDisplay::Entry>& TextLogDisplay::GetEntries()
{
    Refresh();
    return m_entries;
}

void TextLogDisplay::Append(const std::string& log, int32_t filter, std::u16string text)
{
    if (m_maxEntries <= 0)
        return;
    Entry entry;
    entry.log = log;
    entry.filter = filter;
    entry.block = std::make_unique<TextBlock>();
    entry.block->SetFont(m_font);
    entry.block->SetLineSpacing(m_lineSpacing);
    entry.block->SetWrapWidth(std::max(1.0f, AreaWidth()));
    entry.block->SetText(CutUtf16(text, static_cast<size_t>(m_maxChars)));
    m_entries.push_back(std::move(entry));
    while (m_entries.size() > static_cast<size_t>(m_maxEntries))
        m_entries.pop_front();
}

void TextLogDisplay::DropLogEntries(std::string_view log)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [log](const Entry& entry) { return entry.log == log; }),
                    m_entries.end());
    FollowBottom();
}

void TextLogDisplay::Refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    bool changed = false;
    struct Fresh
    {
        uint64_t sequence;
        size_t log;
        int32_t filter;
        std::u16string text;
    };
    std::vector<Fresh> fresh;
    for (size_t i = 0; i < m_logs.size(); ++i)
    {
        TextLog* const log = FindDisplayedLog(m_logs[i].name);
        if (!log)
            continue;
        BoundLog& bound = m_logs[i];
        if (log->GetClearCount() != bound.clears)
        {
            bound.clears = log->GetClearCount();
            DropLogEntries(bound.name);
            changed = true;
        }
        const uint64_t added = log->GetAddedCount();
        if (added == bound.added)
            continue;
        const uint64_t count = std::min<uint64_t>(added - bound.added, log->GetEntryCount());
        bound.added = added;
        for (size_t k = log->GetEntryCount() - static_cast<size_t>(count); k < log->GetEntryCount(); ++k)
        {
            const TextLogEntry& entry = log->GetEntry(k);
            fresh.push_back(
                {entry.sequence, i, entry.filter, log->GetFilterPrefix(entry.filter) + entry.text});
        }
        changed = true;
    }
    // Entries of several logs in the order they were added.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const Fresh& a, const Fresh& b) { return a.sequence < b.sequence; });
    for (Fresh& entry : fresh)
        Append(m_logs[entry.log].name, entry.filter, std::move(entry.text));
    if (changed)
        FollowBottom();
    m_refreshing = false;
}

// ---- Layout and scrolling ----------------------------------------------------------------------

float TextLogDisplay::ScrollbarWidth() const
{
    const Scrollbar* const bar = GetScrollbar();
    return bar && bar->IsShowing() ? bar->GetWidth() : 0.0f;
}

float TextLogDisplay::AreaWidth() const
{
    return std::max(0.0f, GetWidth() - 2.0f * m_textOffsetX - ScrollbarWidth());
}

float TextLogDisplay::AreaHeight() const
{
    return std::max(0.0f, GetHeight() - 2.0f * m_textOffsetY);
}

UiRect TextLogDisplay::GetTextArea() const
{
    const float scale = GetScale();
    const float left = GetScreenX() + (m_textOffsetX + (m_scrollbarLeft ? ScrollbarWidth() : 0.0f)) * scale;
    const float top = GetScreenY() + m_textOffsetY * scale;
    return UiRect{left, top, left + AreaWidth() * scale, top + AreaHeight() * scale};
}

void TextLogDisplay::Relayout()
{
    const float width = std::max(1.0f, AreaWidth());
    if (width == m_wrapWidth)
        return;
    m_wrapWidth = width;
    for (Entry& entry : m_entries)
        entry.block->SetWrapWidth(width);
}

float TextLogDisplay::ContentHeight()
{
    Relayout();
    float height = 0.0f;
    for (const Entry& entry : m_entries)
    {
        if (IsShown(entry))
            height += entry.block->GetHeight();
    }
    return height;
}

float TextLogDisplay::GetLineHeight()
{
    return m_font ? m_font->GetLineHeight() + m_lineSpacing : 1.0f;
}

float TextLogDisplay::GetMaxScrollOffset()
{
    Refresh();
    return std::max(0.0f, ContentHeight() - AreaHeight());
}

float TextLogDisplay::GetScrollOffset()
{
    Refresh();
    return m_scroll;
}

void TextLogDisplay::SetScrollOffset(float offset)
{
    const float maximum = GetMaxScrollOffset();
    m_scroll = std::clamp(std::isfinite(offset) ? offset : 0.0f, 0.0f, maximum);
    m_atBottom = m_scroll >= maximum;
    SyncScrollbar();
}

void TextLogDisplay::ScrollToBottom()
{
    m_atBottom = true;
    FollowBottom();
}

bool TextLogDisplay::IsScrolledToBottom()
{
    Refresh();
    return m_atBottom;
}

void TextLogDisplay::FollowBottom()
{
    const float maximum = std::max(0.0f, ContentHeight() - AreaHeight());
    m_scroll = m_atBottom ? maximum : std::min(m_scroll, maximum);
    m_atBottom = m_scroll >= maximum;
    SyncScrollbar();
}

Scrollbar* TextLogDisplay::GetScrollbar() const
{
    if (!m_scrollbarPart || !IsChildOf(*this, m_scrollbarPart) ||
        m_scrollbarPart->GetTypeId() != WindowType::kVerticalScrollbar)
        return nullptr;
    return static_cast<Scrollbar*>(m_scrollbarPart);
}

void TextLogDisplay::SyncScrollbar()
{
    Scrollbar* const bar = GetScrollbar();
    if (!bar)
        return;
    const float content = ContentHeight();
    bar->SetRange(AreaHeight(), content);
    bar->SetLineStep(GetLineHeight());
    bar->SyncPosition(m_scroll);
    m_syncedBarPosition = bar->GetPosition();
    if (m_autoHideScrollbar)
    {
        const bool needed = content > AreaHeight();
        if (bar->IsShowing() != needed)
            bar->SetShowing(needed);
    }
}

bool TextLogDisplay::ScrollByWheel(int32_t notches)
{
    SetScrollOffset(GetScrollOffset() - static_cast<float>(notches) * GetLineHeight());
    return true;
}

void TextLogDisplay::OnLayoutResolved()
{
    if (Scrollbar* const bar = GetScrollbar())
    {
        const float x = m_scrollbarLeft ? 0.0f : GetWidth() - bar->GetWidth();
        PlacePart(*this, *bar, x + m_scrollbarOffsetX, m_scrollbarOffsetY, bar->GetWidth(),
                  std::max(0.0f, GetHeight() - 2.0f * m_scrollbarOffsetY));
    }
    Relayout();
    FollowBottom();
}

void TextLogDisplay::Update(float elapsedSeconds)
{
    Window::Update(elapsedSeconds);
    Refresh();
    if (elapsedSeconds > 0.0f && std::isfinite(elapsedSeconds))
    {
        for (Entry& entry : m_entries)
            entry.age += elapsedSeconds;
    }
    // The user moved the scrollbar.
    if (Scrollbar* const bar = GetScrollbar(); bar && bar->GetPosition() != m_syncedBarPosition)
        SetScrollOffset(bar->GetPosition());
}

void TextLogDisplay::Draw(DrawList& list)
{
    Refresh();
    DrawTextWidgetBackground(*this, list, m_background, m_backgroundX, m_backgroundY);
    if (!m_font)
        return;
    Relayout();
    const UiRect area = GetTextArea();
    const float scale = GetScale();
    const DrawState saved = list.GetState();
    DrawState state = saved;
    state.clip = saved.clipped ? saved.clip.Intersect(area) : area;
    state.clipped = true;
    state.alpha = 1.0f;
    state.tint = UiColor();
    list.SetState(state);
    // Content shorter than the view sits at the bottom, as new lines come in there.
    const float content = ContentHeight();
    float y = area.top - m_scroll * scale + std::max(0.0f, AreaHeight() - content) * scale;
    for (Entry& entry : m_entries)
    {
        if (!IsShown(entry))
            continue;
        const float height = entry.block->GetHeight() * scale;
        const float alpha = GetEntryAlpha(entry);
        if (y + height > area.top && y < area.bottom && alpha > 0.0f)
        {
            entry.block->SetColor(GetEntryColor(entry));
            UiColor multiply = EffectiveTextColor(*this, UiColor{});
            multiply.a *= alpha;
            entry.block->Draw(list, area.left, y, scale, multiply);
        }
        y += height;
    }
    list.SetState(saved);
}
} // namespace CorvUi
