/*
 * Reads a folder of text definitions and its manifest into lists of pictures, fonts, TrueType
 * files and forms with their controls, then checks that they fit together. loadFolder takes the
 * .skin files in sorted order; each line is split into words, and its first word chooses the
 * parser that fills the member lists. Background, grid and control lines act on the form added
 * last, so line order matters. m_errors gathers the faults of different lines, so one run can
 * report several. check() belongs after loading, because a reference may name something defined
 * further on.
 */
#include "skin/compiler/SkinSource_SKIN.h"

#include "skin/compiler/SkinPainter_SKIN.h"

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>

namespace korvane_skin {

namespace {

// Binary mode passes the bytes through unchanged, so a carriage return can stay at a line's end;
// splitSkinLine treats it as a blank. False means that the file could not be opened, while an
// empty file gives an empty text and true.
bool readWholeFile(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// key=value words after the fixed words of a line.
std::map<std::string, std::string> skinOptions(const std::vector<std::string>& tokens, size_t from)
{
    // An option written twice keeps its last value, and callers that walk the map get the options
    // in key order, not in the order of the line.
    std::map<std::string, std::string> options;
    for (size_t i = from; i < tokens.size(); ++i) {
        // Only the first '=' splits: a=b=c gives the key a with the value b=c. A word without '='
        // becomes a key with an empty value, which parseSkinNumber refuses.
        const size_t eq = tokens[i].find('=');
        if (eq == std::string::npos)
            options[tokens[i]] = "";
        else
            options[tokens[i].substr(0, eq)] = tokens[i].substr(eq + 1);
    }
    return options;
}

// Appends to out without clearing it, so a caller that reuses a vector must empty it first. "4,5"
// adds 4 and 5. An empty text or an empty part, as in "4,,5", gives false, and numbers read before
// the bad part stay in out.
bool parseNumberList(const std::string& text, std::vector<int64_t>& out)
{
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        int64_t value = 0;
        if (!parseSkinNumber(part, value))
            return false;
        out.push_back(value);
    }
    return !out.empty();
}

const char* refName(eRefKind kind)
{
    switch (kind) {
    case eRefKind::ePicture: return "picture";
    case eRefKind::eFont: return "font";
    case eRefKind::eForm: return "form";
    case eRefKind::eNone: break;
    }
    return "value";
}

} // namespace

// Splits a line at blanks. Quoted text may hold blanks and '#', loses its quotes and may be empty.
// An unclosed quote sets ok to false, but the words are still returned, so callers must look at ok
// before using them.
std::vector<std::string> splitSkinLine(const std::string& line, bool& ok)
{
    std::vector<std::string> words;
    ok = true;
    // The quoted text from line[i] (the opening quote) to its closing quote.
    const auto quoted = [&line, &ok](size_t& i) {
        std::string word;
        bool closed = false;
        // i is the caller's own position: it comes in on the opening quote and is left just past
        // the closing one, or at the line's end if there is none, so the outer loop can go on from
        // there.
        for (++i; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                ++i;
                break;
            } else {
                word += line[i];
            }
        }
        ok = ok && closed;
        return word;
    };
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only where a word would begin, so the '#' in a#b stays part of that word.
            break;
        } else if (c == '"') {
            words.push_back(quoted(i));
        } else {
            size_t end = line.find_first_of(" \t\r", i);
            const size_t equals = line.find("=\"", i);
            // The search may have hit a later word, so a hit counts only before this word's end;
            // with no blank after the word, end is npos, which is larger than any position. For
            // t="a b", end is 4 and equals is 1: the key is t=, i moves to the quote at 2, and the
            // word becomes t=a b.
            if (equals != std::string::npos && equals < end) {
                // key="a text with blanks"
                const std::string key = line.substr(i, equals + 1 - i);
                i = equals + 1;
                words.push_back(key + quoted(i));
                continue;
            }
            words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return words;
}

