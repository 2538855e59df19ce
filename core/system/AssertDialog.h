// The assertion dialog ("UberAssert"): what it shows, how its keys and buttons answer, and the
// text it copies. The window itself is drawn by whoever presents it: the platform layer hands in
// a presenter and a clipboard function, so this unit needs no window system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AssertDialog
{
public:
    static constexpr const char* kClassName = "UberAssert";
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 150;
    static constexpr int kCopyButtonId = 4;
    // The result before the dialog was answered.
    static constexpr int kInitialResult = 3;

    struct Font
    {
        const char* face;
        int height;
        int weight;
    };
    static constexpr Font kTextFont{"Verdana", 16, 400};
    static constexpr Font kButtonFont{"MS Sans Serif", 12, 400};
    static constexpr Font kLabelFont{"Verdana", 16, 700};

    enum FontKind
    {
        kFontText,
        kFontButton,
        kFontLabel,
    };

    struct PaintItem
    {
        FontKind font;
        int x;
        int y;
        std::string text;
    };

    // Shows the dialog modally and returns the result it closed with (the presenter calls
    // HandleChar and HandleCommand as input arrives, and stops when IsClosed turns true).
    using Presenter = int (*)(AssertDialog& dialog, const char* caption, void* user);
    // Puts narrow text on the clipboard; false when the clipboard cannot be opened.
    using ClipboardWriter = bool (*)(const std::string& text, void* user);

    void SetTexts(const char* description, const char* fileName, int32_t line, const char* fixStatement);
    void SetClipboardWriter(ClipboardWriter writer, void* user);

    std::vector<PaintItem> GetPaintItems() const;
    // Keys: c copies; d, i, a and x close with 0, 1, 2 and 3.
    void HandleChar(char key);
    // Button 4 copies; any other id closes with that id.
    void HandleCommand(int controlId);
    std::string FormatCopyText() const;
    bool CopyToClipboard();

    bool IsClosed() const { return m_closed; }
    int GetResult() const { return m_result; }

    // Runs the dialog through a presenter; without one the initial result is returned.
    int Show(const char* caption, Presenter presenter, void* user);

private:
    void Close(int result);

    std::string m_description;
    std::string m_fileName;
    std::string m_fixStatement;
    int32_t m_line = 0;
    int m_result = kInitialResult;
    bool m_closed = false;
    ClipboardWriter m_clipboard = nullptr;
    void* m_clipboardUser = nullptr;
};
