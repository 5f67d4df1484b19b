// The preset manager's model: the ordered list of bank places (a place's
// index is the MIDI bank number; a place may be empty), the selected place,
// the three category lists, the file types of bank files and of the bank
// order file, and the instance prefix that begins its registry keys. Every
// change of the list or the selection is an undo command inside a named
// transaction. The Synth owns it.
//
// The product calls its set-up, the selection, program changes and its
// section of the plug-in state; those stay virtual so that stand-ins can
// take its place. It loads the bank folder in the order of the bank order
// file, carries out program changes on its own thread, searches all banks
// on a search thread and switches between the edited and the stored sound
// (compare).
//
// Worker threads (program changes, search) never reach the view: on them
// getView() answers null (every question no) and notes a refresh, which
// the main thread carries out with flushPendingRefresh().
#pragma once

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/pm/Manager/ProgramChangeThread_PM.h"
#include "src/pm/Undo/UndoSubscriber_PM.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace QZ::GP {
class Stream;
}
namespace QZ::PM {
class UndoBuffer;
}

namespace QZ::PM::MGR {

class Bank;
class BankListElement;
class Preset;
class PresetCollection;
class PresetManagerView;
class SearchQuery;
class SearchResult;
class SearchThread;
class SearchUpdateTarget;
class Synth;

class BankManager : public QZ::PM::UndoSubscriber {
public:
    static constexpr int kNumCategoryLists = 3;

    static constexpr const char* kOrderFileName = "BankSelectOrder.pm";
    static constexpr const char* kEmptyPlace = "<empty>";
    // The factory bank inside the plug-in's bundle.
    static constexpr const char* kFactoryBankPath = "Presets/Factory.bnk";
    // The user's bank folder while none is chosen:
    // $XDG_DATA_HOME/Quazar/<prefix> Preset Banks/, seeded with the factory
    // bank's copy under this name.
    static constexpr const char* kUserFolderMaker = "Quazar";
    static constexpr const char* kUserFolderSuffix = " Preset Banks";
    static constexpr const char* kUserFactoryCopy = "Factory.bnk";
    // The bank folder search's bounds.
    static constexpr int kSearchDepth = 100;
    static constexpr int kSearchEntryBudget = 20000;
    static constexpr std::chrono::milliseconds kSearchTimeBudget{300};
    static constexpr int32_t kChunkVersion = 4;

    // Starts the program-change thread; makes the search result.
    explicit BankManager(const std::string& instancePrefix = std::string());
    // Stops the program-change and search threads, frees the list's
    // elements and their banks. The product runs deInit before.
    ~BankManager() override;
    BankManager(const BankManager&) = delete;
    BankManager& operator=(const BankManager&) = delete;

    // A new bank made with the instance prefix; the caller owns it.
    virtual Bank* createBank();

    // The product it stores sounds for; reset before the product goes.
    virtual void setSynth(Synth* synth) { m_pSynth = synth; }
    virtual void resetSynth() { m_pSynth = nullptr; }
    bool hasSynth() const { return m_pSynth != nullptr; }
    Synth* getSynth() const { return m_pSynth; }

