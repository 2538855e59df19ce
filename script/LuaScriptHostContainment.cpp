// Script code as untrusted code: the owners of loaded chunks (the UI mods), the instruction budget
// of every call with the hook that enforces it, the memory limit, calls that a script's own pcall
// cannot save once they are being stopped, disabled mods, repeated errors summarised, and the
// folder check of the paths scripts give.
#include "script/LuaScriptHost.h"

#include "core/threads/Clock.h"
#include "files/fs/FileSystem.h"
#include "script/ScriptPathPolicy.h"

#include <lauxlib.h>
#include <lua.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Chunks remembered with their owner; a mod that loads more gets its later ones blamed by scope.
constexpr size_t kMaxChunkOwners = 65536;
// Stack levels looked at to find the code that runs.
constexpr int kMaxOwnerLevels = 1000;
// Bytes of a chunk name that make its key (names of string chunks are their whole text).
constexpr size_t kChunkKeyBytes = 256;

uint64_t ChunkKey(const char* source)
{
    uint64_t hash = 14695981039346656037ull;
    size_t length = 0;
    for (; source[length] != 0; ++length)
    {
        if (length < kChunkKeyBytes)
        {
            hash ^= static_cast<unsigned char>(source[length]);
            hash *= 1099511628211ull;
        }
    }
    return hash ^ (static_cast<uint64_t>(length) * 0x9E3779B97F4A7C15ull);
}

// "chunk:line:" of the innermost script function, empty when none runs.
std::string WhereScriptRuns(lua_State* state)
{
    lua_Debug debug;
    for (int level = 0; level < kMaxOwnerLevels && lua_getstack(state, level, &debug) != 0; ++level)
    {
        if (lua_getinfo(state, "Sl", &debug) != 0 && debug.currentline > 0)
            return std::string(debug.short_src) + ":" + std::to_string(debug.currentline) + ": ";
    }
    return {};
}
} // namespace

// ---- Budget frames -----------------------------------------------------------------------------

inline void LuaScriptHost::BeginBudget(int64_t budget)
{
    m_budgets.push_back({m_budgetLeft, m_deadlineMs, m_stopping, m_memoryExceeded, m_stopCulprit});
    m_budgetLeft = budget > 0 ? budget : m_instructionBudget;
    // The coarse clock: read at every call, the precise one would cost a good part of a small
    // call, and a tick more or less does not matter against a budget of a second.
    m_deadlineMs = m_timeBudgetMs != 0 ? GetService<IClock>().CoarseMonotonicMs() + m_timeBudgetMs : 0;
    m_stopping = false;
    m_memoryExceeded = false;
    m_stopCulprit = 0;
}

inline void LuaScriptHost::EndBudget()
{
    m_collectPending = m_collectPending || m_memoryExceeded;
    const BudgetFrame frame = m_budgets.back();
    m_budgets.pop_back();
    m_budgetLeft = frame.budgetLeft;
    m_deadlineMs = frame.deadlineMs;
    m_stopping = frame.stopping;
    m_memoryExceeded = frame.memoryExceeded;
    m_stopCulprit = frame.stopCulprit;
    CollectIfPending();
}

// ---- Owners ------------------------------------------------------------------------------------

LuaScriptHost::OwnerScope::OwnerScope(LuaScriptHost& host, OwnerId owner, int64_t budget) : m_host(host)
{
    m_host.m_ownerFrames.push_back({owner, true});
    m_host.BeginBudget(budget);
}

LuaScriptHost::OwnerScope::~OwnerScope()
{
    m_host.EndBudget();
    m_host.m_ownerFrames.pop_back();
}

LuaScriptHost::OwnerId LuaScriptHost::RegisterOwner(std::string_view name)
{
    if (m_owners.empty())
        m_owners.emplace_back();
    for (size_t i = 1; i < m_owners.size(); ++i)
    {
        if (m_owners[i].name == name)
            return static_cast<OwnerId>(i);
    }
    m_owners.emplace_back();
    m_owners.back().name = std::string(name);
    return static_cast<OwnerId>(m_owners.size() - 1);
}

