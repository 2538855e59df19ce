// The process-wide shader factory: the registry of shaders and shader libraries, the callbacks
// through which libraries are created and shader directories parsed, the error reports, and the
// global shader constants any shader can bind. The renderer's factory derives from this base,
// which finds nothing itself; one factory is current at a time.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTPointerMap.h"

#include <cstdint>

class NiGlobalConstantEntry;
class NiRenderer;
class NiShader;
class NiShaderLibrary;

class NiShaderFactory : public NiRefObject
{
public:
    // Creates the library named by a file, looking in the given directories.
    using ClassCreateCallback = bool (*)(const char* libraryFile, NiRenderer* renderer, int directoryCount,
                                         const char* const* directories, bool recurse,
                                         NiShaderLibrary*& library);
    // Parses the shader files of a directory into the target directory.
    using RunParserCallback = uint32_t (*)(const char* directory, NiRenderer* renderer,
                                           const char* targetDirectory, bool recurse);
    // Receives every error text; the code is 1 for library set-up failures.
    using ErrorCallback = uint32_t (*)(const char* text, uint32_t code, bool recoverable);

    static constexpr uint32_t kErrorBufferSize = 2048;
    static constexpr uint32_t kGlobalConstantBuckets = 37;
    static constexpr uint32_t kLibraryDirectoryCount = 2;

    NiShaderFactory();
    ~NiShaderFactory() override;

    virtual NiShader* RetrieveShader(const char* name, uint32_t implementation, bool reportFailure);
    virtual NiShader* FindShader(const char* name, uint32_t implementation);
    virtual bool ReleaseShader(NiShader* shader);
    virtual bool ReleaseShader(const char* name, uint32_t implementation);
    virtual void InsertShader(NiShader* shader, uint32_t implementation);
    virtual void RemoveShader(const char* name, uint32_t implementation);
    virtual void RemoveAllShaders();
    // Whether the shader also stands for the default implementation (-1) of its name.
    virtual bool IsDefaultImplementation(NiShader* shader);
    virtual void InsertLibrary(NiShaderLibrary* library);
    virtual NiShaderLibrary* FindLibrary(const char* name);
    virtual void RemoveLibrary(const char* name);
    virtual void RemoveAllLibraries();
    virtual NiShaderLibrary* GetFirstLibrary();
    virtual NiShaderLibrary* GetNextLibrary();

    // Version codes: major in bits 8-15 and minor in bits 0-7, under a prefix per kind in the
    // high 16 bits (the implementation's encoding).
    virtual uint32_t GetMajorVertexShaderVersion(uint32_t version) = 0;
    virtual uint32_t GetMinorVertexShaderVersion(uint32_t version) = 0;
    virtual uint32_t CreateVertexShaderVersion(uint32_t major, uint32_t minor) = 0;
    virtual uint32_t GetMajorUserVersion(uint32_t version) = 0;
    virtual uint32_t GetMinorUserVersion(uint32_t version) = 0;
    virtual uint32_t CreateUserVersion(uint32_t major, uint32_t minor) = 0;
    virtual uint32_t GetMajorPixelShaderVersion(uint32_t version) = 0;
    virtual uint32_t GetMinorPixelShaderVersion(uint32_t version) = 0;
    virtual uint32_t CreatePixelShaderVersion(uint32_t major, uint32_t minor) = 0;
    virtual const char* GetRendererString() const = 0;

    // The callbacks a factory starts with; a factory taking over from another keeps each of
    // the other's callbacks that differs from the other's default.
    virtual ClassCreateCallback GetDefaultClassCreateCallback() const { return nullptr; }
    virtual RunParserCallback GetDefaultRunParserCallback() const { return nullptr; }
    virtual ErrorCallback GetDefaultErrorCallback() const { return nullptr; }

    // The implementation's list of program directories; the position is opaque, null at the end.
    virtual const char* GetFirstProgramDirectory(void*& position) = 0;
    virtual const char* GetNextProgramDirectory(void*& position) = 0;
    virtual void AddProgramDirectory(const char* directory) = 0;
    virtual void RemoveProgramDirectory(const char* directory) = 0;
    virtual void RemoveAllProgramDirectories() = 0;

    // The current factory, or null; a factory makes itself current (the caller keeps it).
    static NiShaderFactory* GetInstance();
    static void SetInstance(NiShaderFactory* factory);
    // Destroys the current factory (unless someone still holds it) and clears the pointer.
    static void Shutdown();

    // Forwarded to the current factory when there is one.
    static void RemoveAllCurrentShaders();
    static void RemoveAllCurrentLibraries();
    static void RemoveLibrary(NiShaderLibrary* library);
    // Inserts the library into the current factory, keeping a library of the same name alive
    // while the factory replaces it.
    static void RegisterLibrary(NiShaderLibrary* library);

    // Each false without a factory; the getters answer null then.
    static bool SetClassCreationCallback(ClassCreateCallback callback);
    static bool SetRunParserCallback(RunParserCallback callback);
    static bool SetErrorCallback(ErrorCallback callback);
    static ClassCreateCallback GetClassCreationCallback();
    static RunParserCallback GetRunParserCallback();
    static ErrorCallback GetErrorCallback();

    // Creates a library through the class-create callback (with the current renderer and the
    // two directories) and inserts it; the callback's result.
    static bool LoadAndRegisterShaderLibrary(const char* libraryFile, const char* const directories[2]);
    // The run-parser callback's result for the directory; 0 without a factory or callback.
    static uint32_t RunParser(const char* directory);
    // Formats a text into the bounded error buffer (longer texts are cut at 2047 characters)
    // and hands it to the current factory's error callback.
    static void ReportError(uint32_t code, bool recoverable, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    // Global shader constants. Registering a name again with the same type adds a
    // registration; with another type it fails and the first stays. Each release drops one
    // registration; the last removes the constant.
    static bool RegisterGlobalShaderConstant(const NiFixedString& name, uint32_t type, uint32_t dataSize,
                                             const void* initialData);
    static bool ReleaseGlobalShaderConstant(const NiFixedString& name);
    static bool RetrieveGlobalShaderConstant(const NiFixedString& name, uint32_t& dataSize,
                                             const void*& data);
    // Sets the data (the block grows, never shrinks); false for an unknown name.
    static bool UpdateGlobalShaderConstant(const NiFixedString& name, uint32_t dataSize, const void* data);
    // The entry of a registered constant, or null; hold it counted to keep it past its release.
    static NiGlobalConstantEntry* GetGlobalShaderConstantEntry(const NiFixedString& name);
    // Walk in bucket order: the name gets each constant's name, the empty string once the walk
    // is over (the position is then null).
    static NiTMapIterator GetFirstGlobalShaderConstant();
    static void GetNextGlobalShaderConstant(NiTMapIterator& position, NiFixedString& name);

private:
    // Keyed by the name's handle; each entry holds one reference for the map.
    NiTPointerMap<const char*, NiGlobalConstantEntry*> m_kGlobalConstants;
    ClassCreateCallback m_pfnClassCreate = nullptr;
    RunParserCallback m_pfnRunParser = nullptr;
    ErrorCallback m_pfnError = nullptr;
};

NiSmartPointer(NiShaderFactory);