    // ---- set-up
    virtual void setUndoBuffer(QZ::PM::UndoBuffer* buffer) { m_pUndoBuffer = buffer; }
    virtual QZ::PM::UndoBuffer* getUndoBuffer() const { return m_pUndoBuffer; }
    QZ::PM::UndoBuffer* getUndoBuffer() override;
    virtual void setFileTypeHandle(QZ::GP::FileTypeHandle bankType, QZ::GP::FileTypeHandle bankOrderType);
    QZ::GP::FileTypeHandle getBankFileType() const { return m_hBankFileType; }
    QZ::GP::FileTypeHandle getBankOrderFileType() const { return m_hBankOrderFileType; }
    // Appends an entry to category list 0, 1 or 2.
    virtual void addCategoryItem(int list, const std::string& item);
    int getNumItemsInCategory(int list) const;
    // "none" for an index out of range.
    std::string getCategoryItem(int list, int index) const;
    virtual void setLoadFirstPresetOnStartUp(bool load) { m_bLoadFirstPresetOnStartUp = load; }
    // Loads the bank folder (or, with none chosen, the factory bank).
    virtual void loadDefaultDirectory();
    virtual void setDirectLoadMode(bool direct) { m_bDirectLoadMode = direct; }
    bool getDirectLoadMode() const { return m_bDirectLoadMode; }
    void setSaveOrderFile(bool save) { m_bSaveOrderFile = save; }
    const std::string& getLastSelectedPath() const { return m_aLastSelectedPath; }
    void setLastSelectedPath(const std::string& path) { m_aLastSelectedPath = path; }
    // The folder of the user's banks; deleteBank deletes files only inside it.
    const QZ::GP::FileName& getBankDirectory() const { return m_aBankDirectory; }
    void setBankDirectory(const QZ::GP::FileName& folder) { m_aBankDirectory = folder; }
    // The bank shipped with the product, listed while no folder is chosen;
    // by default the bundle's (kFactoryBankPath).
    void setFactoryBankFile(const QZ::GP::FileName& file) { m_aFactoryBankFile = file; }
    const QZ::GP::FileName& getFactoryBankFile() const { return m_aFactoryBankFile; }
    // Stops its threads, saves the bank order file, removes the banks; once.
    virtual void deInit();
    bool isDeInitialised() const { return m_bDeInitDone; }
    const std::string& getStrInstancePrefix() const { return m_aInstancePrefix; }
    // Registry keys: the instance prefix and the key's name.
    std::string getRegistryKeyPresetManagerDirectory() const;
    std::string getRegistryKeyAskBeforeOverwrite() const;
    std::string getRegistryKeyAskIfPresetChanged() const;
    std::string getRegistryKeyAskForCreateNewBanks() const;
    std::string getRegistryKeyAskBeforeInsert() const;

    // ---- questions of the user's operations (see BankManagerAsking_PM.cpp)
    // Runs an operation of the user's that may ask (overwrite a preset,
    // insert presets, create new banks) as one undo step named undoName.
    // A question the view cannot answer at once leaves the operation
    // undone (its transaction cancelled) and shows; its answer runs the
    // operation again with that answer given, and so on for each question
    // it asks. The operation holds what it needs by value and finds its
    // banks again each time it runs (they may have gone meanwhile); it
    // answers false when it did nothing, which leaves no undo step.
    void runAsking(const char* undoName, std::function<bool()> operation);
    // A yes/no question of an operation: the given or immediate answer,
    // else no (a question that waits for the user).
    bool ask(const std::string& name, const char* text, const char* caption);
    // A check for a continuation (a question's or chooser's answer) before
    // it touches the bank: the bank while this manager lives and lists it,
    // else null.
    std::function<Bank*()> holdBank(Bank* bank);
    // Whether the collection is one of this manager's (a listed bank or the
    // search result).
    bool holdsCollection(const PresetCollection* collection) const;

    // ---- the view (questions, choosers, refreshes); not owned, may be null
    void setView(PresetManagerView* view) { m_pView = view; }
    // Null on a worker thread (which notes a refresh instead).
    PresetManagerView* getView() const;
    // The view's and the product's refresh.
    void updateGUI();
    // Main thread: carries out a refresh a worker thread noted; true when
    // there was one.
    bool flushPendingRefresh();
    // Marks the calling thread as a worker of the preset manager (false:
    // no longer, as a shared worker is after its pass).
    static void markWorkerThread(bool worker = true);
    static bool isWorkerThread();

    // ---- the product's edit buffer
    // Whether the product's sound changed since it was last loaded or
    // stored; true without a Synth.
    bool hasEditBufferChanged() const;
    void doGetChunk(QZ::GP::Stream& stream, Preset* preset);
    // Lends the preset's chunk to the product in "load preset"; nothing for
    // null or without a Synth.
    void doSetChunk(Preset* preset);
    // Whether the preset in the collection's slot (clamped as a selection
    // is) may be loaded: true for an empty slot; false, after telling the
    // user once which preset of which bank it is, when the product cannot
    // read its chunk.
    bool isPresetLoadable(PresetCollection& collection, int slot);
    // Presets loaded into the product by doSetChunk since construction.
    uint64_t getPresetLoads() const { return m_uPresetLoads; }
    // Switches between the edited sound and the loaded preset.
    void doCompare();
    // The selected bank's selected preset and the bank marked modified.
    void setPresetModified();
    // The edit buffer into the selected slot; false without a bank.
    bool doOverWrite();