const std::string& LuaScriptHost::GetOwnerName(OwnerId owner) const
{
    static const std::string kNone;
    return owner > 0 && static_cast<size_t>(owner) < m_owners.size()
               ? m_owners[static_cast<size_t>(owner)].name
               : kNone;
}

void LuaScriptHost::DisableOwner(OwnerId owner, std::string_view reason)
{
    if (owner <= 0 || static_cast<size_t>(owner) >= m_owners.size() ||
        m_owners[static_cast<size_t>(owner)].disabled)
        return;
    FlushOwnerErrors(owner, true, GetService<IClock>().MonotonicMs());
    EndOwnerLogWindow(owner);
    m_owners[static_cast<size_t>(owner)].disabled = true;
    ++m_disabledCount;
    // Written whatever the bounds of the log: the user needs to know why the mod stopped.
    char line[kMaxMessageLength + 1];
    std::snprintf(line, sizeof(line), "UiMod %s is disabled until the client starts again: %.*s",
                  GetOwnerName(owner).c_str(), static_cast<int>(reason.size()), reason.data());
    PostOwnedText(-1, kMessageError, line);
}

LuaScriptHost::OwnerId LuaScriptHost::OwnerOfChunk(const char* source) const
{
    if (source == nullptr || m_chunkOwners.empty())
        return 0;
    const auto found = m_chunkOwners.find(ChunkKey(source));
    return found != m_chunkOwners.end() ? found->second : 0;
}

LuaScriptHost::OwnerId LuaScriptHost::OwnerOfFunction(lua_State* state, int index) const
{
    if (m_chunkOwners.empty() || !lua_isfunction(state, index) || lua_iscfunction(state, index))
        return 0;
    lua_pushvalue(state, index);
    lua_Debug debug;
    if (lua_getinfo(state, ">S", &debug) == 0)
        return 0;
    return OwnerOfChunk(debug.source);
}

LuaScriptHost::OwnerId LuaScriptHost::OwnerOfRunningCode(lua_State* state) const
{
    if (state == nullptr || m_chunkOwners.empty())
        return 0;
    lua_Debug debug;
    for (int level = 0; level < kMaxOwnerLevels && lua_getstack(state, level, &debug) != 0; ++level)
    {
        if (lua_getinfo(state, "S", &debug) == 0 || std::strcmp(debug.what, "C") == 0)
            continue;
        if (const OwnerId owner = OwnerOfChunk(debug.source))
            return owner;
    }
    return 0;
}

LuaScriptHost::OwnerId LuaScriptHost::InnermostOwner(bool explicitOnly) const
{
    for (auto frame = m_ownerFrames.rbegin(); frame != m_ownerFrames.rend(); ++frame)
    {
        if (explicitOnly && frame->loadsChunks)
            return frame->owner;
        if (!explicitOnly && frame->owner != 0)
            return frame->owner;
    }
    return 0;
}

void LuaScriptHost::RecordChunkOwner(lua_State* state, const char* chunkName)
{
    if (chunkName == nullptr)
        return;
    OwnerId owner = InnermostOwner(true);
    if (owner == 0 && m_callDepth > 0)
        owner = OwnerOfRunningCode(state);
    // Chunks are known by name: the latest load of a name decides whose it is.
    if (owner == 0)
    {
        if (!m_chunkOwners.empty())
            m_chunkOwners.erase(ChunkKey(chunkName));
        return;
    }
    if (m_chunkOwners.size() < kMaxChunkOwners)
        m_chunkOwners[ChunkKey(chunkName)] = owner;
}

// ---- Budget and memory -------------------------------------------------------------------------

void LuaScriptHost::CollectPending()
{
    // What a call stopped at the memory limit left unreachable goes before the next call needs
    // the room; the collector may run only once no script and no finalizer is under way.
    if (m_callDepth > 0 || m_finalizerDepth > 0 || m_state == nullptr)
        return;
    m_collectPending = false;
    lua_gc(m_state, LUA_GCCOLLECT, 0);
}

