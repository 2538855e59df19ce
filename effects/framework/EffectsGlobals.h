// The effects framework's process-wide settings: the camera particle quads face, the particle
// manager that particle sets reach for their sub-scripts, the per-axis gravity factors, the
// folders texture, mesh and sub-script names are found in, and the last frame's milliseconds.
// The effects set-up fills them; each has a plain get and set. Main thread only.
#pragma once

#include "engine/core/math/NiPoint3.h"

#include <cstdint>
#include <string>

class NiCamera;
class ParticleSystemManager;

NiCamera* GetEffectsCamera();
void SetEffectsCamera(NiCamera* camera);

ParticleSystemManager* GetEffectsParticleManager();
void SetEffectsParticleManager(ParticleSystemManager* manager);

// Every sequence's gravity is multiplied by these, axis by axis; (0, 0, 0) until set.
const NiPoint3& GetEffectsGravityScale();
void SetEffectsGravityScale(const NiPoint3& scale);

// Null until set: a name is then used as it is.
const char* GetEffectsTextureFolder();
void SetEffectsTextureFolder(const char* folder);
const char* GetEffectsModelFolder();
void SetEffectsModelFolder(const char* folder);
// "%s/%s" of the folder and the name, cut to 259 characters; the name alone without a folder.
std::string MakeEffectsPath(const char* folder, const char* name);
// False for a name that could leave the effects folder: empty, with "..", or absolute.
bool IsSafeEffectFileName(const std::string& name);
// The file name of a path without its folders and extension, as written.
std::string GetEffectsBaseName(const std::string& path);
// The name upper-cased and cut to `maxLength` characters: the form the effect caches key by.
std::string MakeEffectsKey(const std::string& name, size_t maxLength = std::string::npos);

uint32_t GetEffectsFrameMilliseconds();
void SetEffectsFrameMilliseconds(uint32_t milliseconds);
