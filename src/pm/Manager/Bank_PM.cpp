/*
 * Keeps a bank's presets in numbered slots and moves them between memory, the bank file and other
 * banks. Reading parses the data into a temporary bank and hands the result over once it proved
 * intact; writing turns the bank into bytes, replaces the file and records digests of the content.
 * A later save to the same file compares those digests with the file on disk and takes in another
 * program's changes, or asks the user about slots changed on both sides. Insertions and drops
 * shift presets upward and can run on into overflow banks. Loading needs a manager with a Synth
 * attached.
 */
#include "src/pm/Manager/Bank_PM.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "platform/files/FileIOPosix.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCommands_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace QZ::PM::MGR {

namespace {

// Switches a flag off for a scope and restores it.
class FlagOff {
public:
    FlagOff(bool& flag) : m_rFlag(flag), m_bWas(flag) { m_rFlag = false; }
    ~FlagOff() { m_rFlag = m_bWas; }

private:
    bool& m_rFlag;
    bool m_bWas;
};

// Records nothing for a scope: banks that are not listed (candidates, banks
// read only to be checked or copied) must leave no undo step that could
// reach them after they are gone.
class LoggingOff {
public:
    LoggingOff(QZ::PM::UndoSubscriber& subscriber, bool off)
        : m_rSubscriber(subscriber), m_bWas(subscriber.getLogActionsIntoUndoBuffer())
    {
        // With off false the setting is left alone, and the destructor writes back the value it
        // already had.
        if (off)
            m_rSubscriber.setLogActionsIntoUndoBuffer(false);
    }
    ~LoggingOff() { m_rSubscriber.setLogActionsIntoUndoBuffer(m_bWas); }

private:
    QZ::PM::UndoSubscriber& m_rSubscriber;
    bool m_bWas;
};

void deleteAll(QZ::PM::GUI::DragDropPreset& copies)
{
    for (Preset* preset : copies.getPresets())
        delete preset;
    // Cleared after the deletes so the list keeps no pointers to freed presets.
    copies.clear();
}

} // namespace

Bank::Bank(const std::string& instancePrefix) : PresetCollection(instancePrefix) {}

Bank::~Bank() = default;

// ------------------------------------------------------------ reading a file

bool Bank::parse(QZ::GP::Stream& stream, Synth& synth)
{
    // The layout grew by version: 1 starts with the application's name, 2 puts the magic string
    // before it, 3 adds the meta strings after the lock byte. A false return can leave this bank
    // half filled, which is why callers parse into a temporary one.
    const int32_t version = stream.readS32();
    if (!stream.isOk() || version < 1)
        return false;
    if (version >= 2 && stream.readString() != kMagic)
        return false;
    const std::string application = stream.readString();
    const int32_t applicationVersion = stream.readS32();
    if (!stream.isOk() || !synth.isCompatible(application, applicationVersion))
        return false;
    const int32_t count = stream.readS32();
    // Bounds the count before the slots are allocated: a count of 1000 with 300 bytes left is
    // refused. A negative remaining size skips that comparison.
    const int64_t remaining = stream.isOk() ? stream.getStorage()->getRemaining() : -1;
    // Every slot takes at least its presence byte.
    if (!stream.isOk() || count < 0 || (remaining >= 0 && count > remaining))
        return false;
    m_aSlots.assign(static_cast<size_t>(count), nullptr);
    for (Preset*& slot : m_aSlots) {
        const bool present = stream.readU8() != 0;
        if (!stream.isOk())
            return false;
        if (!present)
            continue;
        // Stored in the slot before it is loaded, so a preset whose data turns out damaged is
        // still held by this bank.
        slot = synth.createPreset();
        if (!slot->load(stream))
            return false;
    }
    const bool locked = stream.readU8() != 0;
    if (!stream.isOk())
        return false;
    if (locked)
        addCollectionState(kLocked);
    // Remembered so that adopt can tell a file without meta strings from one whose list is empty.
    m_bParsedMetaStrings = version >= 3;
    if (m_bParsedMetaStrings) {
        const uint32_t metaCount = stream.readU32();
        // Each pair holds at least eight bytes: a damaged count ends with the data.
        for (uint32_t i = 0; i < metaCount && stream.isOk(); ++i) {
            // Undoes the cast made in write, so a negative key survives: -1 is stored as
            // 4294967295 and comes back as -1. If a key appears twice, the later value stays.
            const auto key = static_cast<int32_t>(stream.readU32());
            std::string value = stream.readString();
            m_aMetaStrings[key] = std::move(value);
        }
    }
    return stream.isOk();
}

