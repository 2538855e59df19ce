// Scene-file (NIF) stream: reads a file's header, class table, strings and object records into a
// graph of engine objects and resolves their links, and writes such graphs back. It also keeps
// the process-wide class registry by which objects are created from their class names.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiMemObject.h"
#include "engine/core/NiObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class NiBinaryStream;
class NiSearchPath;
class NiTexturePalette;
class NiThread;

// A block from which objects of one file carve their arrays. Each carved array holds one use of
// the block; the block goes with its last use, or with the stream when nothing was carved.
class NiObjectGroup
{
public:
    // Room for `bytes` at the cursor (aligned as asked, a power of two), with one more use taken;
    // null when the rest of the block is too small, so that nothing is ever placed outside it.
    void* Allocate(uint32_t bytes, uint32_t alignment = 4);
    // Gives one use back; the last one frees the block once the stream has let go of it.
    void Release();
    // The stream's own hold: freed at once when unused, else left to the last user.
    void ReleaseFromStream();
    uint32_t GetUsedBytes() const;

    uint32_t m_uiSize = 0;
    void* m_pvBuffer = nullptr;
    void* m_pvFree = nullptr;
    uint32_t m_uiRefCount = 0;
    bool m_bHeldByStream = true;
};

class NiStream : public NiMemObject
{
public:
    using CreateFunction = NiObject* (*)();
    using PostProcessFunction = void (*)(NiStream& stream, NiObject* topLevel);

    // Version a.b.c.d packed as a << 24 | b << 16 | c << 8 | d.
    static constexpr uint32_t kCurrentVersion = 0x14030009; // 20.3.0.9
    static constexpr uint32_t kOldestVersion = 0x0A010000;  // 10.1.0.0
    static constexpr uint32_t kNullLinkID = 0xFFFFFFFF;
    static constexpr uint32_t kMaxPath = 260;
    static constexpr uint32_t kMaxClassNameLength = 255;
    static constexpr uint32_t kMaxStringLength = 65535;
    static const char* const kHeaderText; // "Lodestar File Format, Version 20.3.0.9"

    enum ErrorCode : uint32_t
    {
        STREAM_OKAY = 0,
        FILE_NOT_OPENED = 1,
        NOT_NIF_FILE = 2,
        OLDER_VERSION = 3,
        LATER_VERSION = 4,
        NO_CREATE_FUNCTION = 5,
        ENDIAN_MISMATCH = 6,
        // Counts, indices or lengths outside the tables or the bytes present.
        CORRUPT_FILE = 7,
    };

    // States of a load run on a thread of its own.
    enum ThreadStatus : uint32_t
    {
        IDLE = 0,
        LOADING = 1,
        CANCELLING = 2,
        PAUSING = 3,
        PAUSED = 4,
    };

    // Fractions of a load done: objects read, and objects linked and post-linked.
    struct LoadState
    {
        float m_fReadProgress = 0.0f;
        float m_fLinkProgress = 0.0f;
    };

    NiStream();
    // Cancels and waits for a background load still running. A class that overrides
    // BackgroundLoadOnExit finishes its loads in its own destructor.
    virtual ~NiStream();
    NiStream(const NiStream&) = delete;
    NiStream& operator=(const NiStream&) = delete;

    virtual bool Load(NiBinaryStream* input);
    virtual bool Load(const char* buffer, uint32_t size);
    virtual bool Load(const char* path);
    virtual bool Save(NiBinaryStream* output);
    // The buffer is the caller's afterwards, to be freed with NiFree.
    virtual bool Save(char*& buffer, uint32_t& size);
    virtual bool Save(const char* path);
    // Runs on the loading thread after a background load that was not cancelled.
    virtual void BackgroundLoadOnExit() {}

    virtual bool RegisterFixedString(const NiFixedString& string);
    // Registers an object for saving; false when it was registered before.
    virtual bool RegisterSaveObject(NiObject* object);
    // Makes link indices of the object being read resolve to another object.
    virtual void ChangeObject(NiObject* object, bool keepLinkObject, bool keepPostLinkObject);
    virtual uint32_t GetLinkIDFromObject(const NiObject* object) const;
    virtual void SaveLinkID(const NiObject* object);

