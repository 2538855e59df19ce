// The table of the 31 mini-models, the pending queue of pushed (type, id) pairs and the pushes
// themselves: a push writes a registered pair's data, sets WindowData.UpdateInstanceId and raises
// the model's event, whose Lua handlers run before the push returns. The table lives from the
// interface's start-up to its shutdown, reached through one global pointer. Main thread only.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

class LuaScriptHost;

namespace qm_minimodels
{
class MiniModelTable
{
public:
    // Makes the 31 models and initialises each, in type order.
    MiniModelTable();
    ~MiniModelTable();
    MiniModelTable(const MiniModelTable&) = delete;
    MiniModelTable& operator=(const MiniModelTable&) = delete;

    // Null for a type above 30.
    CMiniModelType* GetModel(uint32_t type) const;
    bool IsFlushing() const { return m_flushing; }
    // The pending ids of a type; empty when none.
    std::set<uint32_t> GetPending(uint32_t type) const;

    // Puts another model of the same type in a row, initialised, and gives the previous one back
    // (null for a type above 30 or a model of another type); for benchmarks and tests.
    std::unique_ptr<CMiniModelType> ReplaceModel(std::unique_ptr<CMiniModelType> model);

    void Update(uint32_t type, uint32_t id);
    void Queue(uint32_t type, uint32_t id);
    void Flush();
    void ClearAllRegistrations();

private:
    // Writes a registered pair and raises the event; false when nothing was written.
    bool Publish(CMiniModelType& model, uint32_t id);
    // WindowData.UpdateInstanceId; its path is made once per script host, since every write of a
    // flush sets it.
    void SetUpdateInstanceId(uint32_t id);

    std::unique_ptr<CMiniModelType> m_models[kMiniModelTypeCount];
    std::map<uint32_t, std::set<uint32_t>> m_pending;
    bool m_flushing = false;
    LuaScriptHost* m_updateIdHost = nullptr;
    LuaVariablePath m_updateIdPath;
};

// The factory over the 31 classes; null for a type above 30.
std::unique_ptr<CMiniModelType> CreateMiniModel(uint32_t type);

// The global table: made on first use (interface start-up), destroyed at shutdown after every
// registration is cleared (no OnUnregister, so nothing is sent). A destruction asked for while a
// flush runs happens when the flush ends.
MiniModelTable* GetMiniModelTable();
MiniModelTable* FindMiniModelTable();
void DestroyMiniModelTable();

// Pushes; each does nothing without a table or for a type above 30. Ids are the low 32 bits of
// the game's object ids.
void UpdateMiniModel(MiniModelTable* table, uint32_t type, uint32_t id);
void QueueMiniModelUpdate(MiniModelTable* table, uint32_t type, uint32_t id);
void FlushMiniModelUpdates(MiniModelTable* table);
// Registrations as the Lua functions make them.
void Register(CMiniModelType& model, uint32_t id);
bool WriteInstance(CMiniModelType& model, uint32_t id);
bool IsMobileStatusRegistered(const MiniModelTable* table, uint32_t id);
// Binds WindowData.UpdateInstanceId (number 0, no change event); true.
bool InitMiniModelUpdateId();

// The interface's start-up steps 18-19 and its shutdown step.
void CreateMiniModels();
void DestroyMiniModels();

// RegisterWindowData(type, id) and UnregisterWindowData(type, id).
void RegisterMiniModelLuaFunctions(LuaScriptHost& host);
} // namespace qm_minimodels
