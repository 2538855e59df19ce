// The HLSL program writer of program graphs: evaluation order, value naming, the five text
// sections (header and constants, functions, input structure, output structure, main function)
// and the hand-over of the text to the graph's program cache.
#include "engine/core/NiGPUProgram.h"
#include "engine/core/NiGPUProgramCache.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "engine/materials/NiTObjectSet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* kSeparator =
    "//---------------------------------------------------------------------------\n";
constexpr int32_t kSectionRoom = 1024;
// Arguments of a call continue on a new line when they would pass this column.
constexpr uint32_t kWrapColumn = 79;

using NodeSet = NiTObjectSet<NiMaterialNodePtr>;
using ResourceSet = NiTObjectSet<NiMaterialResourcePtr>;
using CodeBlockSet = NiTObjectSet<NiFragmentCodeBlockPtr>;

bool IsEmpty(const NiFixedString& text)
{
    return !text.Exists() || text.GetLength() == 0;
}

NiString Join(const char* a, const char* b)
{
    NiString text(a);
    text += b;
    return text;
}

// Fragment names become function names; one that starts with a digit is no HLSL identifier and
// gets a leading underscore, in its definition and in its calls alike.
NiString FunctionName(const NiMaterialNode* node)
{
    const char* name = node->GetName();
    if (name != nullptr && std::isdigit(static_cast<unsigned char>(name[0])))
    {
        return Join("_", name);
    }
    return NiString(name != nullptr ? name : "");
}

void AppendDeclaration(NiString& text, const NiMaterialResource* resource)
{
    text += static_cast<const char*>(resource->GetType());
    text += " ";
    text += static_cast<const char*>(resource->GetVariable());
    if (resource->GetCount() != 1)
    {
        char count[32];
        std::snprintf(count, sizeof(count), "[%d]", static_cast<int>(resource->GetCount()));
        text += count;
    }
}

void AppendSectionTitle(NiString& text, const char* title)
{
    text += kSeparator;
    text += title;
    text += kSeparator;
    text += "\n";
}

class ProgramWriter
{
public:
    ProgramWriter(NiMaterialProgramGraph& graph, NiGPUProgramCache& cache)
        : m_kGraph(graph), m_kCache(cache), m_kHeader(kSectionRoom), m_kFunctions(kSectionRoom),
          m_kInputStruct(kSectionRoom), m_kOutputStruct(kSectionRoom), m_kMain(kSectionRoom)
    {
        const NiTObjectArray<NiFixedString>& profiles = cache.GetAcceptedProfiles();
        for (uint32_t i = 0; i < profiles.GetSize(); ++i)
        {
            m_kTargets.push_back(profiles.GetAt(i));
        }
    }

    bool Write(NiMaterialResourceArray& uniforms, NiString& text);

private:
    bool OrderNodes();
    bool NameValues(NiMaterialResourceArray& uniforms);
    void WriteFunction(const NiMaterialFragmentNode* node, const NiFragmentCodeBlock* block);
    void WriteHeader(const NiMaterialResourceArray& uniforms);
    void WriteStruct(NiString& text, const char* title, const char* structName, const ResourceSet& members);
    void WriteMain();
    void WriteCall(const NiMaterialNode* node, uint32_t callNumber);
    void WriteAssignments(const NiMaterialNode* consumer);
    NiString InputExpression(const NiMaterialResource* input) const;
    const char* NarrowingSwizzle(const NiMaterialResource* input) const;
    NiString OutputExpression(const NiMaterialResource* output) const;

    NiMaterialProgramGraph& m_kGraph;
    NiGPUProgramCache& m_kCache;
    std::vector<const char*> m_kTargets;
    NodeSet m_kOrdered;
    ResourceSet m_kInputMembers;
    ResourceSet m_kOutputMembers;
    CodeBlockSet m_kWrittenBlocks;
    NiString m_kHeader;
    NiString m_kFunctions;
    NiString m_kInputStruct;
    NiString m_kOutputStruct;
    NiString m_kMain;
};