    // Top-level objects.
    void InsertObject(NiObject* object);
    void RemoveObject(NiObject* object);
    void RemoveAllObjects();
    uint32_t GetObjectCount() const { return static_cast<uint32_t>(m_topObjects.size()); }
    NiObject* GetObjectAt(uint32_t index) const;

    // Reading helpers for LoadBinary and LinkObject.
    void ReadLinkID();
    uint32_t ReadMultipleLinkIDs();
    void SetNumberOfLinkIDs(uint32_t count);
    uint32_t GetNumberOfLinkIDs();
    NiObject* GetObjectFromLinkID();
    NiObject* ResolveLinkID();
    // The same links as objects of class T or of a class derived from it. A link to an object of
    // any other class makes the file corrupt (the load fails) and gives null; a null link is null.
    template <class T> T* GetLinkedObject() { return LinkedAs<T>(GetObjectFromLinkID()); }
    template <class T> T* ResolveLinkedObject() { return LinkedAs<T>(ResolveLinkID()); }
    // A link already taken, for a class that learns the class to expect only after taking it.
    template <class T> T* LinkedAs(NiObject* object)
    {
        return static_cast<T*>(CheckLinkedClass(object, &T::ms_RTTI));
    }
    void LoadFixedString(NiFixedString& string);
    void LoadCStringAsFixedString(NiFixedString& string);
    // The text is allocated with NiAlloc; null for an empty string.
    void LoadCString(char*& text);
    // A name in the form the file version uses.
    void LoadName(NiFixedString& string);

    // One value or an array of values, each element byte-swapped as a whole; a short read marks
    // the load as failed.
    template <class T> bool Read(T& value) { return ReadRaw(&value, sizeof(T), sizeof(T)); }
    template <class T> bool ReadArray(T* values, uint32_t count)
    {
        return ReadRaw(values, static_cast<uint32_t>(sizeof(T)) * count, sizeof(T));
    }
    bool ReadRaw(void* buffer, uint32_t bytes, uint32_t elementSize);
    // Writing helpers for SaveBinary; a short write marks the save as failed.
    template <class T> bool Write(const T& value) { return WriteRaw(&value, sizeof(T), sizeof(T)); }
    template <class T> bool WriteArray(const T* values, uint32_t count)
    {
        return WriteRaw(values, static_cast<uint32_t>(sizeof(T)) * count, sizeof(T));
    }
    bool WriteRaw(const void* buffer, uint32_t bytes, uint32_t elementSize);
    void SaveFixedString(const NiFixedString& string);
    void SaveCString(const char* text);

    // The object when it is null or of the class, else null with the load marked corrupt.
    NiObject* CheckLinkedClass(NiObject* object, const NiRTTI* rtti);
    // Lets go of the owner's link to the target in the given slot (what the owner told
    // KeepUncountedLink, for one of several such links); called with both objects alive.
    using ClearLinkFunction = void (*)(NiObject* owner, NiObject* target, uint32_t slot);
    // A link the owner does not count (the target must outlive it). When the load ends and
    // nothing but the stream keeps the target (no top-level object reaches it by counted
    // references, and nothing outside the file holds it), `clear` runs before the target goes, so
    // that no link the file made outlives the object it names. Null targets are ignored.
    void KeepUncountedLink(NiObject* owner, NiObject* target, ClearLinkFunction clear, uint32_t slot = 0);
    // The next queued link (or one read at once) into an uncounted pointer member of the owner,
    // of the member's class, kept as KeepUncountedLink does: cleared should nothing keep its object.
    template <auto Member, class Owner> void GetUncountedLink(Owner* owner)
    {
        SetUncountedLink<Member>(owner, GetObjectFromLinkID());
    }
    template <auto Member, class Owner> void ResolveUncountedLink(Owner* owner)
    {
        SetUncountedLink<Member>(owner, ResolveLinkID());
    }
    // A count or index read from the file is refused: the load fails with CORRUPT_FILE.
    void MarkCorrupt() { m_corrupt = true; }
    bool IsCorrupt() const { return m_corrupt || m_readFailed; }
    // Bytes left in the input, as far as the input's kind tells.
    uint32_t GetRemainingInput() const;