// Accepts signed decimal or 0x hex, and only if the number fills the whole text. "12px" stops
// after 2 of its 4 characters and is refused, yet out already holds 12, so out means nothing after
// false.
bool parseSkinNumber(const std::string& text, int64_t& out)
{
    if (text.empty())
        return false;
    size_t used = 0;
    try {
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        // Hex goes through the unsigned reader so that all 64 bits can be written; a value with
        // the top bit set comes out negative.
        out = hex ? int64_t(std::stoull(text.substr(2), &used, 16)) : std::stoll(text, &used, 10);
        // The reader counted from behind the 0x prefix, so those two characters are added back:
        // 0x1F gives 2 + 2 = 4, the length of the text.
        used += hex ? 2 : 0;
    } catch (...) {
        // The standard readers throw when there are no digits or the value does not fit; both
        // count as "not a number" here.
        return false;
    }
    return used == text.size();
}

// Having no result lets the void parsers write "return error(...)" to record a fault and leave in
// one statement.
void SkinSource::error(const std::string& where, const std::string& what) { m_errors.push_back(where + ": " + what); }

bool SkinSource::loadFolder(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code failure;
    // Given an error code, the iterator's constructor reports a missing folder through failure
    // instead of throwing, and the loop then runs zero times.
    for (const auto& item : std::filesystem::directory_iterator(folder, failure))
        if (item.path().extension() == ".skin")
            files.push_back(item.path());
    if (failure) {
        error(folder, "cannot list the folder: " + failure.message());
        return false;
    }
    // Directory order is not specified. Sorting fixes the order of the definitions, and with it
    // the order of the IDs in getPictureLists and getFontLists, from one run to the next.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string text;
        if (!readWholeFile(file, text))
            error(file.string(), "cannot read the file");
        else
            parse(text, file.filename().string());
    }
    std::string manifest;
    // The manifest has no .skin extension, so the loop above does not pick it up. It is required:
    // a folder without one fails to load.
    if (!readWholeFile(std::filesystem::path(folder) / "manifest", manifest))
        error(folder, "there is no manifest");
    else
        parseManifest(manifest, "manifest");
    // Looks at all errors held so far, so a fault recorded before this call makes the result false
    // too.
    return m_errors.empty();
}

// Calls take for each line that has words, with a place such as "main.skin:12" for messages,
// counting lines from 1. Blank and comment-only lines are skipped, so take can rely on tokens[0].
// A line with an unclosed quote is reported and dropped whole, since its words cannot be relied
// on.
void SkinSource::forEachLine(const std::string& text, const std::string& fileName,
                             const std::function<void(const std::vector<std::string>&, const std::string&)>& take)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = fileName + ":" + std::to_string(number);
        bool ok = true;
        const std::vector<std::string> tokens = splitSkinLine(line, ok);
        if (!ok)
            error(where, "a quoted text is not closed");
        else if (!tokens.empty())
            take(tokens, where);
    }
}

void SkinSource::parse(const std::string& text, const std::string& fileName)
{
    forEachLine(text, fileName, [this](const auto& tokens, const auto& where) { parseLine(tokens, where); });
}

void SkinSource::parseManifest(const std::string& text, const std::string& fileName)
{
    static const std::set<std::string> kKinds = {"form", "picture", "font", "piclist", "fontlist", "ttf"};
    forEachLine(text, fileName, [this](const std::vector<std::string>& tokens, const std::string& where) {
        int64_t id = 0;
        // The size test comes first and guards the access to tokens[1]; parseSkinNumber runs only
        // for a known kind.
        if (tokens.size() < 3 || !kKinds.count(tokens[0]) || !parseSkinNumber(tokens[1], id)) {
            error(where, "expected: form|picture|font|piclist|fontlist|ttf ID who asks for it");
            return;
        }
        ManifestEntry entry{tokens[0], uint32_t(id), {}, where};
        // The words after the ID are joined again with single blanks, so "form 100 the main
        // window" gives "the main window". check() puts this text into its message.
        for (size_t i = 2; i < tokens.size(); ++i)
            entry.askedBy += (i > 2 ? " " : "") + tokens[i];
        m_manifest.push_back(std::move(entry));
    });
}

