// Platform-independent part of the GPU program cache: compiled programs and failed program names
// kept by name, and the cache file ("NiGPUProgram Cache File") with its header, per-program
// entries, the checks that reject a file, and when the file is rewritten or appended to. A
// platform cache derives from it and supplies compilation, its identifying strings and the bytes
// of one compiled program.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiGPUProgramCacheEntry.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiTArray.h"
#include "engine/core/NiTPointerMap.h"

#include <cstdint>
#include <string>

class NiFile;

class NiGPUProgramCache : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;

    static constexpr const char* kHeaderText = "NiGPUProgram Cache File";
    static constexpr uint32_t kHeaderTextSize = 24; // with its zero byte
    static constexpr uint32_t kFileVersion = 6;
    static constexpr uint32_t kBufferSize = 32768;
    // A stored program name is read into a buffer of this many bytes, its zero byte included.
    static constexpr uint32_t kMaxNameSize = 512;
    // Most resource descriptors one program may have.
    static constexpr uint32_t kMaxDescriptors = 1024;
    // Longest other string of the file (identifying strings, descriptor names, class names).
    static constexpr uint32_t kMaxStringSize = 65536;
    static constexpr uint32_t kMaxSemanticIndex = 13;

    NiGPUProgramCache(uint32_t versionStamp, bool locked, bool writeThrough);
    ~NiGPUProgramCache() override;

    virtual const NiRTTI* GetRTTI() const;
    // The cached program of that name, its descriptors appended to `descriptors`; otherwise null,
    // with `failed` telling whether the name is known to fail.
    virtual NiGPUProgram* FindCachedProgram(const NiFixedString& name, NiMaterialResourceArray& descriptors,
                                            bool& failed);
    // Compiles a program; the platform cache does it, the base has nothing to compile.
    virtual NiGPUProgram* GenerateProgram(const NiFixedString& name, const char* source,
                                          NiMaterialResourceArray& descriptors);
    virtual const NiTObjectArray<NiFixedString>& GetAcceptedProfiles() const;
    virtual const NiFixedString& GetProfile() const;
    virtual const NiFixedString& GetWorkingDirectory() const;
    // A relative path is taken against the process's current folder; false when it cannot be.
    virtual bool SetWorkingDirectory(const NiFixedString& path);
    virtual const char* GetShaderLanguage() const = 0;
    virtual const char* GetPlatformSpecificCodeID() const = 0;
    // Vertex input names to semantic names and indices; an unknown name gives "TEXCOORD" and 6.
    virtual const char* GetSemanticName(const NiFixedString& name) const;
    virtual uint32_t GetSemanticIndex(const NiFixedString& name) const;
    virtual uint32_t GetMaxSemanticIndex() const;
    virtual bool Load();
    virtual bool Save();
    // Empties both tables; the file is not touched.
    virtual void Clear();
    virtual bool IsLoaded() const;
    virtual bool IsLocked() const;
    virtual void AddFailedProgram(const NiFixedString& name);
    // Keeps the descriptors whose variable name is one of the program's constants, in order;
    // false (array unchanged) for more than kMaxDescriptors descriptors.
    virtual bool PruneDescriptors(NiGPUProgram* program, NiMaterialResourceArray& descriptors);
    virtual void UpdateFileName();
    // Adds one entry (null: a failed program) to the end of the file, writing the whole file first
    // when it is missing, belongs to another cache or could not be read back.
    virtual bool AppendEntry(NiGPUProgramCacheEntry* entry, const NiFixedString& name);
    virtual bool SaveEntry(NiFile& file, NiGPUProgramCacheEntry* entry, const NiFixedString& name);
    virtual bool LoadEntry(NiFile& file, bool& changed);
    virtual bool SaveProgramData(NiFile& file, NiGPUProgram* program) = 0;
    // Reads one program's bytes; with `skip` they are passed over and no program is made.
    virtual bool LoadProgramData(NiFile& file, const NiFixedString& name, NiGPUProgramPtr& program,
                                 bool skip) = 0;

    const NiFixedString& GetBaseFileName() const { return m_kBaseFileName; }
    const NiFixedString& GetFilePath() const { return m_kFilePath; }
    uint32_t GetVersionStamp() const { return m_uiVersionStamp; }
    bool GetWriteThrough() const { return m_bWriteThrough; }
    uint32_t GetProgramCount() const { return m_kPrograms.GetCount(); }
    uint32_t GetFailedProgramCount() const { return m_kFailedPrograms.GetCount(); }

    // Whether a load that met outdated entries or an outdated file rewrites the file.
    static bool GetRewriteAfterLoad();
    static void SetRewriteAfterLoad(bool rewrite);

    // The file's strings: a u32 length counting the zero byte, then the bytes; 0 for null.
    static bool WriteString(NiFile& file, const char* text);
    // False when the length reaches maxSize or passes the end of the file; `isNull` for length 0.
    static bool ReadString(NiFile& file, uint32_t maxSize, std::string& text, bool& isNull);
    // Bytes between the read position and the end of the file being loaded.
    static uint32_t GetRemainingBytes(NiFile& file);

protected:
    void SetBaseFileName(const NiFixedString& name);
    void SetProfile(const NiFixedString& profile) { m_kProfile = profile; }
    NiTObjectArray<NiFixedString>& GetAcceptedProfileArray() { return m_kAcceptedProfiles; }
    // Puts an entry in the program table under the name, replacing one already there.
    void InsertProgram(const NiFixedString& name, NiGPUProgramCacheEntry* entry);

private:
    using ProgramMap = NiTPointerMap<const char*, NiGPUProgramCacheEntry*>;
    using FailedMap = NiTPointerMap<const char*, bool>;

    enum class HeaderResult
    {
        OK,
        UNREADABLE,
        OLD_VERSION,
        OTHER_CACHE,
    };

    bool EnsureDirectory() const;
    HeaderResult ReadHeader(NiFile& file);
    bool WriteHeader(NiFile& file);
    void InsertFailed(const char* handle);
    void RemoveAllPrograms();
    void RemoveAllFailed();

    ProgramMap m_kPrograms;
    FailedMap m_kFailedPrograms;
    NiFixedString m_kBaseFileName;
    NiFixedString m_kWorkingDirectory;
    NiFixedString m_kFilePath;
    NiFixedString m_kProfile;
    NiTObjectArray<NiFixedString> m_kAcceptedProfiles;
    uint32_t m_uiVersionStamp;
    bool m_bWriteThrough;
    bool m_bLoaded = false;
    bool m_bLocked;
    // The file on disk cannot be appended to as it is: the next append rewrites it whole.
    bool m_bRewriteBeforeAppend = false;
};

NiSmartPointer(NiGPUProgramCache);
