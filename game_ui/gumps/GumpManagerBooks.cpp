// Books: the header (0xD4) opens the book's window "Book<id>" over WindowData.Book, the pages
// (0x66) fill its page tables, and the window asks for pages and sends back the pages, title and
// author the player wrote.
#include "game_ui/gumps/GumpManager.h"

#include "core/text/TextConvert.h"
#include "game_ui/gumps/GumpManagerFunctions.h"
#include "game_ui/gumps/GumpVariables.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"

#include <lua.hpp>

#include <algorithm>
#include <string>

namespace qm_gumps
{
namespace
{
constexpr const char* kBook = "WindowData.Book";
constexpr const char* kBookTemplate = "BookTemplate";
constexpr uint16_t kPageRequestLines = 0xFFFF;
constexpr size_t kMaxPageLines = 20;
constexpr int kPageLineBuffer = 1600;
constexpr int kBookTextBuffer = 128;

std::string BookWindowName(uint32_t bookId)
{
    return "Book" + std::to_string(static_cast<int32_t>(bookId));
}

bool BookWindowExists(uint32_t bookId)
{
    const CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    return ui != nullptr && ui->FindWindow(BookWindowName(bookId)) != nullptr;
}

// At most 255 characters, as every book text the server sends is shown.
std::u16string BookText(const std::string& utf8)
{
    char16_t wide[kUtf8ToUtf16Capacity];
    const int count =
        Utf8ToUtf16(wide, utf8.data(), static_cast<int>(std::min<size_t>(utf8.size(), INT32_MAX)));
    return std::u16string(wide, static_cast<size_t>(std::max(count, 0)));
}

// A NUL-ended text; the message's end ends it too.
std::string ReadTerminatedText(QMNetMessageReceive& message)
{
    std::string text;
    while (message.GetRemaining() > 0)
    {
        uint8_t byte = 0;
        message.ReadUInt8(byte);
        if (byte == 0)
            break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

QMNetMessageSendPtr BookPageMessage(uint32_t bookId, uint16_t page, uint16_t lineCount)
{
    QMNetMessageSendPtr message = CreateGameMessage(kBookPagesMessage, true);
    message->WriteUInt32(bookId);
    message->WriteUInt16(1);
    message->WriteUInt16(page);
    message->WriteUInt16(lineCount);
    return message;
}

// The UTF-8 bytes (cut at a character boundary) followed by a space; the length field counts
// them both.
void WriteBookText(QMNetMessageSend& message, const std::u16string& text)
{
    char bytes[kBookTextBuffer];
    const int count = Utf16ToUtf8(bytes, sizeof(bytes), text.data(),
                                  static_cast<int>(std::min<size_t>(text.size(), INT32_MAX)));
    bytes[count] = ' ';
    message.WriteUInt16(static_cast<uint16_t>(count + 1));
    message.WriteBytes(static_cast<uint32_t>(count + 1), bytes, static_cast<uint32_t>(count + 1));
}
} // namespace

void GumpManager::OnBookHeader(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t bookId = 0;
    uint8_t flags[2] = {};
    uint16_t pageCount = 0;
    uint16_t titleLength = 0;
    std::string title;
    uint16_t authorLength = 0;
    std::string author;
    message->ReadUInt32(bookId);
    message->ReadUInt8(flags[0]);
    message->ReadUInt8(flags[1]);
    message->ReadUInt16(pageCount);
    message->ReadUInt16(titleLength);
    message->ReadString(titleLength, title);
    message->ReadUInt16(authorLength);
    message->ReadString(authorLength, author);

    if (BookWindowExists(bookId))
        return;
    LuaVariablePath path;
    if (GumpVariablePath(kBook, path))
    {
        SetLuaMemberUInt(path, "ObjectId", bookId);
        SetGumpMemberBoolean(path, "CanEdit", flags[0] != 0 && flags[1] != 0);
        SetLuaMemberUInt(path, "NumPages", pageCount);
        SetLuaMemberWString(path, "Title", BookText(title).c_str());
        SetLuaMemberWString(path, "Author", BookText(author).c_str());
    }
    if (CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get())
        ui->CreateWindowFromTemplate(BookWindowName(bookId), kBookTemplate, "Root", true);
}

void GumpManager::OnBookPages(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t bookId = 0;
    uint16_t pageCount = 0;
    message->ReadUInt32(bookId);
    message->ReadUInt16(pageCount);
    LuaVariablePath path;
    if (BookWindowExists(bookId) && GumpVariablePath(kBook, path))
    {
        SetLuaMemberUInt(path, "ObjectId", bookId);
        RemoveLuaMember(path, "PageNums");
        RemoveLuaMember(path, "Pages");
        std::vector<double> numbers;
        std::vector<std::u16string> pages;
        for (uint16_t page = 0; page < pageCount; ++page)
        {
            uint16_t number = 0;
            uint16_t lineCount = 0;
            message->ReadUInt16(number);
            message->ReadUInt16(lineCount);
            numbers.push_back(number);
            std::u16string text;
            for (uint16_t line = 0; line < lineCount; ++line)
                text += BookText(ReadTerminatedText(*message)) + u"\n";
            pages.push_back(std::move(text));
        }
        SetLuaMemberNumberTable(path, "PageNums", numbers);
        SetLuaMemberWStringTable(path, "Pages", pages);
    }
    DispatchGumpEvent(kEventBookPagesReceived);
}

QMNetMessageSendPtr BuildBookPageRequest(uint32_t bookId, uint16_t page)
{
    return BookPageMessage(bookId, page, kPageRequestLines);
}

QMNetMessageSendPtr BuildBookPage(uint32_t bookId, uint16_t page, const std::vector<std::u16string>& lines)
{
    const size_t taken = std::min(lines.size(), kMaxPageLines);
    QMNetMessageSendPtr message =
        BookPageMessage(bookId, page, static_cast<uint16_t>(std::max<size_t>(taken, 1)));
    if (taken == 0)
        message->WriteUInt8(0);
    for (size_t i = 0; i < taken; ++i)
    {
        char bytes[kPageLineBuffer];
        const int count = Utf16ToUtf8(bytes, sizeof(bytes), lines[i].data(),
                                      static_cast<int>(std::min<size_t>(lines[i].size(), INT32_MAX)));
        message->WriteBytes(static_cast<uint32_t>(count + 1), bytes, static_cast<uint32_t>(count + 1));
    }
    return message;
}

QMNetMessageSendPtr BuildBookTitle(uint32_t bookId, const std::u16string& title, const std::u16string& author)
{
    QMNetMessageSendPtr message = CreateGameMessage(kBookHeaderMessage, true);
    message->WriteUInt32(bookId);
    message->WriteUInt8(0);
    message->WriteUInt8(0);
    message->WriteUInt16(0);
    WriteBookText(*message, title);
    WriteBookText(*message, author);
    return message;
}

bool ReadGumpArguments(lua_State* state, LuaNativeFunction function, int count, LuaData* values)
{
    LuaScriptHost* const host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return false;
    const int top = lua_gettop(state);
    const int first = top >= count ? top - count + 1 : 1;
    for (int i = 0; i < count; ++i)
    {
        const int index = first + i;
        if (values[i].GetType() == LuaData::kWString && lua_isnoneornil(state, index))
        {
            values[i].SetWString(u"");
            continue;
        }
        if (index > top || !LuaData::Read(state, index, values[i].GetType(), values[i]))
        {
            host->ReportInvalidParameters(state, function, top, values, count);
            return false;
        }
    }
    return true;
}

int GumpManagerRequestBookPagesFunction(lua_State* state)
{
    LuaData arguments[] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumberTable)};
    if (!ReadGumpArguments(state, &GumpManagerRequestBookPagesFunction, 2, arguments))
        return 0;
    const uint32_t bookId = GumpNumberBits(arguments[0].GetNumber());
    for (const double page : *arguments[1].GetNumberTable())
        SendGumpMessage(BuildBookPageRequest(bookId, static_cast<uint16_t>(GumpNumberBits(page))));
    return 0;
}

int GumpManagerSendBookPagesFunction(lua_State* state)
{
    LuaData arguments[] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumberTable),
                           LuaData(LuaData::kWStringTable), LuaData(LuaData::kWStringTable)};
    if (!ReadGumpArguments(state, &GumpManagerSendBookPagesFunction, 4, arguments))
        return 0;
    const uint32_t bookId = GumpNumberBits(arguments[0].GetNumber());
    const std::vector<double>& pages = *arguments[1].GetNumberTable();
    for (size_t i = 0; i < pages.size(); ++i)
    {
        const std::vector<std::u16string>& lines = *arguments[i == 0 ? 2 : 3].GetWStringTable();
        SendGumpMessage(BuildBookPage(bookId, static_cast<uint16_t>(GumpNumberBits(pages[i])), lines));
    }
    return 0;
}

int GumpManagerSendAuthorTitleFunction(lua_State* state)
{
    LuaData arguments[] = {LuaData(LuaData::kNumber), LuaData(LuaData::kWString), LuaData(LuaData::kWString)};
    if (!ReadGumpArguments(state, &GumpManagerSendAuthorTitleFunction, 3, arguments))
        return 0;
    SendGumpMessage(BuildBookTitle(GumpNumberBits(arguments[0].GetNumber()),
                                   std::u16string(arguments[1].GetWString()),
                                   std::u16string(arguments[2].GetWString())));
    return 0;
}
} // namespace qm_gumps