// Handles one line by its first word. A line that fails a check is reported and leaves by return
// before its definition is stored, so the member lists hold only definitions that parsed fully.
void SkinSource::parseLine(const std::vector<std::string>& tokens, const std::string& where)
{
    const std::string& keyword = tokens[0];
    int64_t a = 0, b = 0, c = 0, d = 0;
    if (keyword == "picture") {
        parsePicture(tokens, where);
    } else if (keyword == "font") {
        parseFont(tokens, where);
    } else if (keyword == "ttf") {
        if (tokens.size() != 3 || !parseSkinNumber(tokens[1], a))
            return error(where, "expected: ttf ID FILE");
        m_trueTypes.push_back({uint32_t(a), tokens[2], where});
    } else if (keyword == "form") {
        if (tokens.size() < 4 || !parseSkinNumber(tokens[1], a) || !parseSkinNumber(tokens[2], b) ||
            !parseSkinNumber(tokens[3], c))
            return error(where, "expected: form ID WIDTH HEIGHT [resizable=MINW,MINH]");
        FormDef form;
        form.id = uint32_t(a);
        form.width = int32_t(b);
        form.height = int32_t(c);
        form.where = where;
        const auto options = skinOptions(tokens, 4);
        // A bare "resizable" has an empty value and is refused like any list that does not hold
        // exactly two numbers.
        if (auto found = options.find("resizable"); found != options.end()) {
            std::vector<int64_t> minimum;
            if (!parseNumberList(found->second, minimum) || minimum.size() != 2)
                return error(where, "resizable takes MINW,MINH");
            form.resizable = true;
            form.minimum = QZ::GP::Point(int32_t(minimum[0]), int32_t(minimum[1]));
        }
        m_forms.push_back(std::move(form));
    } else if (keyword == "background" || keyword == "grid") {
        if (m_forms.empty())
            return error(where, keyword + " outside a form");
        // The counts include the keyword itself and must match exactly, so surplus words are
        // refused too. The fourth number is read only for a grid.
        if (tokens.size() != (keyword == "grid" ? 5u : 4u) || !parseSkinNumber(tokens[1], a) ||
            !parseSkinNumber(tokens[2], b) || !parseSkinNumber(tokens[3], c) ||
            (keyword == "grid" && !parseSkinNumber(tokens[4], d)))
            return error(where, keyword == "grid" ? "expected: grid X Y CELLW CELLH"
                                                  : "expected: background MODE COLOUR PICTURE");
        FormDef& form = m_forms.back();
        if (keyword == "grid") {
            form.gridOrigin = QZ::GP::Point(int32_t(a), int32_t(b));
            form.gridCell = QZ::GP::Point(int32_t(c), int32_t(d));
        } else {
            form.backgroundMode = uint32_t(a);
            form.backgroundColour = uint32_t(b);
            form.backgroundPicture = uint32_t(c);
        }
    } else if (keyword == "control") {
        parseControl(tokens, where);
    } else {
        error(where, "unknown definition '" + keyword + "'");
    }
}

// Reads the fixed words, then frames and lists; the options are also kept whole in the definition,
// where the painter finds its own keys. Size and kind are tested here, so a stored picture has a
// positive width and height and a kind the painter knows.
void SkinSource::parsePicture(const std::vector<std::string>& tokens, const std::string& where)
{
    int64_t id = 0, width = 0, height = 0;
    if (tokens.size() < 5 || !parseSkinNumber(tokens[1], id) || !isSkinPictureKind(tokens[2]) ||
        !parseSkinNumber(tokens[3], width) || !parseSkinNumber(tokens[4], height) || width <= 0 || height <= 0)
        return error(where, "expected: picture ID KIND WIDTH HEIGHT [key=value] (KIND: panel, knob, button, led, meter, icons, arrow, "
                            "plain, logo, cabinets, mics, micpos)");
    PictureDef picture;
    picture.id = uint32_t(id);
    picture.kind = tokens[2];
    picture.width = int32_t(width);
    picture.height = int32_t(height);
    picture.options = skinOptions(tokens, 5);
    picture.where = where;
    std::vector<int64_t> numbers;
    if (auto found = picture.options.find("frames"); found != picture.options.end()) {
        if (!parseNumberList(found->second, numbers) || numbers.size() != 1 || numbers[0] < 1 || numbers[0] > 1024)
            return error(where, "frames takes a count from 1 to 1024");
        picture.frames = uint32_t(numbers[0]);
    }
    // parseNumberList appends, so without this the frame count would be taken for a list ID.
    numbers.clear();
    const auto lists = picture.options.find("lists");
    if (lists != picture.options.end() && !parseNumberList(lists->second, numbers))
        return error(where, "lists takes list IDs separated by commas");
    for (int64_t list : numbers)
        picture.lists.push_back(uint32_t(list));
    // Happens only when the lists key is absent, because a lists key without numbers was refused
    // above. Such a picture goes into list 1.
    if (picture.lists.empty())
        picture.lists.push_back(1);
    m_pictures.push_back(std::move(picture));
}