    uint32_t GetFileVersion() const { return m_fileVersion; }
    void SetFileVersion(uint32_t version) { m_fileVersion = version; }
    uint32_t GetUserVersion() const { return m_userVersion; }
    NiBinaryStream* GetInputStream() const { return m_input; }
    void SetInputStream(NiBinaryStream* input) { m_input = input; }
    NiBinaryStream* GetOutputStream() const { return m_output; }
    // Points the stream at an output for writing object parts outside a whole-file save.
    void SetOutputStream(NiBinaryStream* output) { m_output = output; }
    // The object group of an index read from the file; null for 0 and unknown indices.
    NiObjectGroup* GetGroupFromID(uint32_t id) const;
    uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_groups.size()); }
    // While saving: the index a group is written under (0 for null or unknown groups).
    uint32_t GetSaveGroupIndex(const NiObjectGroup* group) const;

    bool GetSaveAsLittleEndian() const { return m_saveLittleEndian; }
    void SetSaveAsLittleEndian(bool little) { m_saveLittleEndian = little; }
    bool GetSourceIsLittleEndian() const { return m_sourceLittleEndian; }
    static bool GetStrictEndianMode();
    static void SetStrictEndianMode(bool strict);
    const char* GetFilePath() const { return m_filePath; }
    NiSearchPath* GetSearchPath() const { return m_searchPath; }
    // Takes ownership; null is ignored.
    void SetSearchPath(NiSearchPath* searchPath);
    NiTexturePalette* GetTexturePalette() const;
    void SetTexturePalette(NiTexturePalette* palette);

    uint32_t GetLastError() const { return m_lastError; }
    const char* GetLastErrorMessage() const { return m_lastErrorMessage; }
    void ResetLastError();

    // Background loading: the load runs on a thread of its own while the caller polls, pauses,
    // resumes or cancels it. Starting is refused (false) while an earlier load is unfinished; when
    // no thread can be made the load runs at once on the calling thread.
    bool BackgroundLoad(const char* path);
    // The input must stay valid until the load is finished.
    bool BackgroundLoad(NiBinaryStream* input);
    // The state after collecting a finished load; progress is filled while loading or paused.
    ThreadStatus BackgroundLoadPoll(LoadState* progress = nullptr);
    // Waits for the load to end (a paused or pausing load is let go on) and gives its result.
    bool BackgroundLoadFinish();
    void BackgroundLoadCancel();
    void BackgroundLoadPause();
    void BackgroundLoadResume();
    void GetLoadProgress(LoadState& progress) const;

    static uint32_t GetVersionFromString(const char* text);
    // A deep copy of an object's graph through a memory save and load; null on failure.
    static NiObjectPtr CreateDeepCopy(NiObject* object);

    // Class registry.
    static void CreateRegistry();
    static void DestroyRegistry();
    static void RegisterLoader(const char* className, CreateFunction function);
    static void UnregisterLoader(const char* className);
    static bool GetCreateFunction(const char* className, CreateFunction& function);

    // Post-process functions, called with each top-level object after a load.
    static uint32_t RegisterPostProcessFunction(PostProcessFunction function);
    static PostProcessFunction RemovePostProcessFunction(uint32_t slot);
    static void UnregisterPostProcessFunction(PostProcessFunction function);
    static uint32_t GetPostProcessFunctionSize();
    static uint32_t GetPostProcessFunctionCount();
    static PostProcessFunction GetPostProcessFunctionAt(uint32_t slot);

protected:
    virtual bool LoadHeader();
    virtual void SaveHeader();
    virtual bool LoadStream();
    virtual bool SaveStream();
    virtual void RegisterObjects();
    virtual bool LoadTopLevelObjects();
    virtual void SaveTopLevelObjects();

    void SetError(uint32_t code, const char* text);

