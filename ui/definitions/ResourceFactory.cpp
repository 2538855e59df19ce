// Loading template files and their assets, the lookups and the runtime textures.
#include "ui/definitions/ResourceFactory.h"

#include "ui/text/FreeTypeLibrary.h"
#include "ui/text/FreeTypeScreenFont.h"

#include "core/text/HashString.h"
#include "core/text/XmlParse.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiTexture.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceDef.h"
#include "ui/definitions/TemplateReadContext.h"
#include "ui/definitions/TemplateReader.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/definitions/WindowDef.h"

#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace CorvUi
{
namespace
{
constexpr size_t kFactoryLogLine = 4096;
constexpr size_t kFactoryIconNameSize = 256;
constexpr size_t kFactoryIconErrorSize = 512;

int32_t AssetInt(const OptionalInt& value)
{
    return value.isSet ? value.value : 0;
}

bool AssetFlag(const OptionalBool& value)
{
    return value.isSet && value.value;
}

// Puts the folders of an outer load back when a load started by one of its scripts returns.
class NestedLoadScope
{
public:
    NestedLoadScope(std::vector<ResourceFactory::FileMap*>& loads, ResourceFactory::FileMap& current,
                    std::string& overrideDir, std::string& defaultDir)
        : m_loads(loads), m_overrideDir(overrideDir), m_defaultDir(defaultDir), m_nested(!loads.empty()),
          m_savedOverride(overrideDir), m_savedDefault(defaultDir)
    {
        m_loads.push_back(&current);
    }
    ~NestedLoadScope()
    {
        m_loads.pop_back();
        if (m_nested)
        {
            m_overrideDir = m_savedOverride;
            m_defaultDir = m_savedDefault;
        }
    }
    NestedLoadScope(const NestedLoadScope&) = delete;
    NestedLoadScope& operator=(const NestedLoadScope&) = delete;

private:
    std::vector<ResourceFactory::FileMap*>& m_loads;
    std::string& m_overrideDir;
    std::string& m_defaultDir;
    bool m_nested;
    std::string m_savedOverride;
    std::string m_savedDefault;
};
} // namespace

ResourceFactory::ResourceFactory(IUiLogSink* log) : m_log(log)
{
    OpenFontLibrary();
}

ResourceFactory::~ResourceFactory()
{
    Clear();
    m_runtimeTextures.clear();
    ClearFontFaceCache();
    CloseFontLibrary();
}

// The screen fonts own the font library and its cache of opened faces; until they are made here
// these steps have nothing to do.
void ResourceFactory::OpenFontLibrary()
{
    InitFreeTypeLibrary();
}

void ResourceFactory::ClearFontFaceCache()
{
    ClearFaceCache();
}

void ResourceFactory::CloseFontLibrary()
{
    CloseFreeTypeLibrary();
}

void ResourceFactory::Log(int filter, const char* format, ...) const
{
    IUiLogSink* const sink = m_log ? m_log : ServiceSlot<IUiLogSink>::GetInstalled();
    if (!sink)
        return;
    char line[kFactoryLogLine];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (written >= 0)
        sink->Write(filter, line);
}

// ---- Loading -----------------------------------------------------------------------------------

int ResourceFactory::GetLookupMode() const
{
    return m_overrideDir.empty() ? FileSystem::kLookupDefault : FileSystem::kLookupLooseThenArchives;
}

bool ResourceFactory::FileExists(const std::string& path) const
{
    return FileSystem::FileExists(path.c_str(), GetLookupMode());
}

std::string ResourceFactory::ResolvePath(const std::string& name) const
{
    if (!m_overrideDir.empty())
    {
        std::string overridden = m_overrideDir + "/" + name;
        if (FileSystem::FileExists(overridden.c_str(), FileSystem::kLookupLooseThenArchives))
            return overridden;
    }
    return m_defaultDir + "/" + name;
}

void ResourceFactory::LoadResources(const std::string& templateFile, const std::string& defaultDir,
                                    const std::string& overrideDir)
{
    FileMap current;
    // A script of this load may load resources itself: that load reads into a map of its own and
    // this one goes on over its own files, with its own folders.
    NestedLoadScope scope(m_currentLoads, current, m_overrideDir, m_defaultDir);
    m_overrideDir = overrideDir;
    m_defaultDir = defaultDir;
    Log(kResourceLogError, " Set m_defaultDir to %s", m_defaultDir.c_str());
    LoadTemplateFile(templateFile, current);
    LoadAssets(current);
    LoadScripts(current);
    ResolveTemplates(current);
    for (auto& [key, file] : current)
        m_loadedFiles.insert_or_assign(key, std::move(file));
}

bool ResourceFactory::IsKnownFile(uint32_t key) const
{
    if (m_loadedFiles.count(key) != 0)
        return true;
    for (const FileMap* load : m_currentLoads)
    {
        if (load->count(key) != 0)
            return true;
    }
    return false;
}

void ResourceFactory::LoadTemplateFile(const std::string& name, FileMap& current)
{
    const std::string path = ResolvePath(name);
    const uint32_t key = HashString(path.c_str());
    // Read once per factory lifetime, which also ends include cycles.
    if (IsKnownFile(key))
        return;
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path.c_str(), GetLookupMode());
    if (!file)
    {
        Log(kResourceLogError, "Unable to load '%s'", path.c_str());
        return;
    }
    const uint64_t size = file->GetSize64();
    if (size == 0)
    {
        Log(kResourceLogError, "File '%s' contains no data", path.c_str());
        return;
    }
    TiXmlDocument document;
    XmlParseStatus status = XmlParseStatus::kTooLarge;
    const XmlParseLimits limits{.detectEncoding = true};
    if (size <= limits.maxBytes)
    {
        // The text, then the zero padding the XML gate asks for.
        std::vector<char> buffer(static_cast<size_t>(size) + kXmlParsePadding, '\0');
        file->Read(buffer.data(), 1, static_cast<size_t>(size));
        file.reset();
        Log(kResourceLogDebug, " Loading XML template file '%s'...", path.c_str());
        status = ParseXmlBuffer(buffer, document, limits);
    }
    else
    {
        file.reset();
        Log(kResourceLogDebug, " Loading XML template file '%s'...", path.c_str());
    }
    if (document.Error())
    {
        Log(kResourceLogError, "%s: unable to load '%s' due to error at line %d, column %d",
            document.ErrorDesc(), path.c_str(), document.ErrorRow(), document.ErrorCol());
        return;
    }
    if (status != XmlParseStatus::kOk && status != XmlParseStatus::kMalformed)
    {
        // Refused before the parser saw it (too large, too deep, nothing before a zero byte).
        Log(kResourceLogError, "%s: unable to load '%s' due to error at line %d, column %d",
            XmlParseStatusName(status), path.c_str(), 1, 1);
        return;
    }
    const TiXmlElement* const root = document.FirstChildElement();
    if (!root)
    {
        Log(kResourceLogError, "Unable to load '%s', your interface may be corrupted.", path.c_str());
        return;
    }
    TemplateReadContext context{nullptr, m_log};
    context.textures = this;
    std::shared_ptr<InterfaceDef> def = ReadInterfaceDef(*root, context);
    current[key] = def;
    // Depth first: an included file and its own includes come before the next include.
    for (const auto& include : def->includes)
    {
        if (include)
            LoadTemplateFile(include->file, current);
    }
}

