/*
 * Turns a parsed skin source into typed binary records and writes them to one resource container.
 * Each build step makes its own kind of record and files it in m_records under type code and ID,
 * while failures gather as text in m_errors. The steps share state: font data loaded first is used
 * to paint the fonts, and the alpha flags noted while painting go into the picture lists. Controls
 * and forms are proved by reading their bytes back through the real toolkit classes.
 * writeContainer does not look at earlier errors, so call it only after build() has returned true.
 */
#include "skin/compiler/SkinCompiler_SKIN.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "skin/compiler/SkinPainter_SKIN.h"
#include "skin/compiler/TgaRle_SKIN.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceContainer_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace korvane_skin {

namespace {

// A growing little-endian stream and what has been written to it.
struct SkinRecordStream {
    // Opened without a buffer of the caller's, so the stream keeps its own; 4096 is passed as a
    // size and the stream position later marks the end of the data.
    SkinRecordStream() { stream.init(QZ::GP::IStorage::eReadWrite, 0, 4096); }
    // Copies up to the current position, not the capacity, so nothing may move the position back
    // before this is called.
    std::vector<uint8_t> bytes() const { return {stream.getBuffer(), stream.getBuffer() + stream.getPos()}; }
    QZ::GP::MemoryStream stream;
};

// A read stream over bytes the caller keeps.
struct SkinReadStream {
    // The vector must outlive this object and keep its size, because the stream is given its data
    // pointer.
    explicit SkinReadStream(std::vector<uint8_t>& bytes)
    {
        stream.init(QZ::GP::IStorage::eRead, bytes.data(), uint64_t(bytes.size()));
    }
    // True only if the reader stopped exactly at the end: a class that consumes 40 of 44 bytes
    // fails here even when its own read reported success.
    bool readAll(uint64_t size) const { return stream.isOk() && uint64_t(stream.getPos()) == size; }
    QZ::GP::MemoryStream stream;
};

// Builds the prefix for messages about a control, e.g. "<where>: form 12 control 3
// (Knob|BigKnob)"; the part from the bar on is dropped when there is no alternative class.
std::string formControlName(const FormDef& form, const ControlDef& control)
{
    return control.where + ": form " + std::to_string(form.id) + " control " + std::to_string(control.id) + " (" +
           control.className + (control.altClassName.empty() ? "" : "|" + control.altClassName) + ")";
}

} // namespace

// The kind alone decides how many bytes are written, and values are narrowed without a check: 300
// as eU8 is stored as 44. A wrong kind shifts every field after it, which buildControl notices
// when the class's read ends at the wrong place.
void writeSkinField(QZ::GP::Stream& out, const RecordField& field)
{
    switch (field.kind) {
    case RecordField::eU32: out.writeU32(uint32_t(field.value)); break;
    case RecordField::eS32: out.writeS32(int32_t(field.value)); break;
    case RecordField::eU8: out.writeU8(uint8_t(field.value)); break;
    case RecordField::eBool: out.writeBoolean(field.value != 0); break;
    case RecordField::eString: out.writeString(field.text); break;
    }
}

SkinCompiler::SkinCompiler(const SkinSource& source, std::string fontFolder)
    : m_source(source), m_fontFolder(std::move(fontFolder))
{
}

// Packs four characters with the first in the highest byte, so "PM  " becomes 0x504D2020. Shorter
// names must be padded with spaces, since four characters are always read.
uint32_t SkinCompiler::typeCode(const char* type)
{
    return uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 | uint32_t(uint8_t(type[2])) << 8 |
           uint32_t(uint8_t(type[3]));
}

// A second record with the same type and ID replaces the first. Painted pictures and font pictures
// share the type XTGA and so share one range of IDs.
void SkinCompiler::add(const char* type, uint32_t id, std::vector<uint8_t> bytes)
{
    m_records[{typeCode(type), id}] = std::move(bytes);
}

// The order matters: fonts need the TrueType data, and lists need the alpha flags set by both
// pictures and fonts. A failing step does not stop the later ones, so one run reports the errors
// of all of them. Left-out controls do not make the result false.
bool SkinCompiler::build()
{
    m_records.clear();
    m_errors.clear();
    m_leftOut.clear();
    buildTrueTypes();
    buildPictures();
    buildFonts();
    buildLists();
    buildForms();
    return m_errors.empty();
}

void SkinCompiler::buildTrueTypes()
{
    for (const TrueTypeDef& def : m_source.getTrueTypes()) {
        std::ifstream in(std::filesystem::path(m_fontFolder) / def.file, std::ios::binary);
        // A file that cannot be opened gives no bytes, so a missing file and an empty one end in
        // the same error.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.empty()) {
            m_errors.push_back(def.where + ": cannot read " + m_fontFolder + "/" + def.file);
            continue;
        }
        // The first readable file becomes the source for all picture fonts. The copy has to be
        // taken before the bytes are moved into the record below.
        if (m_fontData.empty())
            m_fontData = bytes;
        add("TTFd", def.id, std::move(bytes));
    }
}