// A picture ID of 0 is refused because check() reads 0 as "no reference". As with pictures, a font
// that names no list goes into list 1.
void SkinSource::parseFont(const std::vector<std::string>& tokens, const std::string& where)
{
    int64_t id = 0, pictureID = 0;
    if (tokens.size() < 3 || !parseSkinNumber(tokens[1], id) || !parseSkinNumber(tokens[2], pictureID) || !pictureID)
        return error(where, "expected: font ID PICTURE size=N text=COLOUR back=COLOUR [lists=...]");
    FontDef font;
    font.id = uint32_t(id);
    font.pictureID = uint32_t(pictureID);
    font.where = where;
    std::vector<int64_t> numbers;
    for (const auto& [key, value] : skinOptions(tokens, 3)) {
        numbers.clear();
        if (!parseNumberList(value, numbers))
            return error(where, "font option " + key + " needs a number");
        // A size outside 4 to 64 fails this test, matches none of the other keys and so ends in
        // the last branch; that is why its message speaks of unknown or out-of-range options.
        if (key == "size" && numbers[0] >= 4 && numbers[0] <= 64)
            font.pixelSize = int32_t(numbers[0]);
        else if (key == "text")
            font.textColour = uint32_t(numbers[0]);
        else if (key == "back")
            font.backColour = uint32_t(numbers[0]);
        else if (key == "lists")
            for (int64_t list : numbers)
                font.lists.push_back(uint32_t(list));
        else
            return error(where, "unknown or out-of-range font option " + key);
    }
    if (font.lists.empty())
        font.lists.push_back(1);
    m_fonts.push_back(std::move(font));
}

// The words before a lone ":" give the ID, class, place and options; those after it give the
// record. The control is stored only at the very end, so a fault anywhere leaves the form as it
// was.
void SkinSource::parseControl(const std::vector<std::string>& tokens, const std::string& where)
{
    if (m_forms.empty())
        return error(where, "control outside a form");
    const FormDef& form = m_forms.back();
    // Only the first ":" splits, so a text ":" inside the record is kept. Without a colon, head is
    // the full word count and the record stays empty.
    const auto colon = std::find(tokens.begin(), tokens.end(), ":");
    const size_t head = size_t(colon - tokens.begin());
    int64_t id = 0;
    if (head < 5 || !parseSkinNumber(tokens[1], id))
        return error(where, "expected: control ID CLASS[|ALT] rect L T R B | cell C R [W H] [options] : record");
    ControlDef control;
    control.id = uint32_t(id);
    control.where = where;
    const size_t bar = tokens[2].find('|');
    // Without a bar the position is npos, and substr then takes the whole word as the class name.
    control.className = tokens[2].substr(0, bar);
    if (bar != std::string::npos)
        control.altClassName = tokens[2].substr(bar + 1);
    std::vector<int64_t> n;
    // Index 3 is the word rect or cell and is stepped over. Up to four numbers follow, and next
    // ends on the first word after them: "cell 2 1 layer=3" leaves n with 2 and 1 and next on
    // layer=3, where the options begin.
    size_t next = 3;
    for (; next < head && n.size() < 4; ++next) {
        int64_t value = 0;
        if (next == 3)
            continue;
        if (!parseSkinNumber(tokens[next], value))
            break;
        n.push_back(value);
    }
    if (tokens[3] == "rect" && n.size() == 4) {
        control.rect = QZ::GP::Rect(int32_t(n[0]), int32_t(n[1]), int32_t(n[2]), int32_t(n[3]));
    } else if (tokens[3] == "cell" && (n.size() == 2 || n.size() == 4)) {
        const int64_t spanX = n.size() == 4 ? n[2] : 1, spanY = n.size() == 4 ? n[3] : 1;
        // Cells become pixels right here, so the form's grid line must stand before the controls
        // that use it, and a later grid line does not move them. With "grid 10 20 30 40", "cell 2
        // 1" gives left 10 + 2 * 30 = 70 and top 20 + 1 * 40 = 60; with the default span of one
        // cell, right and bottom are both 100.
        const int32_t left = form.gridOrigin.x + int32_t(n[0]) * form.gridCell.x;
        const int32_t top = form.gridOrigin.y + int32_t(n[1]) * form.gridCell.y;
        control.rect = QZ::GP::Rect(left, top, left + int32_t(spanX) * form.gridCell.x, top + int32_t(spanY) * form.gridCell.y);
    } else {
        return error(where, "a control needs rect L T R B or cell C R [W H]");
    }
    // Only words before the colon are looked at, so a record text holding '=' is not mistaken for
    // an option. Each option needs a number of 0 or more; a bare "transparent" is refused.
    for (const auto& [key, value] : skinOptions(std::vector<std::string>(tokens.begin(), colon), next)) {
        int64_t number = 0;
        if (!parseSkinNumber(value, number) || number < 0)
            return error(where, "control option " + key + " needs a number");
        if (key == "layer")
            control.layer = uint32_t(number);
        else if (key == "anchor")
            control.anchor = uint32_t(number);
        else if (key == "transparent")
            control.transparent = number != 0;
        else
            return error(where, "unknown control option " + key);
    }
    // parseRecord has already reported its fault, so the control is just dropped. The + 1 steps
    // over the colon.
    if (colon != tokens.end() && !parseRecord(tokens, head + 1, control.record, where))
        return;
    m_forms.back().controls.push_back(std::move(control));
}