void LuaScriptHost::BudgetHook(lua_State* state, lua_Debug*)
{
    LuaScriptHost* host = FromState(state);
    if (host == nullptr || host->m_budgets.empty())
        return;
    host->m_budgetLeft -= kBudgetHookStep;
    host->CheckBudget(state);
}

void LuaScriptHost::ChargeSteps(lua_State* state, uint32_t steps)
{
    if (m_budgets.empty())
        return;
    m_budgetLeft -= static_cast<int64_t>(steps);
    CheckBudget(state);
}

void LuaScriptHost::CheckBudget(lua_State* state)
{
    if (!m_stopping && m_budgetLeft <= 0)
    {
        char reason[128];
        std::snprintf(reason, sizeof(reason), "the script ran past its budget of %" PRId64 " instructions",
                      m_instructionBudget);
        StopCall(state, reason);
    }
    if (!m_stopping && m_deadlineMs != 0 && GetService<IClock>().CoarseMonotonicMs() >= m_deadlineMs &&
        RunningModPastItsTime(state))
    {
        char reason[128];
        std::snprintf(reason, sizeof(reason), "the script ran past its time budget of %" PRIu64 " ms",
                      m_timeBudgetMs);
        StopCall(state, reason);
    }
    if (!m_stopping && m_disabledCount > 0)
    {
        // Code of a disabled mod reached from other code (a function it put into a shared table):
        // the call ends rather than run it on.
        const OwnerId running = OwnerOfRunningCode(state);
        if (IsOwnerDisabled(running))
        {
            m_stopping = true;
            m_stopCulprit = running;
            m_stopReason = "UiMod " + GetOwnerName(running) + " is disabled";
        }
    }
    if (m_stopping)
        RaiseStop(state);
}

bool LuaScriptHost::RunningModPastItsTime(lua_State* state) const
{
    // Only a mod's code is held to time: the interface's own scripts may take long for good
    // reasons (building many windows on a slow machine), and stopping them would break the
    // interface. Its instructions are still counted.
    return OwnerOfRunningCode(state) != 0 || InnermostOwner(false) != 0;
}

void LuaScriptHost::StopCall(lua_State* state, const char* reason)
{
    m_stopping = true;
    OwnerId culprit = OwnerOfRunningCode(state);
    if (culprit == 0)
        culprit = InnermostOwner(false);
    m_stopCulprit = culprit;
    m_stopReason = WhereScriptRuns(state) + reason;
    if (culprit != 0)
        DisableOwner(culprit, m_stopReason);
}

void LuaScriptHost::RaiseStop(lua_State* state)
{
    lua_pushlstring(state, m_stopReason.data(), m_stopReason.size());
    lua_error(state);
    __builtin_unreachable();
}

bool LuaScriptHost::RefusesGrowth(size_t bytes)
{
    // Only inside a protected call: the host's own work between calls must not fail, and a
    // failure there would have nothing to catch it.
    if (m_callDepth == 0 || m_memoryInUse + bytes <= m_memoryLimit)
        return false;
    if (!m_memoryExceeded)
    {
        m_memoryExceeded = true;
        m_stopping = true;
        m_stopCulprit = InnermostOwner(false);
        char reason[160];
        std::snprintf(reason, sizeof(reason),
                      "not enough memory: the interface's scripts reached their limit of %zu MB",
                      m_memoryLimit >> 20);
        m_stopReason = reason;
    }
    return true;
}

void* LuaScriptHost::Allocate(void* userData, void* block, size_t oldSize, size_t newSize)
{
    StateContext& context = *static_cast<StateContext*>(userData);
    LuaScriptHost& host = *context.host;
    const size_t previous = block != nullptr ? oldSize : 0;
    if (newSize == 0)
    {
        if (block != nullptr)
        {
            context.hook.release(context.hook.context, block);
            host.m_memoryInUse -= previous;
        }
        return nullptr;
    }
    if (newSize > previous && host.RefusesGrowth(newSize - previous))
        return nullptr;
    void* result = context.hook.reallocate(context.hook.context, block, newSize);
    if (result != nullptr)
        host.m_memoryInUse = host.m_memoryInUse - previous + newSize;
    return result;
}

// ---- Calls -------------------------------------------------------------------------------------