void SkinCompiler::buildPictures()
{
    QZ::UIA::Picture picture;
    for (const PictureDef& def : m_source.getPictures()) {
        std::string error;
        if (!paintSkinPicture(def, picture, error, m_fontFolder)) {
            m_errors.push_back(def.where + ": picture " + std::to_string(def.id) + ": " + error);
            continue;
        }
        const uint32_t* pixels = picture.getData();
        const int64_t count = int64_t(picture.getWidth()) * picture.getHeight();
        // One pixel with alpha below 255 is enough to mark the picture as having alpha. The count
        // is widened to 64 bits before multiplying so that large pictures do not overflow.
        m_pictureAlpha[def.id] = std::any_of(pixels, pixels + count, [](uint32_t p) { return (p >> 24) < 255; });
        add("XTGA", def.id, encodeTgaRle(picture));
    }
}

void SkinCompiler::buildFonts()
{
    QZ::UIA::Picture picture;
    for (const FontDef& def : m_source.getFonts()) {
        std::string error;
        // With no font data the painter is not called and error stays empty, which is how the
        // message below picks its wording.
        if (m_fontData.empty() || !paintPictureFont(def, m_fontData, picture, error)) {
            m_errors.push_back(def.where + ": font " + std::to_string(def.id) + ": " +
                               (error.empty() ? "no TrueType file to draw it from" : error));
            continue;
        }
        // For a font picture the flag comes from the background colour alone: 0xFF000000 counts as
        // opaque, 0x00FFFFFF as having alpha.
        m_pictureAlpha[def.pictureID] = (def.backColour >> 24) < 255;
        add("XTGA", def.pictureID, encodeTgaRle(picture));
        QZ::XGL::Font font;
        // The font refers to its picture by ID, so one definition yields two records: the XTGA
        // picture and the FNT record naming it.
        font.setStandardFontPictureID(def.pictureID);
        SkinRecordStream out;
        font.write(out.stream);
        add("FNT ", def.id, out.bytes());
    }
}

void SkinCompiler::buildLists()
{
    std::map<uint32_t, const PictureDef*> pictures;
    for (const PictureDef& def : m_source.getPictures())
        pictures[def.id] = &def;
    for (const auto& [listID, ids] : m_source.getPictureLists()) {
        QZ::XGL::PictureManager manager;
        for (uint32_t id : ids) {
            QZ::XGL::DETAIL::PictureEntry* entry = nullptr;
            manager.addResource(id, &entry);
            entry->setDetectAlpha(false);
            // The flag found while painting is the default; an ID that was never painted reads as
            // false. An "alpha" option further down can override it.
            entry->setAlphaChannel(m_pictureAlpha[id]);
            const auto found = pictures.find(id);
            if (found == pictures.end())
                continue; // a font picture: the font lays it out itself
            const PictureDef& def = *found->second;
            entry->setNumAnimations(def.frames);
            // A missing option reads as an empty string, the same as one given without a value.
            const auto option = [&def](const char* key) {
                const auto it = def.options.find(key);
                return it == def.options.end() ? std::string() : it->second;
            };
            // Anything but "side", including no option at all, means stacked frames.
            entry->setAnimationOrientation(option("orient") == "side"
                                               ? QZ::UIA::PictureProperties::eFramesSideBySide
                                               : QZ::UIA::PictureProperties::eFramesStacked);
            entry->setHorzResizable(option("resize").find('h') != std::string::npos);
            entry->setVertResizable(option("resize").find('v') != std::string::npos);
            if (!option("alpha").empty())
                entry->setAlphaChannel(option("alpha") != "0");
            std::stringstream fixed(option("fixed"));
            // The order is top, bottom, left, right. Extraction stops at the first missing part
            // and the rest stay 0: "3,5" gives top 3, bottom 5, left 0, right 0.
            int32_t border[4] = {0, 0, 0, 0};
            char comma = 0;
            fixed >> border[0] >> comma >> border[1] >> comma >> border[2] >> comma >> border[3];
            entry->setFixedTop(border[0]);
            entry->setFixedBottom(border[1]);
            entry->setFixedLeft(border[2]);
            entry->setFixedRight(border[3]);
        }
        SkinRecordStream out;
        manager.write(out.stream);
        add("PM  ", listID, out.bytes());
    }
    for (const auto& [listID, ids] : m_source.getFontLists()) {
        QZ::XGL::FontManager manager(nullptr, nullptr, nullptr);
        for (uint32_t id : ids)
            manager.addResource(id, nullptr);
        SkinRecordStream out;
        manager.write(out.stream);
        add("FM  ", listID, out.bytes());
    }
}

