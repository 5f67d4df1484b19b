// The bank manager's traffic with the product and the host: its section of
// the plug-in state, compare, program changes, search and the shut-down.
#include "gp/src/Common/MemoryStream_GP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/pm/Manager/BankListElement_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetClipboard_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "src/pm/Manager/SearchThread_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace QZ::PM::MGR {

namespace {

// Given to init as both size arguments for the two copies that compare switches between.
constexpr uint64_t kStateCopyCapacity = 8192;

// One flag per thread, false until that thread marks itself, so a mark on one thread does not
// change what getView gives another.
thread_local bool t_bWorkerThread = false;

// Reads a state copy back into the product from its start to its position.
void restorePresetState(Synth& synth, QZ::GP::MemoryStream& copy)
{
    // A second stream is opened over the bytes because the copy's own position serves as its
    // length: it must stay at the end for the copy to be restored again.
    QZ::GP::MemoryStream in;
    in.init(QZ::GP::IStorage::eRead, copy.getBuffer(), static_cast<uint64_t>(copy.getPos()));
    synth.setPresetChunk(in, nullptr);
}

// What the storage holds in all, or -1 when it cannot tell.
int64_t sectionStorageEnd(const QZ::GP::IStorage& storage)
{
    const int64_t remaining = storage.getRemaining();
    return remaining < 0 ? -1 : storage.getPos() + remaining;
}

// Whether a section's end position, read just now, lies between the
// storage's position and its end.
bool isPlausibleEnd(const QZ::GP::IStorage& storage, uint32_t end)
{
    // Both limits count as inside: at position 120 of a 500-byte storage, 120 to 500 pass while
    // 119 and 501 fail. When the size is unknown, only the lower limit is checked.
    const int64_t size = sectionStorageEnd(storage);
    return end >= storage.getPos() && (size < 0 || end <= size);
}

// The section's version word; 0, with the stream left where it was, for a
// state written before the section existed (a chunk block's magic there).
int32_t readSectionVersion(QZ::GP::Stream& stream, QZ::GP::IStorage& storage)
{
    const int64_t start = storage.getPos();
    const auto version = static_cast<int32_t>(stream.readU32());
    if (static_cast<uint32_t>(version) == VANE::DB::ChunkBlock::kMagic ||
        static_cast<uint32_t>(version) == VANE::DB::ChunkBlock::kMagicLegacy) {
        storage.seek(start, QZ::GP::IStorage::eFromBegin);
        return 0;
    }
    return version;
}

} // namespace

// ------------------------------------------------------------ worker threads

void BankManager::markWorkerThread(bool worker)
{
    t_bWorkerThread = worker;
}

bool BankManager::isWorkerThread()
{
    return t_bWorkerThread;
}

PresetManagerView* BankManager::getView() const
{
    // A worker thread gets null even when a view is connected, and the attempt itself is noted as
    // a refresh owed to the GUI, so callers must cope with null. The release store goes with the
    // exchange in flushPendingRefresh: the thread that takes the flag also sees what the worker
    // wrote before it.
    if (t_bWorkerThread) {
        m_bRefreshPending.store(true, std::memory_order_release);
        return nullptr;
    }
    return m_pView;
}

bool BankManager::flushPendingRefresh()
{
    // Test and clear are one atomic step: a request that arrives during the refresh sets the flag
    // again and waits for the next call. This must not run on a marked worker thread, where
    // getView would return null and set the flag anew without refreshing anything.
    if (!m_bRefreshPending.exchange(false, std::memory_order_acq_rel))
        return false;
    updateGUI();
    if (PresetManagerView* view = getView())
        view->doPresetSelectionUpdate();
    return true;
}

// ------------------------------------------------------------ the state section

void BankManager::getChunk(QZ::GP::Stream& stream)
{
    // The fields go out in the order setChunk reads them: version, place, slot, sound, form flag,
    // end position, form state. skipSectionHead and skipSectionTail depend on the same order, so a
    // change here needs a new version and matching readers.
    stream.writeS32(kChunkVersion);
    const int place = getSelectedBankNumber();
    const PresetCollection* bank = getSelectedBank();
    stream.writeS32(bank != nullptr ? place : 0);
    stream.writeS32(bank != nullptr ? bank->getSelectedPresetNumber() : 0);
    doGetChunk(stream, nullptr);
    PresetManagerView* view = getView();
    const bool form = view != nullptr && view->hasForm();
    stream.writeBoolean(form);
    QZ::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr)
        return;
    const int64_t patch = storage->getPos();
    // Holds the place of the end position, which is known only after the form state is written. It
    // is a position in the storage, not a length: with this word at 1000 and a form state of 50
    // bytes, 1054 is patched in.
    stream.writeU32(0xFFFFFFFFu);
    if (form)
        view->getFormChunk(stream);
    const int64_t end = storage->getPos();
    storage->seek(patch, QZ::GP::IStorage::eFromBegin);
    stream.writeU32(static_cast<uint32_t>(end));
    storage->seek(end, QZ::GP::IStorage::eFromBegin);
}