void ResourceFactory::LoadAssets(const FileMap& files)
{
    for (const auto& [key, file] : files)
    {
        if (!file || !file->assets)
            continue;
        LoadTextures(*file);
        LoadFonts(*file);
        LoadIcons(*file);
        LoadMapIcons(*file);
    }
}

TexturePtr ResourceFactory::CreateTemplateTexture(const std::string& path) const
{
    // Texture::Create keeps the preload switch off, so the pixels are read on first use.
    return Texture::Create(path.c_str());
}

void ResourceFactory::LoadTextures(const InterfaceDef& file)
{
    for (const auto& texture : file.assets->textures)
    {
        // The first loaded definition of a name wins.
        if (!texture || m_templateTextures.count(texture->name) != 0 || texture->file.empty())
            continue;
        const std::string path = ResolvePath(texture->file);
        if (!FileExists(path))
        {
            Log(kResourceLogError, "File not found: unable to load texture asset '%s'.", path.c_str());
            continue;
        }
        TexturePtr made = CreateTemplateTexture(path);
        if (made == nullptr)
            continue;
        for (const auto& slice : texture->slices)
        {
            if (slice)
                made->AddSlice(HashString(slice->id.c_str()), AssetInt(slice->left), AssetInt(slice->top),
                               AssetInt(slice->width), AssetInt(slice->height));
        }
        m_templateTextures[texture->name] = made;
    }
}

