// The character's script tables: the window positions, container view modes, custom skills and
// saved variables the UI keeps under SystemData.Settings.Interface as parallel tables, and the
// elements of the character file that hold them, each read and written whole.
#pragma once

#include <string>
#include <vector>

class TiXmlElement;

// The script tables the character file fills and is written from.
struct CharacterScriptTables
{
    std::vector<std::string> windowNames;
    std::vector<double> windowPosX;
    std::vector<double> windowPosY;
    std::vector<double> windowWidth;
    std::vector<double> windowHeight;
    std::vector<double> containerIds;
    std::vector<std::string> containerViewModes;
    std::vector<double> customSkills;
    std::vector<std::string> stringNames;
    std::vector<std::string> stringValues;
    std::vector<std::string> wstringNames;
    std::vector<std::u16string> wstringValues;
    std::vector<std::string> boolNames;
    std::vector<bool> boolValues;
    std::vector<std::string> numberNames;
    std::vector<double> numberValues;
    std::vector<std::string> colorNames;
    std::vector<double> colorRed;
    std::vector<double> colorGreen;
    std::vector<double> colorBlue;
    std::vector<double> colorAlpha;
};

// The script tables as they stand, and writing them: the window positions, container view modes
// and custom skills; the thirteen tables of the saved variables.
CharacterScriptTables ReadCharacterScriptTables();
void WriteInterfaceScriptTables(const CharacterScriptTables& tables);
void WriteUiVariableScriptTables(const CharacterScriptTables& tables);
// The character's script tables, created empty.
void CreateCharacterScriptTables();
// The custom skills alone, emptied.
void ClearCustomSkillsScriptTable();

// Their elements in the character file: "WindowSettings", the "Container" children of
// "Containers", "CustomSkills" and "UIVariables". The readers add to the tables.
void ReadWindowPositions(const TiXmlElement& element, CharacterScriptTables& tables);
void WriteWindowPositions(TiXmlElement& element, const CharacterScriptTables& tables);
void ReadContainerViewModes(const TiXmlElement& element, CharacterScriptTables& tables);
void WriteContainerViewModes(TiXmlElement& element, const CharacterScriptTables& tables);
void ReadCustomSkills(const TiXmlElement& element, CharacterScriptTables& tables);
void WriteCustomSkills(TiXmlElement& element, const CharacterScriptTables& tables);
void ReadUiVariables(const TiXmlElement& element, CharacterScriptTables& tables);
void WriteUiVariables(TiXmlElement& element, const CharacterScriptTables& tables);