void BankManager::getUnsavedBanksChunk(QZ::GP::Stream& stream)
{
    // The host's state thread reads banks the editor and the program-change
    // thread change inside undo transactions: under the same lock.
    struct tUndoLock {
        QZ::PM::UndoBuffer* m_pUndo;
        explicit tUndoLock(QZ::PM::UndoBuffer* undo) : m_pUndo(undo)
        {
            if (m_pUndo != nullptr)
                m_pUndo->lockCriticalSection();
        }
        ~tUndoLock()
        {
            if (m_pUndo != nullptr)
                m_pUndo->unlockCriticalSection();
        }
    } locked(getUndoBuffer());
    std::vector<std::pair<int, Bank*>> unsaved;
    for (int place = 0; place < getNumBanks(); ++place)
        if (Bank* bank = getBank(place); bank != nullptr && bank->wasCollectionModified())
            unsaved.emplace_back(place, bank);
    QZ::VANE::DB::ChunkBlockWrite block(&stream, kUnsavedBanksVersion);
    block << static_cast<int32_t>(unsaved.size());
    for (const auto& [place, bank] : unsaved) {
        stream.writeS32(place);
        stream.writeString(bank->getFileName());
        // Only a bank without a file is sent by name, since the reader finds the others by their
        // path; those get an empty string here, which keeps the fields of an entry the same in
        // number.
        stream.writeString(bank->getFile().isEmpty() ? bank->getName() : std::string());
        stream.writeString(bank->getFileBytes());
        bank->getFileRecord().write(stream);
    }
    block.endBlockWrite();
}

void BankManager::setUnsavedBanksChunk(QZ::GP::Stream& stream)
{
    struct tUnsaved {
        int32_t place = -1;
        std::string file, name, bytes;
        Bank::tFileRecord record;
    };
    // The whole block is read into this list before a bank is touched, so a damaged entry throws
    // while the banks are still as they were.
    std::vector<tUnsaved> unsaved;
    {
        QZ::VANE::DB::ChunkBlockRead block(&stream);
        int32_t count = 0;
        if (block.getItemVersion() == kUnsavedBanksVersion && (block >> count)) {
            for (int32_t i = 0; i < count; ++i) {
                tUnsaved bank;
                bank.place = stream.readS32();
                bank.file = stream.readString();
                bank.name = stream.readString();
                bank.bytes = stream.readString();
                // The count comes from the stream, so the block's end is what bounds the loop: a
                // count of 1000 over two good entries throws once an entry fails or crosses that
                // end.
                if (!bank.record.read(stream) || !stream.isOk() ||
                    stream.getStorage()->getPos() > block.getEndPos())
                    throw QZ::VANE::DB::ChunkBlockError();
                unsaved.push_back(std::move(bank));
            }
        }
        block.endBlockRead();
    }
    if (m_bTrialRead)
        return;
    for (const tUnsaved& entry : unsaved) {
        Bank* bank = !entry.file.empty() ? findBank(entry.file) : nullptr;
        if (bank == nullptr && entry.file.empty()) {
            // A bank that never had a file comes back as a new bank.
            bank = appendBank();
            if (bank != nullptr)
                bank->setName(entry.name);
        }
        if (bank == nullptr) {
            std::fprintf(stderr, "Korvane: the unsaved edits of the bank \"%s\" find no bank of that file; they are "
                                 "dropped\n", entry.file.c_str());
            continue;
        }
        const int slot = bank->getSelectedPresetNumber();
        QZ::GP::MemoryStream bytes;
        bytes.init(QZ::GP::IStorage::eRead, const_cast<char*>(entry.bytes.data()), entry.bytes.size());
        bytes.setByteOrder(QZ::GP::Endian::eLittleEndian);
        if (!bank->load(bytes)) {
            std::fprintf(stderr, "Korvane: the unsaved edits of the bank \"%s\" cannot be read; they are dropped\n",
                         bank->getName().c_str());
            continue;
        }
        // Still to be saved, against the file as it was when the edits began.
        bank->selectedSlot() = slot;
        bank->addCollectionState(PresetCollection::kModified);
        bank->setFileRecord(entry.record);
    }
    if (!unsaved.empty())
        updateGUI();
}

