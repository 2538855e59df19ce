// The UI's loader of template files and of the assets they name, and the window factory over
// the definitions it read. LoadResources reads a template file with its includes, loads its
// textures, fonts, icons and map icons, runs its scripts and completes its windows from their
// templates; the lookups serve widgets and game code by name or id; runtime textures are what
// game code renders and registers under a name. One factory lives with the UI host; all of it
// runs on the main thread.
#pragma once

#include "ui/text/FontSource.h"

#include "engine/core/NiPointer.h"
#include "ui/render/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NiAVObject;
class NiTexture;

namespace CorvUi
{
class FreeTypeScreenFont;
class IUiLogSink;
class InterfaceDef;
class Window;
class WindowDef;
struct WindowCreationInfo;

// UI-log filter types of the loader's lines.
constexpr int kResourceLogError = 3;
constexpr int kResourceLogDebug = 4;

struct IconData
{
    std::string textureName;         // "icon%06d"
    std::string disabledTextureName; // "icon%06d_disabled", empty without a disabled texture
    int32_t x = 0;
    int32_t y = 0;
};

struct MapIconData
{
    std::string textureName;
    int32_t textureX = 0;
    int32_t textureY = 0;
    int32_t sizeX = 0;
    int32_t sizeY = 0;
    // Texture coordinates of the icon's rectangle; all 0 when the texture is not loaded.
    float top = 0.0f;
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    int32_t pointX = 0;
    int32_t pointY = 0;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
};

// What a `Font` asset asked for: the arguments the screen font is initialised with.
struct FontAsset
{
    // Style bits.
    static constexpr uint32_t kBold = 0x01;
    static constexpr uint32_t kShadow = 0x02;
    static constexpr uint32_t kAntialias = 0x04;
    static constexpr uint32_t kOutline = 0x08;
    static constexpr uint32_t kHinting = 0x10;
    static constexpr uint32_t kAutohinting = 0x20;

    std::string face;
    std::string path; // empty when the asset names no file
    int32_t height = 0;
    int32_t textureSize = 0;
    uint32_t style = 0;
    int32_t shadowSize = 0;
    int32_t outlineSize = 0;
    bool looseFiles = false; // the override folder is in use
    // The font made from the record; null when FreeType refused its face.
    std::shared_ptr<FreeTypeScreenFont> font;
};

class ResourceFactory final : public IFontSource
{
public:
    using FileMap = std::map<uint32_t, std::shared_ptr<InterfaceDef>>;

    // log: where the loader's lines go; null uses the installed UI-log sink.
    explicit ResourceFactory(IUiLogSink* log = nullptr);
    ~ResourceFactory() override;
    ResourceFactory(const ResourceFactory&) = delete;
    ResourceFactory& operator=(const ResourceFactory&) = delete;

    // Loading ------------------------------------------------------------------------------------
    void LoadResources(const std::string& templateFile, const std::string& defaultDir,
                       const std::string& overrideDir);
    // The override folder's file when it exists there, else the default folder's (untested).
    std::string ResolvePath(const std::string& name) const;
    // Forgets the registry, template textures, fonts, icons, map icons, loaded files and run
    // scripts; runtime textures and the model tables stay.
    void Clear();

    const std::string& GetDefaultDir() const { return m_defaultDir; }
    const std::string& GetOverrideDir() const { return m_overrideDir; }
    // The file lookup mode of every open and test: loose first with an override folder, else
    // package archives only.
    int GetLookupMode() const;
    const FileMap& GetLoadedFiles() const { return m_loadedFiles; }
    bool IsLoading() const { return !m_currentLoads.empty(); }

    // Window factory ---------------------------------------------------------------------------
    // The window and its subtree, not yet attached to the parent (the caller attaches it, which
    // is the last step of a build); null for a null definition or a refused window.
    std::unique_ptr<Window> CreateWindowFromDef(Window* parent, const std::shared_ptr<WindowDef>& def);
    // The first top-level window of that name in the loaded files (ascending key order).
    std::unique_ptr<Window> CreateWindow(const char* name, Window* parent);
    // A window named newName built from the template (anchors not yet processed: they need the
    // parent); null for null names and for a name that is no window template.
    std::unique_ptr<Window> CreateWindowFromTemplate(const char* newName, const char* templateName,
                                                     Window* parent);
    // The same attached under the parent with its anchors processed; for widgets that build parts
    // of themselves.
    Window* CreateChildFromTemplate(const char* newName, const char* templateName, Window& parent);
    // The two with a creation record given by the UI host (the factory field is set here).
    std::unique_ptr<Window> CreateWindow(std::string_view name, const WindowCreationInfo& info);
    std::unique_ptr<Window> CreateWindowFromTemplate(std::string_view newName, std::string_view templateName,
                                                     const WindowCreationInfo& info);
    // Completes the top-level windows of the load in progress from their templates.
    void ResolveTemplates();
    void ResolveInheritance(const std::shared_ptr<WindowDef>& def);

