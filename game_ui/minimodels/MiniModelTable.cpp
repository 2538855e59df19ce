// The mini-model table, its queue and pushes, the global slot and the two Lua functions.
#include "game_ui/minimodels/MiniModelTable.h"

#include "game_ui/minimodels/BugReportModel.h"
#include "game_ui/minimodels/CharacterCreationModel.h"
#include "game_ui/minimodels/ChatRadarModels.h"
#include "game_ui/minimodels/ContainerModel.h"
#include "game_ui/minimodels/GameSystemModels.h"
#include "game_ui/minimodels/ItemModels.h"
#include "game_ui/minimodels/MobileStatusModels.h"
#include "game_ui/minimodels/PaperdollModels.h"
#include "game_ui/minimodels/PlayerLocationModel.h"
#include "game_ui/minimodels/PlayerStatusModel.h"
#include "game_ui/minimodels/SkillModels.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"

#include <cmath>
#include <utility>

namespace qm_minimodels
{
namespace
{
constexpr const char* kUpdateInstanceIdName = "WindowData.UpdateInstanceId";

std::unique_ptr<MiniModelTable> g_table;
bool g_destroyWhenFlushed = false;

void RaiseEvent(uint32_t eventId)
{
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
        ui->BroadcastEvent(eventId);
}

// Script numbers: the type truncated toward zero (false outside 0-30), the id the low 32 bits of
// the number truncated toward zero.
bool ToModelType(double number, uint32_t& type)
{
    const std::optional<uint32_t> truncated = ScriptNumberTo<uint32_t>(number);
    if (!truncated || *truncated >= kMiniModelTypeCount)
        return false;
    type = *truncated;
    return true;
}

uint32_t ToObjectId(double number)
{
    return ScriptNumberLowBits<uint32_t>(number).value_or(0);
}

template <bool Registering> int WindowDataFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    LuaData type;
    LuaData id;
    type.SetNumber(0.0);
    id.SetNumber(0.0);
    if (host == nullptr || !host->GetParameters2(state, type, id, &WindowDataFunction<Registering>))
        return 0;
    uint32_t modelType = 0;
    MiniModelTable* table = FindMiniModelTable();
    if (table == nullptr || !ToModelType(type.GetNumber(), modelType))
        return 0;
    CMiniModelType* model = table->GetModel(modelType);
    if (Registering)
        Register(*model, ToObjectId(id.GetNumber()));
    else
        model->Unregister(ToObjectId(id.GetNumber()));
    return 0;
}
} // namespace

MiniModelTable::MiniModelTable()
{
    for (uint32_t type = 0; type < kMiniModelTypeCount; ++type)
    {
        m_models[type] = CreateMiniModel(type);
        m_models[type]->Initialize();
    }
}

MiniModelTable::~MiniModelTable() = default;

CMiniModelType* MiniModelTable::GetModel(uint32_t type) const
{
    return type < kMiniModelTypeCount ? m_models[type].get() : nullptr;
}

std::set<uint32_t> MiniModelTable::GetPending(uint32_t type) const
{
    const auto found = m_pending.find(type);
    return found == m_pending.end() ? std::set<uint32_t>{} : found->second;
}

std::unique_ptr<CMiniModelType> MiniModelTable::ReplaceModel(std::unique_ptr<CMiniModelType> model)
{
    if (!model || model->GetTypeId() >= kMiniModelTypeCount || m_flushing)
        return nullptr;
    const uint32_t type = model->GetTypeId();
    model->Initialize();
    std::swap(model, m_models[type]);
    return model;
}

void MiniModelTable::SetUpdateInstanceId(uint32_t id)
{
    LuaScriptHost* host = GetScriptVarHost();
    if (host == nullptr)
        return;
    if (host != m_updateIdHost)
    {
        m_updateIdPath.Clear();
        if (!host->MakeVariablePath(0, m_updateIdPath, kUpdateInstanceIdName))
            return;
        m_updateIdHost = host;
    }
    // Only while it is bound as a number.
    host->SetNumber(m_updateIdPath, static_cast<double>(id));
}

bool MiniModelTable::Publish(CMiniModelType& model, uint32_t id)
{
    if (!model.IsRegistered(id) || !model.WriteInstance(id))
        return false;
    SetUpdateInstanceId(id);
    RaiseEvent(model.GetEventId());
    return true;
}

void MiniModelTable::Update(uint32_t type, uint32_t id)
{
    if (CMiniModelType* model = GetModel(type))
        Publish(*model, id);
}

void MiniModelTable::Queue(uint32_t type, uint32_t id)
{
    if (type < kMiniModelTypeCount)
        m_pending[type].insert(id);
}

void MiniModelTable::Flush()
{
    // A flush asked for by a handler of this one would empty the queue under the walk; the
    // running walk reaches what it would have done.
    if (m_flushing)
        return;
    m_flushing = true;
    // Map and set iterators survive insertions, so pairs that handlers queue behind the current
    // one are met by the walk; those queued before it go with the rest of the queue.
    for (auto type = m_pending.begin(); type != m_pending.end(); ++type)
    {
        CMiniModelType& model = *m_models[type->first];
        for (auto id = type->second.begin(); id != type->second.end(); ++id)
            Publish(model, *id);
    }
    m_pending.clear();
    m_flushing = false;
}

