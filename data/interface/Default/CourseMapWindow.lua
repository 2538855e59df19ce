-- Sea-chart windows over the course-map functions, one per chart. Course points are in the
-- chart's own pixels (the width the server sent); the chart is drawn smaller when that would not
-- fit the screen, so the script converts between the two with the view factor.
CourseMapWindow = {}
CourseMapWindow.Open = {}
CourseMapWindow.MapLeft = 20
CourseMapWindow.MapTop = 44
CourseMapWindow.MaxViewWidth = 600
CourseMapWindow.MaxViewHeight = 400
CourseMapWindow.MinWidth = 340

local function ChartOf(name)
    return tonumber(string.match(name, "^CourseMapWindow(%-?%d+)"))
end

function CourseMapWindow.Initialize()
    local name = SystemData.ActiveWindow.name
    local id = ChartOf(name)
    if id == nil then
        return
    end
    LabelSetText(name .. "Title", Skin.W("Sea Chart"))
    ButtonSetText(name .. "Clear", Skin.W("Clear"))
    ButtonSetText(name .. "Close", Skin.W("Close"))
    local width, _, pixelWidth, pixelHeight, scale = GetCourseMapWindowDimensions(id)
    if width == nil or pixelWidth <= 0 or pixelHeight <= 0 or scale <= 0 then
        LabelSetText(name .. "Course", Skin.W("This chart cannot be shown."))
        return
    end
    local view = math.min(1, CourseMapWindow.MaxViewWidth / pixelWidth, CourseMapWindow.MaxViewHeight / pixelHeight)
    local shownWidth = math.floor(pixelWidth * view)
    local shownHeight = math.floor(pixelHeight * view)
    local map = name .. "Map"
    WindowSetDimensions(map, shownWidth, shownHeight)
    -- One texture pixel per chart cell: the image shows the chart's cells, stretched to its size.
    DynamicImageSetTexture(map, "CourseMap" .. id, 0, 0)
    DynamicImageSetTextureDimensions(map, pixelWidth / scale, pixelHeight / scale)
    WindowSetDimensions(name, math.max(CourseMapWindow.MinWidth, shownWidth + 2 * CourseMapWindow.MapLeft),
                        shownHeight + CourseMapWindow.MapTop + 76)
    CourseMapWindow.Open[id] = { view = view, markers = 0 }
    WindowRegisterEventHandler(name, SystemData.Events.COURSE_MAP_DATA_UPDATED, "CourseMapWindow.OnChange")
    WindowRegisterEventHandler(name, SystemData.Events.COURSE_MAP_STATE_UPDATED, "CourseMapWindow.OnChange")
    InterfaceCore.Track(name)
    CourseMapWindow.Refresh(id)
end

-- The chart goes with its window (a plotting chart tells the server it stopped).
function CourseMapWindow.Shutdown()
    local name = SystemData.ActiveWindow.name
    local id = ChartOf(name)
    if id == nil or CourseMapWindow.Open[id] == nil then
        return
    end
    CourseMapWindow.Open[id] = nil
    InterfaceCore.Shown[name] = nil
    if GetCourseMapWindowDimensions(id) ~= nil then
        ReleaseCourseMap(id)
    end
end

function CourseMapWindow.OnChange()
    local id = ChartOf(SystemData.ActiveWindow.name)
    if id ~= nil then
        CourseMapWindow.Refresh(id)
    end
end

function CourseMapWindow.Refresh(id)
    local open = CourseMapWindow.Open[id]
    if open == nil then
        return
    end
    local name = "CourseMapWindow" .. id
    local xs, ys = GetCourseMapData(id)
    local count = xs ~= nil and #xs or 0
    for n = 1, count do
        local marker = name .. "Point" .. n
        if n > open.markers then
            if not CreateWindowFromTemplate(marker, "CourseMapPointTemplate", name, true) then
                count = n - 1
                break
            end
            open.markers = n
        end
        LabelSetText(marker, Skin.W(n))
        Skin.PlaceAt(marker, CourseMapWindow.MapLeft + math.floor(xs[n] * open.view) - 8,
                     CourseMapWindow.MapTop + math.floor(ys[n] * open.view) - 7)
        WindowSetShowing(marker, true)
    end
    for n = count + 1, open.markers do
        WindowSetShowing(name .. "Point" .. n, false)
    end
    local plotting = CourseMapIsPlotting(id)
    ButtonSetText(name .. "Plot", Skin.W(plotting and "Stop plotting" or "Plot course"))
    if plotting then
        LabelSetText(name .. "Course", Skin.W("Click the chart to add a point (" .. count .. " plotted)."))
    else
        LabelSetText(name .. "Course", Skin.W("Course: " .. count .. " points"))
    end
end

function CourseMapWindow.OnMapClick(flags, x, y)
    local id = ChartOf(SystemData.ActiveWindow.name)
    local open = id ~= nil and CourseMapWindow.Open[id] or nil
    if open == nil or not CourseMapIsPlotting(id) then
        return
    end
    CourseMapAddPoint(id, math.floor(x / open.view), math.floor(y / open.view))
end

-- The server answers a toggle with the new state, which refreshes the window.
function CourseMapWindow.OnPlot()
    local id = ChartOf(SystemData.ActiveWindow.name)
    if id ~= nil then
        CourseMapPlotToggle(id)
    end
end

function CourseMapWindow.OnClear()
    local id = ChartOf(SystemData.ActiveWindow.name)
    if id ~= nil then
        CourseMapClearCourse(id)
    end
end

function CourseMapWindow.OnClose()
    DestroyWindow(WindowGetParent(SystemData.ActiveWindow.name))
end
