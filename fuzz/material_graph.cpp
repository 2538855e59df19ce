// Fuzzes program-graph building driven by bytes: nodes, resources, copies, the four connect
// operations and Clear in any order, with any types; afterwards every object made is released.
#include "engine/core/NiInit.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiMaterialProgramGraph.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiInit(nullptr);
        return true;
    }();
    (void)started;

    static const char* const kTypes[] = {"float",    "float2", "float3", "float4",
                                         "float4x4", "int",    "bool",   ""};
    static const char* const kVariables[] = {"A", "B", "Out", "In", ""};
    const int32_t before = NiRefObject::GetTotalObjectCount();
    {
        NiMaterialProgramGraphPtr graph = new NiMaterialProgramGraph(nullptr);
        NiFragmentNodeLibraryPtr library = new NiFragmentNodeLibrary;
        std::vector<NiMaterialNodePtr> nodes;
        size_t at = 0;
        const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        const auto pickNode = [&]() -> NiMaterialNode*
        { return nodes.empty() ? nullptr : static_cast<NiMaterialNode*>(nodes[next() % nodes.size()]); };
        const auto pickResource = [&](bool input) -> NiMaterialResource*
        {
            NiMaterialNode* node = pickNode();
            if (node == nullptr)
            {
                return nullptr;
            }
            const uint8_t index = next();
            return input ? node->GetInputAt(index) : node->GetOutputAt(index % 4);
        };
        while (at < size && nodes.size() < 256)
        {
            const uint8_t op = next() % 9;
            const char* type = kTypes[next() % std::size(kTypes)];
            const char* variable = kVariables[next() % std::size(kVariables)];
            switch (op)
            {
            case 0:
            {
                NiMaterialNodePtr node = new NiMaterialFragmentNode;
                node->SetName(variable);
                nodes.push_back(node);
                if (next() & 1)
                {
                    graph->AddNode(node);
                }
                break;
            }
            case 1:
                if (NiMaterialNode* node = pickNode())
                {
                    node->AddInputResource(type, "", "", variable);
                }
                break;
            case 2:
                if (NiMaterialNode* node = pickNode())
                {
                    node->AddOutputResource(type, "", "", variable);
                }
                break;
            case 3:
                graph->Connect(pickResource(true), pickResource(false));
                break;
            case 4:
                graph->ConnectByNames(pickNode(), variable, pickNode(),
                                      kVariables[next() % std::size(kVariables)]);
                break;
            case 5:
                graph->ConnectOutputByName(pickNode(), variable, pickResource(true));
                break;
            case 6:
                graph->ConnectToInputByName(pickNode(), variable, pickResource(false));
                break;
            case 7:
                if (NiMaterialNode* node = pickNode())
                {
                    library->AddNode(node);
                    if (NiMaterialNodePtr copy = library->GetFragmentNode(node->GetName()))
                    {
                        nodes.push_back(copy);
                    }
                }
                break;
            default:
                graph->Clear();
                break;
            }
        }
        for (uint32_t i = 0; i < graph->GetLinkCount(); ++i)
        {
            NiMaterialResourceLink* link = graph->GetLinkAt(i);
            if (link == nullptr || !graph->CanConvertType(link->GetSourceResource()->GetType(),
                                                          link->GetTargetResource()->GetType()))
            {
                __builtin_trap();
            }
        }
    }
    if (NiRefObject::GetTotalObjectCount() != before)
    {
        __builtin_trap();
    }
    return 0;
}
