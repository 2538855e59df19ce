// The edit box: text, caret and selection, the keys and the clipboard, the history and the input method's
// composition.
#include "ui/widgets/TextEditBox.h"

#include "core/text/ClipboardText.h"
#include "platform/input/TextInput.h"
#include "script/LuaData.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/definitions/TextDefs.h"
#include "ui/render/UiDrawList.h"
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
const UiColor kEditSelectionColor{0.25f, 0.45f, 0.95f, 0.6f};
const UiColor kEditCompositionBackground{0.0f, 0.0f, 0.0f, 0.85f};

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsEditBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == 0x00A0 || unit == 0x3000;
}

TextEditBox::InputFilter EditFilterFromName(const std::string& name)
{
    if (name == "numbers")
        return TextEditBox::InputFilter::kNumbers;
    if (name == "nospaces")
        return TextEditBox::InputFilter::kNoSpaces;
    if (name == "text")
        return TextEditBox::InputFilter::kText;
    return TextEditBox::InputFilter::kAny;
}

char16_t LowerAscii(uint32_t key)
{
    return key >= 'A' && key <= 'Z' ? static_cast<char16_t>(key - 'A' + 'a') : static_cast<char16_t>(key);
}
} // namespace

TextEditBox::TextEditBox(const EditBoxDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    FreeTypeScreenFont* const font = FindTextWidgetFont(def.font);
    m_block.SetFont(font);
    m_compositionBlock.SetFont(font);
    m_block.SetLineSpacing(static_cast<float>(def.linespacing.value));
    m_block.SetColor(TextWidgetColor(def.textColor.get()));
    m_maxChars = std::max(0, def.maxchars.value);
    m_password = def.password.value;
    if (m_password)
        m_block.SetMaskCharacter(kPasswordMask);
    m_vertical = def.scrolling == "vert";
    m_filter = EditFilterFromName(def.input);
    m_historyLimit = std::max(0, def.history.value);
    m_wrapWidth = static_cast<float>(std::max(0, def.wordwrapwidth.value));
    m_textOffsetX = PointX(def.textOffset.get());
    m_textOffsetY = PointY(def.textOffset.get());
    m_background = def.background;
    m_backgroundX = PointX(def.backgroundTexturePoint.get());
    m_backgroundY = PointY(def.backgroundTexturePoint.get());
    if (m_vertical && !def.scrollbar.empty())
        m_scrollbarPart = BuildTemplatePart(*this, def.scrollbar, GetName() + "Scrollbar",
                                            {VerticalScrollbarDef::kTag}, true);
}

TextEditBox::~TextEditBox()
{
    if (m_textInputOn)
        plat::StopTextInput();
}

// ---- Text --------------------------------------------------------------------------------------

void TextEditBox::SetText(std::u16string_view text)
{
    const std::u16string_view cut = CutUtf16(text, static_cast<size_t>(m_maxChars));
    m_pendingHigh = 0;
    if (cut == m_text)
    {
        MoveCaretToEnd();
        return;
    }
    m_text.assign(cut);
    m_caret = m_anchor = m_text.size();
    Changed();
}

bool TextEditBox::Accepts(char16_t unit) const
{
    if (unit == u'\n')
        return m_vertical && m_filter != InputFilter::kNoSpaces && m_filter != InputFilter::kNumbers;
    if (unit < 0x20 || unit == 0x7F)
        return unit == u'\t' && m_filter == InputFilter::kAny;
    switch (m_filter)
    {
    case InputFilter::kNumbers:
        return unit >= u'0' && unit <= u'9';
    case InputFilter::kNoSpaces:
        return !IsEditBlank(unit);
    case InputFilter::kText:
        // Letters of any script and blanks: no ASCII digits, punctuation or symbols.
        return unit >= 0x80 || unit == u' ' || (unit >= u'a' && unit <= u'z') ||
               (unit >= u'A' && unit <= u'Z');
    case InputFilter::kAny:
        break;
    }
    return true;
}

std::u16string TextEditBox::Filtered(std::u16string_view text) const
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t unit = text[i];
        if (unit == u'\r')
        {
            // "\r\n" and a lone "\r" are one line break.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            unit = u'\n';
        }
        if (IsHighSurrogate(unit))
        {
            // A pair passes or fails whole; a lone half never enters the text.
            if (i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            {
                if (Accepts(unit))
                {
                    out.push_back(unit);
                    out.push_back(text[i + 1]);
                }
                ++i;
            }
            continue;
        }
        if (IsLowSurrogate(unit))
            continue;
        if (Accepts(unit))
            out.push_back(unit);
    }
    return out;
}

