// The OpenGL 3.3 device of the Direct3D 9 substitute. Targets are framebuffer objects drawn with
// y negated, so every image keeps Direct3D's top-down rows; the back buffer is one of them and is
// shown by a flipped blit and SDL_GL_SwapWindow. States are shadowed and realised at draw time:
// fixed states as OpenGL state, the fixed-function pipeline as generated programs cached by key.
// Drawing, clears, presents and read-backs belong to the thread that created the device; creating
// resources and locking them work from any thread.
// One class, its member functions defined by job: GlDevice.cpp (context, queue, life cycle),
// GlDeviceTargets, GlDeviceStates, GlDeviceRaster, GlDeviceFixedBlock, GlDeviceTextures,
// GlDeviceBuffers, GlDeviceShaders, GlDeviceProgramKeys, GlDevicePrograms and GlDeviceDraws.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/GlCommandQueue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;

namespace plat::d3d9
{

class GlContext;
class GlShared;
class GlSurface;
class GlImageStore;
class GlDeclaration;
class GlVertexBuffer;
class GlIndexBuffer;
class GlProgram;
class GlShaderCode;
class GlSwapChain;
struct GlContextOptions;

struct GlDeviceStats
{
    uint32_t programsLinked = 0;
    uint32_t programCacheHits = 0;
    // Draws whose program was looked up again because a state it depends on changed.
    uint32_t programSelections = 0;
    // Of those, the draws whose shaders and states were those of a recent choice, which gave the
    // program without its key being built.
    uint32_t recentProgramHits = 0;
    uint32_t draws = 0;
    uint32_t constantUploads = 0;
    // Uploads of the fixed-function block, and rebuilds of it after a change of a state it may hold
    // (a rebuild equal to the block uploaded last sends nothing).
    uint32_t fixedUploads = 0;
    uint32_t fixedFills = 0;
    // Raster and blend state realised in OpenGL.
    uint32_t rasterApplies = 0;
    // OpenGL calls those made: only values the context does not hold already are sent.
    uint32_t rasterCalls = 0;
    // Attribute arrays pointed at a buffer.
    uint32_t attributeSetups = 0;
    // Textures bound to a sampled unit.
    uint32_t textureBinds = 0;
    // Element buffers bound for indexed draws (small index buffers share a few element buffers).
    uint32_t elementBufferBinds = 0;
};

class GlDevice : public Device
{
public:
    // Null (with a reason) when no context can be made for the window. A context already made
    // (the adapter's) is moved onto the window and used when the window takes it.
    static GlDevice* Create(SDL_Window* window, const PresentParameters& parameters, const Caps& caps,
                            const GlContextOptions& options, std::string& error,
                            std::unique_ptr<GlContext> context = nullptr);

    // Test switch: while held, the device is lost; after it is let go the device waits for Reset.
    void SetLostForTest(bool lost) { m_lostSwitch = lost; }
    // OpenGL errors seen by a debug context (0 otherwise), and their messages.
    uint32_t GetGlErrorCount() const;
    std::vector<std::string> TakeGlMessages();
    const GlDeviceStats& GetStats() const { return m_stats; }
    uint32_t GetLiveDefaultPoolResources() const;
    // OpenGL textures this device has made so far, and texture levels it has sent to OpenGL.
    uint32_t GetTexturesMade() const;
    uint32_t GetTextureLevelUploads() const;
    // Shared element buffers made so far for small index buffers.
    uint32_t GetElementArenaCount() const;
    // Draws made but not yet sent to OpenGL.
    uint32_t GetHeldDraws() const { return m_queue.GetHeldDraws(); }
    // Drops every linked program (the next draws compile and link again).
    void ClearProgramCache();
    // Programs linked and kept for reuse; those of a released shader go at the next draw.
    size_t GetCachedProgramCount() const { return m_programs.size(); }
    // Why the last program creation or link failed.
    const std::string& GetLastShaderLog() const { return m_lastShaderLog; }

