/*
 * Keeps a preset's attributes, chunk and modified flag, and turns them into a binary record and
 * back. The attribute setters raise the modified flag, and a completed load or save clears it.
 * Loading gathers the whole record in local variables and changes the preset only once the stream
 * has proved good. The two copying methods differ in their path: one writes the destination's
 * fields directly, the other goes through its setters.
 */
#include "src/pm/Manager/Preset_PM.h"

#include "gp/src/Common/Stream_GP.h"

#include <ctime>
#include <utility>
#include <vector>

namespace QZ::PM::MGR {

namespace {

// Written at the head of each record; load reads past it without comparing, so a changed layout
// would not be told apart by it.
constexpr int32_t kPresetRecordVersion = 1;

uint32_t presetClockNow()
{
    // The cast keeps the low 32 bits of the clock, which last until the year 2106.
    return static_cast<uint32_t>(std::time(nullptr));
}

bool validCategory(int index)
{
    return index >= 0 && index < Preset::kNumCategories;
}

} // namespace

Preset::Preset() : m_uLastChange(presetClockNow())
{
    // A subclass's override is not reached from the constructor.
    setIsModified(true);
}

Preset::~Preset() = default;

void Preset::copyPreset(Preset* destination)
{
    if (destination == nullptr || destination == this)
        return;
    // The fields are written directly because the setters would raise the destination's modified
    // flag, which has to end up equal to this preset's.
    destination->m_aName = m_aName;
    for (int i = 0; i < kNumCategories; ++i)
        destination->m_aCategories[i] = m_aCategories[i];
    destination->m_aAuthor = m_aAuthor;
    destination->m_bFavourite = m_bFavourite;
    destination->m_uLastChange = m_uLastChange;
    destination->m_aInfo = m_aInfo;
    destination->m_aChunk.copyFrom(m_aChunk);
    destination->m_bModified = m_bModified;
    destination->m_aMetaStrings = m_aMetaStrings;
}

void Preset::copyProperties(Preset* destination)
{
    if (destination == nullptr)
        return;
    // Copies first: destination may be this preset.
    const std::string name = m_aName;
    // The initializer names three categories by hand. If kNumCategories grew, the added entries
    // would start out empty here and wipe the destination's own, so extend the list along with the
    // constant.
    const std::string categories[kNumCategories] = {m_aCategories[0], m_aCategories[1], m_aCategories[2]};
    const std::string author = m_aAuthor;
    const bool favourite = m_bFavourite;
    const std::string info = m_aInfo;
    destination->setName(name);
    for (int i = 0; i < kNumCategories; ++i)
        destination->setCategory(i, categories[i]);
    destination->setAuthor(author);
    destination->setIsFavourite(favourite);
    destination->setInfo(info);
}

void Preset::setName(const std::string& name)
{
    m_aName = name;
    setIsModified(true);
}

std::string Preset::getName() const
{
    return m_aName;
}

std::string Preset::getCategory(int index) const
{
    return validCategory(index) ? m_aCategories[index] : std::string();
}

void Preset::setCategory(int index, const std::string& category)
{
    // An index outside 0 to 2 stores nothing, yet the preset is still marked modified below.
    if (validCategory(index))
        m_aCategories[index] = category;
    setIsModified(true);
}

std::string Preset::getAuthor() const
{
    return m_aAuthor;
}

void Preset::setAuthor(const std::string& author)
{
    m_aAuthor = author;
    setIsModified(true);
}

bool Preset::getIsFavourite() const
{
    return m_bFavourite;
}

void Preset::setIsFavourite(bool favourite)
{
    m_bFavourite = favourite;
    setIsModified(true);
}

uint32_t Preset::getLastChange() const
{
    return m_uLastChange;
}

void Preset::setLastChangeDate()
{
    m_uLastChange = presetClockNow();
    setIsModified(true);
}

std::string Preset::getInfo() const
{
    return m_aInfo;
}

void Preset::setInfo(const std::string& info)
{
    m_aInfo = info;
    setIsModified(true);
}

Chunk* Preset::getChunk()
{
    // The pointer leads into this preset and is valid only as long as the preset lives. Handing it
    // out leaves the modified flag alone.
    return &m_aChunk;
}

bool Preset::load(QZ::GP::Stream& stream)
{
    stream.readS32(); // record version: every value reads alike
    std::string name = stream.readString();
    Chunk chunk;
    // The stream is tested first, so a record cut off within the name never reaches the chunk's
    // loading.
    if (!stream.isOk() || !chunk.load(stream))
        return false;
    std::string categories[kNumCategories];
    for (std::string& category : categories)
        category = stream.readString();
    std::string author = stream.readString();
    std::string info = stream.readString();
    const bool favourite = stream.readU8() != 0;
    const uint32_t lastChange = stream.readU32();
    // Read as unsigned, counted as signed: 2^31 and more mean none.
    const auto count = static_cast<int32_t>(stream.readU32());
    std::vector<std::pair<int32_t, std::string>> metaStrings;
    // Every pair holds at least eight bytes, so a damaged count ends with
    // the data rather than running on.
    for (int32_t i = 0; i < count && stream.isOk(); ++i) {
        const auto key = static_cast<int32_t>(stream.readU32());
        std::string value = stream.readString();
        metaStrings.emplace_back(key, std::move(value));
    }
    // Last point of failure: up to here only local variables were filled, so returning leaves the
    // preset, its flag included, as it was.
    if (!stream.isOk())
        return false;

    m_aName = std::move(name);
    // The old chunk passes to the local variable and goes with it when the method returns.
    m_aChunk.swap(chunk);
    for (int i = 0; i < kNumCategories; ++i)
        m_aCategories[i] = std::move(categories[i]);
    m_aAuthor = std::move(author);
    m_aInfo = std::move(info);
    m_bFavourite = favourite;
    m_uLastChange = lastChange;
    m_aMetaStrings.clear();
    // A key that occurs twice in the record keeps its later value: the pairs 5 "a" and 5 "b" leave
    // 5 with "b".
    for (auto& [key, value] : metaStrings)
        setMetaString(key, value);
    // Comes last so that nothing done while filling the fields can leave a freshly loaded preset
    // marked modified.
    setIsModified(false);
    return true;
}

void Preset::save(QZ::GP::Stream& stream)
{
    // The order and width of these writes must match the reads in load step by step, since the
    // record carries no field names. The author and info strings, for example, would silently
    // change places if only one side were reordered.
    stream.writeS32(kPresetRecordVersion);
    stream.writeString(m_aName);
    m_aChunk.save(stream);
    for (const std::string& category : m_aCategories)
        stream.writeString(category);
    stream.writeString(m_aAuthor);
    stream.writeString(m_aInfo);
    stream.writeU8(m_bFavourite ? 1 : 0);
    stream.writeU32(m_uLastChange);
    stream.writeU32(static_cast<uint32_t>(m_aMetaStrings.size()));
    for (const auto& [key, value] : m_aMetaStrings) {
        // A negative key survives the unsigned form: -1 is written as 0xFFFFFFFF and load casts it
        // back to -1. The map hands out its pairs in ascending key order.
        stream.writeU32(static_cast<uint32_t>(key));
        stream.writeString(value);
    }
    setIsModified(false);
}

bool Preset::isModified() const
{
    return m_bModified;
}

void Preset::setIsModified(bool modified)
{
    m_bModified = modified;
}

bool Preset::drawPresetListEntry(QZ::PM::GUI::PresetManagerForm*, int, const QZ::GP::Rect*, QZ::UIA::Picture*)
{
    return false;
}

std::string Preset::getMetaString(int key) const
{
    auto it = m_aMetaStrings.find(key);
    // Uses find because indexing the map would add an empty entry for a missing key, which save
    // would then write out.
    return it != m_aMetaStrings.end() ? it->second : std::string();
}

void Preset::setMetaString(int key, const std::string& value)
{
    m_aMetaStrings[key] = value;
}

bool Preset::hasMetaString(int key) const
{
    // Tells a missing key from one stored with an empty value, which getMetaString answers alike.
    return m_aMetaStrings.count(key) != 0;
}

} // namespace QZ::PM::MGR