void TextEditBox::InsertText(std::u16string_view text)
{
    const std::u16string filtered = Filtered(text);
    if (filtered.empty())
        return;
    const size_t selected = GetSelectionEnd() - GetSelectionStart();
    const size_t kept = m_text.size() - selected;
    const size_t limit = static_cast<size_t>(m_maxChars);
    const size_t room = limit > kept ? limit - kept : 0;
    const std::u16string_view cut = CutUtf16(filtered, room);
    if (cut.empty())
        return;
    ReplaceSelection(cut);
}

void TextEditBox::SetMaxChars(int32_t maxChars)
{
    m_maxChars = std::max(0, maxChars);
    if (m_text.size() > static_cast<size_t>(m_maxChars))
    {
        m_text.assign(CutUtf16(m_text, static_cast<size_t>(m_maxChars)));
        m_caret = std::min(m_caret, m_text.size());
        m_anchor = std::min(m_anchor, m_text.size());
        Changed();
    }
}

void TextEditBox::ReplaceSelection(std::u16string_view text)
{
    const size_t start = GetSelectionStart();
    m_text.replace(start, GetSelectionEnd() - start, text);
    m_caret = m_anchor = start + text.size();
    Changed();
}

void TextEditBox::Changed()
{
    UpdateLayout();
    KeepCaretVisible();
    UpdateInputRect();
    LuaData argument;
    argument.SetWString(m_text);
    RaiseEvent("OnTextChanged", std::span<const LuaData>(&argument, 1));
}

// ---- Caret and selection -----------------------------------------------------------------------

size_t TextEditBox::PreviousIndex(size_t index) const
{
    if (index == 0)
        return 0;
    index = std::min(index, m_text.size());
    if (index >= 2 && IsLowSurrogate(m_text[index - 1]) && IsHighSurrogate(m_text[index - 2]))
        return index - 2;
    return index - 1;
}

size_t TextEditBox::NextIndex(size_t index) const
{
    if (index >= m_text.size())
        return m_text.size();
    if (IsHighSurrogate(m_text[index]) && index + 1 < m_text.size() && IsLowSurrogate(m_text[index + 1]))
        return index + 2;
    return index + 1;
}

size_t TextEditBox::Snap(size_t index) const
{
    index = std::min(index, m_text.size());
    if (index > 0 && index < m_text.size() && IsLowSurrogate(m_text[index]) &&
        IsHighSurrogate(m_text[index - 1]))
        return index - 1;
    return index;
}

