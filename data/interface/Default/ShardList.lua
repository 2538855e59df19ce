-- The shard list, filled from SystemData.Login.shardList when the list arrives.
ShardList = {}
ShardList.IsOpen = false
ShardList.Buttons = {}
ShardList.MaxShards = 8

function ShardList.Initialize()
    ShardList.IsOpen = true
    ShardList.Buttons = {}
    LabelSetText("ShardWindowTitle", Skin.W("Choose a Shard"))
    ButtonSetText("ShardWindowBack", Skin.W("Back"))
    WindowRegisterEventHandler("ShardWindow", SystemData.Events.UPDATE_CHARLIST, "ShardList.OnCharacterList")
end

function ShardList.Shutdown()
    ShardList.IsOpen = false
    ShardList.Buttons = {}
end

function ShardList.Show()
    InterfaceCore.Open("ShardWindow")
    ShardList.Fill()
end

function ShardList.Hide()
    if ShardList.IsOpen then
        WindowSetShowing("ShardWindow", false)
    end
end

function ShardList.Fill()
    for _, name in ipairs(ShardList.Buttons) do
        DestroyWindow(name)
    end
    ShardList.Buttons = {}
    local shards = SystemData.Login.shardList or {}
    for index = 1, ShardList.MaxShards do
        local shard = shards[index]
        if shard ~= nil and shard.shardNum ~= nil and shard.shardNum >= 0 then
            local name = "ShardWindowShard" .. index
            if CreateWindowFromTemplate(name, "ShardButtonTemplate", "ShardWindowList", true) then
                Skin.PlaceAt(name, 0, (#ShardList.Buttons) * 34)
                ButtonSetText(name, Skin.W(shard.shardName))
                WindowSetId(name, shard.shardNum)
                WindowRegisterCoreEventHandler(name, "OnLButtonUp", "ShardList.OnShard")
                table.insert(ShardList.Buttons, name)
            end
        end
    end
end

function ShardList.OnShard()
    local number = WindowGetId(SystemData.ActiveWindow.name)
    SystemData.Login.currentShard = number
    SelectShard(number)
end

function ShardList.OnBack()
    LoginWindow.Show()
end

-- The shard's character list arrived.
function ShardList.OnCharacterList()
    ShardList.Hide()
    CharacterList.Show()
end
