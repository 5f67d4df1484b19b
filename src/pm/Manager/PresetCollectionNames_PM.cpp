// The members of the preset collection that store the product's edit buffer
// and name presets. Stored names carry the name mark (0x1F) after their
// base: "Clean" typed by the user is stored as "Clean\x1F", a numbered name
// is "Clean\x1F 2", and display shows the mark as a blank.
#include "src/pm/Manager/PresetCollection_PM.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCommands_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace QZ::PM::MGR {

namespace {

const std::string kNewName = std::string("<new>") + PresetCollection::kNameMark;

std::string lowerCase(std::string text)
{
    // tolower is undefined for negative values other than EOF, so bytes above 0x7F are made
    // unsigned first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The number a stored name carries after its first mark: 0 when the mark
// ends it; a name without a mark is read whole.
int nameNumber(const std::string& name)
{
    const size_t mark = name.find(PresetCollection::kNameMark);
    if (mark == std::string::npos)
        return std::atoi(name.c_str());
    // atoi skips the blank after the mark and yields 0 for an empty rest: "Clean\x1F 2" gives 2,
    // "Clean\x1F" gives 0.
    return std::atoi(name.c_str() + mark + 1);
}

} // namespace

// Builds a new preset from the selected preset's properties, the view's values and the bytes the
// bank manager writes into a local stream. The result sits in no slot yet: storeEditBuffer and
// appendEditBuffer either place it in one or pass it to a DeletePreset command.
Preset* PresetCollection::getEditBuffer()
{
    QZ::PM::TransactionHelper transaction(this, "get edit buffer");
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eReadWrite, 128, 1.5f);
    Synth* synth = m_pBankManager != nullptr ? m_pBankManager->getSynth() : nullptr;
    Preset* preset = synth != nullptr ? synth->createPreset() : new Preset();
    copyProperties(preset);
    PresetManagerView* view = m_pBankManager != nullptr ? m_pBankManager->getView() : nullptr;
    if (view != nullptr)
        view->saveValuesToPreset(preset);
    preset->setName(kNewName);
    if (m_pBankManager != nullptr)
        m_pBankManager->doGetChunk(stream, preset);
    // Must follow doGetChunk, which fills the stream. setStream copies the bytes into the chunk's
    // own buffer, so the preset does not depend on the local stream after the return.
    preset->getChunk()->setStream(stream);
    if (view != nullptr)
        view->saveValuesToPreset(preset);
    return preset;
}

void PresetCollection::copyProperties(Preset* target)
{
    if (isLocked() || target == nullptr)
        return;
    // A selected bank takes precedence over this collection. If that bank has no selected preset,
    // the source stays null and nothing is copied; this collection's own selection is not tried.
    Preset* source = nullptr;
    if (PresetCollection* bank = m_pBankManager != nullptr ? m_pBankManager->getSelectedBank() : nullptr)
        source = bank->getSelectedPreset();
    else
        source = getSelectedPreset();
    if (source == nullptr)
        return;
    // The snapshot is created before the target changes and completed by setAfter once it has
    // changed, so the order of these steps must stay.
    auto* snapshot = new PresetSnapshot(this, target);
    source->copyProperties(target);
    snapshot->setAfter(target);
    recordUndoCommand(snapshot);
}

std::string PresetCollection::getBaseName(const std::string& name)
{
    const size_t mark = name.find(kNameMark);
    // The + 1 keeps the mark in the base: "Clean\x1F 2" becomes "Clean\x1F".
    return mark == std::string::npos ? name : name.substr(0, mark + 1);
}

// Returns the highest number among this collection's names that start with base, ignoring case, or
// -1 when none does. With "Clean\x1F" and "clean\x1F 2" stored, the base "Clean\x1F" gives 2. The
// mark inside the base keeps "Cleaner\x1F" from matching; a base without a mark would match it. An
// empty base is refused because it would match every name.
int PresetCollection::getHighestNameExtension(const std::string& base)
{
    if (base.empty())
        return -1;
    const std::string lowerBase = lowerCase(base);
    int highest = -1;
    for (int i = 0; i < getNumPresets(); ++i) {
        const Preset* preset = getPreset(i);
        if (preset == nullptr)
            continue;
        const std::string name = lowerCase(preset->getName());
        if (name.compare(0, lowerBase.size(), lowerBase) == 0)
            highest = std::max(highest, nameNumber(name));
    }
    return highest;
}

void PresetCollection::suggestName(std::string& out, const std::string& reference, bool numbered)
{
    if (!numbered) {
        out = reference.empty() ? kNewName : reference;
        return;
    }
    const std::string base = reference.empty() ? kNewName : getBaseName(reference);
    const int highest = getHighestNameExtension(base);
    // No match leaves the base unnumbered. A lone "Clean\x1F" counts as 0, so the next name is
    // "Clean\x1F 1"; after "Clean\x1F 2" comes "Clean\x1F 3".
    out = highest < 0 ? base : base + " " + std::to_string(highest + 1);
}

// The reference name comes from the selected bank if there is one, but the number is counted over
// the names in this collection, which is where the preset is to be stored.
void PresetCollection::suggestName(Preset* preset, bool numbered)
{
    std::string reference;
    if (PresetCollection* bank = m_pBankManager != nullptr ? m_pBankManager->getSelectedBank() : nullptr) {
        if (const Preset* selected = bank->getSelectedPreset())
            reference = selected->getName();
    } else if (const Preset* selected = getSelectedPreset()) {
        reference = selected->getName();
    }
    auto* snapshot = new PresetSnapshot(this, preset);
    std::string out;
    suggestName(out, reference, numbered);
    if (preset != nullptr)
        preset->setName(out);
    snapshot->setAfter(preset);
    recordUndoCommand(snapshot);
}