    // Lookups ------------------------------------------------------------------------------------
    // The template texture of the name, else the runtime texture, made ready; null when neither.
    Texture* GetTexture(const std::string& name);
    Texture* GetTexture(const char* name);
    bool HasTexture(const std::string& name) const;
    FreeTypeScreenFont* GetFont(const std::string& name) const;
    FreeTypeScreenFont* GetFont(const char* name) const;
    // The font asset's record (also while no font object is made for it); null when unknown.
    const FontAsset* GetFontAsset(const std::string& name) const;
    // The labels' font source: by asset name, or by face among the fonts made.
    FreeTypeScreenFont* FindFont(std::string_view name) override;
    FreeTypeScreenFont* FindFontByFace(std::string_view face) override;
    bool GetIconData(int32_t id, std::string& textureName, std::string& disabledTextureName, int32_t& x,
                     int32_t& y) const;
    const MapIconData* GetMapIconData(int32_t id) const;
    // A new duplicate of a model of the model table, else the plain table's model; null when none.
    NiPointer<NiAVObject> GetNif(const std::string& name);
    // The two model tables (nothing in the client fills them yet).
    void AddNif(const std::string& name, NiAVObject* model);
    void AddPlainNif(const std::string& name, NiAVObject* model);

    // Runtime textures -------------------------------------------------------------------------
    void AddTexture(const std::string& name, NiTexture* engineTexture);
    void AddTexture(const char* name, NiTexture* engineTexture);
    // AddTexture, then the windows showing the name are told.
    void SetTexture(const std::string& name, NiTexture* engineTexture);
    void SetTexture(const char* name, NiTexture* engineTexture);
    void RemoveTexture(const std::string& name);
    void RemoveTexture(const char* name);
    bool HasRuntimeTexture(const std::string& name) const { return m_runtimeTextures.count(name) != 0; }
    bool HasTemplateTexture(const std::string& name) const { return m_templateTextures.count(name) != 0; }

private:
    void LoadTemplateFile(const std::string& name, FileMap& current);
    void LoadAssets(const FileMap& files);
    void LoadTextures(const InterfaceDef& file);
    void LoadFonts(const InterfaceDef& file);
    void LoadIcons(const InterfaceDef& file);
    void LoadMapIcons(const InterfaceDef& file);
    void LoadScripts(const FileMap& files);
    void ResolveTemplates(const FileMap& files);
    bool IsKnownFile(uint32_t key) const;
    bool FileExists(const std::string& path) const;
    // The name and lookup mode a path of the load may be opened with under the UI host's path
    // policy (the interface's folders, links followed); false, posted, when nothing may be. With
    // whole, a narrower mode than the load's counts as refused (asset readers look up for
    // themselves).
    bool AllowPath(const std::string& path, int& mode, std::string& name, bool whole) const;
    // A template texture over the file, made without reading it.
    TexturePtr CreateTemplateTexture(const std::string& path) const;
    std::unique_ptr<Window> BuildTree(const std::shared_ptr<WindowDef>& def, const WindowCreationInfo& info,
                                      std::vector<const WindowDef*>& path);
    WindowCreationInfo MakeCreationInfo(Window* parent);
    void Log(int filter, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    // The font library's steps, filled in by the screen fonts.
    void OpenFontLibrary();
    void ClearFontFaceCache();
    void CloseFontLibrary();

    IUiLogSink* m_log;
    std::string m_overrideDir;
    std::string m_defaultDir;
    std::unordered_map<std::string, TexturePtr> m_templateTextures;
    std::unordered_map<std::string, TexturePtr> m_runtimeTextures;
    std::unordered_map<std::string, NiPointer<NiAVObject>> m_models;
    std::unordered_map<std::string, NiPointer<NiAVObject>> m_plainModels;
    std::unordered_map<std::string, FontAsset> m_fonts;
    std::unordered_map<int32_t, IconData> m_icons;
    std::unordered_map<int32_t, MapIconData> m_mapIcons;
    FileMap m_loadedFiles;
    // The file maps of the LoadResources calls in progress, innermost last: a script of a load
    // may start a load of its own, which reads into its own map.
    std::vector<FileMap*> m_currentLoads;
    std::unordered_set<std::string> m_runScripts;
    std::unordered_set<const WindowDef*> m_resolvedWindows;
};
} // namespace CorvUi