bool ProgramWriter::OrderNodes()
{
    NodeSet pending;
    for (uint32_t i = 0; i < m_kGraph.GetNodeCount(); ++i)
    {
        pending.Add(m_kGraph.GetNodeAt(i));
    }
    while (pending.GetSize() != 0)
    {
        bool placed = false;
        uint32_t i = 0;
        while (i < pending.GetSize())
        {
            NiMaterialNode* node = pending.GetAt(i);
            bool ready = true;
            for (uint32_t in = 0; in < node->GetInputCount() && ready; ++in)
            {
                // Only the first link into an input counts.
                const NiMaterialResourceLink* link = m_kGraph.FindLinkToResource(node->GetInputAt(in), 0);
                if (link != nullptr &&
                    m_kOrdered.Find(NiMaterialNodePtr(link->GetSourceNode())) == NodeSet::kNotFound)
                {
                    ready = false;
                }
            }
            if (ready)
            {
                m_kOrdered.Add(pending.GetAt(i));
                pending.OrderedRemoveAt(i);
                placed = true;
            }
            else
            {
                ++i;
            }
        }
        // A cycle, or a link from a node outside the graph: no further pass would place anything.
        if (!placed)
        {
            return false;
        }
    }
    return true;
}

bool ProgramWriter::NameValues(NiMaterialResourceArray& uniforms)
{
    const char* language = m_kCache.GetShaderLanguage();
    const char* platform = m_kGraph.GetPlatform();
    for (uint32_t n = 0; n < m_kOrdered.GetSize(); ++n)
    {
        NiMaterialNode* node = m_kOrdered.GetAt(n);
        if (node->IsKindOf(&NiMaterialResourceConsumerNode::ms_RTTI))
        {
            for (uint32_t i = 0; i < node->GetInputCount(); ++i)
            {
                NiMaterialResource* input = node->GetInputAt(i);
                m_kOutputMembers.Add(input);
                const NiFixedString expression(Join("Out.", input->GetVariable()));
                m_kGraph.SetLinkVariablesInto(input, expression);
                m_kGraph.SetLinkVariablesFrom(input, expression, false);
            }
        }
        else if (node->IsKindOf(&NiMaterialResourceProducerNode::ms_RTTI))
        {
            const NiFixedString& kind = static_cast<NiMaterialResourceProducerNode*>(node)->GetKind();
            const bool uniform = kind.Equals("Uniform");
            const bool literal = kind.Equals("Static");
            for (uint32_t i = 0; i < node->GetOutputCount(); ++i)
            {
                NiMaterialResource* output = node->GetOutputAt(i);
                NiFixedString expression = output->GetVariable();
                if (uniform)
                {
                    uniforms.Add(NiMaterialResourcePtr(output));
                }
                else if (!literal)
                {
                    m_kInputMembers.Add(output);
                    expression = NiFixedString(Join("In.", output->GetVariable()));
                }
                m_kGraph.SetLinkVariablesFrom(output, expression, true);
            }
        }
        else if (node->IsKindOf(&NiMaterialFragmentNode::ms_RTTI))
        {
            const auto* fragment = static_cast<const NiMaterialFragmentNode*>(node);
            NiFragmentCodeBlock* block = fragment->FindCodeBlock(language, platform, m_kTargets.data(),
                                                                 static_cast<uint32_t>(m_kTargets.size()));
            // Without a body the call could not compile; the program fails as a whole.
            if (block == nullptr)
            {
                return false;
            }
            if (m_kWrittenBlocks.Find(block) == CodeBlockSet::kNotFound)
            {
                WriteFunction(fragment, block);
                m_kWrittenBlocks.Add(block);
            }
        }
    }
    return true;
}