// Takes the presets out of parsed and fills this bank with them through the ordinary slot
// operations, all in one transaction. parsed is left with empty slots.
void Bank::adopt(Bank& parsed)
{
    QZ::PM::TransactionHelper transaction(this, "load bank");
    const FlagOff autoSave(m_bAutoSave);
    // Filled unlocked; the file's lock is set at the end, so a protected
    // bank still takes its presets.
    if (isLocked())
        unlockBank();
    clear();
    const int count = parsed.getNumPresets();
    // Grows or shrinks at the end until the counts agree, so the indexes used below exist in both
    // banks.
    while (getNumPresets() < count)
        doArrayInsert(getNumPresets(), nullptr);
    while (getNumPresets() > count)
        doArrayRemove(getNumPresets() - 1);
    for (int i = 0; i < count; ++i) {
        // Nulling the slot in parsed hands the preset over, so the two banks do not both hold it.
        Preset* preset = std::exchange(parsed.m_aSlots[static_cast<size_t>(i)], nullptr);
        if (preset != nullptr)
            overwritePreset(i, preset);
    }
    if (parsed.isLocked())
        lockBank();
    // A file older than version 3 says nothing about meta strings, so the bank keeps those it has.
    if (parsed.m_bParsedMetaStrings)
        m_aMetaStrings = parsed.m_aMetaStrings;
    selectPreset(0, false);
    // Comes after the changes above, so the bank ends unmodified, in step with what was just read.
    setCollectionModified(false, false);
}

bool Bank::load(QZ::GP::Stream& stream)
{
    BankManager* manager = getBankManager();
    Synth* synth = manager != nullptr ? manager->getSynth() : nullptr;
    if (synth == nullptr)
        return false;
    // Parsed completely before this bank is touched, so damaged or incompatible data leaves its
    // presets as they were.
    Bank parsed;
    if (!parsed.parse(stream, *synth))
        return false;
    // A bank the manager does not list records no undo steps while it is filled.
    const LoggingOff logging(*this, manager->findBank(this) < 0);
    adopt(parsed);
    return true;
}

// Reads the file once and uses the same bytes for parsing and for the checksum, so the record
// describes exactly what was loaded.
bool Bank::load(const QZ::GP::FileName& name)
{
    BankManager* manager = getBankManager();
    std::string bytes;
    if (manager == nullptr || !manager->hasSynth() || !readFileBytes(name.getSystemPath(false), bytes))
        return false;
    QZ::GP::MemoryStream file;
    file.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    if (!load(static_cast<QZ::GP::Stream&>(file)))
        return false;
    // The name is taken after a successful load and before recordFile, which looks up the file's
    // size and time through m_aFileName.
    m_aFileName = name;
    recordFile(bytes);
    return true;
}

bool Bank::refresh()
{
    if (m_aFileName.isEmpty() || !QZ::GP::FileManager::existsFile(m_aFileName))
        return false;
    // Passes a copy because load assigns its parameter to m_aFileName, which would otherwise be
    // the same object.
    return load(QZ::GP::FileName(m_aFileName));
}

// ------------------------------------------------------------ writing a file

void Bank::write(QZ::GP::Stream& stream)
{
    // Must mirror parse field by field; a change of the layout needs a new kFileVersion and a
    // matching branch there. Without a Synth the application name is empty and its version 0.
    BankManager* manager = getBankManager();
    Synth* synth = manager != nullptr ? manager->getSynth() : nullptr;
    stream.writeS32(kFileVersion);
    stream.writeString(kMagic);
    stream.writeString(synth != nullptr ? synth->getApplicationName() : std::string());
    stream.writeS32(synth != nullptr ? synth->getVersionNumber() : 0);
    stream.writeS32(getNumPresets());
    for (Preset* preset : m_aSlots) {
        stream.writeU8(preset != nullptr ? 1 : 0);
        if (preset != nullptr)
            preset->save(stream);
    }
    stream.writeU8(isLocked() ? 1 : 0);
    stream.writeU32(static_cast<uint32_t>(m_aMetaStrings.size()));
    for (const auto& [key, value] : m_aMetaStrings) {
        stream.writeU32(static_cast<uint32_t>(key));
        stream.writeString(value);
    }
}

// Gives the bytes a save would put into the file, or an empty string when the memory stream
// failed. Callers treat empty as failure, which works because even a bank without slots writes its
// header.
std::string Bank::getFileBytes()
{
    QZ::GP::MemoryStream memory;
    memory.init(QZ::GP::IStorage::eReadWrite, 8192, 1.5f);
    memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
    write(memory);
    if (!memory.isOk())
        return std::string();
    // After writing, the stream's position is the length of the data; the buffer itself may be
    // larger.
    return std::string(reinterpret_cast<const char*>(memory.getBuffer()), static_cast<size_t>(memory.getPos()));
}

bool Bank::writeFileBytes(const QZ::GP::FileName& name, const std::string& bytes)
{
    // Empty bytes mean that getFileBytes failed, so the existing file is not replaced with
    // nothing.
    return !bytes.empty() && QZ::GP::FileIOPosix::replaceWith(name.getSystemPath(false), bytes, -1);
}