    Result TestCooperativeLevel() override;
    Result Reset(PresentParameters& parameters) override;
    Result GetDeviceCaps(Caps& caps) const override;
    Result SetSoftwareVertexProcessing(bool software) override;

    Result BeginScene() override;
    Result EndScene() override;
    Result Present(const Rect* source, const Rect* destination, void* window) override;
    Result Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                 uint32_t stencil) override;
    Result SetViewport(const Viewport& viewport) override;
    Result GetViewport(Viewport& viewport) const override;
    Result SetScissorRect(const Rect& rect) override;
    Result GetScissorRect(Rect& rect) const override;
    Result SetClipPlane(uint32_t index, const float* plane) override;
    Result GetClipPlane(uint32_t index, float* plane) const override;
    Result SetTransform(uint32_t state, const Matrix& matrix) override;
    Result GetTransform(uint32_t state, Matrix& matrix) const override;

    Result SetRenderTarget(uint32_t index, Surface* surface) override;
    Result GetRenderTarget(uint32_t index, Surface** surface) override;
    Result SetDepthStencilSurface(Surface* surface) override;
    Result GetDepthStencilSurface(Surface** surface) override;
    Result CreateAdditionalSwapChain(PresentParameters& parameters, SwapChain** swapChain) override;
    Result GetBackBuffer(uint32_t swapChain, uint32_t index, Surface** surface) override;
    Result CreateRenderTarget(uint32_t width, uint32_t height, Format format, MultiSampleType multiSample,
                              uint32_t quality, bool lockable, Surface** surface) override;
    Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                     MultiSampleType multiSample, uint32_t quality, bool discard,
                                     Surface** surface) override;
    Result StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                       const Rect* destinationRect, TextureFilter filter) override;

    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                         Pool pool, Texture** texture) override;
    Result CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             CubeTexture** texture) override;
    Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                               uint32_t usage, Format format, Pool pool, VolumeTexture** texture) override;
    Result UpdateTexture(BaseTexture* source, BaseTexture* destination) override;
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                              VertexBuffer** buffer) override;
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                             IndexBuffer** buffer) override;
    Result CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration) override;
    Result CreateVertexShader(const uint32_t* function, uint32_t size, VertexShader** shader) override;
    Result CreatePixelShader(const uint32_t* function, uint32_t size, PixelShader** shader) override;

    Result SetTexture(uint32_t stage, BaseTexture* texture) override;
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    Result SetIndices(IndexBuffer* buffer) override;
    Result SetFVF(uint32_t fvf) override;
    Result SetVertexDeclaration(VertexDeclaration* declaration) override;
    Result SetVertexShader(VertexShader* shader) override;
    Result SetPixelShader(PixelShader* shader) override;
    Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    Result SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
    Result SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override;
    Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    Result SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
    Result SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override;
    Result SetRenderState(uint32_t state, uint32_t value) override;
    Result GetRenderState(uint32_t state, uint32_t& value) const override;
    Result SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
    Result SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) override;
    Result SetLight(uint32_t index, const Light& light) override;
    Result LightEnable(uint32_t index, bool enable) override;
    Result SetMaterial(const Material& material) override;

    Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) override;
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;

protected:
    ~GlDevice() override;