void ResourceFactory::LoadFonts(const InterfaceDef& file)
{
    for (const auto& font : file.assets->fonts)
    {
        if (!font || m_fonts.count(font->name) != 0)
            continue;
        std::string path;
        if (!font->file.empty())
        {
            path = ResolvePath(font->file);
            if (!FileExists(path))
            {
                Log(kResourceLogError, "File not found: unable to load font asset '%s'.", path.c_str());
                continue;
            }
        }
        FontAsset asset;
        asset.face = font->face;
        asset.path = path;
        asset.height = AssetInt(font->height);
        asset.textureSize = AssetInt(font->texsize);
        // `italic` is read but the screen font has no italic style.
        asset.style = (AssetFlag(font->bold) ? FontAsset::kBold : 0u) |
                      (AssetFlag(font->shadow) ? FontAsset::kShadow : 0u) |
                      (AssetFlag(font->antialias) ? FontAsset::kAntialias : 0u) |
                      (AssetFlag(font->outline) ? FontAsset::kOutline : 0u) |
                      (AssetFlag(font->hinting) ? FontAsset::kHinting : 0u) |
                      (AssetFlag(font->autohinting) ? FontAsset::kAutohinting : 0u);
        asset.shadowSize = AssetInt(font->shadowsize);
        asset.outlineSize = AssetInt(font->outlinesize);
        asset.looseFiles = !m_overrideDir.empty();
        // A face FreeType refuses keeps its record without a font (Init logged why).
        auto made = std::make_shared<FreeTypeScreenFont>();
        if (made->Init(asset.face, asset.path, asset.height, asset.textureSize, asset.style, asset.shadowSize,
                       asset.outlineSize, asset.looseFiles))
            asset.font = std::move(made);
        m_fonts.emplace(font->name, std::move(asset));
    }
}

void ResourceFactory::LoadIcons(const InterfaceDef& file)
{
    for (const auto& icon : file.assets->icons)
    {
        if (!icon)
            continue;
        const int32_t id = AssetInt(icon->id);
        if (m_icons.count(id) != 0)
            continue;
        char name[kFactoryIconNameSize];
        char disabledName[kFactoryIconNameSize];
        std::snprintf(name, sizeof(name), "icon%06d", id);
        std::snprintf(disabledName, sizeof(disabledName), "icon%06d_disabled", id);
        std::string disabled = disabledName;
        if (!icon->texture.empty())
        {
            const std::string path = ResolvePath(icon->texture);
            if (FileExists(path))
            {
                m_templateTextures[name] = CreateTemplateTexture(path);
            }
            else
            {
                char error[kFactoryIconErrorSize];
                std::snprintf(error, sizeof(error), "UI Icon Error: Icon#%d - Texture Not Found (%s)", id,
                              path.c_str());
                if (CorvelInterface* ui = CorvelInterface::Get())
                    ui->SetErrorText(error);
            }
            // The disabled picture sits beside the icon's: its name less the last four characters
            // (the extension), then "_disabled.dds".
            const std::string& texture = icon->texture;
            const std::string disabledFile =
                texture.substr(0, texture.size() >= 4 ? texture.size() - 4 : texture.size()) +
                "_disabled.dds";
            const std::string disabledPath = ResolvePath(disabledFile);
            if (FileExists(disabledPath))
                m_templateTextures[disabledName] = CreateTemplateTexture(disabledPath);
            else
                disabled.clear();
        }
        m_icons.emplace(id, IconData{name, disabled, AssetInt(icon->x), AssetInt(icon->y)});
    }
}