void Bank::save(QZ::GP::Stream& stream, bool storeEditBuffer)
{
    QZ::PM::TransactionHelper transaction(this, "save bank");
    if (storeEditBuffer)
        overwritePreset();
    write(stream);
    setCollectionModified(false, storeEditBuffer);
}

// Stores the edit buffer if asked, merges in what another program wrote to the file, then writes.
// False means that nothing was written by this call, which includes the case where a question to
// the user is still open.
bool Bank::save(const QZ::GP::FileName& name, bool storeEditBuffer)
{
    BankManager* manager = getBankManager();
    if (manager == nullptr || !manager->hasSynth())
        return false;
    QZ::PM::TransactionHelper transaction(this, "save bank");
    if (storeEditBuffer)
        overwritePreset();
    // Compared before m_aFileName changes. With the record reset, mergeWithFile finds no known
    // file and returns at once, so saving under another name does not merge.
    if (name != m_aFileName)
        m_aFileRecord = tFileRecord(); // another file: nothing is known of it
    m_aFileName = name;
    m_aFileName.setType(manager->getBankFileType());
    const tMerge merge = mergeWithFile();
    if (!merge.m_aConflicts.empty()) {
        // Both sides changed the same presets: the user decides; the bank
        // stays unsaved until then. (A file that no longer reads as a bank
        // holds no presets to keep: it is written over.)
        std::string slots;
        // The message counts slots from 1: conflicts at 2 and 6 read "3, 7".
        for (int slot : merge.m_aConflicts)
            slots += (slots.empty() ? "" : ", ") + std::to_string(slot + 1);
        const std::string text = "The bank \"" + getName() +
                                 "\" was changed by another program since it was read (presets " + slots +
                                 " were changed there and here). Save it with your changes over the other "
                                 "program's?";
        PresetManagerView* view = manager->getView();
        if (view == nullptr) {
            tellSaveFailure("it was changed by another program since it was read");
            return false;
        }
        view->askQuestion(std::string(), PresetManagerView::kQuestionYesNo, text, "Save bank?",
                          [held = manager->holdBank(this)](int answer) {
                              Bank* bank = held();
                              if (bank == nullptr || (answer & PresetManagerView::kAnswerYes) == 0)
                                  return;
                              QZ::PM::TransactionHelper again(bank, "save bank");
                              if (bank->writeAndRecord(false))
                                  if (BankManager* banks = bank->getBankManager())
                                      banks->updateGUI();
                          });
        return false;
    }
    return writeAndRecord(storeEditBuffer);
}

bool Bank::writeAndRecord(bool storeEditBuffer)
{
    const std::string bytes = getFileBytes();
    // Cleared right before the write so that a value found afterwards comes from it and not from
    // an earlier call.
    errno = 0;
    if (bytes.empty() || !QZ::GP::FileIOPosix::replaceWith(m_aFileName.getSystemPath(false), bytes, -1)) {
        // The previous file stays, the bank stays modified: Save tries again.
        tellSaveFailure(errno != 0 ? std::strerror(errno) : "the file could not be written");
        return false;
    }
    // Recorded after the file was replaced, since the stamp must be that of the new file; the next
    // save then sees its own write as unchanged.
    recordFile(bytes);
    setCollectionModified(false, storeEditBuffer);
    return true;
}

// Writes the message to stderr in any case and also shows it when there is a view, which a worker
// thread does not get.
void Bank::tellSaveFailure(const std::string& reason)
{
    const std::string text = "The bank \"" + getName() + "\" couldn't be saved to \"" +
                             m_aFileName.getSystemPath(false) + "\": " + reason + ".";
    std::fprintf(stderr, "Korvane: %s\n", text.c_str());
    if (BankManager* manager = getBankManager())
        if (PresetManagerView* view = manager->getView())
            view->reportError(text);
}

// ------------------------------------------------------------ the file's record

