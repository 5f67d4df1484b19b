// Turns the skin source into the records of the resource container: every
// picture drawn and stored as run-length TGA ("XTGA"), the picture lists
// ("PM  ") and font lists ("FM  ") written by the managers, font records
// ("FNT ") by the font class, TrueType files ("TTFd") as they are, and forms
// ("FRM ") read back through the toolkit's class registry and written by
// each class's own writer. Controls of classes nobody registered are left
// out and listed.
#pragma once

#include "skin/compiler/SkinSource_SKIN.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace korvane_skin {

class SkinCompiler {
public:
    using RecordKey = std::pair<uint32_t, uint32_t>; // four-character type, ID
    using Records = std::map<RecordKey, std::vector<uint8_t>>;

    // The TrueType files named by the source are read from fontFolder.
    SkinCompiler(const SkinSource& source, std::string fontFolder);

    // Makes every record; false with the reasons in getErrors(). Needs the
    // control classes registered (registerStandardControls).
    bool build();
    // Writes the records, in type and ID order, as a new container that
    // replaces the file only when it was written whole.
    bool writeContainer(const std::string& path);

    const Records& getRecords() const { return m_records; }
    const std::vector<std::string>& getErrors() const { return m_errors; }
    // "form F control C: class X is not registered" for each control left out.
    const std::vector<std::string>& getLeftOut() const { return m_leftOut; }

    static uint32_t typeCode(const char* type);

private:
    void buildTrueTypes();
    void buildPictures();
    void buildFonts();
    void buildLists();
    void buildForms();
    // The control's record (base record and its own fields) when a
    // registered class reads all of it; empty otherwise.
    std::vector<uint8_t> buildControl(const FormDef& form, const ControlDef& control);
    void add(const char* type, uint32_t id, std::vector<uint8_t> bytes);

    const SkinSource& m_source;
    std::string m_fontFolder;
    std::vector<uint8_t> m_fontData; // the first TrueType file: picture fonts are drawn from it
    std::map<uint32_t, bool> m_pictureAlpha; // whether each drawn picture has transparent pixels
    Records m_records;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_leftOut;
};

// One field of a control's record, as the compiler writes it.
void writeSkinField(QZ::GP::Stream& out, const RecordField& field);

} // namespace korvane_skin