void ResourceFactory::LoadMapIcons(const InterfaceDef& file)
{
    for (const auto& icon : file.assets->mapIcons)
    {
        if (!icon)
            continue;
        const int32_t id = AssetInt(icon->id);
        if (m_mapIcons.count(id) != 0)
            continue;
        MapIconData data;
        data.textureName = icon->texture;
        data.textureX = AssetInt(icon->textureX);
        data.textureY = AssetInt(icon->textureY);
        data.sizeX = AssetInt(icon->sizeX);
        data.sizeY = AssetInt(icon->sizeY);
        data.pointX = AssetInt(icon->pointX);
        data.pointY = AssetInt(icon->pointY);
        data.red = static_cast<float>(icon->colorR.isSet ? icon->colorR.value : 255) / 255.0f;
        data.green = static_cast<float>(icon->colorG.isSet ? icon->colorG.value : 255) / 255.0f;
        data.blue = static_cast<float>(icon->colorB.isSet ? icon->colorB.value : 255) / 255.0f;
        data.alpha = 1.0f;
        const auto found = m_templateTextures.find(icon->texture);
        if (found != m_templateTextures.end() && found->second != nullptr)
        {
            const uint32_t width = found->second->GetWidth();
            const uint32_t height = found->second->GetHeight();
            // A texture that could not be read has no size: its coordinates stay 0.
            if (width > 0 && height > 0)
            {
                const float w = static_cast<float>(width);
                const float h = static_cast<float>(height);
                data.top = static_cast<float>(data.textureY) / h;
                data.left = static_cast<float>(data.textureX) / w;
                data.bottom = static_cast<float>(data.textureY + data.sizeY) / h;
                data.right = static_cast<float>(data.textureX + data.sizeX) / w;
            }
        }
        m_mapIcons.emplace(id, std::move(data));
    }
}

void ResourceFactory::LoadScripts(const FileMap& files)
{
    // The scripts may load resources or clear the factory: walk a copy of the names.
    std::vector<std::string> names;
    for (const auto& [key, file] : files)
    {
        if (!file || !file->scripts)
            continue;
        for (const auto& script : file->scripts->scripts)
        {
            if (script && !script->file.empty())
                names.push_back(script->file);
        }
    }
    for (const std::string& name : names)
    {
        const std::string path = ResolvePath(name);
        // Marked before it runs, so that a load started by the script itself does not run it again.
        if (!m_runScripts.insert(path).second)
            continue;
        CorvelInterface* const ui = CorvelInterface::Get();
        LuaScriptHost* const lua = ui ? ui->GetLuaHost() : nullptr;
        if (!lua)
            continue;
        if (ui->GetCurrentMod())
        {
            std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path.c_str(), GetLookupMode());
            if (!file)
            {
                Log(kResourceLogError, "Unable to load '%s'", path.c_str());
                continue;
            }
            std::string contents(static_cast<size_t>(file->GetSize64()), '\0');
            if (!contents.empty())
                file->Read(contents.data(), 1, contents.size());
            file.reset();
            lua->RunOpenFile(contents, path.c_str());
        }
        else
        {
            lua->RunFile(path.c_str());
        }
    }
}

void ResourceFactory::Clear()
{
    GetDefinitionRegistry().Clear();
    m_templateTextures.clear();
    m_fonts.clear();
    m_icons.clear();
    m_mapIcons.clear();
    m_loadedFiles.clear();
    m_runScripts.clear();
    m_resolvedWindows.clear();
}

// ---- Lookups -----------------------------------------------------------------------------------

Texture* ResourceFactory::GetTexture(const std::string& name)
{
    Texture* texture = nullptr;
    const auto fromTemplate = m_templateTextures.find(name);
    if (fromTemplate != m_templateTextures.end() && fromTemplate->second != nullptr)
    {
        texture = fromTemplate->second;
    }
    else
    {
        const auto fromRuntime = m_runtimeTextures.find(name);
        if (fromRuntime != m_runtimeTextures.end())
            texture = fromRuntime->second;
    }
    if (texture)
        texture->EnsureLoaded();
    return texture;
}