    // ---- the list
    BankListElement* getBankList() const { return m_pFirst; }
    BankListElement* getLastElement() const { return m_pLast; }
    // Places, empty ones included; any thread.
    virtual int getNumBanks() const { return m_iNumPlaces.load(std::memory_order_relaxed); }
    BankListElement* getElementAt(int place) const;
    // Null for an empty place or one out of range.
    Bank* getBank(int place) const;
    int findBank(const Bank* bank) const;
    BankListElement* findElement(const Bank* bank) const;
    int findElement(const BankListElement* element) const;
    // The first listed bank whose file path is path, byte for byte.
    Bank* findBank(const std::string& path) const;
    bool isBankInList(const std::string& path) const;
    bool isBankInList(const Bank* bank) const;
    void insert(BankListElement* element, BankListElement* before, bool owns);
    void insert(BankListElement* element, bool atEnd, bool owns);
    // Takes the element out ("Remove Bank") and repairs the selection.
    void remove(BankListElement* element, bool owns);
    void removeBank(Bank* bank);
    void deleteElement(BankListElement* element);
    // Appends bank (null: an empty place) unless a listed bank has its file;
    // returns bank either way.
    Bank* appendBank(Bank* bank);
    // A new 128-slot bank, appended.
    Bank* appendBank();
    // A copy of bank, appended, unless a listed bank has its file (then &bank).
    Bank* appendBank(Bank& bank);
    void setBankOrder(Bank* bank, int place);
    // Takes the bank out of the list (undoable) and deletes its file when it
    // lies inside the bank folder (not undoable).
    void deleteBank(Bank* bank);
    // Attaches the bank and brings it to 128 slots.
    void setupBank(Bank* bank);
    void setupPresetCollection(PresetCollection* collection);

    // ---- the bank folder and the order file
    // The prefixed key, else the unprefixed one; may ask for a folder. A
    // value that names no existing folder is refused (told once on stderr):
    // the empty name, so the user's own bank folder is used.
    QZ::GP::FileName getBankDirectoryFromRegistry();
    // Whether a preference value names an existing folder (a link to one
    // counts), not the file system's root.
    static bool isFolderName(const std::string& value);
    // Lets the user choose the bank folder through the view (declined
    // without one): false now; the chosen folder is stored under the
    // prefixed key and loaded when the user answers.
    bool selectNewDirectoryAndSetRegistry();
    void loadDirectory(const QZ::GP::FileName& folder);
    void reloadDirectory();
    // Appends the places the order file lists.
    void loadMappedFiles();
    // Writes the order file as a regular file in the bank folder, through a
    // temporary file and a rename (a link there is replaced, never written
    // through). False, with a message, when it cannot be written.
    bool saveOrderMap();
    // Reloads every listed bank, adds new files, keeps selection and sound.
    void refresh();
    void resetManager(bool ask, bool saveOrder);
    // Asks, bank by bank, whether to save the modified banks, which are
    // marked saved at once: what a yes saves is the bank as it was when
    // asked, since the banks leave the list (a reset, the shut-down) before
    // the user answers.
    void askForSavingNewBanks();
    void saveAllBanks();

    // ---- selection
    virtual int getSelectedBankNumber() const { return m_iSelectedPlace.load(std::memory_order_relaxed); }
    // Null for none, an empty place or one out of range.
    virtual PresetCollection* getSelectedBank() const;
    Bank* getSelectedBankPtr() const { return getBank(getSelectedBankNumber()); }
    bool selectBank(int place, bool load);
    bool selectBank(Bank* bank, bool load);
    bool selectBank(const std::string& path, bool load);
    void onBankChange(int place);

    // ---- names of derived banks
    void incrementName(Bank* newBank, Bank* fromBank);
    int getHighestNameExtension(const std::string& name, std::string& base) const;