void ProgramWriter::WriteFunction(const NiMaterialFragmentNode* node, const NiFragmentCodeBlock* block)
{
    NiString& text = m_kFunctions;
    text += "/*\n";
    text += node->GetDescription().c_str();
    text += "\n*/\n";
    text += "\nvoid ";
    text += FunctionName(node);
    text += "(";
    bool first = true;
    for (uint32_t i = 0; i < node->GetInputCount(); ++i)
    {
        if (!first)
        {
            text += ",\n    ";
        }
        AppendDeclaration(text, node->GetInputAt(i));
        first = false;
    }
    for (uint32_t i = 0; i < node->GetOutputCount(); ++i)
    {
        if (!first)
        {
            text += ",\n    ";
        }
        text += "out ";
        AppendDeclaration(text, node->GetOutputAt(i));
        first = false;
    }
    text += ")\n{\n";
    text += block->GetText().c_str();
    text += "\n}\n";
    text += kSeparator;
}

void ProgramWriter::WriteHeader(const NiMaterialResourceArray& uniforms)
{
    NiString& text = m_kHeader;
    text += "/*\nShader description:\n";
    text += m_kGraph.GetDescription().c_str();
    text += "\n*/\n\n";
    AppendSectionTitle(text, "// Constant variables:\n");
    for (uint32_t i = 0; i < uniforms.GetSize(); ++i)
    {
        AppendDeclaration(text, uniforms.GetAt(i));
        text += ";\n";
    }
}

void ProgramWriter::WriteStruct(NiString& text, const char* title, const char* structName,
                                const ResourceSet& members)
{
    AppendSectionTitle(text, title);
    text += "struct ";
    text += structName;
    text += "\n{\n";

    // Stable by semantic order: members of one order keep their set order.
    std::vector<NiMaterialResource*> sorted;
    for (uint32_t i = 0; i < members.GetSize(); ++i)
    {
        sorted.push_back(members.GetAt(i));
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const NiMaterialResource* a, const NiMaterialResource* b) {
                         return m_kCache.GetSemanticIndex(a->GetSemantic()) <
                                m_kCache.GetSemanticIndex(b->GetSemantic());
                     });

    const char* previous = nullptr;
    uint32_t counter = 0;
    for (const NiMaterialResource* member : sorted)
    {
        const char* semantic = m_kCache.GetSemanticName(member->GetSemantic());
        counter = previous != nullptr && std::strcmp(previous, semantic) == 0 ? counter + 1 : 0;
        previous = semantic;
        char line[64];
        std::snprintf(line, sizeof(line), "%s%u;\n", semantic, counter);
        text += "    ";
        text += static_cast<const char*>(member->GetType());
        text += " ";
        text += static_cast<const char*>(member->GetVariable());
        text += " : ";
        text += line;
    }
    text += "\n};\n\n";
}

NiString ProgramWriter::OutputExpression(const NiMaterialResource* output) const
{
    for (uint32_t k = 0;; ++k)
    {
        const NiMaterialResourceLink* link = m_kGraph.FindLinkFromResource(output, k);
        if (link == nullptr)
        {
            return NiString("");
        }
        if (!IsEmpty(link->GetVariableName()))
        {
            return NiString(link->GetVariableName());
        }
    }
}

// A wider vector feeding a narrower input keeps its first components: written out, since not
// every HLSL compiler truncates a function argument by itself.
const char* ProgramWriter::NarrowingSwizzle(const NiMaterialResource* input) const
{
    const NiMaterialResourceLink* link = m_kGraph.FindLinkToResource(input, 0);
    if (link == nullptr || link->GetSourceResource() == nullptr)
    {
        return "";
    }
    const auto width = [](const NiFixedString& type) -> uint32_t
    {
        const char* text = type;
        if (text == nullptr)
        {
            return 0;
        }
        if (std::strcmp(text, "float") == 0)
        {
            return 1;
        }
        if (std::strncmp(text, "float", 5) == 0 && text[5] >= '2' && text[5] <= '4' && text[6] == '\0')
        {
            return static_cast<uint32_t>(text[5] - '0');
        }
        return 0;
    };
    const uint32_t from = width(link->GetSourceResource()->GetType());
    const uint32_t to = width(input->GetType());
    if (from == 0 || to == 0 || to >= from)
    {
        return "";
    }
    static const char* const swizzles[4] = {"", ".x", ".xy", ".xyz"};
    return swizzles[to];
}

