// The UI's Lua host: owns the Lua state, the sealed table of native functions, the bound script
// variables with their change events, and the loading and calling of scripts. Main thread only.
#pragma once

#include "script/LuaData.h"
#include "script/LuaFunctionRegistry.h"
#include "script/LuaNamePool.h"
#include "script/LuaVariablePath.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct lua_Debug;
struct lua_State;
class ILuaEventDispatcher;
class LuaObject;
class ScriptPathPolicy;

// Where every Lua allocation goes. The application points it at its "Lua" allocator before the
// host opens a state; without a hook the C library's realloc and free are used.
struct LuaAllocationHook
{
    void* context = nullptr;
    // Grows, shrinks or (block null) allocates; null on failure.
    void* (*reallocate)(void* context, void* block, size_t newSize) = nullptr;
    void (*release)(void* context, void* block) = nullptr;
};
// Installs the hook for states opened from now on (null restores realloc/free).
void SetLuaAllocationHook(const LuaAllocationHook* hook);

struct LuaVariable
{
    LuaData::Type type = LuaData::kNil;
    uint32_t changeEventId = 0;
    // The value while no Lua state exists (and the value applied when one opens).
    LuaData pending;
};

struct LuaPathNode
{
    uint64_t key = 0; // component word, with bit 32 set for an integer index
    LuaPathNode* parent = nullptr;
    bool bound = false;
    std::map<uint64_t, std::unique_ptr<LuaPathNode>> children;
};

class LuaScriptHost
{
public:
    // Message kinds are the UI log's filters.
    enum MessageKind
    {
        kMessageSystem = 1,
        kMessageWarning = 2,
        kMessageError = 3,
        kMessageDebug = 4,
        kMessageFunction = 5,
        kMessageLoading = 6,
    };
    static constexpr size_t kMaxMessageLength = 1023;
    static constexpr size_t kMaxPartLength = 255;
    static constexpr size_t kMaxWidenedLength = 5000;
    // Containment of script code (ui/README.md, "Containment of scripts").
    static constexpr int64_t kDefaultInstructionBudget = 50'000'000;
    // Instructions count script work only: native functions called in a loop may take long for
    // few instructions, so the time of a call that runs a mod's code is bounded too (checked by
    // the same hook).
    static constexpr uint64_t kDefaultTimeBudgetMs = 1000;
    static constexpr int kBudgetHookStep = 1000;
    static constexpr size_t kDefaultMemoryLimit = size_t{256} << 20;
    static constexpr uint64_t kErrorSummaryIntervalMs = 60'000;
    static constexpr const char* kNotRunMessage = "not run: the call was stopped or its UiMod is disabled";
    static constexpr size_t kMaxTrackedErrors = 16;
    // Error and warning lines written in one minute, per owner and in all: a mod whose error text
    // changes each time (a count or a time in it) would write without end. Past either, lines are
    // counted and one line at the minute's end says how many were not written.
    static constexpr uint32_t kMaxLogLinesPerOwnerMinute = 100;
    static constexpr uint32_t kMaxLogLinesPerMinute = 500;
    // A mod whose code fails in this many frames in a row is disabled. A mod may fail for a few
    // frames while what it reads is not there yet (logging in, a window opening); one that fails in
    // every frame for some seconds (five at 60 frames a second) will not recover, and each failure
    // costs the frame its time.
    static constexpr uint32_t kMaxFailingFrames = 300;

    // The owner of script code: a UI mod, or 0 for the interface itself.
    using OwnerId = int;
    enum class CallResult
    {
        kDone,
        kFailed,
        // Nothing ran: the function belongs to a disabled mod, or the call around it is being
        // stopped (past its budget or the memory limit).
        kSkipped,
    };

    // While it lives, code loaded is the owner's and calls have a budget of their own (0: the
    // host's): each call the mod manager makes into a mod is one.
    class OwnerScope
    {
    public:
        OwnerScope(LuaScriptHost& host, OwnerId owner, int64_t budget = 0);
        ~OwnerScope();
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        LuaScriptHost& m_host;
    };

