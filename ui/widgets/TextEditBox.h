// The edit box: one line of text (or, with `scrolling` "vert", wrapped lines that scroll) with a
// caret, a selection, the clipboard, a history of entered texts and an input method's
// composition. Lengths count UTF-16 units; a surrogate pair is never split: the caret steps over
// it, Backspace and Delete remove it whole and cuts keep or drop it whole.
//
// Keys arrive from the UI host as the focused window's keys: characters (kind 0; Backspace 8,
// Enter 13, Escape 27, Ctrl+A 1, Ctrl+C 3, Ctrl+V 22, Ctrl+X 24) and navigation keys (kind 1, the
// virtual-key codes of Page Up to Down, Insert and Delete). Shift with a navigation key extends
// the selection. Enter raises OnKeyEnter (after adding the text to the history), except that
// Shift+Enter in a "vert" box inserts a line break.
#pragma once

#include "ui/core/Window.h"
#include "ui/text/TextBlock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace CorvUi
{
class EditBoxDef;
class Scrollbar;

class TextEditBox : public Window
{
public:
    enum class InputFilter : uint8_t
    {
        kAny,
        kNumbers,  // "numbers": the digits 0-9 only
        kNoSpaces, // "nospaces": no blanks, tabs or line breaks
        kText,     // "text": no digits, ASCII punctuation or symbols
    };
    // The clipboard gives at most this many units.
    static constexpr size_t kClipboardUnits = 1023;
    static constexpr char32_t kPasswordMask = U'*';

    // Key codes.
    static constexpr uint32_t kKeyBackspace = 8;
    static constexpr uint32_t kKeyEnter = 13;
    static constexpr uint32_t kKeyEscape = 27;
    static constexpr uint32_t kKeySelectAll = 1;
    static constexpr uint32_t kKeyCopy = 3;
    static constexpr uint32_t kKeyPaste = 22;
    static constexpr uint32_t kKeyCut = 24;
    static constexpr uint32_t kKeyPageUp = 0x21;
    static constexpr uint32_t kKeyPageDown = 0x22;
    static constexpr uint32_t kKeyEnd = 0x23;
    static constexpr uint32_t kKeyHome = 0x24;
    static constexpr uint32_t kKeyLeft = 0x25;
    static constexpr uint32_t kKeyUp = 0x26;
    static constexpr uint32_t kKeyRight = 0x27;
    static constexpr uint32_t kKeyDown = 0x28;
    static constexpr uint32_t kKeyDelete = 0x2E;
    static constexpr int32_t kKindCharacter = 0;
    static constexpr int32_t kKindNavigation = 1;

    TextEditBox(const EditBoxDef& def, const WindowCreationInfo& info);
    ~TextEditBox() override;

    WindowType GetTypeId() const override { return WindowType::kTextEditBox; }

    // Text ------------------------------------------------------------------------------------
    // Replaces the text (cut to maxchars, never inside a pair; the filter does not apply), the
    // caret at its end; OnTextChanged when it changed.
    void SetText(std::u16string_view text);
    const std::u16string& GetText() const { return m_text; }
    // Inserts at the caret in place of the selection: characters the filter refuses are dropped,
    // line breaks too unless the box is "vert", and the rest is cut to the room maxchars leaves.
    // OnTextChanged when something changed.
    void InsertText(std::u16string_view text);
    int32_t GetMaxChars() const { return m_maxChars; }
    // Negative counts as 0; a longer text is cut.
    void SetMaxChars(int32_t maxChars);
    InputFilter GetInputFilter() const { return m_filter; }
    bool IsPassword() const { return m_password; }
    bool IsVertical() const { return m_vertical; }

    // Caret and selection (unit indices) --------------------------------------------------------
    size_t GetCaret() const { return m_caret; }
    bool HasSelection() const { return m_anchor != m_caret; }
    size_t GetSelectionStart() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    size_t GetSelectionEnd() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    std::u16string GetSelectedText() const;
    // Sets the selection from anchor to caret (each clamped and moved off the middle of a pair).
    void SetSelection(size_t anchor, size_t caret);
    void SelectAll();
    void MoveCaretToEnd();

    // Clipboard: a password box never copies or cuts.
    bool Copy();
    bool Cut();
    bool Paste();

    // History -----------------------------------------------------------------------------------
    int32_t GetHistoryLimit() const { return m_historyLimit; }
    const std::deque<std::u16string>& GetHistory() const { return m_history; }
    // Adds the text as the newest entry (nothing for an empty text or a box without history).
    void AddToHistory(std::u16string_view text);
    // Older and newer entries into the box, the caret at the end; newer past the newest empties it.
    void HistoryOlder();
    void HistoryNewer();

    // Colours -----------------------------------------------------------------------------------
    void SetTextColor(const UiColor& color) { m_block.SetColor(color); }
    const UiColor& GetTextColor() const { return m_block.GetColor(); }
    TextBlock& GetTextBlock() { return m_block; }

    // Input method ------------------------------------------------------------------------------
    // The open composition (empty closes it) with its cursor in units; it is drawn underlined at
    // the caret and is not part of the text.
    void SetComposition(std::u16string_view text, int32_t cursor);
    const std::u16string& GetComposition() const { return m_composition; }
    bool IsComposing() const { return !m_composition.empty(); }
    // The caret's rectangle in screen pixels (the input method's window goes below it).
    UiRect GetCaretRect();

    // Scrolling (layout units): the first shown pixel row of a "vert" box, the first shown pixel
    // column of a one-line box.
    float GetScrollOffset() const { return m_vertical ? m_scrollY : m_scrollX; }
    float GetMaxScrollOffset();
    Scrollbar* GetScrollbar() const;
    // The area the text is drawn in, screen pixels.
    UiRect GetTextArea() const;

    // Window hooks.
    bool OnKey(uint32_t key, uint32_t flags, int32_t kind) override;
    void OnFocusChanged(bool focus) override;
    void OnLeftPress(float screenX, float screenY) override;
    void OnLeftRelease(bool over) override;
    void OnCapturedDrag(float screenX, float screenY) override;
    bool DragsOnPress() const override { return true; }
    bool ScrollByWheel(int32_t notches) override;
    void Draw(DrawList& list) override;
    void Update(float elapsedSeconds) override;

protected:
    void OnLayoutResolved() override;

private:
    bool Accepts(char16_t unit) const;
    std::u16string Filtered(std::u16string_view text) const;
    void ReplaceSelection(std::u16string_view text);
    void Changed();
    void DeleteBackward();
    void DeleteForward();
    void Navigate(uint32_t key, bool extend);
    size_t PreviousIndex(size_t index) const;
    size_t NextIndex(size_t index) const;
    size_t Snap(size_t index) const;
    void PlaceCaret(size_t caret, bool extend);
    void TypeUnit(char16_t unit);
    void UpdateLayout();
    void KeepCaretVisible();
    void SyncScrollbar();
    void UpdateInputRect();
    size_t IndexAtScreen(float screenX, float screenY);
    float LineX(uint32_t line, size_t index);
    float ScrollbarWidth() const;

    std::u16string m_text;
    TextBlock m_block;
    TextBlock m_compositionBlock;
    int32_t m_maxChars = 255;
    InputFilter m_filter = InputFilter::kAny;
    bool m_password = false;
    bool m_vertical = false;
    float m_wrapWidth = 0.0f; // layout units; 0 is the text area's width
    float m_textOffsetX = 0.0f;
    float m_textOffsetY = 0.0f;
    std::string m_background;
    float m_backgroundX = 0.0f;
    float m_backgroundY = 0.0f;
    Window* m_scrollbarPart = nullptr;

    size_t m_caret = 0;
    size_t m_anchor = 0;
    bool m_selecting = false;
    char16_t m_pendingHigh = 0; // a high surrogate waiting for its low half

    int32_t m_historyLimit = 0;
    std::deque<std::u16string> m_history;
    size_t m_historyPosition = 0; // m_history.size(): past the newest

    std::u16string m_composition;
    int32_t m_compositionCursor = 0;
    bool m_textInputOn = false;

    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    float m_syncedBarPosition = -1.0f;
};
} // namespace CorvUi