void MiniModelTable::ClearAllRegistrations()
{
    for (const auto& model : m_models)
        model->ClearRegistrations();
}

std::unique_ptr<CMiniModelType> CreateMiniModel(uint32_t type)
{
    switch (type)
    {
    case kModelPlayerStatus:
        return std::make_unique<CMM_PlayerStatus>();
    case kModelMobileStatus:
        return std::make_unique<CMM_MobileStatus>();
    case kModelMobileName:
        return std::make_unique<CMM_MobileName>();
    case kModelCurrentTarget:
        return std::make_unique<CMM_CurrentTarget>();
    case kModelSkillList:
        return std::make_unique<CMM_SkillList>();
    case kModelSkillDynamicData:
        return std::make_unique<CMM_SkillDynamicData>();
    case kModelCharacterCreation:
        return std::make_unique<CMM_CharacterCreation>();
    case kModelChat:
        return std::make_unique<CMM_Chat>();
    case kModelContainer:
        return std::make_unique<CMM_Container>();
    case kModelAllSkillsSelf:
        return std::make_unique<CMM_All_Skills_Self>();
    case kModelAllSkillsOther:
        return std::make_unique<CMM_All_Skills_Other>();
    case kModelRadar:
        return std::make_unique<CMM_Radar>();
    case kModelPaperdoll:
        return std::make_unique<CMM_Paperdoll>();
    case kModelSpellbook:
        return std::make_unique<CMM_Spellbook>();
    case kModelItemProperties:
        return std::make_unique<CMM_ItemProperties>();
    case kModelObjectInfo:
        return std::make_unique<CMM_ObjectInfo>();
    case kModelBugReport:
        return std::make_unique<CMM_BugReport>();
    case kModelPlayerEquipmentSlot:
        return std::make_unique<CMM_PlayerEquipmentSlot>();
    case kModelBuffDebuff:
        return std::make_unique<CMM_BuffDebuff>();
    case kModelHouseInfoChange:
        return std::make_unique<CMM_HouseInfoChange>();
    case kModelPartyMember:
        return std::make_unique<CMM_PartyMember>();
    case kModelPets:
        return std::make_unique<CMM_Pets>();
    case kModelWaypointList:
        return std::make_unique<CMM_WaypointList>();
    case kModelWaypoint:
        return std::make_unique<CMM_Waypoint>();
    case kModelWaypointDisplay:
        return std::make_unique<CMM_WaypointDisplay>();
    case kModelHighlightEffect:
        return std::make_unique<CMM_HighlightEffect>();
    case kModelPlayerLocation:
        return std::make_unique<CMM_PlayerLocation>();
    case kModelHealthBarColor:
        return std::make_unique<CMM_HealthBarColor>();
    case kModelCustomHouseInfo:
        return std::make_unique<CMM_CustomHouseInfo>();
    case kModelCustomHouseEyedropper:
        return std::make_unique<CMM_CustomHouseEyedropper>();
    case kModelObjectTypeQuantity:
        return std::make_unique<CMM_ObjectTypeQuantity>();
    default:
        return nullptr;
    }
}

MiniModelTable* GetMiniModelTable()
{
    if (!g_table)
    {
        g_destroyWhenFlushed = false;
        g_table = std::make_unique<MiniModelTable>();
    }
    return g_table.get();
}

MiniModelTable* FindMiniModelTable()
{
    return g_table.get();
}

void DestroyMiniModelTable()
{
    if (!g_table)
        return;
    if (g_table->IsFlushing())
    {
        g_destroyWhenFlushed = true;
        return;
    }
    g_table->ClearAllRegistrations();
    g_table.reset();
    g_destroyWhenFlushed = false;
}

void UpdateMiniModel(MiniModelTable* table, uint32_t type, uint32_t id)
{
    if (table != nullptr)
        table->Update(type, id);
}

void QueueMiniModelUpdate(MiniModelTable* table, uint32_t type, uint32_t id)
{
    if (table != nullptr)
        table->Queue(type, id);
}

void FlushMiniModelUpdates(MiniModelTable* table)
{
    if (table == nullptr)
        return;
    table->Flush();
    if (g_destroyWhenFlushed && table == g_table.get() && !table->IsFlushing())
        DestroyMiniModelTable();
}

void Register(CMiniModelType& model, uint32_t id)
{
    model.Register(id);
}

bool WriteInstance(CMiniModelType& model, uint32_t id)
{
    return model.WriteInstance(id);
}

bool IsMobileStatusRegistered(const MiniModelTable* table, uint32_t id)
{
    const CMiniModelType* model = table != nullptr ? table->GetModel(kModelMobileStatus) : nullptr;
    return model != nullptr && model->IsRegistered(id);
}

bool InitMiniModelUpdateId()
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    if (host != nullptr && host->MakeVariablePath(0, path, kUpdateInstanceIdName))
        host->RegisterNumber(path, 0, 0.0);
    return true;
}

void CreateMiniModels()
{
    GetMiniModelTable();
    InitMiniModelUpdateId();
}

void DestroyMiniModels()
{
    DestroyMiniModelTable();
}

void RegisterMiniModelLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("RegisterWindowData", &WindowDataFunction<true>);
    host.RegisterFunction("UnregisterWindowData", &WindowDataFunction<false>);
}
} // namespace qm_minimodels
