// The log display: the entries of one or more text logs of the UI host, oldest at the top and
// newest at the bottom, each wrapped to the display's width. It keeps at most `maxentries`
// entries (each cut to `maxchars` units) and reads what its logs added since it last looked
// whenever it is updated, drawn or asked. The view stays at the bottom as entries arrive unless
// the player scrolled up (wheel or scrollbar, by lines). Each (log, filter) pair may be hidden or
// given its own colour. With `textFadeTime` above 0 an entry fades out over one second once it is
// that many seconds old.
#pragma once

#include "ui/core/Window.h"
#include "ui/text/TextBlock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CorvUi
{
class LogDisplayDef;
class Scrollbar;
class TextLog;

class TextLogDisplay : public Window
{
public:
    // Seconds an entry takes to fade out once its fade time has passed.
    static constexpr float kFadeSeconds = 1.0f;

    struct Entry
    {
        std::string log;
        int32_t filter = 0;
        float age = 0.0f; // seconds since the display took it
        std::unique_ptr<TextBlock> block;
    };

    TextLogDisplay(const LogDisplayDef& def, const WindowCreationInfo& info);
    ~TextLogDisplay() override;

    WindowType GetTypeId() const override { return WindowType::kTextLogDisplay; }

    // Shows the log's entries from now on, and with showExisting those it holds already; false
    // when the UI host has no log of that name. Adding a log shown already changes nothing.
    bool AddLog(std::string_view name, bool showExisting);
    void RemoveLog(std::string_view name);
    bool ShowsLog(std::string_view name) const;

    void SetFilterState(std::string_view log, int32_t filter, bool shown);
    bool GetFilterState(std::string_view log, int32_t filter) const;
    // Channels 0 to 1.
    void SetFilterColor(std::string_view log, int32_t filter, const UiColor& color);
    UiColor GetEntryColor(const Entry& entry) const;

    // The entries kept, oldest first (after reading the logs).
    const std::deque<Entry>& GetEntries();
    // The text an entry shows.
    static const std::u16string& EntryText(const Entry& entry) { return entry.block->GetText(); }
    // Whether an entry is shown (its filter is on) and its fade (1 opaque, 0 gone).
    bool IsShown(const Entry& entry) const;
    float GetEntryAlpha(const Entry& entry) const;

    // Scrolling, layout units from the top of the first shown entry.
    float GetScrollOffset();
    float GetMaxScrollOffset();
    void SetScrollOffset(float offset);
    void ScrollToBottom();
    bool IsScrolledToBottom();
    float GetLineHeight();
    Scrollbar* GetScrollbar() const;
    UiRect GetTextArea() const;

    bool ScrollByWheel(int32_t notches) override;
    void Update(float elapsedSeconds) override;
    void Draw(DrawList& list) override;

protected:
    void OnLayoutResolved() override;

private:
    struct BoundLog
    {
        std::string name;
        uint64_t added = 0;
        uint64_t clears = 0;
    };
    struct FilterSetting
    {
        bool shown = true;
        bool hasColor = false;
        UiColor color;
    };

    void Refresh();
    void Append(const std::string& log, int32_t filter, std::u16string text);
    void DropLogEntries(std::string_view log);
    void Relayout();
    float ContentHeight();
    float AreaWidth() const;
    float AreaHeight() const;
    float ScrollbarWidth() const;
    void FollowBottom();
    void SyncScrollbar();
    const FilterSetting* FindFilter(std::string_view log, int32_t filter) const;

    FreeTypeScreenFont* m_font = nullptr;
    UiColor m_textColor;
    int32_t m_maxChars = 255;
    int32_t m_maxEntries = 200;
    float m_lineSpacing = 0.0f;
    float m_fadeTime = 0.0f;
    bool m_scrollbarLeft = false;
    bool m_autoHideScrollbar = true;
    float m_scrollbarOffsetX = 0.0f;
    float m_scrollbarOffsetY = 0.0f;
    float m_textOffsetX = 0.0f;
    float m_textOffsetY = 0.0f;
    std::string m_background;
    float m_backgroundX = 0.0f;
    float m_backgroundY = 0.0f;
    Window* m_scrollbarPart = nullptr;

    std::vector<BoundLog> m_logs;
    std::map<std::pair<std::string, int32_t>, FilterSetting> m_filters;
    std::deque<Entry> m_entries;
    float m_wrapWidth = -1.0f;
    float m_scroll = 0.0f;
    bool m_atBottom = true;
    float m_syncedBarPosition = -1.0f;
    bool m_refreshing = false;
};
} // namespace CorvUi
