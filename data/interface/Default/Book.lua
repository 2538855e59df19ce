-- Books ("Book<id>", made by the game from WindowData.Book): the title, the author and two facing
-- pages. The window asks for the pages it shows, draws them when BOOK_PAGE_DATA_RECIEVED brings
-- them, and, in a book the player may write in, sends back the pages, title and author the
-- player changed when it closes.
Book = {}
Book.Open = {}
Book.LinesPerPage = 8

local function Utf8(wide)
    if wide == nil then
        return ""
    end
    return tostring(wide)
end

-- The page's text as lines (each line of the server's text ends with a line feed).
local function SplitLines(text)
    local lines = {}
    for line in string.gmatch(text, "([^\n]*)\n") do
        lines[#lines + 1] = line
    end
    local rest = string.match(text, "([^\n]*)$")
    if rest ~= nil and rest ~= "" then
        lines[#lines + 1] = rest
    end
    return lines
end

local function JoinLines(lines)
    local text = ""
    for _, line in ipairs(lines) do
        text = text .. line .. "\n"
    end
    return text
end

-- The text as the window keeps it: its lines without the empty ones at its end.
local function Normalized(text)
    local lines = SplitLines(text)
    while #lines > 0 and lines[#lines] == "" do
        lines[#lines] = nil
    end
    return JoinLines(lines)
end

local function LineName(name, side, index)
    return name .. side .. "Line" .. index
end

function Book.Initialize()
    local name = SystemData.ActiveWindow.name
    local data = WindowData.Book or {}
    local open = { id = data.ObjectId or 0, canEdit = data.CanEdit == true, pageCount = data.NumPages or 0,
                   left = 1, pages = {}, received = {}, title = Utf8(data.Title), author = Utf8(data.Author) }
    Book.Open[name] = open
    local lineTemplate = open.canEdit and "BookLineEditTemplate" or "BookLineTemplate"
    for _, side in ipairs({ "Left", "Right" }) do
        for index = 1, Book.LinesPerPage do
            local line = LineName(name, side, index)
            CreateWindowFromTemplate(line, lineTemplate, name, true)
            Skin.PlaceAt(line, side == "Left" and 14 or 236, 50 + (index - 1) * 28)
        end
    end
    for _, field in ipairs({ "Title", "Author" }) do
        local window = name .. field
        CreateWindowFromTemplate(window, open.canEdit and "BookFieldEditTemplate" or "BookFieldTemplate", name, true)
        Skin.PlaceAt(window, field == "Title" and 14 or 236, 14)
        if open.canEdit then
            TextEditBoxSetText(window, Skin.W(open[string.lower(field)]))
        else
            LabelSetText(window, Skin.W(open[string.lower(field)]))
        end
    end
    ButtonSetText(name .. "Previous", Skin.W("<"))
    ButtonSetText(name .. "Next", Skin.W(">"))
    ButtonSetText(name .. "Close", Skin.W("Close"))
    WindowRegisterEventHandler(name, SystemData.Events.BOOK_PAGE_DATA_RECIEVED, "Book.OnPages")
    Book.ShowPages(name)
end

function Book.Shutdown()
    Book.Open[SystemData.ActiveWindow.name] = nil
end

-- The lines a side shows now (edited or not).
local function ShownLines(name, open, side)
    local lines = {}
    for index = 1, Book.LinesPerPage do
        local line = LineName(name, side, index)
        lines[index] = open.canEdit and Skin.EditText(line) or Utf8(LabelGetText(line))
    end
    while #lines > 0 and lines[#lines] == "" do
        lines[#lines] = nil
    end
    return lines
end

-- Keeps what the player wrote on the two pages shown before they change.
local function KeepEdits(name, open)
    if not open.canEdit then
        return
    end
    for offset, side in ipairs({ "Left", "Right" }) do
        local page = open.left + offset - 1
        if page <= open.pageCount and open.received[page] ~= nil then
            open.pages[page] = JoinLines(ShownLines(name, open, side))
        end
    end
end

function Book.ShowPages(name)
    local open = Book.Open[name]
    local wanted = {}
    for offset, side in ipairs({ "Left", "Right" }) do
        local page = open.left + offset - 1
        local lines = {}
        if page <= open.pageCount then
            if open.pages[page] ~= nil then
                lines = SplitLines(open.pages[page])
            else
                wanted[#wanted + 1] = page
            end
        end
        for index = 1, Book.LinesPerPage do
            local line = LineName(name, side, index)
            local text = Skin.W(lines[index] or "")
            if open.canEdit then
                TextEditBoxSetText(line, text)
            else
                LabelSetText(line, text)
            end
            WindowSetShowing(line, page <= open.pageCount)
        end
    end
    WindowSetShowing(name .. "Previous", open.left > 1)
    WindowSetShowing(name .. "Next", open.left + 2 <= open.pageCount)
    if #wanted > 0 then
        GumpManagerRequestBookPages(open.id, wanted)
    end
end

function Book.OnPages()
    local name = SystemData.ActiveWindow.name
    local open = Book.Open[name]
    local data = WindowData.Book
    if open == nil or data == nil or data.ObjectId ~= open.id or data.PageNums == nil then
        return
    end
    KeepEdits(name, open)
    for index, page in ipairs(data.PageNums) do
        local text = Normalized(Utf8(data.Pages[index]))
        open.received[page] = text
        open.pages[page] = text
    end
    Book.ShowPages(name)
end

local function Turn(step)
    local name = WindowGetParent(SystemData.ActiveWindow.name)
    local open = Book.Open[name]
    if open == nil then
        return
    end
    KeepEdits(name, open)
    open.left = math.max(1, open.left + step)
    Book.ShowPages(name)
end

function Book.OnPrevious()
    Turn(-2)
end

function Book.OnNext()
    Turn(2)
end

-- Sends what changed, then closes.
function Book.OnClose()
    local name = WindowGetParent(SystemData.ActiveWindow.name)
    local open = Book.Open[name]
    if open ~= nil and open.canEdit then
        KeepEdits(name, open)
        for page, text in pairs(open.pages) do
            if text ~= open.received[page] then
                local lines = {}
                for index, line in ipairs(SplitLines(text)) do
                    lines[index] = Skin.W(line)
                end
                GumpManagerSendBookPages(open.id, { page }, lines, {})
            end
        end
        local title = Skin.EditText(name .. "Title")
        local author = Skin.EditText(name .. "Author")
        if title ~= open.title or author ~= open.author then
            GumpManagerSendAuthorTitle(open.id, Skin.W(title), Skin.W(author))
        end
    end
    DestroyWindow(name)
end