// Expands the record's words into a flat list of fields in writing order. Each word is looked up
// in a table of shapes, whose fixed fields are copied and whose open slots take the following
// words. On false, out may hold part of a record, so the caller must discard it.
bool SkinSource::parseRecord(const std::vector<std::string>& tokens, size_t from, std::vector<RecordField>& out,
                             const std::string& where)
{
    // Each word names a field kind (or an item made of several fields) and
    // is followed by its values.
    struct Shape {
        const char* word;
        std::vector<RecordField> fields; // a field with kind eString takes the next word as text
    };
    using F = RecordField;
    // A value of -1 marks an open slot to be filled from the source; 0 or more is a fixed value.
    // ref tells check() what kind of definition the number must name.
    const auto u = [](int64_t fixed = -1, eRefKind ref = eRefKind::eNone) {
        return F{F::eU32, fixed, {}, ref};
    };
    const auto s = [] { return F{F::eS32, -1, {}, eRefKind::eNone}; };
    const auto str = [] { return F{F::eString, -1, {}, eRefKind::eNone}; };
    // Fixed values (value >= 0 in the shape, except for the value slots
    // below) are written without a word in the source.
    std::vector<F> panel = {u(1), u(), u(), u(1), u(-1, eRefKind::ePicture)};
    // In the source, text takes four words: font, two numbers and the string. "text 3 0 0 Hi"
    // becomes 1, 1, 3, 0, 0, "Hi".
    std::vector<F> text = {u(1), u(1), u(-1, eRefKind::eFont), u(), u(), str()};
    std::vector<F> textPanel = {u(2)};
    // The inner panel and text keep their own fixed numbers, so textpanel writes 16 fields from 11
    // words: 3 for the panel, 4 for the text and 4 signed numbers.
    textPanel.insert(textPanel.end(), panel.begin(), panel.end());
    textPanel.insert(textPanel.end(), text.begin(), text.end());
    for (int i = 0; i < 4; ++i)
        textPanel.push_back(s());
    const std::vector<Shape> shapes = {
        {"u32", {u()}},
        {"s32", {s()}},
        {"u8", {F{F::eU8, -1, {}, eRefKind::eNone}}},
        {"bool", {F{F::eBool, -1, {}, eRefKind::eNone}}},
        {"str", {str()}},
        {"pic", {u(-1, eRefKind::ePicture)}},
        {"font", {u(-1, eRefKind::eFont)}},
        {"form", {u(-1, eRefKind::eForm)}},
        {"panel", panel},
        {"text", text},
        {"textpanel", textPanel},
    };
    for (size_t i = from; i < tokens.size();) {
        if (tokens[i] == "popup") {
            if (i + 1 >= tokens.size()) {
                error(where, "record field popup needs its entries");
                return false;
            }
            // A popup's field count depends on its entries, so it cannot be a fixed shape in the
            // table. The entries are one word, which needs quotes if it holds blanks.
            appendPopupRecord(tokens[i + 1], out);
            i += 2;
            continue;
        }
        const auto shape = std::find_if(shapes.begin(), shapes.end(),
                                        [&](const Shape& candidate) { return tokens[i] == candidate.word; });
        if (shape == shapes.end()) {
            error(where, "unknown record field '" + tokens[i] + "'");
            return false;
        }
        ++i;
        // Taken by copy, because the slots are filled in while the table entry must stay open for
        // the word's next use. "panel 5 6 7" gives 1, 5, 6, 1, 7, with the 7 checked later as a
        // picture ID.
        for (F field : shape->fields) {
            if (field.value >= 0 && field.kind != F::eString) {
                out.push_back(field);
                continue;
            }
            if (i >= tokens.size()) {
                error(where, std::string("record field ") + shape->word + " needs more values");
                return false;
            }
            if (field.kind == F::eString) {
                field.text = tokens[i++];
                field.value = 0;
            } else if (!parseSkinNumber(tokens[i++], field.value)) {
                // i has already moved past the bad word, hence the - 1.
                error(where, std::string("record field ") + shape->word + " needs a number, not '" + tokens[i - 1] + "'");
                return false;
            }
            out.push_back(field);
        }
    }
    return true;
}