bool BankManager::askToSaveModifiedBanks(std::function<void()> done)
{
    // False means that nothing is asked and done is not called, so the caller goes on by itself;
    // true means that done is left to run after the last answer.
    PresetManagerView* view = getView();
    std::vector<std::string> files;
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext)
        if (e->m_pBank != nullptr && e->m_pBank->wasCollectionModified())
            files.push_back(e->m_pBank->getFileName());
    if (view == nullptr || files.empty())
        return false;
    askInTurn(std::move(files), std::move(done));
    return true;
}

void BankManager::askInTurn(std::vector<std::string> files, std::function<void()> done)
{
    // One bank is asked about per call; the answer handler calls this again with the files left,
    // and done runs once none is left. With files A, B and C, where B was saved in the meantime: A
    // is asked, its answer drops B and asks C, and the answer to C runs done.
    PresetManagerView* view = getView();
    Bank* bank = nullptr;
    // The banks are found again by file at each answer: one may have gone.
    while (!files.empty() && bank == nullptr) {
        for (const BankListElement* e = getBankList(); e != nullptr && bank == nullptr; e = e->m_pNext)
            if (e->m_pBank != nullptr && e->m_pBank->wasCollectionModified() &&
                e->m_pBank->getFileName() == files.front())
                bank = e->m_pBank;
        if (bank == nullptr)
            files.erase(files.begin());
    }
    if (view == nullptr || bank == nullptr) {
        if (done)
            done();
        return;
    }
    files.erase(files.begin());
    const std::string text = "The Korvane Bank \"" + bank->getName() + "\" has been modified. Save it?";
    view->askQuestion(std::string(), PresetManagerView::kQuestionYesNo, text, std::string(),
                      [life = std::weak_ptr<const bool>(m_pLife), this, held = holdBank(bank),
                       files = std::move(files), done = std::move(done)](int answer) mutable {
                          // The life token is tested before any use of this, which may be gone by
                          // the time the answer comes; done still runs, so the caller's chain is
                          // completed.
                          if (life.expired()) {
                              if (done)
                                  done();
                              return;
                          }
                          // The bank is fetched again at answer time and may be null, in which
                          // case nothing is saved. The answer is tested as a set of bits.
                          if (Bank* asked = held(); asked != nullptr && (answer & PresetManagerView::kAnswerYes) != 0)
                              asked->save(false);
                          askInTurn(std::move(files), std::move(done));
                      });
}

void BankManager::setChunk(QZ::GP::Stream& stream)
{
    QZ::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr)
        return;
    // A trial read takes nothing of the section but the sound.
    const bool apply = !m_bTrialRead;
    // A state written before the section existed: the next block starts here.
    const int32_t version = readSectionVersion(stream, *storage);
    if (!stream.isOk() || version < 1 || version > kChunkVersion)
        return;
    PresetManagerView* view = apply ? getView() : nullptr;
    if (version >= 2) {
        const int32_t place = stream.readS32();
        const int32_t slot = stream.readS32();
        if (!stream.isOk())
            return;
        // A place beyond the present list leaves the selection alone. The bank is selected without
        // loading, because the sound comes from the section further down, not from the bank's
        // preset.
        if (apply && place < getNumBanks()) {
            selectBank(place, false);
            if (PresetCollection* bank = getSelectedBank()) {
                // A slot below 0 is "none selected", which the selection
                // command (it clamps to the first slot) cannot express.
                if (slot < 0)
                    bank->selectedSlot() = -1;
                else
                    bank->selectPreset(slot, false);
            }
        }
        if (version == 3) {
            const uint32_t mode = stream.readU32();
            if (view != nullptr && view->hasForm())
                view->setViewMode(mode, true);
        }
    } else {
        // An embedded bank: read to move past it, never listed.
        Bank* embedded = createBank();
        embedded->setBankManager(this);
        // Undo logging is off during the load, so that reading past the bank leaves no undo
        // commands.
        embedded->setLogActionsIntoUndoBuffer(false);
        const bool read = embedded->load(stream);
        delete embedded;
        const int32_t slot = stream.readS32();
        if (!read || !stream.isOk())
            return;
        // Selected before the sound is read, so the section's own sound is applied over that of
        // the preset.
        if (PresetCollection* bank = apply ? getSelectedBank() : nullptr)
            bank->selectPreset(slot, true);
    }
    if (Synth* synth = getSynth())
        synth->setPresetChunk(stream, nullptr);
    if (version != kChunkVersion)
        return;
    // Taken right after the sound is in place, so compare goes back to the state as loaded; a
    // trial read leaves the old reference.
    if (apply)
        captureState(m_aReferenceCopy);
    const bool form = stream.readBoolean();
    const uint32_t end = stream.readU32();
    if (!stream.isOk())
        return;
    // A form state of another length (or none read) never misaligns what
    // follows: the end position is always taken, once it is plausible.
    if (!isPlausibleEnd(*storage, end)) {
        storage->setStatus(QZ::GP::IStorage::eError);
        return;
    }
    if (form && view != nullptr && view->hasForm())
        view->setFormChunk(stream);
    storage->seek(end, QZ::GP::IStorage::eFromBegin);
    if (view != nullptr && view->hasForm())
        view->doPresetSelectionUpdate();
}