void PresetCollection::overwriteWithEditBuffer(int slot, bool suggest)
{
    storeEditBuffer(slot, suggest);
}

bool PresetCollection::storeEditBuffer(int slot, bool suggest)
{
    QZ::PM::TransactionHelper transaction(this, "insert edit buffer");
    // Registered first, so that the nested operations mark nothing and the
    // store records one modified step, only when it stored.
    CollectionModified modified(this);
    Preset* edit = getEditBuffer();
    copyProperties(edit);
    // Runs while the occupant is still in its slot, so the occupant's number counts too: storing
    // over "Clean\x1F 2" can suggest "Clean\x1F 3".
    if (suggest)
        suggestName(edit, true);
    if (Preset* occupant = getPreset(slot))
        emptyPreset(occupant);
    const bool ok = overwritePreset(slot, edit);
    if (ok) {
        if (Synth* synth = m_pBankManager != nullptr ? m_pBankManager->getSynth() : nullptr)
            synth->onPresetSaved();
    } else {
        // Unregistering this guard keeps its destructor from recording a modified step for a
        // failed store. A guard registered earlier by a caller is left in place.
        if (getCollectionModifiedPointer() == &modified)
            resetCollectionModifiedPointer();
        // The snapshots recorded above refer to this preset, so its removal is recorded as a
        // command as well instead of being a plain delete.
        recordUndoCommand(new DeletePreset(edit));
    }
    return ok;
}

bool PresetCollection::overwritePreset()
{
    return storeEditBuffer(m_iSelected, false);
}

bool PresetCollection::insertEditBuffer(int slot)
{
    QZ::PM::TransactionHelper transaction(this, "insert edit buffer");
    // An occupied slot makes provideSpace insert one empty slot there, which moves the occupant to
    // slot + 1. The result can be ignored because a locked collection refuses the store below as
    // well.
    if (!isPresetEmpty(slot))
        provideSpace(slot, 1);
    return storeEditBuffer(slot, true);
}

bool PresetCollection::appendEditBuffer()
{
    QZ::PM::TransactionHelper transaction(this, "append edit buffer");
    CollectionModified modified(this);
    Preset* edit = getEditBuffer();
    // Named before it is appended, so the new preset's own name does not enter the count.
    suggestName(edit, true);
    const bool ok = appendPreset(edit);
    if (!ok)
        recordUndoCommand(new DeletePreset(edit));
    // appendPreset reports success but not the slot it chose, so the slot is looked up by pointer.
    const int slot = findPreset(edit);
    if (ok && slot >= 0)
        selectPreset(slot, true);
    if (ok)
        if (Synth* synth = m_pBankManager != nullptr ? m_pBankManager->getSynth() : nullptr)
            synth->onPresetSaved();
    return ok;
}

void PresetCollection::renameSelectedPreset(const char* name)
{
    QZ::PM::TransactionHelper transaction(this, "rename preset");
    Preset* preset = getSelectedPreset();
    if (preset == nullptr || name == nullptr || isLocked())
        return;
    // Created after the checks, so a refused rename does not mark the collection as modified.
    CollectionModified modified(this);
    auto* snapshot = new PresetSnapshot(this, preset);
    preset->setName(std::string(name) + kNameMark);
    snapshot->setAfter(preset);
    recordUndoCommand(snapshot);
    if (m_pBankManager != nullptr)
        m_pBankManager->updateGUI();
}

void PresetCollection::changePresetProperties(Preset* preset, const std::function<void(Preset&)>& edit)
{
    QZ::PM::TransactionHelper transaction(this, "change properties");
    if (preset == nullptr || isLocked())
        return;
    CollectionModified modified(this);
    auto* snapshot = new PresetSnapshot(this, preset);
    // The callback has to finish its changes before it returns, because setAfter takes the final
    // state right afterwards.
    edit(*preset);
    snapshot->setAfter(preset);
    recordUndoCommand(snapshot);
    if (m_pBankManager != nullptr)
        m_pBankManager->updateGUI();
}

// Writes the name directly, without the transaction, snapshot and modified mark that
// renameSelectedPreset uses. Pass mark as false when the text already contains its mark.
void PresetCollection::setPresetName(int slot, const char* name, bool mark)
{
    Preset* preset = getPreset(slot);
    if (preset == nullptr || name == nullptr || isLocked())
        return;
    std::string stored(name);
    if (mark)
        stored += kNameMark;
    preset->setName(stored);
}

std::string PresetCollection::getPresetName(int slot, bool forDisplay) const
{
    const Preset* preset = getPreset(slot);
    if (preset == nullptr)
        return std::string();
    std::string name = preset->getName();
    // The trailing mark becomes a trailing blank: "Clean\x1F" is shown as "Clean ". Names shorter
    // than two characters are returned unchanged.
    if (forDisplay && name.size() >= 2)
        std::replace(name.begin(), name.end(), kNameMark, ' ');
    return name;
}

std::string PresetCollection::getSelectedPresetName() const
{
    const Preset* preset = getSelectedPreset();
    if (preset == nullptr)
        return "<none>";
    std::string name = preset->getName();
    const size_t mark = name.find(kNameMark);
    if (mark != std::string::npos && name.size() >= 2)
        name[mark] = ' ';
    return name;
}

} // namespace QZ::PM::MGR
