// Base behaviour of streamable, clonable engine objects.
#include "engine/core/NiObject.h"

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"

#include <cstring>

const NiRTTI NiObject::ms_RTTI("NiObject", nullptr);

namespace
{
// Plain values: set once by the engine's start-up, read by every new cloning process.
uint32_t s_defaultCopyType = NiCloningProcess::COPY_NONE;

void AddLine(NiViewerStringsArray* strings, const char* text)
{
    char* line = NiStrdup(text);
    if (line != nullptr && strings->Add(line) == NiViewerStringsArray::kInvalidIndex)
    {
        NiFree(line);
    }
}
} // namespace

NiObject* NiObject::CreateClone(NiCloningProcess&)
{
    return this;
}

void NiObject::LoadBinary(NiStream& stream)
{
    if (stream.GetFileVersion() > kLastVersionWithGroupIndex)
    {
        return;
    }
    uint32_t groupIndex = 0;
    stream.Read(groupIndex);
    if (groupIndex >= stream.GetGroupCount())
    {
        stream.MarkCorrupt();
        return;
    }
    SetGroup(stream.GetGroupFromID(groupIndex));
}

void NiObject::LinkObject(NiStream&) {}

bool NiObject::RegisterStreamables(NiStream& stream)
{
    return stream.RegisterSaveObject(this);
}

void NiObject::SaveBinary(NiStream&) {}

bool NiObject::IsEqual(NiObject* object)
{
    if (object == nullptr)
    {
        return false;
    }
    return std::strcmp(GetRTTI()->GetName(), object->GetRTTI()->GetName()) == 0;
}

void NiObject::GetViewerStrings(NiViewerStringsArray* strings)
{
    if (strings == nullptr)
    {
        return;
    }
    char line[256];
    NiSprintf(line, sizeof(line), kNiTruncate, "--- %s ---", "NiObject");
    AddLine(strings, line);
    NiSprintf(line, sizeof(line), kNiTruncate, "%s = %p", "this", static_cast<void*>(this));
    AddLine(strings, line);
    NiSprintf(line, sizeof(line), kNiTruncate, "%s = %u", "m_uiRefCount", GetRefCount());
    AddLine(strings, line);
}

void NiObject::AddViewerStrings(NiViewerStringsArray*) {}

void NiObject::ProcessClone(NiCloningProcess& cloning)
{
    cloning.GetProcessMap().SetAt(this, true);
}

void NiObject::PostLinkObject(NiStream&) {}

bool NiObject::StreamCanSkip()
{
    return false;
}

const NiRTTI* NiObject::GetStreamableRTTI() const
{
    return GetRTTI();
}

uint32_t NiObject::GetBlockAllocationSize() const
{
    return 0;
}

NiObjectGroup* NiObject::GetGroup() const
{
    return nullptr;
}

void NiObject::SetGroup(NiObjectGroup*) {}

NiObject* NiObject::Clone()
{
    NiCloningProcess cloning;
    NiObject* clone = cloning.CloneObject(this);
    ProcessClone(cloning);
    return clone;
}

NiObject* NiObject::Clone(NiCloningProcess& cloning)
{
    return cloning.CloneObject(this);
}

NiPointer<NiObject> NiObject::CreateDeepCopy()
{
    return NiStream::CreateDeepCopy(this);
}

uint32_t NiObject::GetDefaultCopyType()
{
    return s_defaultCopyType;
}

void NiObject::SetDefaultCopyType(uint32_t copyType)
{
    s_defaultCopyType = copyType;
}

char NiObject::GetDefaultAppendCharacter()
{
    return '$';
}
