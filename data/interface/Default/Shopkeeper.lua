-- The vendor's shop ("Shopkeeper", SystemData.DynamicWindowId the vendor while it is made): to
-- buy, the items of the vendor's stock container (the vendor's sellContainerId) with the names
-- and prices the server gave them; to sell, the list in WindowData.ShopData.Sell. "+" adds one
-- of a row to the offer; Accept hands the offer to the game (SHOP_OFFER_ACCEPT), Cancel drops it.
Shopkeeper = {}
Shopkeeper.Vendor = 0
Shopkeeper.Stock = 0
Shopkeeper.Selling = false
Shopkeeper.Rows = {}
Shopkeeper.Buttons = 0
Shopkeeper.Watched = {}
Shopkeeper.MaxRows = 8

function Shopkeeper.Initialize()
    Shopkeeper.Vendor = SystemData.DynamicWindowId or 0
    Shopkeeper.Selling = WindowData.ShopData ~= nil and WindowData.ShopData.IsSelling == true
    Shopkeeper.Rows = {}
    Shopkeeper.Buttons = 0
    Shopkeeper.Watched = {}
    Shopkeeper.Stock = 0
    LabelSetText("ShopkeeperTitle", Skin.W(Shopkeeper.Selling and "Sell to the vendor" or "Buy from the vendor"))
    ButtonSetText("ShopkeeperAccept", Skin.W("Accept"))
    ButtonSetText("ShopkeeperCancel", Skin.W("Cancel"))
    WindowRegisterEventHandler("Shopkeeper", WindowData.ObjectInfo.Event, "Shopkeeper.OnChange")
    WindowRegisterEventHandler("Shopkeeper", WindowData.ContainerWindow.Event, "Shopkeeper.OnChange")
    if not Shopkeeper.Selling and Shopkeeper.Vendor ~= 0 then
        Shopkeeper.Watch(Shopkeeper.Vendor)
    end
    Shopkeeper.Refresh()
end

function Shopkeeper.Shutdown()
    DialogItems.Unwatch(Shopkeeper.Watched)
    Shopkeeper.Watched = {}
    if Shopkeeper.Stock ~= 0 then
        UnregisterWindowData(WindowData.ContainerWindow.Type, Shopkeeper.Stock)
        Shopkeeper.Stock = 0
    end
    DialogItems.Forget("Shopkeeper")
end

function Shopkeeper.Watch(id)
    if not Shopkeeper.Watched[id] then
        Shopkeeper.Watched[id] = true
        RegisterWindowData(WindowData.ObjectInfo.Type, id)
    end
end

function Shopkeeper.OnChange()
    if Shopkeeper.Watched[WindowData.UpdateInstanceId] or WindowData.UpdateInstanceId == Shopkeeper.Stock then
        Shopkeeper.Refresh()
    end
end

-- The rows on offer: id, name, price, type and how many there are; the chosen amount is kept
-- by id across refreshes.
function Shopkeeper.Lines()
    local lines = {}
    if Shopkeeper.Selling then
        local sell = WindowData.ShopData.Sell or {}
        for index, id in ipairs(sell.Ids or {}) do
            lines[index] = { id = id, name = sell.Names[index], price = sell.Prices[index], type = sell.Types[index],
                             available = sell.Quantities[index] }
        end
        return lines
    end
    local vendor = WindowData.ObjectInfo[Shopkeeper.Vendor]
    local stock = vendor ~= nil and vendor.sellContainerId or 0
    if stock ~= Shopkeeper.Stock and stock ~= 0 then
        Shopkeeper.Stock = stock
        RegisterWindowData(WindowData.ContainerWindow.Type, stock)
    end
    local container = Shopkeeper.Stock ~= 0 and WindowData.ContainerWindow[Shopkeeper.Stock] or nil
    for index, item in ipairs(container ~= nil and container.ContainedItems or {}) do
        Shopkeeper.Watch(item.objectId)
        local info = WindowData.ObjectInfo[item.objectId] or {}
        lines[index] = { id = item.objectId, name = info.shopName or Skin.W("..."), price = info.shopValue or 0,
                         type = info.objectType, available = info.shopQuantity or 1 }
    end
    return lines
end

function Shopkeeper.Chosen()
    Shopkeeper.Offer = Shopkeeper.Offer or {}
    return Shopkeeper.Offer
end

function Shopkeeper.Refresh()
    local lines = Shopkeeper.Lines()
    Shopkeeper.Rows = lines
    local chosen = Shopkeeper.Chosen()
    local total = 0
    local count = math.min(#lines, Shopkeeper.MaxRows)
    for index = 1, count do
        local line = lines[index]
        local amount = chosen[line.id] or 0
        total = total + amount * line.price
        local label = DialogItems.Row("Shopkeeper", "Shopkeeper", index, 20, 46, 200)
        LabelSetText(label, line.name .. Skin.W(" - " .. line.price .. " gp (" .. amount .. "/" .. line.available .. ")"))
        WindowSetShowing(label, true)
        DialogItems.ShowPicture("Shopkeeper", index, line.type)
        local add = "ShopkeeperAdd" .. index
        if index > Shopkeeper.Buttons then
            CreateWindowFromTemplate(add, "DialogAddButtonTemplate", "Shopkeeper", true)
            ButtonSetText(add, Skin.W("+"))
            Skin.PlaceAt(add, 256, 46 + (index - 1) * DialogItems.RowHeight)
            Shopkeeper.Buttons = index
        end
        WindowSetShowing(add, true)
    end
    DialogItems.HideFrom("Shopkeeper", count + 1)
    for index = count + 1, Shopkeeper.Buttons do
        WindowSetShowing("ShopkeeperAdd" .. index, false)
    end
    LabelSetText("ShopkeeperTotal", Skin.W("Total: " .. total .. " gp"))
end

function Shopkeeper.OnAdd()
    local index = tonumber(string.match(SystemData.ActiveWindow.name, "^ShopkeeperAdd(%d+)$"))
    local line = index ~= nil and Shopkeeper.Rows[index] or nil
    if line == nil then
        return
    end
    local chosen = Shopkeeper.Chosen()
    chosen[line.id] = math.min((chosen[line.id] or 0) + 1, line.available)
    Shopkeeper.Refresh()
end

function Shopkeeper.OnAccept()
    local ids = {}
    local quantities = {}
    for _, line in ipairs(Shopkeeper.Rows) do
        local amount = Shopkeeper.Chosen()[line.id] or 0
        if amount > 0 then
            ids[#ids + 1] = line.id
            quantities[#quantities + 1] = amount
        end
    end
    Shopkeeper.Offer = {}
    if WindowData.ShopData ~= nil then
        WindowData.ShopData.OfferIds = ids
        WindowData.ShopData.OfferQuantities = quantities
    end
    BroadcastEvent(SystemData.Events.SHOP_OFFER_ACCEPT)
    DestroyWindow("Shopkeeper")
end

function Shopkeeper.OnCancel()
    Shopkeeper.Offer = {}
    BroadcastEvent(SystemData.Events.SHOP_CANCEL_OFFER)
    DestroyWindow("Shopkeeper")
end