namespace {

uint64_t digestOf(const void* data, size_t size)
{
    // FNV-1a, 64 bits; never 0, which stands for an empty slot.
    uint64_t hash = 14695981039346656037ull;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash == 0 ? 1 : hash;
}

// Size and modification time of a regular file; false when it is none.
bool fileStamp(const std::string& path, int64_t& size, int64_t& time)
{
    struct stat st;
    // lstat does not follow links, so a link in the file's place counts as no regular file. The
    // time is in nanoseconds: 2 s and 5 ns give 2000000005.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<int64_t>(st.st_size);
    time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

} // namespace

bool Bank::readFileBytes(const std::string& path, std::string& bytes)
{
    FILE* file = QZ::GP::FileIOPosix::openRegular(path, false);
    if (file == nullptr)
        return false;
    bytes.clear();
    char buffer[8192];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart. After
    // an error bytes holds only the part read so far.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Digests the preset in its saved form, so two presets count as equal when they would be written
// identically. The merge also asks for slots past the other bank's count and relies on getPreset
// answering null there, which gives 0, the mark of an empty slot.
uint64_t Bank::getSlotDigest(int slot) const
{
    Preset* preset = getPreset(slot);
    if (preset == nullptr)
        return 0;
    QZ::GP::MemoryStream memory;
    memory.init(QZ::GP::IStorage::eReadWrite, 4096, 1.5f);
    memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
    preset->save(memory);
    return digestOf(memory.getBuffer(), static_cast<size_t>(memory.getPos()));
}

uint64_t Bank::getRestDigest() const
{
    std::string rest(1, isLocked() ? '\1' : '\0');
    // The length in front of the value keeps neighbouring entries from running together: key 1
    // with the value "ab" adds "1=2:ab".
    for (const auto& [key, value] : m_aMetaStrings)
        rest += std::to_string(key) + '=' + std::to_string(value.size()) + ':' + value;
    return digestOf(rest.data(), rest.size());
}

// Notes the file's stamp and checksum together with digests of the slots as they are in memory. It
// therefore has to run while memory and the given bytes agree; where they differ, as after a
// merge, the caller must replace the digests.
void Bank::recordFile(const std::string& bytes)
{
    tFileRecord record;
    record.m_bKnown = fileStamp(m_aFileName.getSystemPath(false), record.m_iSize, record.m_iTime);
    record.m_uChecksum = digestOf(bytes.data(), bytes.size());
    for (int slot = 0; slot < getNumPresets(); ++slot)
        record.m_aSlots.push_back(getSlotDigest(slot));
    record.m_uRest = getRestDigest();
    m_aFileRecord = std::move(record);
}

// A three-way merge by digests: the recorded state is the base, the slots in memory are ours and
// the file's present content is the other side. It looks at the stamp first, then at the checksum,
// and parses the file only if both differ from the record.
Bank::tMerge Bank::mergeWithFile()
{
    tMerge merge;
    BankManager* manager = getBankManager();
    Synth* synth = manager != nullptr ? manager->getSynth() : nullptr;
    const std::string path = m_aFileName.getSystemPath(false);
    int64_t size = 0, time = 0;
    if (!m_aFileRecord.m_bKnown || synth == nullptr || !fileStamp(path, size, time))
        return merge; // a new file, or one this bank never read: nothing to merge
    if (size == m_aFileRecord.m_iSize && time == m_aFileRecord.m_iTime)
        return merge;
    std::string bytes;
    if (!readFileBytes(path, bytes) || digestOf(bytes.data(), bytes.size()) == m_aFileRecord.m_uChecksum)
        return merge; // touched, not changed
    merge.m_bChanged = true;
    Bank theirs;
    theirs.PresetCollection::setBankManager(manager);
    QZ::GP::MemoryStream memory;
    memory.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
    if (!theirs.parse(memory, *synth)) {
        merge.m_bUnreadable = true;
        return merge;
    }
    // A slot beyond the recorded ones counts as having been empty.
    const auto base = [this](int slot) {
        return slot < static_cast<int>(m_aFileRecord.m_aSlots.size()) ? m_aFileRecord.m_aSlots[static_cast<size_t>(slot)]
                                                                      : 0;
    };
    for (int slot = 0; slot < getNumPresets(); ++slot) {
        const uint64_t ours = getSlotDigest(slot);
        const uint64_t other = theirs.getSlotDigest(slot);
        // With base 5, ours 5 and other 9 the file's preset is taken; ours 7 and other 5 keeps
        // ours; ours 7 and other 9 is a conflict.
        if (other == ours || other == base(slot))
            continue; // the other writer left the slot as it was, or made it ours
        if (ours != base(slot)) {
            merge.m_aConflicts.push_back(slot);
            continue;
        }
        // Stays null when the other program emptied the slot, and the slot is then emptied here
        // too. Otherwise ownership moves out of theirs, which goes away at the end of this method.
        Preset* taken = slot < theirs.getNumPresets() ? std::exchange(theirs.m_aSlots[static_cast<size_t>(slot)], nullptr)
                                                      : nullptr;
        overwritePreset(slot, taken);
        ++merge.m_iTaken;
    }
    // Lock state and meta strings are merged as one unit, and only if they changed in the file and
    // not here.
    if (theirs.getRestDigest() != m_aFileRecord.m_uRest && getRestDigest() == m_aFileRecord.m_uRest) {
        if (theirs.m_bParsedMetaStrings)
            m_aMetaStrings = theirs.m_aMetaStrings;
        if (theirs.isLocked() != isLocked())
            theirs.isLocked() ? lockBank() : unlockBank();
    }
    // With conflicts left, the old record stays as the base, so the next save finds them again;
    // slots taken meanwhile then equal the file's and are passed over.
    if (merge.m_aConflicts.empty()) {
        // What is merged is based on the file as it is now.
        recordFile(bytes);
        // recordFile digested the merged slots, which may hold edits the file lacks. The base must
        // be the file's own content, or a later merge would mistake those edits for unchanged
        // slots.
        m_aFileRecord.m_aSlots.clear();
        for (int slot = 0; slot < theirs.getNumPresets(); ++slot)
            m_aFileRecord.m_aSlots.push_back(theirs.getSlotDigest(slot));
        m_aFileRecord.m_uRest = theirs.getRestDigest();
    }
    return merge;
}

namespace {

void write64(QZ::GP::Stream& stream, uint64_t value)
{
    stream.writeU32(static_cast<uint32_t>(value));
    stream.writeU32(static_cast<uint32_t>(value >> 32));
}

uint64_t read64(QZ::GP::Stream& stream)
{
    // Read in a statement of its own: the operands of | have no fixed order, and the low half
    // comes first in the stream.
    const uint64_t low = stream.readU32();
    return low | static_cast<uint64_t>(stream.readU32()) << 32;
}

} // namespace

void Bank::tFileRecord::write(QZ::GP::Stream& stream) const
{
    stream.writeU8(m_bKnown ? 1 : 0);
    write64(stream, static_cast<uint64_t>(m_iSize));
    write64(stream, static_cast<uint64_t>(m_iTime));
    write64(stream, m_uChecksum);
    stream.writeS32(static_cast<int32_t>(m_aSlots.size()));
    for (uint64_t digest : m_aSlots)
        write64(stream, digest);
    write64(stream, m_uRest);
}

// Reads the fields in the order write put them. After false the record may be partly filled and
// must not be used.
bool Bank::tFileRecord::read(QZ::GP::Stream& stream)
{
    m_bKnown = stream.readU8() != 0;
    m_iSize = static_cast<int64_t>(read64(stream));
    m_iTime = static_cast<int64_t>(read64(stream));
    m_uChecksum = read64(stream);
    const int32_t count = stream.readS32();
    const int64_t remaining = stream.getStorage() != nullptr ? stream.getStorage()->getRemaining() : -1;
    // Each digest takes 8 bytes, so the count is checked before allocating. The product is formed
    // in 64 bits because a count of 2147483647 times 8 would overflow an int.
    if (!stream.isOk() || count < 0 || (remaining >= 0 && int64_t(count) * 8 > remaining))
        return false;
    m_aSlots.assign(static_cast<size_t>(count), 0);
    for (uint64_t& digest : m_aSlots)
        digest = read64(stream);
    m_uRest = read64(stream);
    return stream.isOk();
}

void Bank::save(bool storeEditBuffer)
{
    if (!m_aFileName.isEmpty()) {
        save(QZ::GP::FileName(m_aFileName), storeEditBuffer);
        return;
    }
    // A bank without a file asks for one first. The save runs later, from the answer, and only if
    // takeBankName gave this bank the chosen name.
    popupBankNameDialog([storeEditBuffer](Bank& bank) {
        bank.save(QZ::GP::FileName(bank.m_aFileName), storeEditBuffer);
        if (BankManager* manager = bank.getBankManager())
            manager->updateGUI();
    });
}

// named runs only when this bank itself took the chosen file and the caller still has to save it.
// With a view the method returns before the user has answered.
void Bank::popupBankNameDialog(tNamed named)
{
    BankManager* manager = getBankManager();
    if (manager == nullptr)
        return;
    QZ::GP::FileName initial;
    if (!m_aFileName.isEmpty()) {
        initial = m_aFileName;
    } else {
        std::string folder = manager->getLastSelectedPath();
        // Adds the separator where it is missing, so "/music/banks" becomes "/music/banks/" and
        // the name stands for a folder.
        if (!folder.empty() && folder.back() != QZ::GP::FileName::cDIR_SEPERATOR)
            folder += QZ::GP::FileName::cDIR_SEPERATOR;
        initial = QZ::GP::FileName(folder);
    }
    PresetManagerView* view = manager->getView();
    if (view == nullptr) {
        // Without anybody to ask, the starting folder is the answer: no file.
        takeBankName(initial.isFile() ? QZ::GP::FileName(initial, QZ::GP::FileName::eDirectory) : initial);
        return;
    }
    // The answer comes later: the bank may have left the list by then.
    view->chooseBankFile("save bank...", initial,
                         [held = manager->holdBank(this), named = std::move(named)](const QZ::GP::FileName& answer) {
                             Bank* bank = held();
                             if (bank != nullptr && !answer.isEmpty() && bank->takeBankName(answer) && named)
                                 named(*bank);
                         });
}

// Returns true only if this bank now has the chosen name and the caller should save it. False
// covers a folder, which is merely remembered as the last path, and the cases where the content
// was passed to another bank or to a copy.
bool Bank::takeBankName(const QZ::GP::FileName& answer)
{
    BankManager* manager = getBankManager();
    if (manager == nullptr)
        return false;
    const QZ::GP::FileName folder(answer, QZ::GP::FileName::eDirectory);
    manager->setLastSelectedPath(answer.isFile() ? folder.getFull() : answer.getFull());
    if (!answer.isFile())
        return false;
    if (Bank* listed = manager->findBank(answer.getFull()); listed != nullptr && listed != this) {
        // The file of another listed bank: that bank takes this one's
        // content and writes it to its file, so the chosen file holds what
        // was saved. This bank keeps its own file, or none: as with a save
        // under a new name, there is nothing more for the caller to save
        // (a bank without a file would have nowhere to go).
        QZ::GP::MemoryStream memory;
        memory.init(QZ::GP::IStorage::eReadWrite, 8192, 1.5f);
        memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
        write(memory);
        // Writing left the position at the end; load reads from the current position, so it has to
        // go back to the start.
        memory.getMemoryStorage().seek(0, QZ::GP::IStorage::eFromBegin);
        if (listed->load(memory)) {
            listed->save(answer, false);
            manager->selectBank(listed, true);
        }
        return false;
    }
    if (m_aFileName.isEmpty() || answer == m_aFileName) {
        m_aFileName = answer;
        return true;
    }
    // Save as: the copy goes to the new file and comes in as a bank of its
    // own; this bank keeps its file.
    if (writeFile(answer)) {
        Bank* copy = manager->createBank();
        // Comes before load, which refuses a bank that has no manager.
        manager->setupBank(copy);
        if (copy->load(answer))
            manager->appendBank(copy);
        else
            delete copy;
    }
    return false;
}

// ------------------------------------------------------------ names

std::string Bank::getName()
{
    // The file's name wins over m_aName, which shows only while the bank has no file.
    if (!m_aFileName.isEmpty())
        return m_aFileName.getNameBody();
    if (!m_aName.empty())
        return m_aName;
    return "<new bank>";
}

std::string Bank::getMetaString(int key) const
{
    auto it = m_aMetaStrings.find(key);
    return it != m_aMetaStrings.end() ? it->second : std::string();
}

// ------------------------------------------------------------ slots

void Bank::fillWithInits()
{
    // Brings the bank to exactly kNumSlots: presets beyond are freed, missing slots are added
    // empty. It works on the slots directly and records no undo command.
    for (size_t i = kNumSlots; i < m_aSlots.size(); ++i)
        delete m_aSlots[i];
    m_aSlots.resize(kNumSlots, nullptr);
}

void Bank::clear()
{
    const FlagOff autoSave(m_bAutoSave);
    PresetCollection::clear();
}

// Counts the empty slots from slot to the end, slot included, whether or not they adjoin.
// isSpaceAvailable asks instead for an unbroken run that starts at slot.
int Bank::getSpaceAfterPlace(int slot)
{
    int empty = 0;
    for (int i = slot < 0 ? 0 : slot; i < getNumPresets(); ++i)
        if (isPresetEmpty(i))
            ++empty;
    return empty;
}

bool Bank::isSpaceAvailable(int slot, int count) const
{
    if (!isSlot(slot))
        return false;
    const int next = findNextNonEmpty(slot);
    return (next < 0 ? getNumPresets() : next) - slot >= count;
}

bool Bank::provideSpace(int slot, int count)
{
    if (isLocked() || !isSlot(slot) || getSpaceAfterPlace(slot) < count)
        return false;
    QZ::PM::TransactionHelper transaction(this, "provide space");
    // Each pass moves the first block of presets up by one, into the empty slot behind it. For two
    // places at slot 0, A B - - becomes - A B - and then - - A B. The check above guarantees
    // enough empty slots for this.
    while (!isSpaceAvailable(slot, count)) {
        const int first = findNextNonEmpty(slot);
        const int empty = first >= 0 ? findNextEmpty(first) : -1;
        if (empty < 0)
            return false;
        for (int from = empty - 1; from >= first; --from)
            if (!movePreset(from, from + 1))
                return false;
    }
    return true;
}

// Takes over the preset: it ends up in a bank or is freed here, so the caller must not use it
// after a false return.
bool Bank::insertPreset(Preset* preset, int slot)
{
    Bank* bank = this;
    // Overflow banks may point at each other (a restored state can say
    // anything): the walk visits each listed bank at most once.
    const int maxHops = getBankManager() != nullptr ? getBankManager()->getNumBanks() : 0;
    for (int hops = 0; bank != nullptr && hops <= maxHops && bank->isSlot(slot) && !bank->isLocked(); ++hops) {
        const int empty = bank->findNextEmpty(slot);
        if (empty < 0) {
            // A full bank passes the preset on to the front of its overflow bank, which is created
            // if there is none; if that fails, the null ends the loop.
            bank = bank->hasOverflowBank() ? bank->getOverflowBank() : bank->createOverflowBank();
            slot = 0;
            continue;
        }
        // Runs from the top down so that each target is free. With slot 2 occupied and 5 the next
        // empty one, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2. If slot is already empty,
        // nothing moves.
        for (int from = empty - 1; from >= slot; --from)
            bank->movePreset(from, from + 1);
        return bank->overwritePreset(slot, preset);
    }
    // Nowhere to go: the preset never entered a bank.
    delete preset;
    return false;
}

void Bank::insertPresets(QZ::PM::GUI::DragDropPreset& data, int slot)
{
    // Inserts copies because insertPreset keeps or frees what it is given, while the presets in
    // data stay where they are.
    while (Preset* preset = data.readNext())
        insertPreset(copyPreset(preset), slot);
}

// Uses the first empty slot from the selection on, or from 0 without a selection. Unlike
// insertPreset it does not free the preset itself when it finds no place.
bool Bank::appendPreset(Preset* preset)
{
    const int slot = findNextEmpty(getSelectedPresetNumber() < 0 ? 0 : getSelectedPresetNumber());
    if (slot >= 0)
        return overwritePreset(slot, preset);
    BankManager* manager = getBankManager();
    if (manager == nullptr)
        return false;
    // Along the overflow banks (each visited once) to the first with room
    // after its selection, asking before each bank that has to be made.
    Bank* bank = this;
    int target = -1;
    for (int hops = 0; target < 0; ++hops) {
        if (!bank->hasOverflowBank() && (!bank->askForCreateNewBank() || bank->createOverflowBank() == nullptr))
            return false;
        bank = bank->getOverflowBank();
        // Overflow banks that point at each other would keep the walk going forever; more steps
        // than listed banks means a circle.
        if (hops > manager->getNumBanks())
            return false;
        target = bank->findNextEmpty(bank->getSelectedPresetNumber() < 0 ? 0 : bank->getSelectedPresetNumber());
    }
    if (!bank->overwritePreset(target, preset))
        return false;
    bank->selectPreset(target, true);
    manager->selectBank(bank, true);
    return true;
}

// ------------------------------------------------------------ overflow

bool Bank::hasOverflowBank() const
{
    BankManager* manager = getBankManager();
    // The pointer counts only while the manager still lists that bank, so an overflow bank that
    // has been removed is not followed.
    return m_pOverflowBank != nullptr && manager != nullptr && manager->isBankInList(m_pOverflowBank);
}

Bank* Bank::createOverflowBank()
{
    BankManager* manager = getBankManager();
    if (manager == nullptr)
        return nullptr;
    QZ::PM::TransactionHelper transaction(this, "create overflow bank");
    Bank* overflow = manager->appendBank();
    m_pOverflowBank = overflow;
    // Named before the file name is built, since that takes its body from getName. The new file
    // lies beside this bank's file; nothing is written to it here.
    manager->incrementName(overflow, this);
    if (!m_aFileName.isEmpty()) {
        QZ::GP::FileName file(m_aFileName);
        file.setNameBody(overflow->getName());
        overflow->setFileName(file);
    }
    return overflow;
}

// ------------------------------------------------------------ drops

bool Bank::getCopyFlag() const
{
    return (QZ::UIA::Application::getSyncModifierKeys() & QZ::UIA::eModOption) != 0;
}

// Looks at the first preset only and takes the others to come from the same place; an empty drag
// counts as the same bank.
bool Bank::arePresetsFromSameBank(QZ::PM::GUI::DragDropPreset* data) const
{
    return data->isEmpty() || findPreset(data->getFirstPreset()) >= 0;
}

bool Bank::onDropPresets(QZ::PM::GUI::DragDropPreset* data, unsigned int mode, int slot)
{
    // Inserting after a slot is inserting at the next one, so the slot check must follow: after
    // the last slot there is no place and the drop is refused.
    if (mode == eDropInsertAfter) {
        mode = eDropInsert;
        ++slot;
    }
    if (data == nullptr || !isSlot(slot))
        return false;
    QZ::PM::TransactionHelper transaction(this, "drag n drop");
    Preset* edit = nullptr;
    // The edit buffer is not in any slot, so a preset is made from it for the drop. The bank
    // receives copies, and the recorded DeletePreset leaves this preset to the undo history.
    if (data->isEditBuffer()) {
        data->clear();
        edit = getEditBuffer();
        suggestName(edit, true);
        data->addPreset(edit);
        if (Synth* synth = getBankManager() != nullptr ? getBankManager()->getSynth() : nullptr)
            synth->onPresetSaved();
    }
    handleMultipleDrop(data, mode, slot);
    selectPreset(slot, true);
    if (edit != nullptr) {
        data->clear(); // the record must not point at a preset the history frees
        recordUndoCommand(new DeletePreset(edit));
    }
    return true;
}

void Bank::createCopy(QZ::PM::GUI::DragDropPreset& copies, QZ::PM::GUI::DragDropPreset* data)
{
    // Adding at the front reverses the order. The copies are later inserted one by one at the same
    // slot, each pushing the earlier ones up, so A B C is copied as C B A and ends as A B C again.
    for (Preset* preset : data->getPresets())
        copies.addPresetFront(copyPreset(preset));
    // Within one bank a drop moves unless Option is held, so the originals are removed. This has
    // to follow the copying, and it frees their slots before the space is counted.
    if (!getCopyFlag() && arePresetsFromSameBank(data))
        destroyData(data);
}

void Bank::destroyData(QZ::PM::GUI::DragDropPreset* data)
{
    QZ::PM::TransactionHelper transaction(this, "Destroy Data");
    if (data->isEmpty())
        return;
    PresetCollection* source = data->getSource() != nullptr ? data->getSource() : this;
    for (Preset* preset : data->getPresets()) {
        const int slot = source->findPreset(preset);
        if (slot >= 0)
            source->emptyPreset(slot);
        else
            recordUndoCommand(new DeletePreset(preset));
    }
    // Cleared after the loop, which still walks this list; its presets are no longer in their
    // slots.
    data->clear();
}

void Bank::handleMultipleDrop(QZ::PM::GUI::DragDropPreset* data, unsigned int mode, int slot)
{
    if (isLocked() || !isSlot(slot))
        return;
    QZ::PM::TransactionHelper transaction(this, "drop multiple presets");
    QZ::PM::GUI::DragDropPreset copies;
    createCopy(copies, data);
    const auto count = static_cast<int>(copies.getNumPresets());
    // Emptied before the space is counted, so replacing one preset with one other fits without any
    // question.
    if (mode == eDropReplace && !isPresetEmpty(slot))
        emptyPreset(slot);
    // Asks about new banks when the empty slots from here on are too few, and about shifting when
    // they do not adjoin. Two presets dropped at slot 1 of A - B - find two empty slots but a run
    // of one, so only the second question comes up.
    if ((count > getSpaceAfterPlace(slot) && !askForCreateNewBank()) ||
        (!isSpaceAvailable(slot, count) && !askForInsertPresets())) {
        // The copies never entered a bank; the moves so far are taken back.
        deleteAll(copies);
        // A question still waiting for the user also counts as no. Cancelling restores the
        // originals that createCopy removed, so the operation can run again from the same state
        // once it is answered.
        transaction.cancel();
        return;
    }
    // insertPreset takes over its argument, so it gets a second copy and the list can be freed as
    // a whole below.
    for (Preset* copy : copies.getPresets())
        insertPreset(copyPreset(copy), slot);
    deleteAll(copies);
}

// ------------------------------------------------------------ questions

bool Bank::ask(const std::string& name, const char* text, const char* caption)
{
    BankManager* manager = getBankManager();
    // Without a manager there is nobody to ask, and the answer is no.
    return manager != nullptr && manager->ask(name, text, caption);
}

bool Bank::askForInsertPresets()
{
    return ask("ASK_IF_INSERT", "This will cause changes of MIDI program change numbers. Continue?",
               "Insert presets?");
}

bool Bank::askForCreateNewBank()
{
    return ask("AskForCreateNewBanks", "Not all presets will fit into the bank. Should I create new banks?",
               "Create new banks automatically?");
}

// ------------------------------------------------------------ snapshot

void Bank::takeStateOf(Bank& other)
{
    setLogActionsIntoUndoBuffer(other.getLogActionsIntoUndoBuffer());
    // Copies the pointers, not the presets: afterwards both banks refer to the same ones, and only
    // one of them may free them.
    m_aSlots = other.m_aSlots;
    selectedSlot() = other.selectedSlot();
    PresetCollection::setBankManager(other.getBankManager());
    // Clears every state bit first, since addCollectionState only adds and an old lock would
    // otherwise remain.
    removeCollectionState(~0u);
    addCollectionState(other.getCollectionState());
    resetCollectionModifiedPointer();
    setCollectionModifiedPointer(other.getCollectionModifiedPointer());
    m_pOverflowBank = other.m_pOverflowBank;
    m_aFileName = other.m_aFileName;
    m_aName = other.m_aName;
    m_bAutoSave = other.m_bAutoSave;
    m_aMetaStrings = other.m_aMetaStrings;
    m_aFileRecord = other.m_aFileRecord;
}

} // namespace QZ::PM::MGR
