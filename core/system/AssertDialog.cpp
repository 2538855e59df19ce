// Texts, key and button handling of the assertion dialog.
#include "core/system/AssertDialog.h"

#include <cstdio>

namespace
{
// Every drawn text is formatted into a buffer of this many characters, and cut to fit.
constexpr size_t kPaintBuffer = 1024;
constexpr size_t kCopyBuffer = 2048;

std::string Cut(std::string text, size_t limit)
{
    if (text.size() > limit - 1)
    {
        text.resize(limit - 1);
    }
    return text;
}
} // namespace

void AssertDialog::SetTexts(const char* description, const char* fileName, int32_t line,
                            const char* fixStatement)
{
    m_description = description ? description : "";
    m_fileName = fileName ? fileName : "";
    m_line = line;
    m_fixStatement = fixStatement ? fixStatement : "";
}

void AssertDialog::SetClipboardWriter(ClipboardWriter writer, void* user)
{
    m_clipboard = writer;
    m_clipboardUser = user;
}

std::vector<AssertDialog::PaintItem> AssertDialog::GetPaintItems() const
{
    std::vector<PaintItem> items;
    items.push_back({kFontLabel, 10, 10, "Description:"});
    items.push_back({kFontLabel, 10, 26, "Location:"});
    if (!m_fixStatement.empty())
    {
        items.push_back({kFontLabel, 10, 42, "Fix Statement:"});
    }
    items.push_back({kFontText, 150, 10, Cut(m_description, kPaintBuffer)});
    char location[kPaintBuffer];
    std::snprintf(location, sizeof(location), "%s (line %d)", m_fileName.c_str(), m_line);
    items.push_back({kFontText, 150, 26, location});
    if (!m_fixStatement.empty())
    {
        items.push_back({kFontText, 150, 42, Cut(m_fixStatement, kPaintBuffer)});
    }
    return items;
}

void AssertDialog::HandleChar(char key)
{
    switch (key)
    {
    case 'c':
    case 'C':
        CopyToClipboard();
        break;
    case 'd':
    case 'D':
        Close(0);
        break;
    case 'i':
    case 'I':
        Close(1);
        break;
    case 'a':
    case 'A':
        Close(2);
        break;
    case 'x':
    case 'X':
        Close(3);
        break;
    default:
        break;
    }
}

void AssertDialog::HandleCommand(int controlId)
{
    if (controlId == kCopyButtonId)
    {
        CopyToClipboard();
        return;
    }
    Close(controlId);
}

std::string AssertDialog::FormatCopyText() const
{
    char text[kCopyBuffer];
    std::snprintf(text, sizeof(text), "Description: %s\r\nFilename: %s (line %d)\r\n", m_description.c_str(),
                  m_fileName.c_str(), m_line);
    return text;
}

bool AssertDialog::CopyToClipboard()
{
    return m_clipboard ? m_clipboard(FormatCopyText(), m_clipboardUser) : false;
}

int AssertDialog::Show(const char* caption, Presenter presenter, void* user)
{
    m_closed = false;
    m_result = kInitialResult;
    if (presenter == nullptr)
    {
        return m_result;
    }
    const int presented = presenter(*this, caption ? caption : "", user);
    return m_closed ? m_result : presented;
}

void AssertDialog::Close(int result)
{
    m_result = result;
    m_closed = true;
}