int LuaScriptHost::ErrorCulpritHandler(lua_State* state)
{
    LuaScriptHost* host = FromState(state);
    if (host != nullptr && host->m_errorCulprit == 0)
        host->m_errorCulprit = host->OwnerOfRunningCode(state);
    return 1;
}

void LuaScriptHost::PushErrorHandler(lua_State* state) const
{
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_errorHandlerRef);
}

LuaScriptHost::CallResult LuaScriptHost::ProtectedCall(lua_State* state, int argumentCount,
                                                       OwnerId declaredOwner, std::string* error,
                                                       int handlerIndex)
{
    const int functionIndex = lua_gettop(state) - argumentCount;
    m_lastFailedOwner = 0;
    const bool skip = m_stopping || IsOwnerDisabled(declaredOwner) ||
                      (handlerIndex == 0 && !lua_checkstack(state, 2)) ||
                      (m_disabledCount > 0 && IsOwnerDisabled(OwnerOfFunction(state, functionIndex)));
    if (skip)
    {
        lua_settop(state, functionIndex - 1);
        return CallResult::kSkipped;
    }
    const bool ownsBudget = m_budgets.empty();
    if (ownsBudget)
        BeginBudget(0);
    m_ownerFrames.push_back({declaredOwner, false});
    if (handlerIndex == 0)
    {
        PushErrorHandler(state);
        lua_insert(state, functionIndex);
        handlerIndex = functionIndex;
    }
    const OwnerId outerCulprit = m_errorCulprit;
    m_errorCulprit = 0;
    lua_State* const outerState = m_callState;
    m_callState = state;
    ++m_callDepth;
    const int status = lua_pcall(state, argumentCount, 0, handlerIndex);
    --m_callDepth;
    m_callState = outerState;
    OwnerId culprit = m_errorCulprit;
    m_errorCulprit = outerCulprit;
    if (status != 0)
    {
        // Read without converting: with the memory limit reached no new string can be made here.
        if (error != nullptr)
        {
            size_t length = 0;
            if (lua_type(state, -1) == LUA_TSTRING)
            {
                const char* message = lua_tolstring(state, -1, &length);
                error->assign(message, length);
            }
            else if (lua_type(state, -1) == LUA_TNUMBER)
            {
                char number[40];
                std::snprintf(number, sizeof(number), "%.14g", static_cast<double>(lua_tonumber(state, -1)));
                *error = number;
            }
            else
            {
                *error = "error object is not a string";
            }
        }
        if (m_stopping && m_stopCulprit != 0)
            culprit = m_stopCulprit;
        if (culprit == 0)
            culprit = InnermostOwner(false);
        if (m_memoryExceeded && culprit != 0)
            DisableOwner(culprit, m_stopReason);
        m_lastFailedOwner = culprit;
    }
    lua_settop(state, functionIndex - 1);
    m_ownerFrames.pop_back();
    if (ownsBudget)
        EndBudget();
    CollectIfPending();
    return status == 0 ? CallResult::kDone : CallResult::kFailed;
}

bool LuaScriptHost::PushKeptTableFunction(const LuaVariablePath& path, std::span<const LuaData> arguments)
{
    // "Table.Function" with both names kept: the usual update function, looked up with the fewest
    // calls into Lua. Anything else takes the general look-up, which gives the errors.
    if (path.count != 2 || path.indexMask != 0)
        return false;
    const uint32_t table = path.components[0];
    const uint32_t function = path.components[1];
    if (table >= m_keyStrings.size() || function >= m_keyStrings.size() || m_keyStrings[table] <= 0 ||
        m_keyStrings[function] <= 0)
        return false;
    lua_State* const state = m_state;
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_keyStrings[table]);
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (lua_type(state, -1) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        return false;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_keyStrings[function]);
    lua_rawget(state, -2);
    if (lua_type(state, -1) != LUA_TFUNCTION)
    {
        lua_pop(state, 2);
        return false;
    }
    lua_remove(state, -2);
    for (const LuaData& argument : arguments)
    {
        if (argument.GetType() == LuaData::kNumber)
            lua_pushnumber(state, argument.GetNumber());
        else
            argument.Push(state);
    }
    return true;
}

