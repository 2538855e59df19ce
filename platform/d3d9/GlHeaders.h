// OpenGL 3.3 core declarations for the Direct3D substitute; the functions come from the system's
// OpenGL library (GLVND), so no loader is needed. Included only by the OpenGL back-end's sources.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
