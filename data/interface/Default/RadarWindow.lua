-- The radar window over the radar functions. The game cuts the map around the player and names,
-- through the Radar model, the texel of the view's top-left corner and the scale; the window
-- shows that part. The image is never turned, so the radar is kept facing north. Each waypoint
-- the WaypointList model counts is read from its Waypoint model and marked where the game puts
-- its cell on the radar, with its type's radar icon.
RadarWindow = {}
RadarWindow.IsOpen = false
RadarWindow.Size = 200
RadarWindow.Zoom = 0
RadarWindow.ZoomStep = 0.25
RadarWindow.MarkerSize = 12
-- The markers shown: position in the map list (0 first) to the waypoint's name.
RadarWindow.Markers = {}
RadarWindow.MarkerCount = 0

function RadarWindow.Toggle()
    InterfaceCore.Toggle("RadarWindow", RadarWindow.IsOpen)
end

function RadarWindow.Initialize()
    RadarWindow.IsOpen = true
    LabelSetText("RadarWindowTitle", Skin.W("Radar"))
    ButtonSetText("RadarWindowZoomIn", Skin.W("Zoom in"))
    ButtonSetText("RadarWindowZoomOut", Skin.W("Zoom out"))
    LabelSetText("RadarWindowHover", Skin.W(""))
    WindowRegisterEventHandler("RadarWindow", WindowData.Radar.Event, "RadarWindow.OnRadar")
    WindowRegisterEventHandler("RadarWindow", WindowData.WaypointList.Event, "RadarWindow.OnWaypoints")
    WindowRegisterEventHandler("RadarWindow", WindowData.WaypointDisplay.Event, "RadarWindow.OnWaypoints")
    RegisterWindowData(WindowData.Radar.Type, 0)
    RegisterWindowData(WindowData.WaypointList.Type, 0)
    RegisterWindowData(WindowData.WaypointDisplay.Type, 0)
    QMSetRadarRotation(0)
    QMSetRadarZoom(RadarWindow.Zoom)
    local x, y = WindowGetScreenPosition("RadarWindowMap")
    QMRadarSetWindowOffset(x, y)
    QMRadarSetWindowSize(RadarWindow.Size, RadarWindow.Size, true, true)
    RadarWindow.OnRadar()
end

function RadarWindow.Shutdown()
    RadarWindow.ClearMarkers(0)
    UnregisterWindowData(WindowData.WaypointDisplay.Type, 0)
    UnregisterWindowData(WindowData.WaypointList.Type, 0)
    UnregisterWindowData(WindowData.Radar.Type, 0)
    RadarWindow.IsOpen = false
end

-- The corner the game names is that of a view at scale 1; at another scale the window shows
-- Size / scale texels around the same centre.
function RadarWindow.OnRadar()
    local radar = WindowData.Radar
    if radar == nil or radar.TexCoordX == nil or radar.TexScale == nil or radar.TexScale <= 0 then
        return
    end
    local margin = (RadarWindow.Size - RadarWindow.Size / radar.TexScale) / 2
    DynamicImageSetTexture("RadarWindowMap", "radar_texture", radar.TexCoordX + margin, radar.TexCoordY + margin)
    DynamicImageSetTextureScale("RadarWindowMap", radar.TexScale)
    RadarWindow.OnWaypoints()
end

function RadarWindow.MarkerName(position)
    return "RadarWindowWaypoint" .. position
end

-- Drops the markers from the position on, with their registrations.
function RadarWindow.ClearMarkers(first)
    for position = first, RadarWindow.MarkerCount - 1 do
        UnregisterWindowData(WindowData.Waypoint.Type, position)
        if DoesWindowNameExist(RadarWindow.MarkerName(position)) then
            DestroyWindow(RadarWindow.MarkerName(position))
        end
        RadarWindow.Markers[position] = nil
    end
    RadarWindow.MarkerCount = math.min(RadarWindow.MarkerCount, first)
end

-- The radar icon of a waypoint type: its entry of the current map mode, else the first icon (the
-- display tables leave type 0 out).
function RadarWindow.IconOf(type)
    local display = WindowData.WaypointDisplay
    if display == nil or display.iconIds == nil then
        return 0
    end
    local modes = display.displayTypes
    local entries = modes ~= nil and modes[display.currentDisplayMode or "RADAR"] or nil
    local entry = entries ~= nil and entries[type] or nil
    if entry ~= nil and entry.iconId ~= nil then
        return entry.iconId
    end
    return display.iconIds[1] or 0
end

-- Reads every listed waypoint again (a registration writes its model afresh) and puts its marker
-- where its cell lies on the radar; one off the map or on another facet is hidden.
function RadarWindow.OnWaypoints()
    if not RadarWindow.IsOpen or WindowData.WaypointList == nil then
        return
    end
    local count = WindowData.WaypointList.waypointCount or 0
    RadarWindow.ClearMarkers(count)
    local half = RadarWindow.MarkerSize / 2
    for position = 0, count - 1 do
        UnregisterWindowData(WindowData.Waypoint.Type, position)
        RegisterWindowData(WindowData.Waypoint.Type, position)
        local marker = RadarWindow.MarkerName(position)
        if not DoesWindowNameExist(marker) then
            CreateWindowFromTemplate(marker, "RadarWaypointTemplate", "RadarWindowMap", true)
            WindowSetId(marker, position)
        end
        RadarWindow.MarkerCount = math.max(RadarWindow.MarkerCount, position + 1)
        local waypoint = WindowData.Waypoint ~= nil and WindowData.Waypoint[position] or nil
        local x, y = nil, nil
        if waypoint ~= nil and waypoint.onFacet then
            x, y = QMGetWorldPosToRadar(waypoint.mapx, waypoint.mapy)
        end
        if x == nil or x < 0 or y < 0 or x >= RadarWindow.Size or y >= RadarWindow.Size then
            WindowSetShowing(marker, false)
            RadarWindow.Markers[position] = nil
        else
            local texture, texX, texY = RequestTexture(RadarWindow.IconOf(waypoint.type), RadarWindow.MarkerSize,
                RadarWindow.MarkerSize)
            DynamicImageSetTexture(marker, texture or "", texX or 0, texY or 0)
            Skin.PlaceAt(marker, x - half, y - half)
            WindowSetShowing(marker, true)
            RadarWindow.Markers[position] = waypoint.name
        end
    end
end

function RadarWindow.OnWaypointMouseOver()
    local name = RadarWindow.Markers[WindowGetId(SystemData.ActiveWindow.name)]
    LabelSetText("RadarWindowHover", name or Skin.W(""))
end

function RadarWindow.OnWaypointMouseOverEnd()
    LabelSetText("RadarWindowHover", Skin.W(""))
end

function RadarWindow.SetZoom(zoom)
    RadarWindow.Zoom = math.max(-2, math.min(1, zoom))
    QMSetRadarZoom(RadarWindow.Zoom)
end

-- Zooming in shows fewer cells larger; zooming out more, from coarser levels of the map.
function RadarWindow.OnZoomIn()
    RadarWindow.SetZoom(RadarWindow.Zoom - RadarWindow.ZoomStep)
end

function RadarWindow.OnZoomOut()
    RadarWindow.SetZoom(RadarWindow.Zoom + RadarWindow.ZoomStep)
end