    using MessageSink = std::function<void(int kind, std::string_view text)>;
    // Reads a script file by path (the application looks in loose files first, then archives).
    using FileReader = std::function<bool(const std::string& path, std::string& contents)>;

    LuaScriptHost();
    ~LuaScriptHost();
    LuaScriptHost(const LuaScriptHost&) = delete;
    LuaScriptHost& operator=(const LuaScriptHost&) = delete;

    // The host that owns a state (also for its coroutines); null for foreign states.
    static LuaScriptHost* FromState(lua_State* state);

    // Opens the state: libraries, wide strings, every registered function and every bound value.
    bool OpenState();
    // Keeps the current values of bound variables as pending values, then closes the state.
    void CloseState();
    lua_State* GetState() const { return m_state; }

    void SetEventDispatcher(ILuaEventDispatcher* dispatcher) { m_dispatcher = dispatcher; }
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    void SetFileReader(FileReader reader) { m_fileReader = std::move(reader); }
    // Off: RaiseError posts and returns. On: inside a running call it raises a script error.
    void SetRaiseErrorMode(bool raise) { m_raiseErrors = raise; }
    // Only with this switch (the developer start) does a true DevData.loadLuaDebugLibrary open the
    // debug library: scripts can set the variable themselves and reload.
    void SetDebugLibraryAllowed(bool allowed) { m_debugLibraryAllowed = allowed; }

    // Native functions -------------------------------------------------------------------------
    // Dotted names create the tables on the way. After sealing, the same function again is
    // accepted as present; anything else is refused with a log line.
    bool RegisterFunction(const char* name, LuaNativeFunction function);
    void SealRegistrationTable();
    const LuaFunctionRegistry& GetRegistrationTable() const { return m_registry; }

    // Scripts ----------------------------------------------------------------------------------
    bool RunFile(const char* path);
    bool RunOpenFile(std::string_view contents, const char* path);
    bool RunString(const char* text, size_t length, const char* chunkName);
    // Compiles a text chunk (the `continue` form rewritten, binary chunks refused) and leaves the
    // function on the stack; on failure leaves nothing and fills the message.
    bool LoadChunk(std::string_view text, const char* chunkName, std::string* error);
    // The same onto a thread of the host's state (scripts loading scripts from a coroutine).
    bool LoadChunk(lua_State* state, std::string_view text, const char* chunkName, std::string* error);
    // Calls the function at the dotted name with the arguments; results are dropped.
    bool CallFunction(const char* dottedName, std::span<const LuaData> arguments, std::string* error);
    // The same for a path made once (MakeVariablePath) by a caller that calls it again and again.
    bool CallFunction(const LuaVariablePath& path, std::span<const LuaData> arguments, std::string* error);
    // cut (when given) tells whether tables nested deeper than the saved form holds were left out.
    bool SaveVariable(const char* dottedName, const char* fileName, bool append, bool* cut = nullptr);

    // Arguments of a running native function (the state is the one the function received) -------
    bool GetParameter(lua_State* state, LuaData& value);
    bool GetParameters(lua_State* state, LuaNativeFunction function, int count, LuaData* values);
    bool GetParameters2(lua_State* state, LuaData& first, LuaData& second, LuaNativeFunction function);
    // GetParameters for arguments that are all numbers, read straight into doubles (at most 8),
    // on the state's own host: the accessors that scripts call many times a frame.
    static bool GetNumberParameters(lua_State* state, LuaNativeFunction function, int count, double* values);
    // The argument at a stack position (0: the single argument on top) as the preset kind.
    bool ReadParameter(lua_State* state, int index, LuaData& value);
    // Raises the "Invalid Parameters to:" error; ends the running script call.
    int ReportInvalidParameters(lua_State* state, LuaNativeFunction function, int givenCount,
                                const LuaData* expected, int expectedCount);
    static int ReturnLuaObject(lua_State* state, const LuaObject& table);

