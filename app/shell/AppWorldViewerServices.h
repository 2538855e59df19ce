// The shell's side of the world viewer: its events, info log, viewport and zoom settings and the
// settings' calls into the viewer (viewport, camera zoom, circle of transparency, gamma and
// shadows), and the server's light level and night sight.
#pragma once

void InstallAppWorldViewerServices();
void RemoveAppWorldViewerServices();
