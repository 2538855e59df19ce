-- Helpers the screens share.
Skin = {}

-- A wide string from a narrow one, number or wide string.
function Skin.W(text)
    return towstring(text)
end

-- The text of an edit box as UTF-8.
function Skin.EditText(name)
    return tostring(TextEditBoxGetText(name))
end

-- Places a window's top-left at (x, y) of its parent's top-left.
function Skin.PlaceAt(name, x, y)
    WindowClearAnchors(name)
    WindowAddAnchor(name, "topleft", "", "topleft", x, y)
end

-- Shows a paperdoll texture in a picture window with the figure's anchor at (x, y) of the
-- window's parent: the texture's SystemData.PaperdollTexture entry places and sizes it (legacy
-- pictures at twice their size). Hidden while the texture has no picture.
function Skin.ShowPaperdoll(picture, texture, id, x, y)
    local info = SystemData.PaperdollTexture ~= nil and SystemData.PaperdollTexture[id] or nil
    local width = info ~= nil and info.Width or 0
    local height = info ~= nil and info.Height or 0
    if width == 0 or height == 0 then
        WindowSetShowing(picture, false)
        return
    end
    local scale = info.IsLegacy == 1 and 2 or 1
    Skin.PlaceAt(picture, x + info.xOffset, y + info.yOffset)
    WindowSetDimensions(picture, width * scale, height * scale)
    DynamicImageSetTexture(picture, texture, 0, 0)
    DynamicImageSetTextureDimensions(picture, width, height)
    WindowSetShowing(picture, true)
end