    // ---- the working preset manager
    // For the program-change thread: bank -1 is the selected place, preset
    // -1 that bank's selected preset; replaces a pending request. Any
    // thread, the audio thread too: it neither allocates nor waits.
    virtual void queueAsyncProgramChange(int bank, int preset);
    // On the program-change thread: resolves -1, checks the place and loads,
    // as one "select preset" step under the undo buffer's lock.
    void carryOutProgramChange(int bank, int preset);
    ProgramChangeThread& getProgramChangeThread() { return m_aProgramChangeThread; }
    // Requests the program-change thread has carried out, and how many of
    // them loaded a preset (an empty slot or place loads none); any thread.
    // An offline host waits for the first to move before it renders.
    uint32_t getProgramChangesDone() const { return m_uProgramChangesDone.load(std::memory_order_acquire); }
    uint32_t getProgramChangesLoaded() const { return m_uProgramChangesLoaded.load(std::memory_order_acquire); }
    // A program change queued or being carried out; any thread.
    bool getIsProgramChangeInProgress() const { return m_aProgramChangeThread.isWorking(); }
    void doProgramChangeNext();
    void doProgramChangePrev();
    void onProgramChange(int slot);
    // The preset manager's section of the plug-in state. While a TrialRead
    // is open, setChunk reads the section to its end and hands its sound to
    // the product (a trial load sends it to its staging database), but keeps
    // everything of the manager's own: selection, undo history, compare's
    // reference copy and the form.
    virtual void getChunk(QZ::GP::Stream& stream);
    virtual void setChunk(QZ::GP::Stream& stream);
    // A quick check of the section's structure, reading nothing into the
    // manager: skipSectionHead moves past the version word, and for version
    // 4 (what getChunk writes) past place and slot, where the product's
    // sound follows; it answers the version, 0 (the stream left where it
    // was) for a state written before the section existed, -1 when the
    // stream ends. skipSectionTail moves past version 4's form flag, end
    // position and form state: false when the end position lies outside
    // the stream, which setChunk refuses too.
    static int32_t skipSectionHead(QZ::GP::Stream& stream);
    static bool skipSectionTail(QZ::GP::Stream& stream);
    // The banks with edits not saved to their files, kept in the instance's
    // state (an editor that closes inside a host cannot ask about them): a
    // chunk block (item version 1) with the count as its item, then per bank
    // its place, its file's full name, its name, its bank file bytes and
    // what it knew of its file (Bank::tFileRecord). Read back into the
    // listed bank of that file (one without a file comes back as a new
    // bank), which stays unsaved; a trial read
    // only checks the block. A damaged block throws ChunkBlockError. Writing
    // holds the undo buffer's lock (the banks' changes hold it too).
    void getUnsavedBanksChunk(QZ::GP::Stream& stream);
    void setUnsavedBanksChunk(QZ::GP::Stream& stream);
    static constexpr int32_t kUnsavedBanksVersion = 1;
    // The editor closes while it still can ask: each bank with unsaved
    // edits is asked about ("... has been modified. Save it?"), a yes
    // saving it, and done runs after the last answer. False (done not
    // called) when there was nothing to ask or nobody to ask.
    bool askToSaveModifiedBanks(std::function<void()> done);
    // Marks a trial read of a state (which may yet be refused) for its
    // scope; null: no bank manager. The host's state thread only.
    class TrialRead {
    public:
        explicit TrialRead(BankManager* banks) : m_pBanks(banks)
        {
            if (m_pBanks != nullptr)
                m_pBanks->m_bTrialRead = true;
        }
        ~TrialRead()
        {
            if (m_pBanks != nullptr)
                m_pBanks->m_bTrialRead = false;
        }
        TrialRead(const TrialRead&) = delete;
        TrialRead& operator=(const TrialRead&) = delete;

    private:
        BankManager* m_pBanks;
    };

    // ---- search
    // Stops a running search and starts one over all banks.
    void performSearch(const SearchQuery& query, SearchUpdateTarget* updateControl);
    void stopSearch();
    // A search started and not yet finished (its result is not marked
    // finished); any thread but the audio thread.
    bool getIsSearchInProcess() const;
    SearchResult* getSearchResult() const { return m_pSearchResult; }
    // The view goes: forgets it and stops a search.
    void disconnectGUI();

    // ---- for the undo commands
    // Links element before before (or at the end / the front).
    void linkElement(BankListElement* element, BankListElement* before, bool atEnd);
    void unlinkElement(BankListElement* element);
    // Exchanges place with the selected place.
    void exchangeSelectedPlace(int& place) { place = m_iSelectedPlace.exchange(place, std::memory_order_relaxed); }

private:
    Synth* m_pSynth = nullptr;
    // The place count and the selection are read without a lock by the
    // audio thread (a MIDI bank select) and the controller selectors; they
    // change only inside undo transactions.
    std::atomic<int> m_iSelectedPlace{-1};
    std::atomic<int> m_iNumPlaces{0};
    std::vector<std::string> m_aCategories[kNumCategoryLists];
    QZ::GP::FileTypeHandle m_hBankFileType;
    QZ::GP::FileTypeHandle m_hBankOrderFileType;
    QZ::GP::FileName m_aBankDirectory;
    std::string m_aLastSelectedPath;
    PresetManagerView* m_pView = nullptr;
    BankListElement* m_pFirst = nullptr;
    BankListElement* m_pLast = nullptr;
    bool m_bDirectLoadMode = false;
    std::string m_aInstancePrefix;
    bool m_bLoadFirstPresetOnStartUp = false;
    bool m_bSaveOrderFile = true;
    QZ::PM::UndoBuffer* m_pUndoBuffer = nullptr;