// Returns the control's record, or an empty vector if it was left out or failed. Creating objects
// by class name relies on the control classes having been registered before build() runs.
std::vector<uint8_t> SkinCompiler::buildControl(const FormDef& form, const ControlDef& control)
{
    std::unique_ptr<QZ::XGL::Control> made;
    // The alternative class is preferred when it is registered; className is the fallback.
    if (!control.altClassName.empty())
        made.reset(QZ::XGL::Control::createObject(control.altClassName.c_str()));
    if (!made)
        made.reset(QZ::XGL::Control::createObject(control.className.c_str()));
    if (!made) {
        m_leftOut.push_back(formControlName(form, control) + ": the class is not registered, left out");
        return {};
    }
    // These common fields come before the class's own record fields and must stay in the order the
    // control's read expects. Casting coordinates to unsigned keeps the bits, so -1 is written as
    // 0xFFFFFFFF.
    SkinRecordStream out;
    out.stream.writeU32(QZ::XGL::Control::kRecordVersion);
    out.stream.writeU32(uint32_t(control.rect.x1));
    out.stream.writeU32(uint32_t(control.rect.y1));
    out.stream.writeU32(uint32_t(control.rect.x2));
    out.stream.writeU32(uint32_t(control.rect.y2));
    out.stream.writeBoolean(control.transparent);
    out.stream.writeU32(control.anchor);
    out.stream.writeU32(control.layer);
    for (const RecordField& field : control.record)
        writeSkinField(out.stream, field);
    std::vector<uint8_t> record = out.bytes();
    SkinReadStream in(record);
    // Both checks are needed: read can succeed yet leave bytes over, which would throw off every
    // control after this one in the form.
    if (!made->read(in.stream) || !in.readAll(record.size())) {
        m_errors.push_back(formControlName(form, control) + ": the class does not read this record whole (" +
                           std::to_string(record.size()) + " bytes, " + std::to_string(in.stream.getPos()) +
                           " read)");
        return {};
    }
    return record;
}

void SkinCompiler::buildForms()
{
    for (const FormDef& def : m_source.getForms()) {
        SkinRecordStream out;
        out.stream.writeU32(5); // the form record with size and resizable flag
        out.stream.writeU32(1); // panel item record
        out.stream.writeU32(def.backgroundMode);
        out.stream.writeU32(def.backgroundColour);
        out.stream.writeU32(1);
        out.stream.writeU32(def.backgroundPicture);
        out.stream.writeS32(def.width);
        out.stream.writeS32(def.height);
        out.stream.writeU8(def.resizable ? 1 : 0);
        // The minimum size is present only when the flag just written is 1, so flag and fields
        // must change together.
        if (def.resizable) {
            out.stream.writeS32(def.minimum.x);
            out.stream.writeS32(def.minimum.y);
        }
        // Records are built before the count is written, so that the count covers just the
        // controls that are kept.
        std::vector<std::pair<const ControlDef*, std::vector<uint8_t>>> controls;
        for (const ControlDef& control : def.controls)
            if (std::vector<uint8_t> record = buildControl(def, control); !record.empty())
                controls.emplace_back(&control, std::move(record));
        out.stream.writeS32(int32_t(controls.size()));
        for (const auto& [control, record] : controls) {
            out.stream.writeU32(1); // entry version
            out.stream.writeU32(control->id);
            out.stream.writeString(control->className);
            out.stream.writeString(control->altClassName);
            out.stream.writeRaw(record.data(), record.size());
        }
        std::vector<uint8_t> source = out.bytes();
        SkinReadStream in(source);
        QZ::XGL::Form form;
        SkinRecordStream written;
        // What is stored is the form's own output after reading the hand-built bytes, not those
        // bytes themselves.
        if (!form.read(in.stream) || !in.readAll(source.size()) || !form.write(written.stream)) {
            m_errors.push_back(def.where + ": form " + std::to_string(def.id) + " does not read back whole");
            continue;
        }
        add("FRM ", def.id, written.bytes());
    }
}

bool SkinCompiler::writeContainer(const std::string& path)
{
    std::error_code ignored;
    // The error code overload keeps this from throwing on a file system error, such as the empty
    // parent path of a bare file name; whether the file can be written is left to openWrite.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    QZ::GP::FileName name;
    name.setFullFromSystemPath(path);
    QZ::UIA::ResourceContainer container;
    bool ok = container.openWrite(name, false);
    for (auto it = m_records.begin(); ok && it != m_records.end(); ++it)
        ok = container.addResource(it->first.first, it->first.second, it->second.data(), uint32_t(it->second.size()));
    // close() stands first so that it runs even after a failed open or add; the other order would
    // skip it.
    ok = container.close() && ok;
    if (!ok)
        m_errors.push_back(path + ": " + container.getLastError());
    return ok;
}

} // namespace korvane_skin
