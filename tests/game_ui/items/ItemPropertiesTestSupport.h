// The mini-model fixture with the item-properties manager installed as the models' cache, a
// millisecond clock and a world pick the test sets, string tables in English and German, a
// graphics component that notes its highlights, and builders of the property messages.
#pragma once

#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "net/core/QMNetMessage.h"
#include "tests/game_ui/minimodels/MiniModelTestSupport.h"
#include "tests/support/world/QuietComponents.h"
#include "world/objects/IQMObjectGraphics.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ItemPropertiesTest
{
constexpr uint32_t kGerman = 5;

// A graphics component of a chosen kind that notes each highlight: "on r g b a" or "off".
class HighlightGraphics final : public QuietGraphics<>
{
public:
    explicit HighlightGraphics(int32_t kind) : QuietGraphics(kind) {}

    void SetHighlight(bool on, const float (&rgba)[4]) override
    {
        if (!on)
        {
            highlights.push_back("off");
            return;
        }
        char text[96];
        std::snprintf(text, sizeof(text), "on %.2f %.2f %.2f %.2f", rgba[0], rgba[1], rgba[2], rgba[3]);
        highlights.push_back(text);
    }

    std::vector<std::string> highlights;
};

// The units of a text as the server's message leaves them in the line's argument text.
inline std::u16string NetworkOrder(std::u16string text)
{
    SwapWideStringBytes(text);
    return text;
}

struct Line
{
    uint32_t id = 0;
    std::u16string text;
};

inline void PutU16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline void PutU32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A whole 0xD6 from the server: header, fields, the records and the closing id-0 record.
inline Bytes PropertyListMessage(uint32_t serial, uint32_t revision, const std::vector<Line>& lines,
                                 bool closingRecord = true)
{
    Bytes out{0xD6, 0, 0};
    PutU16(out, 1);
    PutU32(out, serial);
    out.push_back(0);
    out.push_back(0);
    PutU32(out, revision);
    for (const Line& line : lines)
    {
        PutU32(out, line.id);
        if (line.id == 0)
            continue;
        PutU16(out, static_cast<uint16_t>(line.text.size() * 2));
        for (const char16_t c : line.text)
            PutU16(out, c);
    }
    if (closingRecord)
        PutU32(out, 0);
    out[1] = static_cast<uint8_t>(out.size() >> 8);
    out[2] = static_cast<uint8_t>(out.size());
    return out;
}

inline Bytes PropertyRevisionMessage(uint32_t serial, uint32_t revision)
{
    Bytes out{0xDC};
    PutU32(out, serial);
    PutU32(out, revision);
    return out;
}

// A received message as the framing hands it over: positioned after the header.
inline std::shared_ptr<QMNetMessageReceive> Received(const Bytes& bytes)
{
    const uint32_t header = bytes.empty() || bytes[0] == 0xDC ? 1 : 3;
    return std::make_shared<QMNetMessageReceive>(MakeBuffer(bytes), header, bytes.empty() ? 0 : bytes[0]);
}

class ItemPropertiesFixture : public MiniModelTest::MiniModelFixture
{
protected:
    void SetUp() override
    {
        MiniModelFixture::SetUp();
        ASSERT_TRUE(CreateGameServerConnection());
        LanguageSettings* language = CreateLanguageSettings();
        language->SetTableLoader(
            [this](uint32_t id) -> LanguageSettings::TablePtr
            {
                const auto found = tables.find(id);
                return found != tables.end() ? found->second : nullptr;
            });
        AddText(kLanguageEnglish, 1000, u"a ~1_NAME~ of ~2_WHAT~");
        AddText(kGerman, 1000, u"ein ~1_NAME~ aus ~2_WHAT~");
        AddText(kLanguageEnglish, 1001, u"weight: ~1_W~ stones");
        AddText(kGerman, 1001, u"gewicht: ~1_W~ steine");
        AddText(kLanguageEnglish, 1002, u"blessed");
        AddText(kGerman, 1002, u"gesegnet");
        manager = qm_items::CreateItemPropertiesManager();
        manager->SetClock([this] { return clock; });
        manager->SetPickSource([this] { return picked.lock(); });
        manager->RegisterHandlers();
    }
    void TearDown() override
    {
        qm_items::DestroyItemPropertiesManager();
        DestroyLanguageSettings();
        MiniModelFixture::TearDown();
    }

    void AddText(uint32_t language, uint32_t id, std::u16string text)
    {
        auto& table = tables[language];
        if (!table)
            table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(id, std::move(text));
    }
    void Store(uint32_t serial, uint32_t revision, const std::vector<Line>& lines)
    {
        manager->OnPropertyList(Received(PropertyListMessage(serial, revision, lines)));
    }
    // The texts of the serial's cached lines, narrowed.
    std::vector<std::string> Texts(uint32_t serial)
    {
        std::vector<std::string> texts;
        if (const qm_items::ItemPropertyEntry* entry = manager->Find(serial))
        {
            for (const qm_items::ItemPropertyLine& line : entry->lines)
                texts.emplace_back(line.text.begin(), line.text.end());
        }
        return texts;
    }
    // A window of that name, shown.
    CorvUi::Window* ShowWindow(const std::string& name)
    {
        Define(name);
        CorvUi::Window* window = ui->FindWindow(name);
        if (window == nullptr)
            window = ui->CreateWindow(name, true);
        if (window != nullptr)
            window->SetShowing(true);
        return window;
    }
    std::shared_ptr<HighlightGraphics> GiveGraphics(const std::shared_ptr<QMObject>& object, int32_t kind)
    {
        auto graphics = std::make_shared<HighlightGraphics>(kind);
        graphics->Attach(object, nullptr);
        object->AddComponent(kComponentGraphics, graphics);
        return graphics;
    }
    // The sent messages split by their length fields.
    std::vector<Bytes> SentMessages()
    {
        std::vector<Bytes> messages;
        const Bytes bytes = Sent();
        size_t at = 0;
        while (at + 3 <= bytes.size())
        {
            const size_t length = (static_cast<size_t>(bytes[at + 1]) << 8) | bytes[at + 2];
            if (length < 3 || at + length > bytes.size())
                break;
            messages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        }
        return messages;
    }

    std::map<uint32_t, std::shared_ptr<LocalizedStringTableAsset>> tables;
    qm_items::QMItemPropertiesManager* manager = nullptr;
    uint32_t clock = 1000;
    std::weak_ptr<IQMObject> picked;
};
} // namespace ItemPropertiesTest
