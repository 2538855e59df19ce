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

struct lua_State;
class ILuaEventDispatcher;
class LuaObject;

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
    bool SaveVariable(const char* dottedName, const char* fileName, bool append);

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

    bool Register(const LuaVariablePath& path, uint32_t changeEventId, LuaData value);
    bool Set(const LuaVariablePath& path, LuaData value, bool broadcast);
    bool Write(const LuaVariablePath& path, const LuaData& value, bool inPlaceTable);
    bool Read(const LuaVariablePath& path, LuaData::Type expected, LuaData& value) const;
    void Broadcast(const LuaVariable& variable, const LuaData& value);
    // Pushes the table holding the last part (creating tables on the way when asked) and the
    // last key: true leaves [table, key] on the stack.
    bool PushParentAndKey(lua_State* state, const LuaVariablePath& path, bool create) const;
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