int32_t BankManager::skipSectionHead(QZ::GP::Stream& stream)
{
    // Leaves a section of kChunkVersion at the start of its sound. For other versions only the
    // version word is consumed, or nothing when the result is 0, so the caller must look at the
    // result before reading on; -1 means no storage or a failed read.
    QZ::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr)
        return -1;
    const int32_t version = readSectionVersion(stream, *storage);
    if (version == kChunkVersion) {
        stream.readS32(); // place
        stream.readS32(); // slot
    }
    return stream.isOk() ? version : -1;
}

bool BankManager::skipSectionTail(QZ::GP::Stream& stream)
{
    // Expects the stream just behind the sound. The end position must keep the same limits as in
    // setChunk, but a bad one is reported by the result alone, without setting the storage's
    // status.
    QZ::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr)
        return false;
    stream.readBoolean(); // form state present
    const uint32_t end = stream.readU32();
    if (!stream.isOk() || !isPlausibleEnd(*storage, end))
        return false;
    storage->seek(end, QZ::GP::IStorage::eFromBegin);
    return stream.isOk();
}

void BankManager::captureState(QZ::GP::MemoryStream& copy)
{
    // Begins the copy anew; after the write its position is the number of bytes held, which
    // doCompare and restorePresetState take as its length.
    copy.init(QZ::GP::IStorage::eReadWrite, kStateCopyCapacity, kStateCopyCapacity);
    doGetChunk(copy, nullptr);
}

// ------------------------------------------------------------ edit buffer

void BankManager::doCompare()
{
    Synth* synth = getSynth();
    if (synth == nullptr)
        return;
    // Captured before anything is restored, since restoring replaces this sound. For an edited
    // sound E over a loaded L, the first call keeps E and restores L, and the next keeps L and
    // restores E, as long as the product reports E as changed and L as not.
    QZ::GP::MemoryStream current;
    captureState(current);
    if (synth->hasEditBufferChanged()) {
        if (m_aReferenceCopy.getPos() > 0)
            restorePresetState(*synth, m_aReferenceCopy);
    } else if (m_aCompareCopy.getPos() > 0) {
        restorePresetState(*synth, m_aCompareCopy);
    }
    if (m_aReferenceCopy.getPos() <= 0) // empty (or never opened)
        captureState(m_aReferenceCopy);
    // Overwritten only now, because the branch above may still have restored from it.
    m_aCompareCopy.init(QZ::GP::IStorage::eReadWrite, kStateCopyCapacity, kStateCopyCapacity);
    m_aCompareCopy.writeRaw(current.getBuffer(), static_cast<uint64_t>(current.getPos()));
}

void BankManager::setPresetModified()
{
    PresetCollection* bank = getSelectedBank();
    if (Preset* preset = bank != nullptr ? bank->getSelectedPreset() : nullptr) {
        QZ::PM::TransactionHelper transaction(this, "preset modified");
        preset->setIsModified(true);
        bank->setCollectionModified(true, false);
    }
    updateGUI();
}

bool BankManager::doOverWrite()
{
    PresetCollection* bank = getSelectedBank();
    return bank != nullptr && bank->overwritePreset();
}

// ------------------------------------------------------------ program changes

void BankManager::queueAsyncProgramChange(int bank, int preset)
{
    m_aProgramChangeThread.addChange(bank, preset);
}