bool LuaScriptHost::CallFunctionAs(OwnerId owner, const LuaVariablePath& path,
                                   std::span<const LuaData> arguments, std::string* error)
{
    // OwnerScope and CallFunction in one: a mod's update makes such a call for every function in
    // every frame. The error handler goes below the function first, where the call needs it.
    m_ownerFrames.push_back({owner, true});
    BeginBudget(0);
    m_lastFailedOwner = 0;
    bool called = false;
    lua_State* const state = m_state;
    // Room for the handler, the look-up (a table, a key, the value), the arguments and the two
    // values the protected call may add.
    const int room = 6 + static_cast<int>(arguments.size());
    if (state == nullptr || !lua_checkstack(state, room))
    {
        if (error != nullptr)
            *error = state == nullptr ? "function does not exist" : "too many arguments";
    }
    else
    {
        PushErrorHandler(state);
        const int handler = lua_gettop(state);
        if (PushKeptTableFunction(path, arguments) || PushFunctionAt(path, arguments, error, true))
        {
            switch (ProtectedCall(state, static_cast<int>(arguments.size()), 0, error, handler))
            {
            case CallResult::kDone:
                called = true;
                break;
            case CallResult::kSkipped:
                if (error != nullptr)
                    *error = kNotRunMessage;
                break;
            case CallResult::kFailed:
                break;
            }
        }
        lua_settop(state, handler - 1);
    }
    // Finalizers run as the budget ends may make calls of their own.
    const OwnerId failed = m_lastFailedOwner;
    EndBudget();
    m_ownerFrames.pop_back();
    m_lastFailedOwner = failed;
    return called;
}

void LuaScriptHost::InstallContainment()
{
    lua_State* state = m_state;
    // Kept by number: the registry's array part finds it without hashing a key at every call.
    lua_pushcfunction(state, ErrorCulpritHandler);
    m_errorHandlerRef = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_sethook(state, BudgetHook, LUA_MASKCOUNT, kBudgetHookStep);
}

// ---- Repeated errors ---------------------------------------------------------------------------