std::u16string TextEditBox::GetSelectedText() const
{
    return m_text.substr(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
}

void TextEditBox::SetSelection(size_t anchor, size_t caret)
{
    m_anchor = Snap(anchor);
    PlaceCaret(Snap(caret), true);
}

void TextEditBox::SelectAll()
{
    SetSelection(0, m_text.size());
}

void TextEditBox::MoveCaretToEnd()
{
    PlaceCaret(m_text.size(), false);
}

void TextEditBox::PlaceCaret(size_t caret, bool extend)
{
    m_caret = Snap(caret);
    if (!extend)
        m_anchor = m_caret;
    UpdateLayout();
    KeepCaretVisible();
    UpdateInputRect();
}

void TextEditBox::DeleteBackward()
{
    if (HasSelection())
    {
        ReplaceSelection(u"");
        return;
    }
    if (m_caret == 0)
        return;
    const size_t from = PreviousIndex(m_caret);
    m_text.erase(from, m_caret - from);
    m_caret = m_anchor = from;
    Changed();
}

void TextEditBox::DeleteForward()
{
    if (HasSelection())
    {
        ReplaceSelection(u"");
        return;
    }
    if (m_caret >= m_text.size())
        return;
    const size_t to = NextIndex(m_caret);
    m_text.erase(m_caret, to - m_caret);
    m_anchor = m_caret;
    Changed();
}

void TextEditBox::Navigate(uint32_t key, bool extend)
{
    UpdateLayout();
    uint32_t line = 0;
    float x = 0.0f;
    m_block.CaretPosition(m_caret, line, x);
    const auto& lines = m_block.GetLines();
    const float lineHeight = m_block.GetLineHeight();
    const float areaHeight = std::max(0.0f, GetHeight() - 2.0f * m_textOffsetY);
    const auto pageLines =
        static_cast<uint32_t>(lineHeight > 0.0f ? std::max(1.0f, std::floor(areaHeight / lineHeight)) : 1.0f);
    switch (key)
    {
    case kKeyLeft:
        PlaceCaret(HasSelection() && !extend ? GetSelectionStart() : PreviousIndex(m_caret), extend);
        break;
    case kKeyRight:
        PlaceCaret(HasSelection() && !extend ? GetSelectionEnd() : NextIndex(m_caret), extend);
        break;
    case kKeyHome:
        PlaceCaret(m_vertical ? lines[line].start : 0, extend);
        break;
    case kKeyEnd:
        PlaceCaret(m_vertical ? m_block.IndexOnLine(line, 1e9f) : m_text.size(), extend);
        break;
    case kKeyUp:
    case kKeyDown:
        if (!m_vertical)
        {
            if (m_historyLimit > 0)
                key == kKeyUp ? HistoryOlder() : HistoryNewer();
            break;
        }
        if (key == kKeyUp)
            PlaceCaret(line == 0 ? 0 : m_block.IndexOnLine(line - 1, x), extend);
        else
            PlaceCaret(line + 1 >= lines.size() ? m_text.size() : m_block.IndexOnLine(line + 1, x), extend);
        break;
    case kKeyPageUp:
        if (!m_vertical)
            PlaceCaret(0, extend);
        else
            PlaceCaret(line < pageLines ? 0 : m_block.IndexOnLine(line - pageLines, x), extend);
        break;
    case kKeyPageDown:
        if (!m_vertical)
            PlaceCaret(m_text.size(), extend);
        else
            PlaceCaret(line + pageLines >= lines.size() ? m_text.size()
                                                        : m_block.IndexOnLine(line + pageLines, x),
                       extend);
        break;
    default:
        break;
    }
}

// ---- Clipboard ---------------------------------------------------------------------------------

bool TextEditBox::Copy()
{
    if (m_password || !HasSelection())
        return false;
    return SetClipboardTextW(GetSelectedText().c_str());
}

bool TextEditBox::Cut()
{
    if (!Copy())
        return false;
    ReplaceSelection(u"");
    return true;
}

bool TextEditBox::Paste()
{
    char16_t buffer[kClipboardTextCapacity] = {};
    if (!GetClipboardTextW(buffer))
        return false;
    std::u16string text(buffer);
    // The clipboard's cut may have split a pair.
    if (!text.empty() && IsHighSurrogate(text.back()))
        text.pop_back();
    InsertText(text);
    return true;
}

// ---- History -----------------------------------------------------------------------------------

void TextEditBox::AddToHistory(std::u16string_view text)
{
    if (m_historyLimit <= 0 || text.empty())
        return;
    m_history.emplace_back(text);
    while (m_history.size() > static_cast<size_t>(m_historyLimit))
        m_history.pop_front();
    m_historyPosition = m_history.size();
}

void TextEditBox::HistoryOlder()
{
    if (m_historyPosition == 0 || m_history.empty())
        return;
    m_historyPosition = std::min(m_historyPosition, m_history.size()) - 1;
    SetText(m_history[m_historyPosition]);
    MoveCaretToEnd();
}

void TextEditBox::HistoryNewer()
{
    // Not stepping through the history: the text being written stays.
    if (m_historyPosition >= m_history.size())
        return;
    ++m_historyPosition;
    SetText(m_historyPosition < m_history.size() ? std::u16string_view(m_history[m_historyPosition])
                                                 : std::u16string_view());
    MoveCaretToEnd();
}

// ---- Keys --------------------------------------------------------------------------------------

void TextEditBox::TypeUnit(char16_t unit)
{
    if (IsHighSurrogate(unit))
    {
        m_pendingHigh = unit;
        return;
    }
    if (IsLowSurrogate(unit))
    {
        if (m_pendingHigh != 0)
        {
            const char16_t pair[2] = {m_pendingHigh, unit};
            m_pendingHigh = 0;
            InsertText(std::u16string_view(pair, 2));
        }
        return;
    }
    m_pendingHigh = 0;
    InsertText(std::u16string_view(&unit, 1));
}

bool TextEditBox::OnKey(uint32_t key, uint32_t flags, int32_t kind)
{
    const bool shift = (flags & kInputShift) != 0;
    const bool ctrl = (flags & kInputCtrl) != 0 && (flags & kInputAlt) == 0;
    if (kind == kKindNavigation)
    {
        // An open composition owns the editing keys.
        if (IsComposing())
            return true;
        if (key == kKeyDelete)
        {
            DeleteForward();
            return true;
        }
        if (key >= kKeyPageUp && key <= kKeyDown)
        {
            Navigate(key, shift);
            return true;
        }
        return false;
    }
    if (key == kKeyEnter)
    {
        if (IsComposing())
            return true;
        if (m_vertical && shift)
        {
            InsertText(u"\n");
            return true;
        }
        AddToHistory(m_text);
        return false;
    }
    if (key == kKeyEscape)
    {
        if (!IsComposing())
            return false;
        SetComposition(u"", 0);
        return true;
    }
    if (IsComposing() && key < 0x20)
        return true;
    // Ctrl with a letter arrives as its control character; a plain letter with Ctrl held too.
    uint32_t command = key;
    if (ctrl && key >= 'A' && LowerAscii(key) >= u'a' && LowerAscii(key) <= u'z')
        command = static_cast<uint32_t>(LowerAscii(key) - u'a' + 1);
    switch (command)
    {
    case kKeyBackspace:
        DeleteBackward();
        return true;
    case kKeySelectAll:
        SelectAll();
        return true;
    case kKeyCopy:
        Copy();
        return true;
    case kKeyPaste:
        Paste();
        return true;
    case kKeyCut:
        Cut();
        return true;
    default:
        break;
    }
    if (command < 0x20 || command == 0x7F || key > 0xFFFF)
        return true;
    // Committed text closes the composition it came from.
    if (IsComposing())
        SetComposition(u"", 0);
    TypeUnit(static_cast<char16_t>(key));
    return true;
}

// ---- Input method ------------------------------------------------------------------------------

void TextEditBox::SetComposition(std::u16string_view text, int32_t cursor)
{
    m_composition.assign(CutUtf16(text, kClipboardUnits));
    m_compositionCursor = std::clamp(cursor, 0, static_cast<int32_t>(m_composition.size()));
    m_compositionBlock.SetText(m_composition);
    UpdateInputRect();
}

void TextEditBox::OnFocusChanged(bool focus)
{
    m_selecting = false;
    m_pendingHigh = 0;
    if (focus)
    {
        plat::StartTextInput();
        m_textInputOn = true;
        UpdateInputRect();
        return;
    }
    m_composition.clear();
    m_compositionBlock.SetText(u"");
    if (m_textInputOn)
    {
        m_textInputOn = false;
        plat::StopTextInput();
    }
}

void TextEditBox::UpdateInputRect()
{
    if (!m_textInputOn)
        return;
    const UiRect caret = GetCaretRect();
    plat::SetTextInputRect(static_cast<int>(std::lround(caret.left)),
                           static_cast<int>(std::lround(caret.top)),
                           std::max(1, static_cast<int>(std::lround(caret.Width()))),
                           std::max(1, static_cast<int>(std::lround(caret.Height()))));
}

// ---- Layout and scrolling ----------------------------------------------------------------------

float TextEditBox::ScrollbarWidth() const
{
    const Scrollbar* const bar = GetScrollbar();
    return bar && bar->IsShowing() ? bar->GetWidth() : 0.0f;
}

UiRect TextEditBox::GetTextArea() const
{
    const float scale = GetScale();
    const float width = std::max(0.0f, GetWidth() - 2.0f * m_textOffsetX - ScrollbarWidth());
    const float height = std::max(0.0f, GetHeight() - 2.0f * m_textOffsetY);
    const float left = GetScreenX() + m_textOffsetX * scale;
    const float top = GetScreenY() + m_textOffsetY * scale;
    return UiRect{left, top, left + width * scale, top + height * scale};
}

void TextEditBox::UpdateLayout()
{
    m_block.SetText(m_text);
    if (m_vertical)
    {
        const float area = std::max(1.0f, GetWidth() - 2.0f * m_textOffsetX - ScrollbarWidth());
        m_block.SetWrapWidth(m_wrapWidth > 0.0f ? m_wrapWidth : area);
    }
    else
    {
        m_block.SetWrapWidth(0.0f);
    }
}

float TextEditBox::GetMaxScrollOffset()
{
    UpdateLayout();
    if (m_vertical)
        return std::max(0.0f, m_block.GetHeight() - std::max(0.0f, GetHeight() - 2.0f * m_textOffsetY));
    // One pixel past the text leaves room for the caret.
    const float area = std::max(0.0f, GetWidth() - 2.0f * m_textOffsetX);
    return std::max(0.0f, m_block.GetWidth() + 1.0f - area);
}

void TextEditBox::KeepCaretVisible()
{
    uint32_t line = 0;
    float x = 0.0f;
    m_block.CaretPosition(m_caret, line, x);
    if (m_vertical)
    {
        const float lineHeight = m_block.GetLineHeight();
        const float area = std::max(0.0f, GetHeight() - 2.0f * m_textOffsetY);
        const float top = static_cast<float>(line) * lineHeight;
        if (top + lineHeight > m_scrollY + area)
            m_scrollY = top + lineHeight - area;
        if (top < m_scrollY)
            m_scrollY = top;
        m_scrollY = std::clamp(m_scrollY, 0.0f, GetMaxScrollOffset());
        SyncScrollbar();
        return;
    }
    const float area = std::max(0.0f, GetWidth() - 2.0f * m_textOffsetX);
    if (x + 1.0f > m_scrollX + area)
        m_scrollX = x + 1.0f - area;
    if (x < m_scrollX)
        m_scrollX = x;
    m_scrollX = std::clamp(m_scrollX, 0.0f, GetMaxScrollOffset());
}

Scrollbar* TextEditBox::GetScrollbar() const
{
    if (!m_scrollbarPart || !IsChildOf(*this, m_scrollbarPart) ||
        m_scrollbarPart->GetTypeId() != WindowType::kVerticalScrollbar)
        return nullptr;
    return static_cast<Scrollbar*>(m_scrollbarPart);
}

void TextEditBox::SyncScrollbar()
{
    Scrollbar* const bar = GetScrollbar();
    if (!bar)
        return;
    bar->SetRange(std::max(0.0f, GetHeight() - 2.0f * m_textOffsetY), m_block.GetHeight());
    bar->SetLineStep(std::max(1.0f, m_block.GetLineHeight()));
    bar->SyncPosition(m_scrollY);
    m_syncedBarPosition = bar->GetPosition();
}

bool TextEditBox::ScrollByWheel(int32_t notches)
{
    if (!m_vertical)
        return false;
    UpdateLayout();
    m_scrollY = std::clamp(m_scrollY - static_cast<float>(notches) * m_block.GetLineHeight(), 0.0f,
                           GetMaxScrollOffset());
    SyncScrollbar();
    return true;
}

void TextEditBox::OnLayoutResolved()
{
    if (Scrollbar* const bar = GetScrollbar())
        PlacePart(*this, *bar, GetWidth() - bar->GetWidth(), 0.0f, bar->GetWidth(), GetHeight());
    UpdateLayout();
    KeepCaretVisible();
}

void TextEditBox::Update(float elapsedSeconds)
{
    Window::Update(elapsedSeconds);
    // The user moved the scrollbar.
    if (Scrollbar* const bar = GetScrollbar(); bar && bar->GetPosition() != m_syncedBarPosition)
    {
        m_scrollY = std::clamp(bar->GetPosition(), 0.0f, GetMaxScrollOffset());
        m_syncedBarPosition = bar->GetPosition();
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

size_t TextEditBox::IndexAtScreen(float screenX, float screenY)
{
    UpdateLayout();
    const UiRect area = GetTextArea();
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    return m_block.IndexAt((screenX - area.left) / scale + (m_vertical ? 0.0f : m_scrollX),
                           (screenY - area.top) / scale + (m_vertical ? m_scrollY : 0.0f));
}

void TextEditBox::OnLeftPress(float screenX, float screenY)
{
    if (IsComposing())
        return;
    PlaceCaret(IndexAtScreen(screenX, screenY), false);
    m_selecting = true;
}

void TextEditBox::OnCapturedDrag(float screenX, float screenY)
{
    if (m_selecting)
        PlaceCaret(IndexAtScreen(screenX, screenY), true);
}

void TextEditBox::OnLeftRelease(bool /*over*/)
{
    m_selecting = false;
}

// ---- Drawing -----------------------------------------------------------------------------------

UiRect TextEditBox::GetCaretRect()
{
    UpdateLayout();
    uint32_t line = 0;
    float x = 0.0f;
    m_block.CaretPosition(m_caret, line, x);
    const UiRect area = GetTextArea();
    const float scale = GetScale();
    const float left = area.left + (x - (m_vertical ? 0.0f : m_scrollX)) * scale;
    const float top =
        area.top +
        (static_cast<float>(line) * m_block.GetLineHeight() - (m_vertical ? m_scrollY : 0.0f)) * scale;
    const float width = std::max(1.0f, std::round(scale));
    return UiRect{std::round(left), std::round(top), std::round(left) + width,
                  std::round(top) + m_block.GetLineHeight() * scale};
}

float TextEditBox::LineX(uint32_t line, size_t index)
{
    const auto& lines = m_block.GetLines();
    const auto& chars = m_block.GetChars();
    const TextBlock::Line& at = lines[line];
    float x = 0.0f;
    for (uint32_t k = at.firstChar; k < at.firstChar + at.charCount; ++k)
    {
        if (chars[k].start >= index)
            return chars[k].x;
        x = chars[k].x + chars[k].advance;
    }
    return x;
}

void TextEditBox::Draw(DrawList& list)
{
    DrawTextWidgetBackground(*this, list, m_background, m_backgroundX, m_backgroundY);
    UpdateLayout();
    if (!m_block.GetFont())
        return;
    const UiRect area = GetTextArea();
    const float scale = GetScale();
    const float lineHeight = m_block.GetLineHeight();
    const float originX = area.left - (m_vertical ? 0.0f : m_scrollX) * scale;
    const float originY = area.top - (m_vertical ? m_scrollY : 0.0f) * scale;

    const DrawState saved = list.GetState();
    DrawState clipped = saved;
    clipped.clip = saved.clipped ? saved.clip.Intersect(area) : area;
    clipped.clipped = true;
    list.SetState(clipped);

    // The selection stays shown when the focus goes elsewhere; the caret does not.
    const bool focused = HasFocus();
    if (HasSelection())
    {
        const size_t from = GetSelectionStart();
        const size_t to = GetSelectionEnd();
        const auto& lines = m_block.GetLines();
        for (uint32_t l = 0; l < lines.size(); ++l)
        {
            const size_t a = std::max<size_t>(lines[l].start, from);
            const size_t b = std::min<size_t>(lines[l].end, to);
            if (a > b || (a == b && !(to > lines[l].end && from <= lines[l].end)))
                continue;
            float x0 = LineX(l, a);
            float x1 = LineX(l, b);
            // A selected line break shows as a blank's width.
            if (to > lines[l].end && l + 1 < lines.size() && lines[l + 1].start > lines[l].end)
                x1 += std::max(1.0f, lineHeight * 0.25f);
            const float top = originY + static_cast<float>(l) * lineHeight * scale;
            list.AddColoredRect(UiRect{std::round(originX + x0 * scale), std::round(top),
                                       std::round(originX + x1 * scale),
                                       std::round(top + lineHeight * scale)},
                                kEditSelectionColor);
        }
    }

    DrawState plain = clipped;
    plain.alpha = 1.0f;
    plain.tint = UiColor();
    list.SetState(plain);
    const UiColor multiply = EffectiveTextColor(*this, UiColor{});
    m_block.Draw(list, originX, originY, scale, multiply);

    const UiRect caret = GetCaretRect();
    const UiColor& textColor = m_block.GetColor();
    const UiColor caretColor = EffectiveTextColor(*this, textColor);
    if (focused && IsComposing())
    {
        // The composition sits at the caret over the text, underlined, outside the box's text.
        m_compositionBlock.SetColor(textColor);
        const float width = std::ceil(m_compositionBlock.GetWidth() * scale);
        list.AddColoredRect(UiRect{caret.left, caret.top, caret.left + width + 1.0f, caret.bottom},
                            EffectiveTextColor(*this, kEditCompositionBackground));
        m_compositionBlock.Draw(list, caret.left, caret.top, scale, multiply);
        const float underline = std::round(caret.top + (m_compositionBlock.GetAscender() + 2.0f) * scale);
        const float thickness = std::max(1.0f, std::round(scale));
        list.AddColoredRect(UiRect{caret.left, underline, caret.left + width, underline + thickness},
                            caretColor);
        uint32_t cursorLine = 0;
        float cursorX = 0.0f;
        m_compositionBlock.CaretPosition(static_cast<size_t>(m_compositionCursor), cursorLine, cursorX);
        const float cx = std::round(caret.left + cursorX * scale);
        list.AddColoredRect(UiRect{cx, caret.top, cx + thickness, caret.bottom}, caretColor);
    }
    else if (focused)
    {
        list.AddColoredRect(caret, caretColor);
    }
    list.SetState(saved);
}
} // namespace CorvUi
