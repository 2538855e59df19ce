// The assertion dialog's texts, keys, buttons and clipboard text.
#include "core/system/AssertDialog.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
bool CaptureClipboard(const std::string& text, void* user)
{
    *static_cast<std::string*>(user) = text;
    return true;
}

int PressKeys(AssertDialog& dialog, const char* caption, void* user)
{
    EXPECT_STREQ(caption, "Assert");
    for (const char* key = static_cast<const char*>(user); *key && !dialog.IsClosed(); ++key)
    {
        dialog.HandleChar(*key);
    }
    return -1;
}
} // namespace

TEST(AssertDialogTest, KeysCloseWithTheirResults)
{
    struct Case
    {
        const char* keys;
        int result;
    };
    const Case cases[] = {{"d", 0}, {"I", 1}, {"a", 2}, {"X", 3}, {"qzc", -1}, {"cD", 0}};
    for (const Case& c : cases)
    {
        AssertDialog dialog;
        std::string clip;
        dialog.SetClipboardWriter(&CaptureClipboard, &clip);
        // An unanswered dialog returns what its presenter returned.
        EXPECT_EQ(dialog.Show("Assert", &PressKeys, const_cast<char*>(c.keys)), c.result) << c.keys;
    }
}

TEST(AssertDialogTest, ButtonsCopyOrClose)
{
    AssertDialog dialog;
    std::string clip;
    dialog.SetClipboardWriter(&CaptureClipboard, &clip);
    dialog.SetTexts("x > 0", "World.cpp", 42, nullptr);
    dialog.HandleCommand(AssertDialog::kCopyButtonId);
    EXPECT_FALSE(dialog.IsClosed());
    EXPECT_EQ(clip, "Description: x > 0\r\nFilename: World.cpp (line 42)\r\n");
    dialog.HandleCommand(7);
    EXPECT_TRUE(dialog.IsClosed());
    EXPECT_EQ(dialog.GetResult(), 7);
    EXPECT_EQ(AssertDialog().Show("Assert", nullptr, nullptr), AssertDialog::kInitialResult);
}

TEST(AssertDialogTest, PaintShowsLabelsAndTheFixStatementOnlyWhenGiven)
{
    AssertDialog dialog;
    dialog.SetTexts("bad", "a.cpp", 3, nullptr);
    auto items = dialog.GetPaintItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Description:");
    EXPECT_EQ(items[1].text, "Location:");
    EXPECT_EQ(items[3].text, "a.cpp (line 3)");
    EXPECT_EQ(items[3].x, 150);
    EXPECT_EQ(items[3].y, 26);
    dialog.SetTexts("bad", "a.cpp", 3, "check the index");
    items = dialog.GetPaintItems();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[2].text, "Fix Statement:");
    EXPECT_EQ(items[2].font, AssertDialog::kFontLabel);
    EXPECT_EQ(items[5].text, "check the index");
    EXPECT_EQ(items[5].y, 42);
}