private:
    class BackgroundLoadProcedure;
    struct BackgroundControl;

    struct ObjectEntry
    {
        NiObjectPtr m_spObject;
        NiObjectPtr m_spLinkObject;
        NiObjectPtr m_spPostLinkObject;
    };

    bool LoadFromFilePath();
    // The cancel and pause check of a background load: false when the load is to end.
    bool CheckBackgroundState();
    void RunBackgroundLoad();
    void StartBackgroundLoad();
    bool LoadClassTable();
    bool LoadObjectSizeTable();
    bool LoadStringTable();
    bool LoadGroups();
    bool FailLoad(uint32_t code, const char* text);
    void ClearTables();
    // ClearTables at the end of a load, clearing the uncounted links to objects that go with it.
    void ReleaseLoadedObjects();
    template <auto Member, class Owner> void SetUncountedLink(Owner* owner, NiObject* object)
    {
        using Target = std::remove_pointer_t<std::remove_reference_t<decltype(owner->*Member)>>;
        owner->*Member = LinkedAs<Target>(object);
        KeepUncountedLink(owner, owner->*Member,
                          [](NiObject* linking, NiObject*, uint32_t)
                          { static_cast<Owner*>(linking)->*Member = nullptr; });
    }
    void FreeGroups();
    void SaveRTTI();
    void SaveStringTable();
    void SaveGroups();
    NiObject* LookUpLinkID(uint32_t linkID);

    std::vector<NiObjectGroup*> m_groups;
    std::vector<NiObjectGroup*> m_saveGroups;
    NiSearchPath* m_searchPath = nullptr;
    NiPointer<NiTexturePalette> m_spTexturePalette;
    uint32_t m_fileVersion = kCurrentVersion;
    uint32_t m_userVersion = 0;
    char m_filePath[kMaxPath] = {};
    bool m_saveLittleEndian = true;
    bool m_sourceLittleEndian = true;
    std::vector<ObjectEntry> m_objects;
    std::vector<uint32_t> m_objectSizes;
    std::vector<NiObjectPtr> m_topObjects;
    std::vector<NiFixedString> m_strings;
    NiBinaryStream* m_input = nullptr;
    NiBinaryStream* m_output = nullptr;
    std::vector<uint32_t> m_linkIDs;
    size_t m_linkIDCursor = 0;
    std::vector<uint32_t> m_linkCounts;
    size_t m_linkCountCursor = 0;
    std::unordered_map<const NiObject*, uint32_t> m_saveMap;
    struct UncountedLink
    {
        NiObject* m_pkOwner;
        NiObject* m_pkTarget;
        ClearLinkFunction m_pfnClear;
        uint32_t m_uiSlot;
    };
    std::vector<UncountedLink> m_uncountedLinks;
    uint32_t m_currentObject = 0;
    uint32_t m_inputEnd = 0xFFFFFFFF;
    bool m_readFailed = false;
    bool m_writeFailed = false;
    bool m_corrupt = false;
    uint32_t m_lastError = STREAM_OKAY;
    char m_lastErrorMessage[kMaxPath] = {};

    // Written by the caller and by the loading thread.
    std::atomic<uint32_t> m_backgroundState{IDLE};
    bool m_backgroundResult = false;
    std::atomic<uint32_t> m_readProgress{0xFFFFFFFF};
    std::atomic<uint32_t> m_linkProgress{0};
    std::atomic<uint32_t> m_postLinkProgress{0};
    std::atomic<uint32_t> m_progressTotal{0};
    std::unique_ptr<BackgroundControl> m_background;
    std::unique_ptr<BackgroundLoadProcedure> m_procedure;
    NiThread* m_thread = nullptr;
    uint32_t m_threadPriority = 2; // below normal
    uint32_t m_affinityProcessor = 0xFFFFFFFF;
    uint32_t m_affinityMask = 0xFFFFFFFF;
};