namespace {

// The kinds of a popup menu record's items.
constexpr int64_t kPopupEntryKind = 0;
// An item of this kind is the kind byte alone, without text or number.
constexpr int64_t kPopupSeparatorKind = 1;

} // namespace

// Turns a comma-separated list into a complete menu record: the control part, the menu's version,
// the item count, then the items. "Copy,-,Paste" gives a count of 3, Copy with number 0, a
// separator, and Paste with number 1.
void SkinSource::appendPopupRecord(const std::string& entries, std::vector<RecordField>& out)
{
    using F = RecordField;
    const auto u32 = [&](int64_t value) { out.push_back(F{F::eU32, value, {}, eRefKind::eNone}); };
    // The menu's own control record: no place of its own (it is placed when
    // it opens), opaque, no layout mode, layer 0.
    u32(QZ::XGL::Control::kRecordVersion);
    for (int i = 0; i < 4; ++i)
        u32(0);
    out.push_back(F{F::eBool, 0, {}, eRefKind::eNone});
    u32(0);
    u32(0);
    u32(QZ::XGL::PopupMenu::kRecordVersion);
    std::vector<std::string> items;
    // An empty list gives no items at all. Since start may equal the size, a comma at the end adds
    // one last empty entry: "a," gives "a" and "".
    for (size_t start = 0; !entries.empty() && start <= entries.size();) {
        // min turns "no further comma" into the end of the text, so the last entry is cut like the
        // others.
        const size_t comma = std::min(entries.find(',', start), entries.size());
        items.push_back(entries.substr(start, comma - start));
        start = comma + 1;
    }
    // Separators are counted here although they take no number, so the count can be larger than
    // the highest number plus one.
    u32(int64_t(items.size()));
    int64_t number = 0; // separators take no number
    for (const std::string& item : items) {
        if (item == "-") {
            out.push_back(F{F::eU8, kPopupSeparatorKind, {}, eRefKind::eNone});
            continue;
        }
        out.push_back(F{F::eU8, kPopupEntryKind, {}, eRefKind::eNone});
        out.push_back(F{F::eString, 0, item, eRefKind::eNone});
        out.push_back(F{F::eS32, number++, {}, eRefKind::eNone});
    }
}

// eNone counts as defined, which lets check() pass every record field through the same test,
// including plain numbers and texts.
bool SkinSource::isDefined(eRefKind kind, uint32_t id) const
{
    const auto has = [id](const auto& list) {
        return std::any_of(list.begin(), list.end(), [id](const auto& item) { return item.id == id; });
    };
    switch (kind) {
    case eRefKind::ePicture: return has(m_pictures);
    case eRefKind::eFont: return has(m_fonts);
    case eRefKind::eForm: return has(m_forms);
    case eRefKind::eNone: break;
    }
    return true;
}

