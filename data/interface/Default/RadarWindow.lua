-- The radar window over the radar functions. The game cuts the map around the player and names,
-- through the Radar model, the texel of the view's top-left corner and the scale; the window
-- shows that part. The image is never turned, so the radar is kept facing north.
RadarWindow = {}
RadarWindow.IsOpen = false
RadarWindow.Size = 200
RadarWindow.Zoom = 0
RadarWindow.ZoomStep = 0.25

function RadarWindow.Toggle()
    if RadarWindow.IsOpen then
        WindowSetShowing("RadarWindow", not WindowGetShowing("RadarWindow"))
        return
    end
    InterfaceCore.Open("RadarWindow")
end

function RadarWindow.Initialize()
    RadarWindow.IsOpen = true
    LabelSetText("RadarWindowTitle", Skin.W("Radar"))
    ButtonSetText("RadarWindowZoomIn", Skin.W("Zoom in"))
    ButtonSetText("RadarWindowZoomOut", Skin.W("Zoom out"))
    WindowRegisterEventHandler("RadarWindow", WindowData.Radar.Event, "RadarWindow.OnRadar")
    RegisterWindowData(WindowData.Radar.Type, 0)
    QMSetRadarRotation(0)
    QMSetRadarZoom(RadarWindow.Zoom)
    local x, y = WindowGetScreenPosition("RadarWindowMap")
    QMRadarSetWindowOffset(x, y)
    QMRadarSetWindowSize(RadarWindow.Size, RadarWindow.Size, true, true)
    RadarWindow.OnRadar()
end

function RadarWindow.Shutdown()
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