NiString ProgramWriter::InputExpression(const NiMaterialResource* input) const
{
    const NiMaterialResourceLink* link = m_kGraph.FindLinkToResource(input, 0);
    if (link == nullptr)
    {
        return NiString("");
    }
    if (!IsEmpty(link->GetVariableName()))
    {
        return NiString(link->GetVariableName());
    }
    const NiMaterialResource* source = link->GetSourceResource();
    if (!IsEmpty(source->GetDefaultValue()))
    {
        // A literal is written in place: "float" and "(0.05)" give float(0.05).
        return Join(source->GetType(), source->GetDefaultValue());
    }
    return OutputExpression(source);
}

void ProgramWriter::WriteCall(const NiMaterialNode* node, uint32_t callNumber)
{
    NiString temporaries;
    NiString line("    ");
    line += FunctionName(node);
    line += "(";
    uint32_t column = line.Length();
    const uint32_t argumentCount = node->GetInputCount() + node->GetOutputCount();
    for (uint32_t a = 0; a < argumentCount; ++a)
    {
        if (a != 0)
        {
            line += ", ";
            column += 2;
        }
        NiString expression;
        if (a < node->GetInputCount())
        {
            const NiMaterialResource* input = node->GetInputAt(a);
            expression = InputExpression(input);
            if (expression.IsEmpty() && !IsEmpty(input->GetDefaultValue()))
            {
                expression = Join(input->GetType(), input->GetDefaultValue());
            }
            else if (!expression.IsEmpty())
            {
                expression += NarrowingSwizzle(input);
            }
        }
        else
        {
            const NiMaterialResource* output = node->GetOutputAt(a - node->GetInputCount());
            expression = OutputExpression(output);
            if (expression.IsEmpty())
            {
                char name[300];
                std::snprintf(name, sizeof(name), "%s_CallOut%u",
                              static_cast<const char*>(output->GetVariable()), callNumber);
                temporaries += "    ";
                temporaries += static_cast<const char*>(output->GetType());
                temporaries += " ";
                temporaries += name;
                temporaries += ";\n";
                m_kGraph.SetLinkVariablesFrom(output, NiFixedString(name), true);
                expression = name;
            }
        }
        const uint32_t length = expression.Length();
        if (column + length > kWrapColumn)
        {
            line += "\n        ";
            column = length + 8;
        }
        else
        {
            column += length;
        }
        line += expression;
    }
    line += ");";

    char comment[48];
    std::snprintf(comment, sizeof(comment), "\t// Function call #%u\n", callNumber);
    m_kMain += comment;
    m_kMain += temporaries;
    m_kMain += line;
    m_kMain += "\n";
}

void ProgramWriter::WriteAssignments(const NiMaterialNode* consumer)
{
    for (uint32_t i = 0; i < consumer->GetInputCount(); ++i)
    {
        const NiMaterialResource* input = consumer->GetInputAt(i);
        for (uint32_t k = 0;; ++k)
        {
            const NiMaterialResourceLink* link = m_kGraph.FindLinkToResource(input, k);
            if (link == nullptr)
            {
                break;
            }
            const NiMaterialNode* sourceNode = link->GetSourceNode();
            if (sourceNode == nullptr || !sourceNode->IsKindOf(&NiMaterialResourceProducerNode::ms_RTTI))
            {
                continue;
            }
            const NiFixedString& kind =
                static_cast<const NiMaterialResourceProducerNode*>(sourceNode)->GetKind();
            const NiMaterialResource* source = link->GetSourceResource();
            m_kMain += "    Out.";
            m_kMain += static_cast<const char*>(input->GetVariable());
            m_kMain += " = ";
            if (kind.Equals("Static"))
            {
                m_kMain += static_cast<const char*>(source->GetType());
                m_kMain += static_cast<const char*>(source->GetDefaultValue());
            }
            else if (kind.Equals("Uniform"))
            {
                m_kMain += static_cast<const char*>(source->GetVariable());
            }
            else
            {
                m_kMain += "In.";
                m_kMain += static_cast<const char*>(source->GetVariable());
            }
            m_kMain += ";\n";
        }
    }
}