    // Saves the bank when asked to and records it as saved, under the undo
    // buffer's lock.
    void storeAndMarkSaved(Bank& bank, bool save);
    static void tellRefusedFolder(const std::string& key, const std::string& value);
    // A modified bank as it was when the user was asked to save it.
    struct tUnsavedBank {
        std::string name;
        QZ::GP::FileName file;
        std::string bytes;
    };
    // Asks about the first bank, then (after the answer) the others.
    void askToSaveBanks(std::vector<tUnsavedBank> banks);
    // Asks about the first still-modified bank of the files, saving it on a
    // yes, then about the others; done runs after the last.
    void askInTurn(std::vector<std::string> files, std::function<void()> done);
    // Writes the bank to its file (a bank without one asks for a file
    // first), then done runs.
    void saveUnsavedBank(const tUnsavedBank& bank, std::function<void()> done);
    // Answers given to the operation runAsking runs, and whether one of its
    // questions waits for the user.
    struct tAskingRound {
        const char* undoName;
        std::function<bool()> operation;
        std::map<std::string, int> given;
        bool waiting = false;
    };
    void runAsking(tAskingRound round);
    tAskingRound* m_pRound = nullptr;
    // Continuations hold it weakly to tell whether the manager still lives.
    std::shared_ptr<const bool> m_pLife = std::make_shared<const bool>(true);
    // Appends the bank file unless listed; false when it cannot be read.
    bool appendBankFile(const QZ::GP::FileName& file);
    // The regular files in folder and its subfolders (names beginning with
    // a dot skipped). Links are not followed: a linked bank file is skipped
    // with a message. The walk is bounded (kSearchDepth levels,
    // kSearchEntryBudget entries, kSearchTimeBudget), so a folder that holds
    // too much costs a host's instantiation no more than that, with a
    // message.
    static std::vector<std::string> findBankFiles(const std::string& folder);
    // Appends the bank file; one that cannot be read keeps a place that
    // remembers it.
    void appendBankFileOrItsPlace(const QZ::GP::FileName& file);
    // Whether an empty place remembers the file.
    bool isUnreadableBankListed(const std::string& path) const;
    // Banks of places that remember their file and read again take them.
    void rereadUnreadablePlaces();
    // Appends the bank files of folder and its subfolders not yet listed.
    void appendFolderFiles(const QZ::GP::FileName& folder);
    QZ::GP::FileName getOrderFile(const QZ::GP::FileName& folder) const;
    void stopAndDeleteSearchThread();
    // The product's current state into a copy (capacity 8192, rewound).
    void captureState(QZ::GP::MemoryStream& copy);

    QZ::GP::FileName m_aFactoryBankFile;
    SearchResult* m_pSearchResult = nullptr;
    SearchThread* m_pSearchThread = nullptr;
    // The product's state when the current preset was loaded, and the one
    // compare set aside; a copy holds a state when its position is above 0.
    QZ::GP::MemoryStream m_aReferenceCopy;
    QZ::GP::MemoryStream m_aCompareCopy;
    bool m_bDeInitDone = false;
    bool m_bTrialRead = false; // the host's state thread only
    // Presets loaded (under the undo buffer's lock), and the presets the
    // user was told could not be read (bank, slot and name; under its own
    // lock, as a selection checks before it takes the undo buffer's).
    uint64_t m_uPresetLoads = 0;
    std::mutex m_aToldLock;
    std::set<std::string> m_aUnreadablePresetsTold;
    mutable std::atomic<bool> m_bRefreshPending{false};
    std::atomic<uint32_t> m_uProgramChangesDone{0};
    std::atomic<uint32_t> m_uProgramChangesLoaded{0};
    // Last member: started after everything it reaches, stopped first.
    ProgramChangeThread m_aProgramChangeThread;
};

} // namespace QZ::PM::MGR
