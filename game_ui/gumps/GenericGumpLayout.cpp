// The generic gumps' layout parser: braces cut the layout into commands, each command word runs
// its rule (an item, a flag, a page or group change) and the GumpData table follows the items.
#include "game_ui/gumps/GenericGumpLayout.h"

#include "core/text/StringEdit.h"
#include "files/gamedata/GameData.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/GGCoreLayout.h"
#include "game_ui/gumps/GGumpItemButtons.h"
#include "game_ui/gumps/GGumpItemPictures.h"
#include "game_ui/gumps/GGumpItemTexts.h"
#include "game_ui/gumps/GenericGump.h"
#include "game_ui/gumps/GenericGumpScript.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnchor.h"
#include "ui/core/WindowRegistry.h"
#include "ui/definitions/UiLogSink.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string_view>

namespace qm_gumps
{
namespace
{
constexpr uint32_t kToolTipArgumentTextId = 1076226;
constexpr uint8_t kWornAnimationKind = 11;
constexpr uint8_t kRedirectAnimationKind = 8;
constexpr uint64_t kHuedByPartsFlag = 0x40000ull;
// Room made ahead in a gump's item list; a layout of braces alone must not reserve a large block.
constexpr int32_t kMaxReservedItems = 2048;

// The blanks of C's isspace in the "C" locale, which the client never leaves.
bool IsScanBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool StartsShown(uint32_t gumpId)
{
    return gumpId == 9232 || gumpId == 9266 || gumpId == 999116 || gumpId == 999117 || gumpId == 999128 ||
           gumpId == 999131;
}

bool IsScriptLocked(uint32_t gumpId)
{
    return gumpId == 999128 || gumpId == 999131;
}

// Fills numbers[0 .. count) as ScanGumpNumbers reads them.
void ScanNumbersInto(std::string_view text, int32_t* numbers, size_t count)
{
    size_t position = 0;
    for (size_t i = 0; i < count; ++i)
        numbers[i] = 0;
    for (size_t i = 0; i < count; ++i)
    {
        while (position < text.size() && IsScanBlank(text[position]))
            ++position;
        size_t end = position;
        if (end < text.size() && (text[end] == '-' || text[end] == '+'))
            ++end;
        const size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == digits)
            break;
        numbers[i] = ReadLayoutNumber(text.substr(position, end - position));
        position = end;
    }
}

template <size_t Count> std::array<int32_t, Count> Numbers(std::string_view text)
{
    std::array<int32_t, Count> numbers;
    ScanNumbersInto(text, numbers.data(), Count);
    return numbers;
}

int32_t Place(int32_t value)
{
    return std::clamp(value, -GenericGump::kMaxCoordinate, GenericGump::kMaxCoordinate);
}

// The numbers of a command whose first `places` are positions and sizes, clamped so that the
// items' sums of them stay far from overflow.
template <size_t Count> std::array<int32_t, Count> Numbers(std::string_view text, size_t places)
{
    std::array<int32_t, Count> numbers = Numbers<Count>(text);
    for (size_t i = 0; i < std::min(places, Count); ++i)
        numbers[i] = Place(numbers[i]);
    return numbers;
}

std::string_view TrimCommand(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsScanBlank(text[begin]))
        ++begin;
    while (end > begin && IsScanBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A command's word and arguments, viewing the parse buffer: they last until the next command.
struct CommandView
{
    std::string_view word;
    std::string_view arguments;
};

// Lowers the word's letters in the buffer itself, so no command copies its word or arguments.
CommandView CutCommand(std::string& buffer)
{
    const std::string_view trimmed = TrimCommand(buffer);
    const size_t offset = static_cast<size_t>(trimmed.data() - buffer.data());
    size_t start = 0;
    while (start < trimmed.size() && trimmed[start] == ' ')
        ++start;
    const size_t blank = trimmed.find(' ', start);
    const size_t wordEnd = blank == std::string_view::npos ? trimmed.size() : blank;
    for (size_t i = offset + start; i < offset + wordEnd; ++i)
    {
        char& c = buffer[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string_view text(buffer.data() + offset, trimmed.size());
    CommandView command;
    command.word = text.substr(start, wordEnd - start);
    if (blank != std::string_view::npos)
        command.arguments = text.substr(blank + 1);
    return command;
}

std::vector<std::string> SplitBlanks(std::string_view text)
{
    std::vector<std::string> tokens;
    size_t position = 0;
    while (position < text.size())
    {
        while (position < text.size() && text[position] == ' ')
            ++position;
        if (position >= text.size())
            break;
        const size_t end = std::min(text.find(' ', position), text.size());
        tokens.emplace_back(text.substr(position, end - position));
        position = end;
    }
    return tokens;
}

std::u16string Localize(uint32_t textId, const std::vector<std::u16string>& arguments)
{
    LanguageSettings* language = GetLanguageSettings();
    if (language == nullptr)
        return {};
    std::u16string text = language->GetCurrentLanguageString(textId);
    if (!arguments.empty())
        language->ReplaceTokens(text, arguments);
    return text;
}

uint32_t WearerBody(int32_t body, int32_t sex)
{
    uint32_t base = 400;
    if (body == 2)
        base = 605;
    else if (body == 3)
        base = 666;
    return base + (sex != 0 ? 1 : 0);
}

// The worn art a definition names: its animation id of kind 11, else of kind 8 (from either of its
// property sets), else the given id.
uint32_t WornAnimationId(const IQMObjectDefinition& definition, uint32_t fallback)
{
    for (const uint8_t kind : {kWornAnimationKind, kRedirectAnimationKind})
    {
        if (definition.HasProperty2(kind))
            return definition.GetProperty2(kind);
        if (definition.HasProperty(kind))
            return definition.GetProperty(kind);
    }
    return fallback;
}

// One parse of one gump.
class LayoutParser
{
public:
    explicit LayoutParser(GenericGump& gump) : m_gump(gump), m_table(gump.GetGumpId()) {}

    void SetWindowName() { m_table.SetWindowName(m_gump.GetWindowName()); }
    void SetLabelRoom(int32_t room) { m_table.SetLabelRoom(room); }

    // False when the command stops the parse.
    bool Run(const CommandView& command)
    {
        using Rule = bool (LayoutParser::*)(std::string_view);
        struct RuleEntry
        {
            std::string_view word;
            Rule rule;
        };
        // A short table searched in order: comparing views looks at the lengths first, so a
        // look-up compares few bytes and hashes nothing; the usual drawing commands come first.
        static constexpr RuleEntry kRules[] = {
            {"text", &LayoutParser::Text},
            {"gumppic", &LayoutParser::GumpPic},
            {"button", &LayoutParser::Button},
            {"resizepic", &LayoutParser::ResizePic},
            {"htmlgump", &LayoutParser::HtmlGump},
            {"xmfhtmlgump", &LayoutParser::XmfHtmlGump},
            {"croppedtext", &LayoutParser::CroppedText},
            {"page", &LayoutParser::Page},
            {"tooltip", &LayoutParser::ToolTip},
            {"checkbox", &LayoutParser::CheckBox},
            {"radio", &LayoutParser::Radio},
            {"textentry", &LayoutParser::TextEntry},
            {"tilepic", &LayoutParser::TilePic},
            {"xmfhtmlgumpcolor", &LayoutParser::XmfHtmlGumpColor},
            {"xmfhtmltok", &LayoutParser::XmfHtmlTok},
            {"group", &LayoutParser::Group},
            {"endgroup", &LayoutParser::EndGroup},
            {"nodispose", &LayoutParser::NoDispose},
            {"nomove", &LayoutParser::NoMove},
            {"noclose", &LayoutParser::NoClose},
            {"gumppicphued", &LayoutParser::GumpPicPHued},
            {"gumppichued", &LayoutParser::GumpPicHued},
            {"tilepichue", &LayoutParser::TilePicHue},
            {"tilepicasgumppic", &LayoutParser::TilePicAsGumpPic},
            {"textentrylimited", &LayoutParser::TextEntryLimited},
            {"buttontileart", &LayoutParser::ButtonTileArt},
            {"picinpic", &LayoutParser::PicInPic},
            {"picinpicphued", &LayoutParser::PicInPicHued},
            {"picinpichued", &LayoutParser::PicInPicHued},
            {"checkertrans", &LayoutParser::CheckerTrans},
            {"gumppictiled", &LayoutParser::GumpPicTiled},
            {"itemproperty", &LayoutParser::ItemProperty},
            {"mastergump", &LayoutParser::MasterGump},
            {"hvhandleinput", &LayoutParser::ToggleHvHandleInput},
            {"toggleupperwordcase", &LayoutParser::ToggleUpperWordCase},
            {"togglecroppedtext", &LayoutParser::ToggleCroppedText},
            {"togglelimitgumpscale", &LayoutParser::ToggleLimitGumpScale},
        };
        for (const RuleEntry& entry : kRules)
        {
            if (entry.word == command.word)
                return (this->*entry.rule)(command.arguments);
        }
        return true;
    }

private:
    GumpParseState& State() { return m_gump.GetParseState(); }
    GGumpItem* LastItem() { return State().lastItem; }

    template <typename Item, typename... Args> Item* Make(Args&&... args)
    {
        if (!m_gump.CanAddItem())
            return nullptr;
        auto item = std::make_unique<Item>(m_gump, std::forward<Args>(args)...);
        Item* made = item.get();
        return m_gump.AddItem(std::move(item)) ? made : nullptr;
    }

    // The list entries name the item made last; before any item there is nothing to name.
    void AddImageEntry()
    {
        if (LastItem() != nullptr)
            m_table.AddImage(LastItem()->GetWindowName());
    }
    void AddButtonEntry()
    {
        if (LastItem() != nullptr)
            m_table.AddButton(LastItem()->GetWindowName());
    }
    void AddTextEntryEntry()
    {
        if (LastItem() != nullptr)
            m_table.AddTextEntry(LastItem()->GetWindowName());
    }
    void AddTextLabelEntry()
    {
        if (LastItem() != nullptr)
            m_table.AddTextLabel(LastItem()->GetNumber(), m_gump.GetTextLines());
    }

    static uint32_t StoredHue(int32_t hue) { return hue != 0 ? static_cast<uint32_t>(hue) + 1 : 0; }

    bool Page(std::string_view arguments)
    {
        State().page = ReadLayoutNumber(arguments);
        State().group = 0;
        return true;
    }
    bool NoDispose(std::string_view)
    {
        m_gump.SetDisposable(false);
        return true;
    }
    bool NoMove(std::string_view)
    {
        m_gump.SetMovable(false);
        if (CorvUi::Window* window = m_gump.GetWindow())
            window->SetMovable(false);
        return true;
    }
    bool NoClose(std::string_view)
    {
        m_gump.SetClosable(false);
        return true;
    }
    bool Group(std::string_view arguments)
    {
        const int32_t number = ReadLayoutNumber(arguments);
        Make<GGumpItemNoDraw>(number);
        State().group = number;
        return true;
    }
    bool EndGroup(std::string_view)
    {
        State().group = 0;
        return true;
    }
    bool GumpPic(std::string_view arguments)
    {
        const std::vector<std::string> tokens = SplitBlanks(arguments);
        if (tokens.size() < 3)
        {
            AddImageEntry();
            return true;
        }
        int32_t hue = 0;
        std::string className;
        for (size_t i = 3; i < tokens.size(); ++i)
        {
            const size_t equals = tokens[i].find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = tokens[i].substr(0, equals);
            const std::string value = tokens[i].substr(equals + 1);
            if (key == "hue")
                hue = ReadLayoutNumber(value);
            else if (key == "class")
                className = value;
        }
        const int32_t x = Place(ReadLayoutNumber(tokens[0]));
        const int32_t y = Place(ReadLayoutNumber(tokens[1]));
        const auto gumpId = static_cast<uint32_t>(ReadLayoutNumber(tokens[2]));
        if (className == "VirtueGumpItem")
            Make<GGumpItemVirtue>(x, y, gumpId, StoredHue(hue));
        else
            Make<GGumpItemGumpPic>(x, y, gumpId, StoredHue(hue));
        AddImageEntry();
        return true;
    }
    bool GumpPicPHued(std::string_view arguments)
    {
        const auto n = Numbers<4>(arguments, 2);
        Make<GGumpItemGumpPicPHued>(n[0], n[1], static_cast<uint32_t>(n[2]), StoredHue(n[3]));
        AddImageEntry();
        return true;
    }
    bool GumpPicHued(std::string_view arguments)
    {
        const auto n = Numbers<4>(arguments, 2);
        Make<GGumpItemGumpPic>(n[0], n[1], static_cast<uint32_t>(n[2]), StoredHue(n[3]));
        AddImageEntry();
        return true;
    }
    bool TilePic(std::string_view arguments)
    {
        const auto n = Numbers<2>(arguments, 2);
        const std::vector<std::string> tokens = SplitBlanks(arguments);
        std::string token = tokens.size() >= 3 ? tokens[2] : std::string();
        if (token.size() > kMaxTilePicToken)
            token.resize(kMaxTilePicToken);
        const size_t comma = token.find(',');
        const int32_t hue = comma == std::string::npos ? 0 : ReadLayoutNumber(token.substr(comma + 1));
        Make<GGumpItemTilePic>(n[0], n[1], static_cast<uint32_t>(ReadLayoutNumber(token)),
                               static_cast<uint32_t>(hue));
        AddImageEntry();
        return true;
    }
    bool TilePicHue(std::string_view arguments)
    {
        const auto n = Numbers<4>(arguments, 2);
        Make<GGumpItemTilePic>(n[0], n[1], static_cast<uint32_t>(n[2]), static_cast<uint32_t>(n[3]));
        AddImageEntry();
        return true;
    }
    bool TilePicAsGumpPic(std::string_view arguments)
    {
        const auto n = Numbers<6>(arguments, 2);
        const auto tile = static_cast<uint32_t>(n[2]);
        const uint32_t body = WearerBody(n[4], n[5]);
        const bool female = n[5] != 0;
        const std::shared_ptr<const IQMObjectDefinition> tileDefinition = FindObjectDefinition(tile);
        const std::shared_ptr<const IQMObjectDefinition> bodyDefinition =
            FindObjectDefinition(kMobileTypeBase + body);
        if (tileDefinition == nullptr || bodyDefinition == nullptr)
            return true;
        uint32_t art = WornAnimationId(*tileDefinition, tile);
        // A replacement is only given for a body it applies to.
        if (const uint32_t replacement = tileDefinition->GetAnimationAppearance(bodyDefinition);
            replacement != 0)
            art = replacement;
        std::shared_ptr<const IQMObjectDefinition> tested = tileDefinition;
        auto hue = static_cast<uint32_t>(n[3]);
        uint32_t gumpId = 0;
        if (const EquipConversionRecord* row = FindEquipConversion(art, body))
        {
            if (row->x > 0)
            {
                const auto converted = static_cast<uint32_t>(row->x);
                if (const auto definition = FindObjectDefinition(kMobileTypeBase + converted))
                {
                    art = WornAnimationId(*definition, converted);
                    tested = FindObjectDefinition(kMobileTypeBase + art);
                }
            }
            if (row->y > 0)
                gumpId = static_cast<uint32_t>(row->y);
            if (row->z > 0)
                hue = static_cast<uint32_t>(row->z);
        }
        if (gumpId == 0)
            gumpId = art + (female ? 60000 : 50000);
        if (tested != nullptr && tested->HasTileFlags(kHuedByPartsFlag))
            Make<GGumpItemGumpPicPHued>(n[0], n[1], gumpId, hue);
        else
            Make<GGumpItemGumpPic>(n[0], n[1], gumpId, hue);
        AddImageEntry();
        return true;
    }
    bool Text(std::string_view arguments)
    {
        const auto n = Numbers<4>(arguments, 2);
        Make<GGumpItemText>(n[0], n[1], static_cast<uint32_t>(n[2]), m_gump.GetTextLine(n[3]));
        AddTextLabelEntry();
        return true;
    }
    bool CroppedText(std::string_view arguments)
    {
        const auto n = Numbers<6>(arguments, 4);
        Make<GGumpItemCroppedText>(n[0], n[1], n[2], n[3], static_cast<uint32_t>(n[4]),
                                   m_gump.GetTextLine(n[5]));
        AddTextLabelEntry();
        return true;
    }
    void MakeTextEntry(std::span<const int32_t> n, int32_t maxLength)
    {
        Make<GGumpItemTextEntry>(n[0], n[1], n[2], n[3], static_cast<uint32_t>(n[4]), n[5],
                                 m_gump.GetTextLine(n[6]), maxLength);
        AddTextEntryEntry();
    }
    bool TextEntry(std::string_view arguments)
    {
        MakeTextEntry(Numbers<7>(arguments, 4), GGumpItemTextEntry::kDefaultMaxLength);
        return true;
    }
    bool TextEntryLimited(std::string_view arguments)
    {
        const auto n = Numbers<8>(arguments, 4);
        MakeTextEntry(n, n[7]);
        return true;
    }
    bool Radio(std::string_view arguments)
    {
        const auto n = Numbers<6>(arguments, 2);
        Make<GGumpItemRadioButton>(n[0], n[1], static_cast<uint32_t>(n[2]), static_cast<uint32_t>(n[3]), n[4],
                                   n[5]);
        AddButtonEntry();
        return true;
    }
    bool CheckBox(std::string_view arguments)
    {
        const auto n = Numbers<6>(arguments, 2);
        Make<GGumpItemCheckBox>(n[0], n[1], static_cast<uint32_t>(n[2]), static_cast<uint32_t>(n[3]), n[4],
                                n[5]);
        return true;
    }
    bool Button(std::string_view arguments)
    {
        const auto n = Numbers<7>(arguments, 2);
        Make<GGumpItemButton>(n[0], n[1], static_cast<uint32_t>(n[2]), static_cast<uint32_t>(n[3]), n[4],
                              n[5], n[6]);
        AddButtonEntry();
        return true;
    }
    bool ButtonTileArt(std::string_view arguments)
    {
        auto n = Numbers<11>(arguments, 2);
        n[9] = Place(n[9]);
        n[10] = Place(n[10]);
        Make<GGumpItemButtonTileArt>(n[0], n[1], static_cast<uint32_t>(n[2]), static_cast<uint32_t>(n[3]),
                                     n[4], n[5], n[6], static_cast<uint32_t>(n[7]),
                                     static_cast<uint32_t>(n[8]), n[9], n[10]);
        AddButtonEntry();
        return true;
    }
    bool ResizePic(std::string_view arguments)
    {
        auto n = Numbers<5>(arguments, 2);
        n[3] = Place(n[3]);
        n[4] = Place(n[4]);
        const auto gumpId = static_cast<uint32_t>(n[2]);
        if (GGumpItemResizePic::IsSinglePicture(gumpId))
            Make<GGumpItemResizePic>(n[0], n[1], gumpId, n[3], n[4]);
        else
            Make<GGumpItemGumpPicResize>(n[0], n[1], gumpId, n[3], n[4]);
        return true;
    }
    bool PicInPic(std::string_view arguments)
    {
        auto n = Numbers<7>(arguments, 2);
        for (size_t i = 3; i < 7; ++i)
            n[i] = Place(n[i]);
        Make<GGumpItemGumpPicInPic>(n[0], n[1], static_cast<uint32_t>(n[2]), n[3], n[4], n[5], n[6], 0u);
        return true;
    }
    bool PicInPicHued(std::string_view arguments)
    {
        auto n = Numbers<8>(arguments, 2);
        for (size_t i = 3; i < 7; ++i)
            n[i] = Place(n[i]);
        Make<GGumpItemGumpPicInPic>(n[0], n[1], static_cast<uint32_t>(n[2]), n[3], n[4], n[5], n[6],
                                    StoredHue(n[7]));
        return true;
    }
    void MakeHtml(GumpHtmlPlacement look)
    {
        if (!m_gump.CanAddItem())
            return;
        int32_t textX = look.x;
        int32_t textY = look.y;
        if (look.background)
        {
            Make<GGumpItemGumpPicResize>(look.x, look.y, GGumpItemHTML::kBackgroundGumpId, look.width,
                                         look.height);
            textX += GGumpItemHTML::kBackgroundInset;
            textY += GGumpItemHTML::kBackgroundInset;
        }
        Make<GGumpItemHTML>(look, textX, textY);
    }
    std::u16string LocalizedHtml(uint32_t textId, const std::vector<std::u16string>& arguments)
    {
        std::u16string text = Localize(textId, arguments);
        if (State().upperWordCase)
            CapitalizeWords(text);
        return text;
    }
    bool HtmlGump(std::string_view arguments)
    {
        const auto n = Numbers<7>(arguments, 4);
        MakeHtml({n[0], n[1], n[2], n[3], m_gump.GetTextLine(n[4]), n[5] != 0, n[6] != 0, 0});
        m_table.AddTextLabel(m_table.GetLabelCount(), m_gump.GetTextLines());
        return true;
    }
    void XmfHtml(std::span<const int32_t> n, uint32_t color)
    {
        const auto textId = static_cast<uint32_t>(n[4]);
        MakeHtml({n[0], n[1], n[2], n[3], LocalizedHtml(textId, {}), n[5] != 0, n[6] != 0, color});
        m_table.AddTidLabel(m_table.GetLabelCount(), textId, {});
    }
    bool XmfHtmlGump(std::string_view arguments)
    {
        XmfHtml(Numbers<7>(arguments, 4), 0);
        return true;
    }
    bool XmfHtmlGumpColor(std::string_view arguments)
    {
        const auto n = Numbers<8>(arguments, 4);
        XmfHtml(n, static_cast<uint32_t>(n[7]));
        return true;
    }
    bool XmfHtmlTok(std::string_view arguments)
    {
        const std::vector<std::string> tokens =
            SplitBlanks(std::string_view(arguments).substr(0, arguments.find('@')));
        if (tokens.size() < 8)
            return false;
        int32_t n[8];
        for (size_t i = 0; i < 8; ++i)
            n[i] = i < 4 ? Place(ReadLayoutNumber(tokens[i])) : ReadLayoutNumber(tokens[i]);
        std::vector<std::u16string> parameters;
        SplitTokenArguments(arguments, parameters);
        const auto textId = static_cast<uint32_t>(n[7]);
        MakeHtml({n[0], n[1], n[2], n[3], LocalizedHtml(textId, parameters), n[4] != 0, n[5] != 0,
                  static_cast<uint32_t>(n[6])});
        m_table.AddTidLabel(m_table.GetLabelCount(), textId, parameters);
        return true;
    }
    bool CheckerTrans(std::string_view arguments)
    {
        const auto n = Numbers<4>(arguments, 4);
        Make<GGumpItemCheckerTrans>(n[0], n[1], n[2], n[3]);
        return true;
    }
    bool GumpPicTiled(std::string_view arguments)
    {
        const auto n = Numbers<5>(arguments, 4);
        Make<GGumpItemGumpPicTiled>(n[0], n[1], n[2], n[3], static_cast<uint32_t>(n[4]));
        return true;
    }
    bool ToolTip(std::string_view arguments)
    {
        if (LastItem() == nullptr)
            return true;
        uint32_t textId = static_cast<uint32_t>(Numbers<1>(arguments)[0]);
        std::vector<std::u16string> parameters;
        SplitTokenArguments(arguments, parameters);
        if (textId == kToolTipArgumentTextId && !parameters.empty())
        {
            const std::string first(parameters.front().begin(), parameters.front().end());
            textId = static_cast<uint32_t>(ReadLayoutNumber(first));
        }
        LastItem()->AddToolTip(Localize(textId, parameters));
        return true;
    }
    bool ItemProperty(std::string_view arguments)
    {
        if (LastItem() == nullptr)
            return true;
        const int32_t serial = Numbers<1>(arguments)[0];
        LastItem()->SetItemPropertiesId(serial);
        if (qm_items::QMItemPropertiesManager* properties = qm_items::GetItemPropertiesManager())
        {
            const qm_items::ItemPropertyEntry* entry = properties->Find(static_cast<uint32_t>(serial));
            if (entry == nullptr || entry->lines.empty())
                properties->RequestProperties(static_cast<uint32_t>(serial));
        }
        return true;
    }
    bool MasterGump(std::string_view arguments)
    {
        SetMasterGump(m_gump.GetGumpId(), static_cast<uint32_t>(Numbers<1>(arguments)[0]));
        return true;
    }
    bool ToggleHvHandleInput(std::string_view)
    {
        State().hvHandleInput = !State().hvHandleInput;
        return true;
    }
    bool ToggleUpperWordCase(std::string_view)
    {
        State().upperWordCase = !State().upperWordCase;
        return true;
    }
    bool ToggleCroppedText(std::string_view)
    {
        State().croppedText = !State().croppedText;
        return true;
    }
    bool ToggleLimitGumpScale(std::string_view)
    {
        State().limitGumpScale = !State().limitGumpScale;
        return true;
    }

    GenericGump& m_gump;
    GumpScriptTable m_table;
};

struct CommandCounts
{
    int32_t commands = 0;
    int32_t labels = 0;
};

// The commands, and those that may write a label (text, cropped text, the HTML kinds) counted by the
// start of their word, so that the item list and the labels table are made large enough at once.
CommandCounts CountCommands(const std::vector<uint8_t>& layout)
{
    constexpr std::string_view kLabelWords[] = {"text ", "croppedtext", "htmlgump", "xmfhtml"};
    const auto lower = [](uint8_t c)
    { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c; };
    CommandCounts counts;
    const std::string_view text(reinterpret_cast<const char*>(layout.data()), layout.size());
    for (size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1))
    {
        ++counts.commands;
        size_t word = at + 1;
        while (word < text.size() && IsScanBlank(text[word]))
            ++word;
        if (word == text.size())
            break;
        const uint8_t first = lower(static_cast<uint8_t>(text[word]));
        for (const std::string_view label : kLabelWords)
        {
            if (first != static_cast<uint8_t>(label[0]) || text.size() - word < label.size())
                continue;
            size_t same = 1;
            while (same < label.size() &&
                   lower(static_cast<uint8_t>(text[word + same])) == static_cast<uint8_t>(label[same]))
                ++same;
            if (same == label.size())
            {
                ++counts.labels;
                break;
            }
        }
    }
    return counts;
}

// Runs each command of the layout until one stops the parse.
template <typename Visit> void ForEachCommand(const std::vector<uint8_t>& layout, Visit&& visit)
{
    std::string buffer;
    buffer.reserve(kMaxGumpCommand);
    const auto* const bytes = reinterpret_cast<const char*>(layout.data());
    const size_t size = layout.size();
    size_t at = 0;
    while (at < size)
    {
        // The bytes up to the next brace join the command, as far as it has room.
        size_t end = at;
        while (end < size && bytes[end] != '{' && bytes[end] != '}')
            ++end;
        buffer.append(bytes + at,
                      std::min(end - at, kMaxGumpCommand - std::min(buffer.size(), kMaxGumpCommand)));
        if (end == size)
            return;
        if (bytes[end] == '{')
        {
            buffer.clear();
        }
        else
        {
            if (!visit(CutCommand(buffer)))
                return;
            buffer.assign(1, '}');
        }
        at = end + 1;
    }
}
} // namespace

std::vector<int32_t> ScanGumpNumbers(const std::string& text, size_t count)
{
    std::vector<int32_t> numbers(count, 0);
    ScanNumbersInto(text, numbers.data(), count);
    return numbers;
}

std::vector<GumpCommand> SplitGumpCommands(const std::vector<uint8_t>& layout)
{
    std::vector<GumpCommand> commands;
    ForEachCommand(layout,
                   [&commands](const CommandView& command)
                   {
                       commands.push_back({std::string(command.word), std::string(command.arguments)});
                       return true;
                   });
    return commands;
}

void ParseGenericGumpLayout(GenericGump& gump)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    if (ui == nullptr)
        return;
    if (CorvUi::Window* old = ui->FindWindow(gump.GetWindowName()))
        ui->DestroyWindow(old, false);
    CorvUi::Window* window =
        ui->CreateWindowFromTemplate(gump.GetWindowName(), GenericGump::kTemplate,
                                     CorvUi::CorvelInterface::kRootName, StartsShown(gump.GetGumpId()));
    if (window == nullptr)
        return;
    window->SetId(gump.GetInstance());

    gump.GetParseState() = GumpParseState{};
    gump.GetParseState().windowAtRemovals = CorvUi::WindowRegistry::GetRemovalCount();
    if (ui->FindWindow(gump.GetWindowName()) == window)
        gump.GetParseState().window = window;
    LayoutParser parser(gump);
    parser.SetWindowName();
    const CommandCounts counts = CountCommands(gump.GetLayout());
    parser.SetLabelRoom(counts.labels);
    gump.ReserveItems(static_cast<size_t>(std::min(counts.commands, kMaxReservedItems)));
    ForEachCommand(gump.GetLayout(),
                   [&parser, &gump, ui](const CommandView& command)
                   {
                       if (!parser.Run(command))
                           return false;
                       if (!gump.IsItemLimitReached())
                           return true;
                       ui->LogF(CorvUi::kUiLogFilterError, "Generic gump %u stops at its limit of %d items",
                                gump.GetGumpId(), GenericGump::kMaxItems);
                       return false;
                   });
    // A script run by the commands (an old window's shutdown) may have destroyed the gump's own
    // window at once: then nothing is left to size or place.
    if (CorvUi::WindowRegistry::GetRemovalCount() != gump.GetParseState().windowAtRemovals &&
        ui->FindWindow(gump.GetWindowName()) != window)
    {
        gump.GetParseState() = GumpParseState{};
        return;
    }

    window->SetDimensions(gump.GetWidth(), gump.GetHeight());
    window->SetScale(
        gump.GetParseState().limitGumpScale ? 1.0f : ui->GetUiScale() * ui->GetGenericGumpScale(), true);
    const std::pair<float, float> saved = LoadGumpPosition(gump.GetGumpId());
    if (saved.first != -1.0f)
        gump.SetPosition(saved.first, saved.second);
    window->ProcessAnchors();
    window->AddAnchor(CorvUi::WindowAnchor("topleft", "", "topleft", gump.GetX(), gump.GetY()));
    window->ProcessAnchors();
    gump.GetParseState() = GumpParseState{};
    // The children's anchors are forced first, so the layout pass finds them resolved: the same
    // places with one resolve per item instead of two.
    for (const auto& child : window->GetChildren())
        child->ForceProcessAnchors();
    window->ProcessLayout();
    gump.SetPage(gump.GetCurrentPage());
    if (IsScriptLocked(gump.GetGumpId()))
    {
        RemoveGumpScriptTable(gump.GetGumpId());
        window->SetLocked(true);
    }
}
} // namespace qm_gumps