void ProgramWriter::WriteMain()
{
    AppendSectionTitle(m_kMain, "// Main():\n");
    m_kMain += "Output Main(Input In)\n{\n    Output Out;\n";
    uint32_t callNumber = 0;
    for (uint32_t n = 0; n < m_kOrdered.GetSize(); ++n)
    {
        const NiMaterialNode* node = m_kOrdered.GetAt(n);
        if (node->IsKindOf(&NiMaterialFragmentNode::ms_RTTI))
        {
            WriteCall(node, callNumber++);
            m_kMain += "\n";
        }
        else if (node->IsKindOf(&NiMaterialResourceConsumerNode::ms_RTTI))
        {
            WriteAssignments(node);
        }
    }
    m_kMain += "    return Out;\n";
    m_kMain += "}\n\n";
}

bool ProgramWriter::Write(NiMaterialResourceArray& uniforms, NiString& text)
{
    AppendSectionTitle(m_kFunctions, "// Functions:\n");
    if (!OrderNodes() || !NameValues(uniforms))
    {
        return false;
    }
    WriteHeader(uniforms);
    WriteStruct(m_kInputStruct, "// Input:\n", "Input", m_kInputMembers);
    WriteStruct(m_kOutputStruct, "// Output:\n", "Output", m_kOutputMembers);
    WriteMain();

    text =
        NiString(static_cast<int32_t>(m_kHeader.Length() + m_kFunctions.Length() + m_kInputStruct.Length() +
                                      m_kOutputStruct.Length() + m_kMain.Length()));
    text += m_kHeader;
    text += m_kFunctions;
    text += m_kInputStruct;
    text += m_kOutputStruct;
    text += m_kMain;
    return true;
}
} // namespace

void NiMaterialProgramGraph::SetLinkVariablesInto(const NiMaterialResource* resource,
                                                  const NiFixedString& text)
{
    for (uint32_t i = 0; i < m_kLinks.GetSize(); ++i)
    {
        NiMaterialResourceLink* link = m_kLinks.GetAt(i);
        if (link != nullptr && link->GetTargetResource() == resource)
        {
            link->SetVariableName(text);
        }
    }
}

void NiMaterialProgramGraph::SetLinkVariablesFrom(const NiMaterialResource* resource,
                                                  const NiFixedString& text, bool overwrite)
{
    for (uint32_t i = 0; i < m_kLinks.GetSize(); ++i)
    {
        NiMaterialResourceLink* link = m_kLinks.GetAt(i);
        if (link != nullptr && link->GetSourceResource() == resource &&
            (overwrite || IsEmpty(link->GetVariableName())))
        {
            link->SetVariableName(text);
        }
    }
}

NiGPUProgram* NiMaterialProgramGraph::WriteProgram(const char* programName, uint32_t,
                                                   NiMaterialResourceArray& uniforms)
{
    if (m_kLinks.GetSize() == 0)
    {
        return nullptr;
    }
    uniforms.RemoveAll();
    if (m_spProgramCache == nullptr)
    {
        return nullptr;
    }
    // Names left by an earlier write would hide the temporaries of this one: every name is
    // derived anew, so writing a graph twice gives the same text.
    for (uint32_t i = 0; i < m_kLinks.GetSize(); ++i)
    {
        if (NiMaterialResourceLink* link = m_kLinks.GetAt(i); link != nullptr)
        {
            link->SetVariableName(NiFixedString());
        }
    }
    NiString text;
    {
        ProgramWriter writer(*this, *m_spProgramCache);
        if (!writer.Write(uniforms, text))
        {
            return nullptr;
        }
    }
    return m_spProgramCache->GenerateProgram(NiFixedString(programName), text.c_str(), uniforms);
}
