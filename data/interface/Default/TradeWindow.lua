-- The trade with another player ("TradeWindow_<partner>"), drawn from WindowData.TradeInfo: both
-- sides' items, the partner's offer of gold and platinum, the accept states. The player's offer,
-- accept and close go to the game as the three TRADE_SEND events; the server's close ends it.
TradeWindow = {}
TradeWindow.Open = {}
TradeWindow.MaxRows = 7

local function PartnerOf(name)
    return DialogItems.IdOf(name, "TradeWindow")
end

local function Info()
    return WindowData.TradeInfo or {}
end

function TradeWindow.Initialize()
    local name = SystemData.ActiveWindow.name
    local id = PartnerOf(name)
    if id == nil then
        return
    end
    local info = Info()
    TradeWindow.Open[id] = { watched = {}, mine = info.containerId or 0, theirs = info.containerId2 or 0 }
    LabelSetText(name .. "GoldLabel", Skin.W("Gold"))
    LabelSetText(name .. "PlatLabel", Skin.W("Plat"))
    ButtonSetText(name .. "Offer", Skin.W("Offer"))
    ButtonSetText(name .. "Close", Skin.W("Close"))
    local events = SystemData.Events
    WindowRegisterEventHandler(name, events.TRADE_RECEIVE_CLOSE_WINDOW, "TradeWindow.OnServerClose")
    for _, event in ipairs({ events.TRADE_RECEIVE_ACCEPTMSG_WINDOW, events.TRADE_RECEIVE_MODIFYGOLD_WINDOW,
                             events.TRADE_RECEIVE_BALANCE_WINDOW, WindowData.ContainerWindow.Event,
                             WindowData.ObjectInfo.Event }) do
        WindowRegisterEventHandler(name, event, "TradeWindow.OnChange")
    end
    for _, box in ipairs({ TradeWindow.Open[id].mine, TradeWindow.Open[id].theirs }) do
        if box ~= 0 then
            RegisterWindowData(WindowData.ContainerWindow.Type, box)
        end
    end
    TradeWindow.Refresh(id)
end

function TradeWindow.Shutdown()
    local name = SystemData.ActiveWindow.name
    local id = PartnerOf(name)
    local open = id ~= nil and TradeWindow.Open[id] or nil
    if open == nil then
        return
    end
    TradeWindow.Open[id] = nil
    for _, box in ipairs({ open.mine, open.theirs }) do
        if box ~= 0 then
            UnregisterWindowData(WindowData.ContainerWindow.Type, box)
        end
    end
    DialogItems.Unwatch(open.watched)
    DialogItems.Forget(name .. "Mine")
    DialogItems.Forget(name .. "Theirs")
end

function TradeWindow.OnChange()
    local id = PartnerOf(SystemData.ActiveWindow.name)
    if id ~= nil and TradeWindow.Open[id] ~= nil then
        TradeWindow.Refresh(id)
    end
end

-- The server closed the trade (done or refused): the window goes.
function TradeWindow.OnServerClose()
    DestroyWindow(SystemData.ActiveWindow.name)
end

local function Check(on)
    return on and "[x] " or "[ ] "
end

function TradeWindow.Refresh(id)
    local name = "TradeWindow_" .. id
    local open = TradeWindow.Open[id]
    local info = Info()
    local partner = info.tradeName or ""
    LabelSetText(name .. "Title", Skin.W("Trade with " .. partner))
    LabelSetText(name .. "Mine", Skin.W("Your offer"))
    LabelSetText(name .. "Theirs", Skin.W(partner .. "'s offer"))
    DialogItems.ShowContainer(name .. "Mine", name, open.mine, open.watched, 20, 64, 180, TradeWindow.MaxRows)
    DialogItems.ShowContainer(name .. "Theirs", name, open.theirs, open.watched, 230, 64, 180, TradeWindow.MaxRows)
    LabelSetText(name .. "TheirGold", Skin.W("Gold " .. (info.theirTradeGold or 0) .. ", platinum " ..
                                             (info.theirTradePlat or 0)))
    LabelSetText(name .. "TheirAccept", Skin.W(Check(info.containerId2Accept) .. partner .. " accepts"))
    ButtonSetText(name .. "Accept", Skin.W(Check(info.containerIdAccept) .. "Accept"))
end

local function TradeParent()
    return WindowGetParent(SystemData.ActiveWindow.name)
end

function TradeWindow.OnOffer()
    local name = TradeParent()
    if WindowData.TradeInfo == nil then
        return
    end
    WindowData.TradeInfo.myTradeGold = tonumber(Skin.EditText(name .. "Gold")) or 0
    WindowData.TradeInfo.myTradePlat = tonumber(Skin.EditText(name .. "Plat")) or 0
    BroadcastEvent(SystemData.Events.TRADE_SEND_MODIFYGOLD_WINDOW)
end

function TradeWindow.OnAccept()
    if WindowData.TradeInfo == nil then
        return
    end
    WindowData.TradeInfo.containerIdAccept = not WindowData.TradeInfo.containerIdAccept
    BroadcastEvent(SystemData.Events.TRADE_SEND_ACCEPTMSG_WINDOW)
    local id = PartnerOf(TradeParent())
    if id ~= nil and TradeWindow.Open[id] ~= nil then
        TradeWindow.Refresh(id)
    end
end

function TradeWindow.OnClose()
    BroadcastEvent(SystemData.Events.TRADE_SEND_CLOSE_WINDOW)
end