void LuaScriptHost::PostScriptError(OwnerId owner, const char* format, ...)
{
    if (m_stopping || IsOwnerDisabled(owner))
        return;
    char buffer[kMaxMessageLength + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return;
    if (owner > 0 && static_cast<size_t>(owner) < m_owners.size())
        m_owners[static_cast<size_t>(owner)].failedThisFrame = true;
    PostRepeatedError(owner, buffer);
}

void LuaScriptHost::PostRepeatedError(OwnerId owner, const std::string& text)
{
    if (m_owners.empty())
        m_owners.emplace_back();
    if (owner < 0 || static_cast<size_t>(owner) >= m_owners.size())
        owner = 0;
    std::vector<RepeatedError>& errors = m_owners[static_cast<size_t>(owner)].errors;
    const uint64_t now = GetService<IClock>().MonotonicMs();
    for (RepeatedError& entry : errors)
    {
        if (entry.text != text)
            continue;
        ++entry.count;
        entry.lastSeenMs = now;
        if (now - entry.lastPostedMs >= kErrorSummaryIntervalMs)
        {
            PostSummary(owner, entry.text, entry.count);
            entry.count = 0;
            entry.lastPostedMs = now;
        }
        return;
    }
    if (errors.size() >= kMaxTrackedErrors)
    {
        size_t oldest = 0;
        for (size_t i = 1; i < errors.size(); ++i)
        {
            if (errors[i].lastSeenMs < errors[oldest].lastSeenMs)
                oldest = i;
        }
        if (errors[oldest].count > 0)
            PostSummary(owner, errors[oldest].text, errors[oldest].count);
        errors.erase(errors.begin() + static_cast<ptrdiff_t>(oldest));
    }
    errors.push_back({text, 0, now, now});
    PostOwnedText(owner, kMessageError, text);
}

void LuaScriptHost::PostSummary(OwnerId owner, const std::string& text, uint64_t count)
{
    char line[kMaxMessageLength + 1];
    if (owner == 0)
        std::snprintf(line, sizeof(line),
                      "Error in the interface's scripts: the error \"%s\" came %llu more times", text.c_str(),
                      static_cast<unsigned long long>(count));
    else
        std::snprintf(line, sizeof(line), "Error in UiMod %s: the error \"%s\" came %llu more times",
                      GetOwnerName(owner).c_str(), text.c_str(), static_cast<unsigned long long>(count));
    PostOwnedText(owner, kMessageError, line);
}

// ---- Bounds of the log -------------------------------------------------------------------------

LuaScriptHost::OwnerId LuaScriptHost::OwnerOfPostedLine() const
{
    if (const OwnerId running = m_callDepth > 0 ? OwnerOfRunningCode(m_callState) : 0)
        return running;
    return InnermostOwner(false);
}

void LuaScriptHost::PostOwnedText(OwnerId owner, int kind, std::string_view text)
{
    // Errors and warnings are what scripts can make without end; owner -1 is the host's own
    // notice, always written.
    if (owner < 0 || (kind != kMessageError && kind != kMessageWarning))
    {
        PostText(kind, text);
        return;
    }
    if (m_owners.empty())
        m_owners.emplace_back();
    if (static_cast<size_t>(owner) >= m_owners.size())
        owner = 0;
    const uint64_t now = GetService<IClock>().MonotonicMs();
    FlushDroppedLines(false, now);
    LogWindow& own = m_owners[static_cast<size_t>(owner)].log;
    for (LogWindow* window : {&own, &m_log})
    {
        if (window->written == 0 && window->dropped == 0)
            window->startMs = now;
    }
    if (own.written >= kMaxLogLinesPerOwnerMinute || m_log.written >= kMaxLogLinesPerMinute)
    {
        ++own.dropped;
        ++m_log.dropped;
        return;
    }
    ++own.written;
    ++m_log.written;
    PostText(kind, text);
}

void LuaScriptHost::EndOwnerLogWindow(OwnerId owner)
{
    LogWindow& window = m_owners[static_cast<size_t>(owner)].log;
    if (window.dropped > 0)
    {
        char line[kMaxMessageLength + 1];
        if (owner == 0)
            std::snprintf(line, sizeof(line),
                          "Error in the interface's scripts: %llu more lines were not written",
                          static_cast<unsigned long long>(window.dropped));
        else
            std::snprintf(line, sizeof(line), "Error in UiMod %s: %llu more lines were not written",
                          GetOwnerName(owner).c_str(), static_cast<unsigned long long>(window.dropped));
        PostText(kMessageError, line);
    }
    window = LogWindow{};
}

void LuaScriptHost::FlushDroppedLines(bool everything, uint64_t now)
{
    for (size_t owner = 0; owner < m_owners.size(); ++owner)
    {
        const LogWindow& window = m_owners[owner].log;
        if ((window.written != 0 || window.dropped != 0) &&
            (everything || now - window.startMs >= kErrorSummaryIntervalMs))
            EndOwnerLogWindow(static_cast<OwnerId>(owner));
    }
    if ((m_log.written == 0 && m_log.dropped == 0) ||
        (!everything && now - m_log.startMs < kErrorSummaryIntervalMs))
        return;
    if (m_log.dropped > 0)
    {
        char line[kMaxMessageLength + 1];
        std::snprintf(line, sizeof(line), "Error in the scripts: %llu lines in all were not written",
                      static_cast<unsigned long long>(m_log.dropped));
        PostText(kMessageError, line);
    }
    m_log = LogWindow{};
}

void LuaScriptHost::EndFrame()
{
    for (size_t owner = 1; owner < m_owners.size(); ++owner)
    {
        OwnerRecord& record = m_owners[owner];
        record.failingFrames = record.failedThisFrame ? record.failingFrames + 1 : 0;
        record.failedThisFrame = false;
        if (!record.disabled && record.failingFrames >= kMaxFailingFrames)
        {
            char reason[64];
            std::snprintf(reason, sizeof(reason), "its code failed in each of %u frames in a row",
                          kMaxFailingFrames);
            DisableOwner(static_cast<OwnerId>(owner), reason);
        }
    }
    FlushErrorSummaries(false);
}

void LuaScriptHost::FlushOwnerErrors(OwnerId owner, bool everything, uint64_t now)
{
    std::vector<RepeatedError>& errors = m_owners[static_cast<size_t>(owner)].errors;
    for (size_t i = 0; i < errors.size();)
    {
        RepeatedError& entry = errors[i];
        const bool due = everything || now - entry.lastPostedMs >= kErrorSummaryIntervalMs;
        if (due && entry.count > 0)
        {
            PostSummary(owner, entry.text, entry.count);
            entry.count = 0;
            entry.lastPostedMs = now;
        }
        // A text quiet for a minute is written in full again when it comes back.
        if (everything || (entry.count == 0 && now - entry.lastSeenMs >= kErrorSummaryIntervalMs))
            errors.erase(errors.begin() + static_cast<ptrdiff_t>(i));
        else
            ++i;
    }
}

void LuaScriptHost::FlushErrorSummaries(bool everything)
{
    const uint64_t now = GetService<IClock>().MonotonicMs();
    for (size_t owner = 0; owner < m_owners.size(); ++owner)
    {
        if (!m_owners[owner].errors.empty())
            FlushOwnerErrors(static_cast<OwnerId>(owner), everything, now);
    }
    FlushDroppedLines(everything, now);
}

// ---- Paths -------------------------------------------------------------------------------------

bool LuaScriptHost::CheckScriptPath(const char* function, std::string_view path, bool write, int& mode,
                                    std::string& name)
{
    return CheckDataPath(std::string("Error in function call '") + (function != nullptr ? function : "?") +
                             "'",
                         path, write, mode, name);
}

bool LuaScriptHost::CheckDataPath(std::string_view errorPrefix, std::string_view path, bool write, int& mode,
                                  std::string& name)
{
    const ScriptPathPolicy::Decision decision =
        m_pathPolicy->Check(path, write ? ScriptPathPolicy::Access::kWrite : ScriptPathPolicy::Access::kRead);
    const int narrowed = write ? (decision.loose ? FileSystem::kLookupLoose : -1) : decision.Narrow(mode);
    // An empty name lies nowhere: it is only missing.
    if ((narrowed < 0 && !path.empty()) || decision.outsideFileExists)
        PostPathRefusal(errorPrefix, path, write);
    if (narrowed < 0)
        return false;
    mode = narrowed;
    name = decision.name;
    return true;
}

void LuaScriptHost::PostPathRefusal(std::string_view errorPrefix, std::string_view path, bool write)
{
    // Through the error counts: a script that asks again and again is not written each time.
    OwnerId owner = m_callDepth > 0 ? OwnerOfRunningCode(m_callState) : 0;
    if (owner == 0)
        owner = InnermostOwner(false);
    PostScriptError(owner, "%.*s: %.*s is outside the %s", static_cast<int>(errorPrefix.size()),
                    errorPrefix.data(), static_cast<int>(path.size()), path.data(),
                    write ? "user's interface and settings folders" : "interface's folders");
}

// ---- Finalizers --------------------------------------------------------------------------------

void LuaScriptHost::RunFinalizer(lua_State* state, int function, int objectIndex)
{
    const OwnerId owner = OwnerOfFunction(state, function);
    if (IsOwnerDisabled(owner) || !lua_checkstack(state, 3))
        return;
    // The collector turns hooks off on the thread it runs finalizers on; a new thread has them.
    lua_State* thread = lua_newthread(state);
    lua_pushvalue(state, function);
    lua_pushvalue(state, objectIndex);
    lua_xmove(state, thread, 2);
    std::string error;
    CallResult result = CallResult::kSkipped;
    OwnerId failed = 0;
    ++m_finalizerDepth;
    {
        OwnerScope scope(*this, owner);
        result = ProtectedCall(thread, 1, owner, &error);
        failed = m_lastFailedOwner;
    }
    --m_finalizerDepth;
    lua_pop(state, 1);
    if (result == CallResult::kFailed)
        PostScriptError(failed, "Error in a finalizer (__gc): %s", error.c_str());
}
