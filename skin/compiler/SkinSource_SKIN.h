// The skin's text source: pictures drawn by code, picture fonts, TrueType
// files, forms with their controls, and the manifest of the IDs the program
// asks for. One line per definition; '#' starts a comment. The format is
// described in docs/skin.md.
#pragma once

#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvane_skin {

// What a number in a record or a list refers to, so that the source can be
// checked for IDs nobody defines.
enum class eRefKind { eNone, ePicture, eFont, eForm };

// One field of a control's own record (after the control base record).
struct RecordField {
    enum eKind { eU32, eS32, eU8, eBool, eString };
    eKind kind = eU32;
    int64_t value = 0;
    std::string text;
    eRefKind ref = eRefKind::eNone;
};

struct PictureDef {
    uint32_t id = 0;
    std::string kind; // panel, knob, button, led, meter, icons, arrow, plain
    int32_t width = 0;  // one frame
    int32_t height = 0;
    uint32_t frames = 1;
    std::map<std::string, std::string> options;
    std::vector<uint32_t> lists;
    std::string where; // file:line, for messages
};

struct FontDef {
    uint32_t id = 0;
    uint32_t pictureID = 0; // the picture font's picture, drawn by the compiler
    int32_t pixelSize = 10;
    uint32_t textColour = 0xFF000000;
    uint32_t backColour = 0xFFFFFFFF;
    std::vector<uint32_t> lists;
    std::string where;
};

struct TrueTypeDef {
    uint32_t id = 0;
    std::string file; // a name in the font folder
    std::string where;
};

struct ControlDef {
    uint32_t id = 0;
    std::string className;
    std::string altClassName;
    QZ::GP::Rect rect;
    uint32_t layer = 0;
    uint32_t anchor = 0;
    bool transparent = false;
    std::vector<RecordField> record;
    std::string where;
};

struct FormDef {
    uint32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool resizable = false;
    QZ::GP::Point minimum;
    uint32_t backgroundMode = 1; // colour fill
    uint32_t backgroundColour = 0xFFB0B0B0;
    uint32_t backgroundPicture = 0;
    // Grid layout: cell (c, r) is at origin + (c * cell.x, r * cell.y).
    QZ::GP::Point gridOrigin;
    QZ::GP::Point gridCell{1, 1};
    std::vector<ControlDef> controls;
    std::string where;
};

struct ManifestEntry {
    std::string kind; // form, picture, font, piclist, fontlist, ttf
    uint32_t id = 0;
    std::string askedBy;
    std::string where;
};

class SkinSource {
public:
    // Reads every *.skin file of the folder (in name order) and its manifest.
    bool loadFolder(const std::string& folder);
    // One source text; errors name the file and line.
    void parse(const std::string& text, const std::string& fileName);
    void parseManifest(const std::string& text, const std::string& fileName);
    // Every manifest ID defined, every referenced ID defined, no ID twice.
    // Adds to the errors; true when there are none.
    bool check();

    const std::vector<PictureDef>& getPictures() const { return m_pictures; }
    const std::vector<FontDef>& getFonts() const { return m_fonts; }
    const std::vector<TrueTypeDef>& getTrueTypes() const { return m_trueTypes; }
    const std::vector<FormDef>& getForms() const { return m_forms; }
    const std::vector<ManifestEntry>& getManifest() const { return m_manifest; }
    // The IDs of each list, as the definitions name them.
    std::map<uint32_t, std::vector<uint32_t>> getPictureLists() const;
    std::map<uint32_t, std::vector<uint32_t>> getFontLists() const;
    const std::vector<std::string>& getErrors() const { return m_errors; }

private:
    // Splits each line of the text and hands on the ones with words.
    void forEachLine(const std::string& text, const std::string& fileName,
                     const std::function<void(const std::vector<std::string>&, const std::string&)>& take);
    void parseLine(const std::vector<std::string>& tokens, const std::string& where);
    void parsePicture(const std::vector<std::string>& tokens, const std::string& where);
    void parseFont(const std::vector<std::string>& tokens, const std::string& where);
    void parseControl(const std::vector<std::string>& tokens, const std::string& where);
    bool parseRecord(const std::vector<std::string>& tokens, size_t from, std::vector<RecordField>& out,
                     const std::string& where);
    // The record item `popup "ENTRIES"`: a whole popup menu record (as the
    // toolkit's popup menu writes it) with the comma-separated entries, "-"
    // a separator, each other entry numbered from 0 as its user data.
    static void appendPopupRecord(const std::string& entries, std::vector<RecordField>& out);
    void error(const std::string& where, const std::string& what);
    bool isDefined(eRefKind kind, uint32_t id) const;
    bool isManifestDefined(const std::string& kind, uint32_t id) const;

    std::vector<PictureDef> m_pictures;
    std::vector<FontDef> m_fonts;
    std::vector<TrueTypeDef> m_trueTypes;
    std::vector<FormDef> m_forms;
    std::vector<ManifestEntry> m_manifest;
    std::vector<std::string> m_errors;
};

// Splits a line into words; "..." is one word (without the quotes, \" and
// \\ escaped), and so is key="..." (the key, '=' and the text). A '#'
// outside quotes ends the line.
std::vector<std::string> splitSkinLine(const std::string& line, bool& ok);
// Decimal, or hexadecimal with 0x; false for anything else.
bool parseSkinNumber(const std::string& text, int64_t& out);

} // namespace korvane_skin
