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
    copies.clear();
}

} // namespace

Bank::Bank(const std::string& instancePrefix) : PresetCollection(instancePrefix) {}

Bank::~Bank() = default;

// ------------------------------------------------------------ reading a file

bool Bank::parse(QZ::GP::Stream& stream, Synth& synth)
{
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
        slot = synth.createPreset();
        if (!slot->load(stream))
            return false;
    }
    const bool locked = stream.readU8() != 0;
    if (!stream.isOk())
        return false;
    if (locked)
        addCollectionState(kLocked);
    m_bParsedMetaStrings = version >= 3;
    if (m_bParsedMetaStrings) {
        const uint32_t metaCount = stream.readU32();
        // Each pair holds at least eight bytes: a damaged count ends with the data.
        for (uint32_t i = 0; i < metaCount && stream.isOk(); ++i) {
            const auto key = static_cast<int32_t>(stream.readU32());
            std::string value = stream.readString();
            m_aMetaStrings[key] = std::move(value);
        }
    }
    return stream.isOk();
}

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
    while (getNumPresets() < count)
        doArrayInsert(getNumPresets(), nullptr);
    while (getNumPresets() > count)
        doArrayRemove(getNumPresets() - 1);
    for (int i = 0; i < count; ++i) {
        Preset* preset = std::exchange(parsed.m_aSlots[static_cast<size_t>(i)], nullptr);
        if (preset != nullptr)
            overwritePreset(i, preset);
    }
    if (parsed.isLocked())
        lockBank();
    if (parsed.m_bParsedMetaStrings)
        m_aMetaStrings = parsed.m_aMetaStrings;
    selectPreset(0, false);
    setCollectionModified(false, false);
}

bool Bank::load(QZ::GP::Stream& stream)
{
    BankManager* manager = getBankManager();
    Synth* synth = manager != nullptr ? manager->getSynth() : nullptr;
    if (synth == nullptr)
        return false;
    Bank parsed;
    if (!parsed.parse(stream, *synth))
        return false;
    const LoggingOff logging(*this, manager->findBank(this) < 0);
    adopt(parsed);
    return true;
}

bool Bank::load(const QZ::GP::FileName& name)
{
    BankManager* manager = getBankManager();
    if (manager == nullptr || !manager->hasSynth())
        return false;
    QZ::GP::FileStream file;
    if (!file.open(name, QZ::GP::IStorage::eRead))
        return false;
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    if (!load(static_cast<QZ::GP::Stream&>(file)))
        return false;
    m_aFileName = name;
    return true;
}

bool Bank::refresh()
{
    if (m_aFileName.isEmpty() || !QZ::GP::FileManager::existsFile(m_aFileName))
        return false;
    return load(QZ::GP::FileName(m_aFileName));
}

// ------------------------------------------------------------ writing a file

void Bank::write(QZ::GP::Stream& stream)
{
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

std::string Bank::getFileBytes()
{
    QZ::GP::MemoryStream memory;
    memory.init(QZ::GP::IStorage::eReadWrite, 8192, 1.5f);
    memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
    write(memory);
    if (!memory.isOk())
        return std::string();
    return std::string(reinterpret_cast<const char*>(memory.getBuffer()), static_cast<size_t>(memory.getPos()));
}

bool Bank::writeFileBytes(const QZ::GP::FileName& name, const std::string& bytes)
{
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

bool Bank::save(const QZ::GP::FileName& name, bool storeEditBuffer)
{
    BankManager* manager = getBankManager();
    if (manager == nullptr || !manager->hasSynth())
        return false;
    QZ::PM::TransactionHelper transaction(this, "save bank");
    if (storeEditBuffer)
        overwritePreset();
    m_aFileName = name;
    m_aFileName.setType(manager->getBankFileType());
    if (!writeFile(m_aFileName))
        return false; // the previous file stays, the bank stays modified
    setCollectionModified(false, storeEditBuffer);
    return true;
}

void Bank::save(bool storeEditBuffer)
{
    if (!m_aFileName.isEmpty()) {
        save(QZ::GP::FileName(m_aFileName), storeEditBuffer);
        return;
    }
    popupBankNameDialog([storeEditBuffer](Bank& bank) {
        bank.save(QZ::GP::FileName(bank.m_aFileName), storeEditBuffer);
        if (BankManager* manager = bank.getBankManager())
            manager->updateGUI();
    });
}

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
    for (size_t i = kNumSlots; i < m_aSlots.size(); ++i)
        delete m_aSlots[i];
    m_aSlots.resize(kNumSlots, nullptr);
}

void Bank::clear()
{
    const FlagOff autoSave(m_bAutoSave);
    PresetCollection::clear();
}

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

bool Bank::insertPreset(Preset* preset, int slot)
{
    Bank* bank = this;
    // Overflow banks may point at each other (a restored state can say
    // anything): the walk visits each listed bank at most once.
    const int maxHops = getBankManager() != nullptr ? getBankManager()->getNumBanks() : 0;
    for (int hops = 0; bank != nullptr && hops <= maxHops && bank->isSlot(slot) && !bank->isLocked(); ++hops) {
        const int empty = bank->findNextEmpty(slot);
        if (empty < 0) {
            bank = bank->hasOverflowBank() ? bank->getOverflowBank() : bank->createOverflowBank();
            slot = 0;
            continue;
        }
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
    while (Preset* preset = data.readNext())
        insertPreset(copyPreset(preset), slot);
}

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

bool Bank::arePresetsFromSameBank(QZ::PM::GUI::DragDropPreset* data) const
{
    return data->isEmpty() || findPreset(data->getFirstPreset()) >= 0;
}

bool Bank::onDropPresets(QZ::PM::GUI::DragDropPreset* data, unsigned int mode, int slot)
{
    if (mode == eDropInsertAfter) {
        mode = eDropInsert;
        ++slot;
    }
    if (data == nullptr || !isSlot(slot))
        return false;
    QZ::PM::TransactionHelper transaction(this, "drag n drop");
    Preset* edit = nullptr;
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
    for (Preset* preset : data->getPresets())
        copies.addPresetFront(copyPreset(preset));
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
    if (mode == eDropReplace && !isPresetEmpty(slot))
        emptyPreset(slot);
    if ((count > getSpaceAfterPlace(slot) && !askForCreateNewBank()) ||
        (!isSpaceAvailable(slot, count) && !askForInsertPresets())) {
        // The copies never entered a bank; the moves so far are taken back.
        deleteAll(copies);
        transaction.cancel();
        return;
    }
    for (Preset* copy : copies.getPresets())
        insertPreset(copyPreset(copy), slot);
    deleteAll(copies);
}

// ------------------------------------------------------------ questions

bool Bank::ask(const std::string& name, const char* text, const char* caption)
{
    BankManager* manager = getBankManager();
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
    m_aSlots = other.m_aSlots;
    selectedSlot() = other.selectedSlot();
    PresetCollection::setBankManager(other.getBankManager());
    removeCollectionState(~0u);
    addCollectionState(other.getCollectionState());
    resetCollectionModifiedPointer();
    setCollectionModifiedPointer(other.getCollectionModifiedPointer());
    m_pOverflowBank = other.m_pOverflowBank;
    m_aFileName = other.m_aFileName;
    m_aName = other.m_aName;
    m_bAutoSave = other.m_bAutoSave;
    m_aMetaStrings = other.m_aMetaStrings;
}

} // namespace QZ::PM::MGR
