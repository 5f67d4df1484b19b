// One stored sound: descriptive attributes (name with its 0x1F mark, three
// categories, author, info, favourite mark, date of last change, numbered
// meta strings) and the product's opaque chunk. Presets are made only by
// Synth::createPreset, so that a product may hand out its own subclass; each
// has one owner at a time (a slot, an undo command, the clipboard, or the
// caller that just made it), which deletes it through the virtual destructor.
#pragma once

#include "src/pm/Manager/Chunk_PM.h"

#include <cstdint>
#include <map>
#include <string>

namespace QZ::GP {
class Stream;
struct Rect;
} // namespace QZ::GP
namespace QZ::UIA {
class Picture;
}
namespace QZ::PM::GUI {
class PresetManagerForm;
}

namespace QZ::PM::MGR {

class Preset {
public:
    static constexpr int kNumCategories = 3;

    // Every string empty, empty chunk, last change now, modified.
    Preset();
    virtual ~Preset();
    Preset(const Preset&) = delete;
    Preset& operator=(const Preset&) = delete;

    // Every field (the chunk as a deep copy, the modified flag and the meta
    // strings too) into destination, without its setters; null does nothing.
    virtual void copyPreset(Preset* destination);
    // The attributes only, through destination's setters (so it ends up
    // modified); the chunk, the date and the meta strings stay.
    virtual void copyProperties(Preset* destination);

    // Each setter marks the preset modified, even when the value is unchanged.
    virtual void setName(const std::string& name);
    virtual std::string getName() const;
    virtual std::string getCategory(int index) const;
    virtual void setCategory(int index, const std::string& category);
    virtual std::string getAuthor() const;
    virtual void setAuthor(const std::string& author);
    virtual bool getIsFavourite() const;
    virtual void setIsFavourite(bool favourite);
    // Seconds since 1970-01-01 00:00 UTC.
    virtual uint32_t getLastChange() const;
    virtual void setLastChangeDate();
    virtual std::string getInfo() const;
    virtual void setInfo(const std::string& info);
    virtual Chunk* getChunk();

    // The preset record. load keeps the preset as it was and returns false
    // when the record is cut short or damaged (the stream is then bad); both
    // clear the modified flag when they succeed.
    virtual bool load(QZ::GP::Stream& stream);
    virtual void save(QZ::GP::Stream& stream);

    virtual bool isModified() const;
    virtual void setIsModified(bool modified);
    // A product's own drawing of its list entry; this one draws nothing.
    virtual bool drawPresetListEntry(QZ::PM::GUI::PresetManagerForm* form, int index, const QZ::GP::Rect* rect,
                                     QZ::UIA::Picture* picture);

    // Meta strings leave the modified flag alone. getMetaString of a missing
    // key is empty.
    virtual std::string getMetaString(int key) const;
    virtual void setMetaString(int key, const std::string& value);
    virtual bool hasMetaString(int key) const;

private:
    std::string m_aName;
    std::string m_aCategories[kNumCategories];
    std::string m_aAuthor;
    bool m_bFavourite = false;
    uint32_t m_uLastChange = 0;
    std::string m_aInfo;
    Chunk m_aChunk;
    bool m_bModified = false;
    std::map<int32_t, std::string> m_aMetaStrings;
};

} // namespace QZ::PM::MGR
