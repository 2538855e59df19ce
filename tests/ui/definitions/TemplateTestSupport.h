// Shared helpers of the template reader tests: a UI log that records its lines and a fixture
// that reads XML texts into definitions with its own registry.
#pragma once

#include "core/text/XmlParse.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceDef.h"
#include "ui/definitions/TemplateReadContext.h"
#include "ui/definitions/TemplateReader.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/definitions/WindowDef.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class RecordingUiLog final : public CorvUi::IUiLogSink
{
public:
    void Write(int filterType, const std::string& text) override { lines.emplace_back(filterType, text); }

    std::vector<std::pair<int, std::string>> lines;
};

class TemplateReadTest : public ::testing::Test
{
protected:
    // The root element of the text, parsed through the XML gate.
    const TiXmlElement& Parse(const std::string& xml)
    {
        m_document = std::make_unique<TiXmlDocument>();
        EXPECT_EQ(ParseXmlText(xml, *m_document), XmlParseStatus::kOk) << xml;
        const TiXmlElement* root = m_document->RootElement();
        if (!root)
        {
            ADD_FAILURE() << "no root in " << xml;
            m_document->Parse("<Empty/>");
            root = m_document->RootElement();
        }
        return *root;
    }

    // A single window element read by the window-element dispatch.
    std::shared_ptr<CorvUi::WindowDef> ReadWindow(const std::string& xml)
    {
        return CorvUi::ReadWindowElement(Parse(xml), m_context);
    }

    std::shared_ptr<CorvUi::InterfaceDef> ReadFile(const std::string& xml)
    {
        return CorvUi::ReadInterfaceDef(Parse(xml), m_context);
    }

    CorvUi::DefinitionRegistry m_registry;
    RecordingUiLog m_log;
    CorvUi::TemplateReadContext m_context{&m_registry, &m_log};

private:
    std::unique_ptr<TiXmlDocument> m_document;
};