Texture* ResourceFactory::GetTexture(const char* name)
{
    return name ? GetTexture(std::string(name)) : nullptr;
}

bool ResourceFactory::HasTexture(const std::string& name) const
{
    return FindDefinition(name) != nullptr || m_runtimeTextures.count(name) != 0;
}

FreeTypeScreenFont* ResourceFactory::GetFont(const std::string& name) const
{
    const FontAsset* const asset = GetFontAsset(name);
    return asset ? asset->font.get() : nullptr;
}

FreeTypeScreenFont* ResourceFactory::GetFont(const char* name) const
{
    return name ? GetFont(std::string(name)) : nullptr;
}

FreeTypeScreenFont* ResourceFactory::FindFont(std::string_view name)
{
    return GetFont(std::string(name));
}

FreeTypeScreenFont* ResourceFactory::FindFontByFace(std::string_view face)
{
    for (const auto& [name, asset] : m_fonts)
    {
        if (asset.font && asset.font->GetFaceName() == face)
            return asset.font.get();
    }
    return nullptr;
}

const FontAsset* ResourceFactory::GetFontAsset(const std::string& name) const
{
    const auto found = m_fonts.find(name);
    return found != m_fonts.end() ? &found->second : nullptr;
}

bool ResourceFactory::GetIconData(int32_t id, std::string& textureName, std::string& disabledTextureName,
                                  int32_t& x, int32_t& y) const
{
    const auto found = m_icons.find(id);
    if (found == m_icons.end())
        return false;
    textureName = found->second.textureName;
    disabledTextureName = found->second.disabledTextureName;
    x = found->second.x;
    y = found->second.y;
    return true;
}

const MapIconData* ResourceFactory::GetMapIconData(int32_t id) const
{
    const auto found = m_mapIcons.find(id);
    return found != m_mapIcons.end() ? &found->second : nullptr;
}

NiPointer<NiAVObject> ResourceFactory::GetNif(const std::string& name)
{
    const auto model = m_models.find(name);
    if (model != m_models.end() && model->second != nullptr)
    {
        NiObject* const cloned = model->second->Clone();
        NiPointer<NiAVObject> clone = NiDynamicCast(NiAVObject, cloned);
        if (clone == nullptr)
        {
            // Not a scene object after all: let the count free it.
            NiPointer<NiObject> dropped = cloned;
            return nullptr;
        }
        clone->Update(0.0f, true);
        clone->UpdateProperties();
        clone->UpdateEffects();
        return clone;
    }
    const auto plain = m_plainModels.find(name);
    return plain != m_plainModels.end() ? plain->second : nullptr;
}

void ResourceFactory::AddNif(const std::string& name, NiAVObject* model)
{
    m_models[name] = model;
}

void ResourceFactory::AddPlainNif(const std::string& name, NiAVObject* model)
{
    m_plainModels[name] = model;
}

// ---- Runtime textures --------------------------------------------------------------------------

void ResourceFactory::AddTexture(const std::string& name, NiTexture* engineTexture)
{
    if (!name.empty())
        m_runtimeTextures[name] = Texture::Create(engineTexture);
}

void ResourceFactory::AddTexture(const char* name, NiTexture* engineTexture)
{
    // Unlike the string form, an empty zero-terminated name is stored.
    if (name)
        m_runtimeTextures[name] = Texture::Create(engineTexture);
}

void ResourceFactory::SetTexture(const std::string& name, NiTexture* engineTexture)
{
    if (name.empty())
        return;
    AddTexture(name, engineTexture);
    if (CorvelInterface* ui = CorvelInterface::Get())
        ui->TextureChanged(name);
}

void ResourceFactory::SetTexture(const char* name, NiTexture* engineTexture)
{
    if (!name)
        return;
    AddTexture(name, engineTexture);
    if (CorvelInterface* ui = CorvelInterface::Get())
        ui->TextureChanged(name);
}

void ResourceFactory::RemoveTexture(const std::string& name)
{
    m_runtimeTextures.erase(name);
}

void ResourceFactory::RemoveTexture(const char* name)
{
    if (name)
        m_runtimeTextures.erase(name);
}
} // namespace CorvUi