void BankManager::carryOutProgramChange(int bank, int preset)
{
    // Counted done however the request ends, so a host waiting for it never
    // waits for one that failed.
    struct DoneCount {
        std::atomic<uint32_t>& done;
        ~DoneCount() { done.fetch_add(1, std::memory_order_acq_rel); }
    } const doneCount{m_uProgramChangesDone};
    bool loaded = false;
    {
        QZ::PM::TransactionHelper transaction(this, "select preset");
        const uint64_t loadsBefore = m_uPresetLoads;
        // -1 stands for the current choice: bank -1 is the selected bank, preset -1 the slot
        // selected in the target bank. If bank 2 has slot 5 selected, the request (2, -1) selects
        // bank 2 and loads its slot 5.
        if (bank == -1)
            bank = getSelectedBankNumber();
        const Bank* target = getBank(bank);
        if (bank >= 0 && bank < getNumBanks()) {
            if (preset == -1 && target != nullptr)
                preset = target->getSelectedPresetNumber();
            // Not loaded here, since selectPreset below does that and the preset would otherwise
            // be loaded twice. A place without a bank is selected but loads nothing.
            selectBank(bank, false);
            PresetCollection* selected = target != nullptr ? getSelectedBank() : nullptr;
            if (selected != nullptr)
                selected->selectPreset(preset, true);
        }
        // Loaded: a preset reached the product (an empty slot, and a damaged
        // preset refused, load none).
        loaded = m_uPresetLoads != loadsBefore;
    }
    // Raised before doneCount's destructor raises the other count, so a host that sees the request
    // done also sees whether it loaded.
    if (loaded)
        m_uProgramChangesLoaded.fetch_add(1, std::memory_order_acq_rel);
}

void BankManager::doProgramChangeNext()
{
    if (PresetCollection* bank = getSelectedBank())
        bank->doProgramChangeNext();
}

void BankManager::doProgramChangePrev()
{
    if (PresetCollection* bank = getSelectedBank())
        bank->doProgramChangePrev();
}

void BankManager::onProgramChange(int slot)
{
    // A slot outside the bank is ignored, not clamped: with 128 presets, 0 to 127 are taken.
    PresetCollection* bank = getSelectedBank();
    if (bank == nullptr || slot < 0 || slot >= bank->getNumPresets())
        return;
    bank->selectPreset(slot, true);
    updateGUI();
}

// ------------------------------------------------------------ search

void BankManager::stopAndDeleteSearchThread()
{
    if (m_pSearchThread == nullptr)
        return;
    m_pSearchThread->stopSearch();
    m_pSearchThread->close();
    delete m_pSearchThread;
    m_pSearchThread = nullptr;
}

void BankManager::performSearch(const SearchQuery& query, SearchUpdateTarget* updateControl)
{
    if (m_pSearchResult == nullptr)
        return;
    // The old thread was given the same result object, so it must be gone before that object gets
    // its new target and query.
    stopAndDeleteSearchThread();
    updateGUI();
    m_pSearchResult->setUpdateControl(updateControl);
    m_pSearchResult->setQuery(query);
    m_pSearchThread = new SearchThread(*m_pSearchResult);
    updateGUI();
}

void BankManager::stopSearch()
{
    stopAndDeleteSearchThread();
    updateGUI();
}

bool BankManager::getIsSearchInProcess() const
{
    return m_pSearchResult != nullptr && !m_pSearchResult->getFinished();
}

void BankManager::disconnectGUI()
{
    // Cleared first, so that updateGUI calls from here on do nothing; the search loses its target
    // before its thread is stopped.
    m_pView = nullptr;
    if (m_pSearchResult != nullptr)
        m_pSearchResult->setUpdateControl(nullptr);
    stopAndDeleteSearchThread();
}

// ------------------------------------------------------------ shut-down

void BankManager::deInit()
{
    if (m_bDeInitDone)
        return;
    // The search and program changes stop first, so neither runs during the
    // shut-down; the questions come before the undo lock.
    stopAndDeleteSearchThread();
    m_aProgramChangeThread.stop();
    askForSavingNewBanks();
    // Written while the banks are still listed; the loop below empties the list.
    saveOrderMap();
    {
        QZ::PM::TransactionHelper transaction(this, "shut down");
        // The first element is taken each time, so no pointer to a removed one is followed. The
        // loop ends only because remove unlinks the element at once.
        while (BankListElement* element = getBankList())
            remove(element, true);
        updateGUI();
        PresetClipboard::clearClipboard();
        delete m_pSearchResult;
        m_pSearchResult = nullptr;
    }
    m_bDeInitDone = true;
}

} // namespace QZ::PM::MGR
