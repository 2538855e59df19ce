// The effects framework's process-wide settings and the folder-and-name paths built from them.
#include "effects/framework/EffectsGlobals.h"

#include <cctype>
#include <optional>

namespace
{
// A folder's text is kept by value so that a caller's buffer may go.
struct EffectsGlobalsState
{
    NiCamera* camera = nullptr;
    ParticleSystemManager* particleManager = nullptr;
    // Like any global of three floats: no gravity until the effects set-up gives the factors.
    NiPoint3 gravityScale{0.0f, 0.0f, 0.0f};
    std::optional<std::string> textureFolder;
    std::optional<std::string> modelFolder;
    uint32_t frameMilliseconds = 0;
};

EffectsGlobalsState& Globals()
{
    static EffectsGlobalsState state;
    return state;
}

void SetFolder(std::optional<std::string>& slot, const char* folder)
{
    if (folder == nullptr)
    {
        slot.reset();
    }
    else
    {
        slot = folder;
    }
}

// The paths are built into a buffer of 260 characters.
constexpr size_t kMaxEffectsPath = 259;
} // namespace

NiCamera* GetEffectsCamera()
{
    return Globals().camera;
}

void SetEffectsCamera(NiCamera* camera)
{
    Globals().camera = camera;
}

ParticleSystemManager* GetEffectsParticleManager()
{
    return Globals().particleManager;
}

void SetEffectsParticleManager(ParticleSystemManager* manager)
{
    Globals().particleManager = manager;
}

const NiPoint3& GetEffectsGravityScale()
{
    return Globals().gravityScale;
}

void SetEffectsGravityScale(const NiPoint3& scale)
{
    Globals().gravityScale = scale;
}

const char* GetEffectsTextureFolder()
{
    const auto& folder = Globals().textureFolder;
    return folder ? folder->c_str() : nullptr;
}

void SetEffectsTextureFolder(const char* folder)
{
    SetFolder(Globals().textureFolder, folder);
}

const char* GetEffectsModelFolder()
{
    const auto& folder = Globals().modelFolder;
    return folder ? folder->c_str() : nullptr;
}

void SetEffectsModelFolder(const char* folder)
{
    SetFolder(Globals().modelFolder, folder);
}

std::string MakeEffectsPath(const char* folder, const char* name)
{
    std::string path = folder != nullptr ? std::string(folder) + "/" : std::string();
    path += name != nullptr ? name : "";
    if (path.size() > kMaxEffectsPath)
    {
        path.resize(kMaxEffectsPath);
    }
    return path;
}

uint32_t GetEffectsFrameMilliseconds()
{
    return Globals().frameMilliseconds;
}

void SetEffectsFrameMilliseconds(uint32_t milliseconds)
{
    Globals().frameMilliseconds = milliseconds;
}

bool IsSafeEffectFileName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos)
    {
        return false;
    }
    if (name.front() == '/' || name.front() == '\\')
    {
        return false;
    }
    return name.size() < 2 || name[1] != ':';
}

std::string GetEffectsBaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (dot != std::string::npos)
    {
        file.resize(dot);
    }
    return file;
}

std::string MakeEffectsKey(const std::string& name, size_t maxLength)
{
    std::string key = name.substr(0, maxLength);
    for (char& c : key)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}