    // Messages ---------------------------------------------------------------------------------
    void PostMessage(int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void RaiseError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool IsCallRunning() const { return m_callDepth > 0; }
    // An error of the owner's script code (kind 3). The first of identical texts is posted, the
    // same text again is counted and summarised at most once a minute; nothing is posted for a
    // disabled mod or inside a call being stopped.
    void PostScriptError(OwnerId owner, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Posts the counts of repeated errors whose minute has passed (all of them with everything).
    void FlushErrorSummaries(bool everything);
    // The end of the interface's frame: a mod whose code failed in each of the last
    // kMaxFailingFrames frames is disabled, and the error counts are flushed as above.
    void EndFrame();

    // Containment ------------------------------------------------------------------------------
    // An owner per name, kept for the host's life (a disabled mod stays so over reloads).
    OwnerId RegisterOwner(std::string_view name);
    const std::string& GetOwnerName(OwnerId owner) const;
    bool IsOwnerDisabled(OwnerId owner) const
    {
        return m_disabledCount > 0 && owner > 0 && static_cast<size_t>(owner) < m_owners.size() &&
               m_owners[static_cast<size_t>(owner)].disabled;
    }
    // Posts "UiMod %s is disabled until the client starts again: <reason>" once.
    void DisableOwner(OwnerId owner, std::string_view reason);
    // The owner of the function at the index (by the chunk that made it); 0 when none.
    OwnerId OwnerOfFunction(lua_State* state, int index) const;
    void SetInstructionBudget(int64_t instructions) { m_instructionBudget = instructions; }
    int64_t GetInstructionBudget() const { return m_instructionBudget; }
    // Milliseconds of the process clock (IClock) a call may take; 0 for no bound.
    void SetTimeBudget(uint64_t milliseconds) { m_timeBudgetMs = milliseconds; }
    uint64_t GetTimeBudget() const { return m_timeBudgetMs; }
    void SetMemoryLimit(size_t bytes) { m_memoryLimit = bytes; }
    size_t GetMemoryLimit() const { return m_memoryLimit; }
    size_t GetMemoryInUse() const { return m_memoryInUse; }
    // Calls the function below the arguments on the state's stack (as lua_pcall without results)
    // with the budget of the call around it, or its own when none runs. Errors are not posted:
    // the message is given back and GetLastFailedOwner names the owner blamed for it (the code
    // that raised it, else the declared owner or the scope's). The function and arguments are
    // always taken off the stack. A caller making many calls may push the error handler once
    // (PushErrorHandler) and give its index, below the function, as handlerIndex, having made room
    // for two values more on the stack; 0 has the call put it in place itself.
    CallResult ProtectedCall(lua_State* state, int argumentCount, OwnerId declaredOwner, std::string* error,
                             int handlerIndex = 0);
    void PushErrorHandler(lua_State* state) const;
    // A call into the owner's code as the owner's scope (OwnerScope) makes it: the function at the
    // path called with the arguments, with a budget of its own; false with the error when it is
    // missing, fails or is not run.
    bool CallFunctionAs(OwnerId owner, const LuaVariablePath& path, std::span<const LuaData> arguments,
                        std::string* error);
    OwnerId GetLastFailedOwner() const { return m_lastFailedOwner; }
    // True while a call is being stopped: the scripts' own pcall cannot catch its error.
    bool IsStopping() const { return m_stopping; }
    // Counts work of native code (the pattern matcher) against the running call's budget.
    void ChargeSteps(lua_State* state, uint32_t steps);
    // Runs a finalizer (the function at the index, given the object at objectIndex) on a thread
    // of its own, where the budget hook works: protected, with its own budget, as the function's
    // owner's; nothing for a disabled mod. Its error is posted like the others.
    void RunFinalizer(lua_State* state, int function, int objectIndex);

    // File paths of scripts ------------------------------------------------------------------
    ScriptPathPolicy& GetPathPolicy() { return *m_pathPolicy; }
    // Resolves a path a script gave to the function: the name to open and the lookup mode
    // narrowed to what the policy allows. A refusal (nothing allowed, or a loose file that lies
    // outside the folders) is posted naming the function and the path; false when nothing may be
    // opened, which the caller answers as for a missing file.
    bool CheckScriptPath(const char* function, std::string_view path, bool write, int& mode,
                         std::string& name);
    // The same for a path that comes from script data rather than a function's argument; the
    // refusal begins with the prefix ("Error Loading UiMod X").
    bool CheckDataPath(std::string_view errorPrefix, std::string_view path, bool write, int& mode,
                       std::string& name);
    // Posts the refusal of a path (through the error counts, as the running code's mod's).
    void PostPathRefusal(std::string_view errorPrefix, std::string_view path, bool write);

    // Variable paths ---------------------------------------------------------------------------
    // mode >= 0 first shortens the path to that many parts (0: a new path), -1 appends. False,
    // with the path unchanged, for a 17th part, a part over 255 characters or an index beyond
    // 32 bits.
    bool MakeVariablePath(int mode, LuaVariablePath& path, const char* dottedName);
    std::string PathToString(const LuaVariablePath& path) const;
    LuaNamePool& GetNamePool() { return m_names; }

    // Bound variables --------------------------------------------------------------------------
    const LuaVariable* FindVariable(const LuaVariablePath& path) const;

    bool RegisterNumber(const LuaVariablePath& path, uint32_t changeEventId, double value);
    bool RegisterBoolean(const LuaVariablePath& path, uint32_t changeEventId, bool value);
    bool RegisterString(const LuaVariablePath& path, uint32_t changeEventId, std::string_view value);
    bool RegisterWString(const LuaVariablePath& path, uint32_t changeEventId, std::u16string_view value);
    bool RegisterNumberTable(const LuaVariablePath& path, uint32_t changeEventId, std::vector<double> values);
    bool RegisterStringTable(const LuaVariablePath& path, uint32_t changeEventId,
                             std::vector<std::string> values);
    bool RegisterWStringTable(const LuaVariablePath& path, uint32_t changeEventId,
                              std::vector<std::u16string> values);
    bool RegisterBooleanTable(const LuaVariablePath& path, std::vector<bool> values);

    bool SetNumber(const LuaVariablePath& path, double value);
    bool SetInt(const LuaVariablePath& path, int32_t value)
    {
        return SetNumber(path, static_cast<double>(value));
    }
    bool SetBoolean(const LuaVariablePath& path, bool value);
    // A wide-string variable takes the text widened (at most 5000 characters).
    bool SetString(const LuaVariablePath& path, std::string_view value);
    bool SetWString(const LuaVariablePath& path, std::u16string_view value);
    bool SetNumberTable(const LuaVariablePath& path, std::vector<double> values);
    bool SetStringTable(const LuaVariablePath& path, std::vector<std::string> values);
    bool SetWStringTable(const LuaVariablePath& path, std::vector<std::u16string> values);
    bool SetBooleanTable(const LuaVariablePath& path, std::vector<bool> values);
    // The two halves of SetNumber.
    bool WriteNumber(const LuaVariablePath& path, double value);
    void BroadcastNumberChange(const LuaVariablePath& path, double value);
    // Replace a bound table variable by a new table 1..n (no change event).
    bool WriteNumberTable(const LuaVariablePath& path, std::vector<double> values);
    bool WriteWStringTable(const LuaVariablePath& path, std::vector<std::u16string> values);

    bool ReadNumber(const LuaVariablePath& path, double& value) const;
    bool ReadBoolean(const LuaVariablePath& path, bool& value) const;
    bool ReadString(const LuaVariablePath& path, std::string& value) const;
    // Bounded copy (size - 1 characters and a 0); the buffer is untouched when nothing is read.
    bool ReadString(const LuaVariablePath& path, char* buffer, size_t size) const;
    bool ReadWString(const LuaVariablePath& path, std::u16string& value) const;
    bool ReadWString(const LuaVariablePath& path, char16_t* buffer, size_t size) const;
    bool ReadNumberTable(const LuaVariablePath& path, std::vector<double>& values) const;
    bool ReadStringTable(const LuaVariablePath& path, std::vector<std::string>& values) const;
    bool ReadWStringTable(const LuaVariablePath& path, std::vector<std::u16string>& values) const;
    bool ReadBooleanTable(const LuaVariablePath& path, std::vector<bool>& values) const;

    // Writes at a path of the state without binding anything (false without a state).
    bool WriteBooleanAtPath(const LuaVariablePath& path, bool value);
    bool WriteNumberAtPath(const LuaVariablePath& path, double value);
    bool WriteIntAtPath(const LuaVariablePath& path, int32_t value);
    bool WriteUIntAtPath(const LuaVariablePath& path, uint32_t value);
    bool SetStringAtPath(const LuaVariablePath& path, std::string_view value);
    // Reads a value at a path of the state, bound or not (false without a state or another kind).
    bool ReadAtPath(const LuaVariablePath& path, LuaData::Type expected, LuaData& value) const;

    // Unbinds the variable and sets its path to nil.
    bool UnregisterVariable(const LuaVariablePath& path);
    // Unbinds a table variable (kinds 5-7) named by its dotted form and sets it to nil.
    bool RemoveTableVariable(const char* dottedName);
    LuaPathNode* FindPathNode(const LuaVariablePath& path);
    // Deletes the node of the path with every variable bound at or under it.
    bool DeletePathNode(const LuaVariablePath& path);
    // Removes the nodes along the path, deepest first, that hold no variable and no child.
    void PrunePathNodes(const LuaVariablePath& path);
    // Sets the Lua value at the path to nil.
    void ClearPath(const LuaVariablePath& path);

private:
    friend class LuaHostAccess;
    struct StateContext;
    struct RepeatedError
    {
        std::string text;
        uint64_t count = 0; // times it came again since it was last written
        uint64_t lastPostedMs = 0;
        uint64_t lastSeenMs = 0;
    };
    // Lines written in the current minute and those not written.
    struct LogWindow
    {
        uint64_t startMs = 0;
        uint32_t written = 0;
        uint64_t dropped = 0;
    };
    struct OwnerRecord
    {
        std::string name;
        bool disabled = false;
        std::vector<RepeatedError> errors;
        LogWindow log;
        bool failedThisFrame = false;
        uint32_t failingFrames = 0;
    };
    struct BudgetFrame
    {
        int64_t budgetLeft;
        uint64_t deadlineMs;
        bool stopping;
        bool memoryExceeded;
        OwnerId stopCulprit;
    };
    struct OwnerFrame
    {
        OwnerId owner;
        bool loadsChunks; // an explicit scope: chunks loaded inside are the owner's
    };

    void InstallContainment();
    static void BudgetHook(lua_State* state, lua_Debug* debug);
    static int ErrorCulpritHandler(lua_State* state);
    static void* Allocate(void* userData, void* block, size_t oldSize, size_t newSize);
    // Defined where the calls are made, which inline them.
    inline void BeginBudget(int64_t budget);
    inline void EndBudget();
    void CollectIfPending()
    {
        if (m_collectPending)
            CollectPending();
    }
    void CollectPending();
    // Pushes the function of a two-part path whose names are kept, and the arguments; false (and
    // nothing pushed) when the path is of another kind or the value is no function.
    bool PushKeptTableFunction(const LuaVariablePath& path, std::span<const LuaData> arguments);
    // Pushes the function at the path and the arguments; false with the error when it cannot.
    // With roomMade the caller has made room for them.
    bool PushFunctionAt(const LuaVariablePath& path, std::span<const LuaData> arguments, std::string* error,
                        bool roomMade = false);
    void CheckBudget(lua_State* state);
    [[noreturn]] void RaiseStop(lua_State* state);
    void StopCall(lua_State* state, const char* reason);
    bool RefusesGrowth(size_t bytes);
    OwnerId OwnerOfChunk(const char* source) const;
    OwnerId OwnerOfRunningCode(lua_State* state) const;
    bool RunningModPastItsTime(lua_State* state) const;
    OwnerId InnermostOwner(bool explicitOnly) const;
    void RecordChunkOwner(lua_State* state, const char* chunkName);
    void PostRepeatedError(OwnerId owner, const std::string& text);
    void PostSummary(OwnerId owner, const std::string& text, uint64_t count);
    // Writes a line of the owner's (errors and warnings within the minute's bounds).
    void PostOwnedText(OwnerId owner, int kind, std::string_view text);
    // The owner a line posted now belongs to: the running code's, else the innermost scope's.
    OwnerId OwnerOfPostedLine() const;
    // Posts the counts of lines not written for windows whose minute has passed (all with everything).
    void FlushDroppedLines(bool everything, uint64_t now);
    // Posts the count of the owner's lines not written, if any, and starts its minute again.
    void EndOwnerLogWindow(OwnerId owner);
    void FlushOwnerErrors(OwnerId owner, bool everything, uint64_t now);

    bool Register(const LuaVariablePath& path, uint32_t changeEventId, LuaData value);
    bool Set(const LuaVariablePath& path, LuaData value, bool broadcast);
    bool Write(const LuaVariablePath& path, const LuaData& value, bool inPlaceTable);
    bool Read(const LuaVariablePath& path, LuaData::Type expected, LuaData& value) const;
    void Broadcast(const LuaVariable& variable, const LuaData& value);
    // Pushes the table holding the last part (creating tables on the way when asked) and the
    // last key: true leaves [table, key] on the stack.
    bool PushParentAndKey(lua_State* state, const LuaVariablePath& path, bool create) const;
    // A key of the path not pushed from its kept reference yet (an index, or a name pushed once
    // and then kept).
    void PushNewKey(lua_State* state, const LuaVariablePath& path, uint16_t part) const;
    void InstallFunction(const char* name, LuaNativeFunction function);
    void InstallLibraries();
    bool Execute(int argumentCount, std::string* error);
    void PostText(int kind, std::string_view text);
    void VFormatPost(int kind, const char* format, va_list args);
    void AddNode(const LuaVariablePath& path);
    void RemoveBoundFlag(const LuaVariablePath& path);
    void UnbindUnder(LuaPathNode* node, LuaVariablePath& path);

    lua_State* m_state = nullptr;
    // Registry references to the state's strings of the names paths use, by name handle (0 for
    // none yet): a path pushes its keys from there rather than hashing each name again.
    mutable std::vector<int> m_keyStrings;
    std::unique_ptr<StateContext> m_context;
    lua_State* m_callState = nullptr;
    int m_callDepth = 0;
    // Containment.
    int64_t m_instructionBudget = kDefaultInstructionBudget;
    uint64_t m_timeBudgetMs = kDefaultTimeBudgetMs;
    // The process clock's time at which the running call is stopped; 0 for none.
    uint64_t m_deadlineMs = 0;
    size_t m_memoryLimit = kDefaultMemoryLimit;
    size_t m_memoryInUse = 0;
    int64_t m_budgetLeft = 0;
    std::vector<BudgetFrame> m_budgets;
    std::vector<OwnerFrame> m_ownerFrames;
    bool m_stopping = false;
    bool m_memoryExceeded = false;
    bool m_collectPending = false;
    int m_finalizerDepth = 0;
    OwnerId m_stopCulprit = 0;
    std::string m_stopReason;
    OwnerId m_errorCulprit = 0;
    // The registry reference of the protected calls' error handler in the open state.
    int m_errorHandlerRef = 0;
    OwnerId m_lastFailedOwner = 0;
    // Index 0 is the interface itself.
    std::vector<OwnerRecord> m_owners;
    int m_disabledCount = 0;
    LogWindow m_log;
    std::map<uint64_t, OwnerId> m_chunkOwners;
    std::unique_ptr<ScriptPathPolicy> m_pathPolicy;
    bool m_raiseErrors = false;
    bool m_debugLibraryAllowed = false;
    ILuaEventDispatcher* m_dispatcher = nullptr;
    MessageSink m_messageSink;
    FileReader m_fileReader;
    LuaFunctionRegistry m_registry;
    LuaNamePool m_names;
    std::map<LuaVariablePath, LuaVariable, VariablePathLess> m_variables;
    LuaPathNode m_root;
};