private:
    struct Stream
    {
        GlVertexBuffer* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t stride = 0;
    };
    struct LightSlot
    {
        Light light;
        bool enabled = false;
    };
    // The register files of one program stage.
    struct Constants
    {
        bool dirty = true;
        // The program stage the block was last uploaded for, and the block.
        uint32_t uploadedFor = 0;
        std::vector<uint8_t> block;
        std::vector<float> floats;
        std::vector<int32_t> ints;
        std::vector<int32_t> bools;
        // Where the next block is built, to be compared with the one the buffer holds.
        std::vector<uint8_t> filling;
    };

    GlDevice() = default;
    bool Initialise(SDL_Window* window, const PresentParameters& parameters, const Caps& caps,
                    const GlContextOptions& options, std::string& error, std::unique_ptr<GlContext> context);
    bool CreateImplicitSurfaces(std::string& error);
    void ReleaseImplicitSurfaces();
    void SetDefaultStates();
    bool IsLost();
    // The user clip planes that cut, as a bit mask.
    uint32_t ActiveClipPlanes() const;
    void MakeCurrent();

    // Forgets what the context is believed to hold (other code may have used it since).
    void ForgetBindings();

    // Draw-time work.
    bool BindTargets();
    void BindUniformBuffer(uint32_t binding, uint32_t buffer);
    void ApplyRasterState();
    void ApplySamplers(const GlProgram& program);
    GlProgram* SelectProgram(const std::vector<VertexElement>& elements);
    // Drops the cached programs linked with shaders released since: their ids never come back, so
    // without this every interface or world torn down and made again would leave its programs.
    void DropProgramsOfReleasedShaders();
    void FillFixedState(const std::vector<VertexElement>& elements);
    void UploadPalette();
    bool BindVertexInputs(const GlProgram& program, const std::vector<VertexElement>& elements,
                          uint32_t baseVertex);
    void UploadConstants(GlProgram& program);
    bool PrepareDraw(uint32_t baseVertex, uint32_t mode);
    void MarkTargetsRendered();
    const std::vector<VertexElement>& CurrentElements();

    // What a program is chosen by and made from: the keys of the generated stages, what the device
    // adds to translated programs, and the fog and stages that both sides read.
    struct ProgramRecipe
    {
        FixedVertexKey vertexKey{};
        FixedPixelKey pixelKey{};
        // Stages in use: up to the first disabled colour operation.
        uint32_t activeStages = 0;
        bool fogOn = false;
        uint32_t tableFog = 0;
        uint32_t vertexFog = 0;
        // The fog factor a translated vertex program writes, if it writes one.
        std::string programFogName;
        // Per coordinate set, the wrapping of a translated vertex program's output (empty: none).
        std::vector<uint8_t> programWraps;
        // The translated vertex program's samplers whose reads are decoded from sRGB.
        std::vector<std::string> vertexSrgbSamplers;
        // The fog the device appends to a translated pixel program, its sRGB encoding and decoding
        // and the point sprite's coordinates.
        PixelProgramEnding ending;
    };
    struct ProgramSources;
    // The steps of SelectProgram: the recipe and its key, then, for a key not seen before, the
    // stages, the link and the program's connection to the device's units, blocks and inputs.
    void BeginProgramRecipe(ProgramRecipe& recipe) const;
    void AppendVertexStage(const std::vector<VertexElement>& elements, ProgramRecipe& recipe,
                           std::string& key) const;
    void FillFixedVertexKey(const std::vector<VertexElement>& elements, ProgramRecipe& recipe) const;
    void AppendPixelStage(ProgramRecipe& recipe, std::string& key) const;
    void FillFixedPixelKey(ProgramRecipe& recipe) const;
    void AppendPixelEnding(ProgramRecipe& recipe, std::string& key) const;
    std::unique_ptr<GlProgram> BuildProgram(const ProgramRecipe& recipe);
    bool PrepareVertexStage(const ProgramRecipe& recipe, ProgramSources& sources, std::string& log);
    bool PreparePixelStage(const ProgramRecipe& recipe, ProgramSources& sources, std::string& log);
    void ConnectProgram(GlProgram& program, const ProgramRecipe& recipe);

    template <class Interface>
    Result CreateShader(const uint32_t* function, uint32_t size, bool vertex, Interface** shader);
    static Result PresentSwapChain(Device& device, GlSwapChain& chain);
    Result PresentSurface(GlSurface& surface, SDL_Window* window);

    std::unique_ptr<GlContext> m_context;
    std::shared_ptr<GlShared> m_shared;
    GlCommandQueue m_queue;
    PresentParameters m_parameters;
    bool m_lostSwitch = false;
    bool m_needsReset = false;
    bool m_inScene = false;
    GlDeviceStats m_stats;

    GlSurface* m_backBuffer = nullptr;
    GlSurface* m_autoDepthStencil = nullptr;
    GlSurface* m_renderTargets[kMaxRenderTargets] = {};
    GlSurface* m_depthStencil = nullptr;
    Viewport m_viewport;
    Rect m_scissor{};
    // Bumped whenever a plane changes, so each program knows whether its copy is current.
    uint32_t m_clipPlaneSerial = 1;
    bool m_targetsDirty = true;

    bool m_samplersDirty[kMaxSamplerUnits] = {};
    bool m_rasterDirty = true;
    bool m_rasterKnown = false;
    // Whether the device's vertex array is the context's (unknown after other code ran).
    bool m_vertexArrayBound = false;
    BaseTexture* m_textures[kMaxSamplerUnits] = {};
    // Each held texture's image store, found once when it is set rather than at every draw.
    GlImageStore* m_textureStores[kMaxSamplerUnits] = {};
    bool m_fixedDirty = true;

    Stream m_streams[kMaxStreams];
    GlIndexBuffer* m_indices = nullptr;
    uint32_t m_fvf = 0;
    GlDeclaration* m_declaration = nullptr;
    std::vector<VertexElement> m_fvfElements;
    GlShaderCode* m_vertexShader = nullptr;
    GlShaderCode* m_pixelShader = nullptr;
    Constants m_vertexConstants;
    Constants m_pixelConstants;

    // What the context holds, so that draws repeating it make no OpenGL calls. Attribute arrays
    // and the element buffer are the device's vertex array's own state; the rest is the context's,
    // forgotten at each scene's start.
    // The inputs of the last complete attribute set-up: a draw with the same program, the same
    // elements and the same streams (same store, current name, offset and stride) finds every
    // attribute array as it needs it and skips the matching.
    struct BoundStream
    {
        uint32_t index = 0;
        uint64_t buffer = 0;
        uint32_t name = 0;
        uint32_t offset = 0;
        uint32_t stride = 0;
    };
    struct VertexInputsSet
    {
        const GlProgram* program = nullptr;
        std::vector<VertexElement> elements;
        std::vector<BoundStream> streams;
    };
    VertexInputsSet m_vertexInputsSet;
    bool VertexInputsAsSet(const GlProgram& program, const std::vector<VertexElement>& elements);
    uint32_t m_enabledAttributes = 0;
    // Disabled arrays whose constant value is known to be (0, 0, 0, 1).
    uint32_t m_defaultedAttributes = 0;
    // The element buffer the vertex array holds: the bind serial of the index buffer drawn last
    // (shared by every range of one shared element buffer) and its name.
    uint64_t m_boundIndices = 0;
    uint32_t m_boundIndexName = 0;
    struct BoundTexture
    {
        uint64_t store = 0;
        uint32_t name = 0;
        uint32_t target = 0;
    };
    BoundTexture m_boundTextures[kMaxSamplerUnits];
    // The active unit (none known after other code may have changed it), and the image code's
    // bind count when the device last bound a texture there.
    uint32_t m_activeUnit = UINT32_MAX;
    uint32_t m_textureBindingsSeen = 0;
    uint32_t m_boundUniforms[4] = {};
    GlProgram* m_currentProgram = nullptr;
    // Set by every state that picks the program.
    bool m_programDirty = true;
    // Counts changes of the states that pick the program other than the shaders themselves. The
    // renderer often alternates two shader pairs over otherwise equal states: while this count
    // stands, a pair chosen recently gives the same program again.
    uint64_t m_programStates = 1;
    // Changes of the kind of texture a stage holds, which only the fixed-function pixel stage
    // reads: pixel programs keep their recent choices over the stages turned off and on again.
    uint64_t m_textureKinds = 1;
    struct RecentProgram
    {
        uint64_t states = 0;
        uint64_t textureKinds = 0;
        uint32_t vertexShader = 0;
        uint32_t pixelShader = 0;
        GlProgram* program = nullptr;
    };
    static constexpr uint32_t kRecentPrograms = 4;
    RecentProgram m_recentPrograms[kRecentPrograms];
    uint32_t m_nextRecentProgram = 0;
    void ProgramStatesChanged();
    GlProgram* RecentProgramFor(uint32_t vertexShader, uint32_t pixelShader) const;
    // Whether the draw being prepared is of triangles (texture wrapping needs them).
    bool m_drawingTriangles = true;
    bool m_drawingPoints = false;
    bool m_drawingLines = false;
    // Whether GL_PROGRAM_POINT_SIZE is on (-1 unknown).
    int8_t m_programPointSize = -1;

    // OpenGL objects of the device itself.
    uint32_t m_vertexArray = 0;
    uint32_t m_drawFramebuffer = 0;
    uint32_t m_readFramebuffer = 0;
    uint32_t m_fixedBuffer = 0;
    // The indexed-blending palette, filled when a program reads it after its matrices changed.
    uint32_t m_paletteBuffer = 0;
    bool m_paletteDirty = true;
    uint32_t m_vertexConstantBuffer = 0;
    uint32_t m_pixelConstantBuffer = 0;

    // What draws seldom read, after the members every draw reads so that those share few cache
    // lines (the driver's work between two draws leaves little of them in the nearest cache).
    uint32_t m_renderStates[kMaxRenderStates] = {};
    Caps m_caps;
    float m_clipPlanes[kMaxClipPlanes][4] = {};
    uint32_t m_stageStates[kMaxTextureStages][kMaxTextureStageStates] = {};
    // Sampler slots: the 16 stages, then the vertex programs' samplers.
    uint32_t m_samplerStates[kMaxSamplerUnits][kMaxSamplerStates] = {};
    // The raster and blend values last sent to the context; none are known after other code may
    // have changed them, or after the device's own clears and copies set some for themselves.
    struct RasterSent
    {
        int32_t viewport[4];
        float depthRange[2];
        uint8_t scissorTest;
        int32_t scissor[4];
        uint8_t depthTest;
        uint32_t depthFunc;
        uint8_t depthMask;
        uint8_t culling;
        uint32_t cullFace;
        uint32_t polygonMode;
        uint8_t blend;
        uint32_t blendFactors[4];
        uint32_t blendEquations[2];
        float blendColor[4];
        uint8_t stencilTest;
        // Per face (front, back): function, reference, mask, fail, depth fail, pass.
        uint32_t stencil[2][6];
        uint32_t stencilWriteMask;
        uint32_t colorMasks[kMaxRenderTargets];
        uint8_t polygonOffset;
        float offset[2];
        uint8_t dither;
        float pointSize;
        uint32_t clipDistances;
    };
    RasterSent m_rasterSent{};
    Matrix m_transforms[512];
    std::map<uint32_t, LightSlot> m_lights;
    Material m_material;
    // The attribute arrays of the device's vertex array.
    struct BoundAttribute
    {
        uint64_t buffer = 0;
        uint32_t name = 0;
        uint32_t stride = 0;
        uintptr_t offset = 0;
        uint8_t type = 0xFF;
        bool integer = false;
    };
    BoundAttribute m_boundAttributes[16];
    // The fixed-function block the buffer holds.
    std::unique_ptr<FixedState> m_fixedUploaded;
    std::unique_ptr<FixedState> m_fixedFilling;
    bool m_fixedUploadedValid = false;

    std::unordered_map<std::string, std::unique_ptr<GlProgram>> m_programs;
    // The keys of the cached programs each translated shader (by id) was linked into.
    std::unordered_map<uint32_t, std::vector<std::string>> m_programKeysByShader;
    std::string m_programKey;
    uint32_t m_nextShaderId = 0;
    std::string m_lastShaderLog;
    uint32_t m_samplers[kMaxSamplerUnits] = {};
};

} // namespace plat::d3d9
