// The fixture of the edit box and log display tests: the bars fixture (real resource factory,
// templates from loose files) with DejaVu Sans fonts, an in-memory clipboard, and keys sent
// through the UI host's keyboard entry point as the game's input routing sends them.
#pragma once

#include "platform/Clipboard.h"
#include "tests/ui/text/TextTestSupport.h"
#include "tests/ui/widgets/BarsTestSupport.h"
#include "ui/widgets/TextEditBox.h"
#include "ui/widgets/TextLogDisplay.h"

#include <string>
#include <vector>

namespace TextEntryTest
{
class MemoryClipboard final : public IClipboard
{
public:
    bool HasText() override { return has; }
    bool GetText(std::string& utf8) override
    {
        utf8 = text;
        return has;
    }
    bool SetText(const std::string& utf8) override
    {
        text = utf8;
        has = true;
        ++writes;
        return true;
    }
    std::string text;
    bool has = false;
    int writes = 0;
};

// Records every OnTextChanged text and counts the key events.
constexpr const char* kTextRecorders = R"(
Changes = {}
Enters = 0
Escapes = 0
Tabs = 0
function Rec_Changed(text) Changes[#Changes + 1] = tostring(text) end
function Rec_Enter() Enters = Enters + 1 end
function Rec_Escape() Escapes = Escapes + 1 end
function Rec_Tab() Tabs = Tabs + 1 end
)";

inline std::string RecordingHandlers()
{
    return R"(<EventHandlers><EventHandler event="OnTextChanged" function="Rec_Changed"/>
              <EventHandler event="OnKeyEnter" function="Rec_Enter"/>
              <EventHandler event="OnKeyEscape" function="Rec_Escape"/>
              <EventHandler event="OnKeyTab" function="Rec_Tab"/></EventHandlers>)";
}

class TextEntryFixture : public BarsTest::BarsFixture
{
protected:
    void SetUp() override
    {
        BarsFixture::SetUp();
        fonts = std::make_unique<TextTest::FontTable>();
        fonts->Add("Sans", "DejaVu Sans", "DejaVuSans.ttf", 14);
        ServiceSlot<IClipboard>::Install(&clipboard);
        ASSERT_TRUE(Run(kTextRecorders));
    }
    void TearDown() override
    {
        ServiceSlot<IClipboard>::Install(nullptr);
        BarsFixture::TearDown();
        fonts.reset();
    }

    // An edit box of 200 x 24 at (10, 10) with the attributes given, recording its events.
    CorvUi::TextEditBox& MakeBox(const std::string& attributes, const std::string& name = "Box",
                                 const std::string& children = "")
    {
        LoadTemplates("<EditBox name=\"" + name + "\" font=\"Sans\" " + attributes + ">" +
                          BarsTest::Size(200, 24) + BarsTest::TopLeftAt(10, 10) + RecordingHandlers() +
                          children + "</EditBox>",
                      name + ".xml");
        return Create<CorvUi::TextEditBox>(name);
    }

    void Type(const std::u16string& text, uint32_t flags = 0)
    {
        for (char16_t unit : text)
            ui->KeyDown(unit, flags, CorvUi::TextEditBox::kKindCharacter);
    }
    void Key(uint32_t key, uint32_t flags = 0)
    {
        ui->KeyDown(key, flags, CorvUi::TextEditBox::kKindCharacter);
    }
    void Nav(uint32_t key, uint32_t flags = 0)
    {
        ui->KeyDown(key, flags, CorvUi::TextEditBox::kKindNavigation);
    }

    std::vector<std::string> Changes()
    {
        std::vector<std::string> out;
        const int count = static_cast<int>(Number("#Changes"));
        for (int i = 1; i <= count; ++i)
            out.push_back(Global("Changes[" + std::to_string(i) + "]"));
        return out;
    }
    size_t CountDispatched(uint32_t id)
    {
        size_t count = 0;
        for (uint32_t seen : bus.dispatched)
            count += seen == id ? 1 : 0;
        return count;
    }

    std::unique_ptr<TextTest::FontTable> fonts;
    MemoryClipboard clipboard;
};
} // namespace TextEntryTest