bool SkinSource::isManifestDefined(const std::string& kind, uint32_t id) const
{
    if (kind == "form")
        return isDefined(eRefKind::eForm, id);
    if (kind == "picture")
        return isDefined(eRefKind::ePicture, id);
    if (kind == "font")
        return isDefined(eRefKind::eFont, id);
    if (kind == "ttf")
        return std::any_of(m_trueTypes.begin(), m_trueTypes.end(), [id](const auto& t) { return t.id == id; });
    // parseManifest admits six kinds and four are handled above, so what is left is piclist or
    // fontlist. A list exists once at least one definition names it.
    return (kind == "piclist" ? getPictureLists() : getFontLists()).count(id) != 0;
}

// Maps each list ID to its picture IDs in definition order. A picture with lists=1,2 appears in
// both.
std::map<uint32_t, std::vector<uint32_t>> SkinSource::getPictureLists() const
{
    std::map<uint32_t, std::vector<uint32_t>> lists;
    for (const PictureDef& picture : m_pictures)
        for (uint32_t list : picture.lists)
            lists[list].push_back(picture.id);
    // A font's drawn picture joins the picture lists with the same numbers as the font's own
    // lists, after the ordinary pictures.
    for (const FontDef& font : m_fonts)
        for (uint32_t list : font.lists)
            lists[list].push_back(font.pictureID);
    return lists;
}

std::map<uint32_t, std::vector<uint32_t>> SkinSource::getFontLists() const
{
    std::map<uint32_t, std::vector<uint32_t>> lists;
    for (const FontDef& font : m_fonts)
        for (uint32_t list : font.lists)
            lists[list].push_back(font.id);
    return lists;
}

// Tests the loaded definitions as a whole. It goes on after a fault, so one call reports all it
// finds, and the result is also false if loading left errors behind.
bool SkinSource::check()
{
    // Each kind has its own set of IDs, so a picture and a form may share a number. The message
    // points at the repeated definition, not at the first one.
    const auto once = [this](const char* what, const auto& list) {
        std::set<uint32_t> seen;
        for (const auto& item : list)
            if (!seen.insert(item.id).second)
                error(item.where, std::string(what) + " " + std::to_string(item.id) + " is defined twice");
    };
    once("picture", m_pictures);
    once("font", m_fonts);
    once("ttf", m_trueTypes);
    once("form", m_forms);
    // A font's picture is drawn by the compiler: it must not be a picture too.
    for (const FontDef& font : m_fonts)
        if (isDefined(eRefKind::ePicture, font.pictureID))
            error(font.where, "the picture " + std::to_string(font.pictureID) + " of font " + std::to_string(font.id) +
                                  " is also defined as a picture");
    // An ID of 0 means "nothing named" and passes. A picture reference may also name the picture
    // of a font, which is not in m_pictures and would otherwise be reported as undefined.
    const auto needs = [this](eRefKind kind, int64_t id, const std::string& where, const std::string& by) {
        const bool fontPicture = kind == eRefKind::ePicture &&
                                 std::any_of(m_fonts.begin(), m_fonts.end(),
                                             [id](const FontDef& f) { return f.pictureID == uint32_t(id); });
        if (id != 0 && !fontPicture && !isDefined(kind, uint32_t(id)))
            error(where, by + " names " + refName(kind) + " " + std::to_string(id) + ", which is not defined");
    };
    for (const FormDef& form : m_forms) {
        // In other modes the picture number is not looked at, so a background line may then carry
        // any number there.
        if (form.backgroundMode == 2 || form.backgroundMode == 3)
            needs(eRefKind::ePicture, form.backgroundPicture, form.where, "the background");
        for (const ControlDef& control : form.controls)
            for (const RecordField& field : control.record)
                needs(field.ref, field.value, control.where, "control " + std::to_string(control.id));
    }
    // Works the other way round from the tests above: it finds IDs that something outside the
    // definitions asks for and that no definition supplies.
    for (const ManifestEntry& entry : m_manifest)
        if (!isManifestDefined(entry.kind, entry.id))
            error(entry.where, entry.kind + " " + std::to_string(entry.id) + " (" + entry.askedBy + ") is not defined");
    return m_errors.empty();
}

} // namespace korvane_skin
