/*
 * Builds, connects, saves and tears down the parts of one plug-in instance. init creates the parts
 * and then sets the Database as its own database, which announces it to them; deInit stops the
 * running parts, and deleteParts frees them in an order that lets components still reach the
 * registry. save and load pass the sound and the real-time control through one stream, and
 * setSampleRate uses that round trip to rebuild at a new rate. The last-state functions keep the
 * standalone program's edit buffer in a file, with a registry flag that skips a state whose load
 * did not finish. tLink forwards framework calls to whichever parts exist at that moment.
 */
#include "src/database/Database_DB.h"

#include "ab/src/SessionFiles_AB.h"
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/ComponentsDatabaseKV_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <cmath>

namespace QZ::VANE::DB {

Database::Database()
{
    // One static function serves all instances and finds the right link through its argument, so
    // setting it again for another Database changes nothing.
    COMP::DatabaseLink::setResolver(&Database::resolveLink);
}

Database::~Database()
{
    // Done while all parts still exist; deleteParts frees the sound and the real-time control
    // before the UI database.
    if (m_pUIDatabase != nullptr)
        m_pUIDatabase->resetFormManager();
    deleteParts();
}

COMP::DatabaseLink* Database::resolveLink(Database* database)
{
    return database->m_pLink;
}

UIDatabaseBase* Database::createUIDatabase() { return new UIDatabaseKV(); }
SoundDatabase* Database::createSoundDatabase() { return new SoundDatabase(); }
ComponentsDatabase* Database::createComponentsDatabase() { return new ComponentsDatabaseKV(); }
RealTimeControlDB* Database::createRealTimeControlDB() { return new RealTimeControlDB(); }
COMP::Stompdesk2Interface* Database::createStompdesk2Interface() { return new COMP::Stompdesk2Interface(this); }

bool Database::init()
{
    if (m_bInitialized)
        return true;
    int usb = 1;
    if (QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::get("Stompdesk2", 1, usb, QZ::GP::Registry::eGetApplicationThenShared);
    // Only a stored 0 gives model 1. Without a registry, or without a stored value, usb is 1 and
    // the model is 2.
    m_iFootControllerModel = usb == 0 ? 1 : 2;
    m_pStompdesk2Interface = createStompdesk2Interface();
    m_pUIDatabase = createUIDatabase();
    m_pSoundDatabase = createSoundDatabase();
    m_pRealTimeControlDB = createRealTimeControlDB();
    if (m_pRealTimeControlDB != nullptr)
        m_pRealTimeControlDB->init();
    // Used without a null check here, so this factory has to return an object; the foot controller
    // and the real-time control may be null.
    m_pComponentsDatabase = createComponentsDatabase();
    m_pComponentsDatabase->init();

    m_pUndoBuffer = new QZ::PM::UndoBuffer();
    m_pUndoBuffer->setThrowExceptions(true);
    m_pUndoBuffer->lockCriticalSection();
    m_pUndoBuffer->setMaxNumUndos(kMaxNumUndos);
    m_pUndoBuffer->setMaxMemoryConsumption(kMaxUndoMemory);
    m_pUndoBuffer->unlockCriticalSection();

    // Precedes setDatabase, because onDatabaseSet passes the period on to the foot controller.
    if (getControlPeriod() != kControlPeriod)
        setControlPeriod(kControlPeriod);
    // announceDatabase copies m_pDatabase, so the Database must point at itself before its parts
    // can receive it. The parts and the undo buffer have to exist by now: onDatabaseSet also takes
    // over the host's sample rate, and with an undo buffer present a changed rate goes through the
    // full save and load.
    setDatabase(this);
    if (m_pStompdesk2Interface != nullptr)
        m_pStompdesk2Interface->setEventReceiver(m_pInstrument);
    m_pUndoBuffer->setEnabled(true);
    // Set last: if an exception ends init early, deInit skips its steps and deleteParts alone
    // frees what was made.
    m_bInitialized = true;
    return true;
}

void Database::onDatabaseSet()
{
    announceDatabase(m_pUIDatabase);
    announceDatabase(m_pComponentsDatabase);
    announceDatabase(m_pSoundDatabase);
    announceDatabase(m_pRealTimeControlDB);
    announceDatabase(m_aRackSelection);
    // Follows the announcements, since a changed rate reloads the parts and they should be wired
    // by then.
    if (m_pInstrument != nullptr)
        setSampleRate(static_cast<float>(m_pInstrument->getHostInterfaceSampleRate()));
    // Only a Database with an audio class takes part in the foot controller:
    // the staging Database that checks a chunk must not take the device.
    if (m_pStompdesk2Interface != nullptr && m_pInstrument != nullptr) {
        m_pStompdesk2Interface->setControlPeriod(getControlPeriod());
        m_pStompdesk2Interface->init();
    }
}

void Database::deInit()
{
    if (m_bInitialized) {
        // The host interface is muted and the audio stopped before anything the audio may use is
        // taken down.
        if (m_pInstrument != nullptr)
            m_pInstrument->muteHostInterface(true);
        m_pSoundDatabase->stopAudio();
        if (m_pRealTimeControlDB != nullptr)
            m_pRealTimeControlDB->deInit();
        if (QZ::PM::MGR::BankManager* banks = getBankManager())
            banks->deInit();
        // Deletes what is queued so far. Components that the undo buffer or the rack give up in
        // later steps stay queued until deleteParts calls the registry's deInit again.
        m_pComponentsDatabase->deInit();
        m_pUndoBuffer->deInit();
        m_pSoundDatabase->getRack()->deInit();
        if (m_pStompdesk2Interface != nullptr) {
            m_pStompdesk2Interface->deInit();
            delete m_pStompdesk2Interface;
            // Null keeps deleteParts from deleting the interface a second time; if init never
            // completed, deleteParts is the one that frees it.
            m_pStompdesk2Interface = nullptr;
        }
    }
    m_bInitialized = false;
}

void Database::deleteParts()
{
    // The rack model hands its components to the registry, which still needs
    // the undo buffer for that; the registry frees them last.
    delete m_pSoundDatabase;
    // Each pointer is nulled right after its delete, so that calls through tLink from the parts
    // freed later find null instead of a dead object.
    m_pSoundDatabase = nullptr;
    delete m_pRealTimeControlDB;
    m_pRealTimeControlDB = nullptr;
    delete m_pUIDatabase;
    m_pUIDatabase = nullptr;
    // Dropping the history queues the components its deletions still held.
    delete m_pUndoBuffer;
    m_pUndoBuffer = nullptr;
    // Null when init never got this far. Otherwise this drains the components queued by the
    // deletions above, which the registry's destructor would not free.
    if (m_pComponentsDatabase != nullptr)
        m_pComponentsDatabase->deInit();
    delete m_pComponentsDatabase;
    m_pComponentsDatabase = nullptr;
    delete m_pStompdesk2Interface;
    m_pStompdesk2Interface = nullptr;
}

QZ::AB::SessionFiles* Database::getSessionFiles() const
{
    // Without an audio class there is no host interface by which to find the session files.
    if (m_pInstrument == nullptr)
        return QZ::AB::SessionFiles::ofStateCall();
    return QZ::AB::SessionFiles::of(m_pInstrument->getHostInterface());
}

AUDIO::Rack* Database::getAudioRack() const
{
    if (m_pSoundDatabase == nullptr || m_pSoundDatabase->getRack() == nullptr)
        return nullptr;
    return &m_pSoundDatabase->getRack()->getAudioRack();
}

// The stream holds the sound first and the real-time control second; load reads them in the same
// order, so a change here needs the same change there.
void Database::save(QZ::GP::Stream& stream)
{
    if (m_pSoundDatabase != nullptr)
        m_pSoundDatabase->save(stream);
    if (m_pRealTimeControlDB != nullptr)
        m_pRealTimeControlDB->save(stream);
    if (m_pUIDatabase != nullptr)
        m_pUIDatabase->onUndoAction();
}

void Database::load(QZ::GP::Stream& stream)
{
    QZ::PM::TransactionHelper transaction(this, "load");
    if (m_pUIDatabase != nullptr && m_pUIDatabase->hasFormManager())
        m_pUIDatabase->hideOverlayControl();
    if (m_pRealTimeControlDB != nullptr) {
        // Cleared before the sound loads, so that the modulation of the old sound is gone when the
        // new components arrive.
        if (ModulationDatabase* modulation = m_pRealTimeControlDB->getModulationDB())
            modulation->clear();
    }
    if (m_pSoundDatabase != nullptr)
        m_pSoundDatabase->load(stream);
    if (m_pRealTimeControlDB != nullptr)
        m_pRealTimeControlDB->load(stream);
    // A freshly loaded state counts as unmodified; listeners are told only if the flag really
    // changes.
    if (m_pSoundDatabase != nullptr && m_pSoundDatabase->isEditBufferModified()) {
        m_pSoundDatabase->setEditBufferModified(false);
        m_pSoundDatabase->onEditBufferModifiedChanged();
    }
    if (m_pUIDatabase != nullptr)
        m_pUIDatabase->onUndoAction();
}

bool Database::setSampleRate(float sampleRate)
{
    // The negated comparison also rejects NaN, for which every ordered comparison is false;
    // isfinite then rejects infinity.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return false;
    const float previous = getSampleRate();
    if (sampleRate == previous)
        return true;
    // The undo buffer exists only from init until deleteParts, so its absence stands for having no
    // parts to rebuild.
    if (m_pUndoBuffer == nullptr) {
        // Before init there is nothing to rebuild.
        m_fSampleRate.store(sampleRate, std::memory_order_relaxed);
        return true;
    }
    Rack* rack = m_pSoundDatabase != nullptr ? m_pSoundDatabase->getRack() : nullptr;
    // Rebuilding at the new rate sets every parameter again; the host hears
    // none of it.
    const HostAutomationDB::Quiet quiet(m_pRealTimeControlDB != nullptr ? m_pRealTimeControlDB->getHostAutomationDB()
                                                                         : nullptr);
    try {
        QZ::GP::MemoryStream state;
        state.init(QZ::GP::IStorage::eReadWrite, 128, 128);
        // Saved before the rate changes. Going from 44100 to 48000, the state is written at 44100,
        // the stored rate becomes 48000, the rack follows, and load then recreates the components,
        // which find 48000 when they ask.
        save(state);
        m_fSampleRate.store(sampleRate, std::memory_order_relaxed);
        if (rack != nullptr)
            rack->setSampleRate(sampleRate, getControlPeriod());
        // save leaves the position at the end, so load would otherwise find nothing to read.
        state.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
        load(state);
    } catch (...) {
        // The components go back to the rate they ran at.
        m_fSampleRate.store(previous, std::memory_order_relaxed);
        if (rack != nullptr) {
            // A second failure is swallowed, so the caller gets false and no exception leaves the
            // handler.
            try {
                rack->setSampleRate(previous, getControlPeriod());
            } catch (...) {
            }
        }
        return false;
    }
    return true;
}

void Database::setControlPeriod(int period)
{
    // An unchanged period must not trigger a structure change in the rack.
    if (period == getControlPeriod())
        return;
    // Relaxed order gives other threads a whole value but does not order any other memory around
    // it.
    m_iControlPeriod.store(period, std::memory_order_relaxed);
    if (m_pSoundDatabase != nullptr)
        m_pSoundDatabase->getRack()->onStructureChange(false);
}

float Database::getCPUUsage() const
{
    return m_pInstrument != nullptr ? m_pInstrument->getCPUUsage() : 0.0f;
}

bool Database::isAudioEngineInitialized() const
{
    return m_pInstrument != nullptr && m_pInstrument->isAudioEngineInitialized();
}

QZ::PM::MGR::BankManager* Database::getBankManager() const
{
    return m_pInstrument != nullptr ? m_pInstrument->getBankManager() : nullptr;
}

// Looks in the registry first and asks the user only when nothing is stored and a window is open.
// dir is written on success only.
bool Database::getInstallDir(std::string& dir)
{
    using QZ::GP::Registry;
    if (!Registry::isInitialised())
        return false;
    std::string folder;
    Registry::get(kInstallDirKey, "", folder, Registry::eGetApplicationThenShared);
    if (folder.empty() && m_pUIDatabase != nullptr && m_pUIDatabase->hasOpenWindow()) {
        // The folder the user chooses is kept for this and every later ask.
        m_pUIDatabase->chooseFolder("select install dir ...", "", [](const std::string& chosen) {
            if (Registry::isInitialised())
                Registry::set(kInstallDirKey, chosen, Registry::eSetShared);
        });
        // The choice comes back through the registry, not through the callback's argument; if none
        // has been stored by now, folder stays empty and the call returns false.
        Registry::get(kInstallDirKey, "", folder, Registry::eGetApplicationThenShared);
    }
    if (folder.empty())
        return false;
    // The file name is appended directly, so the folder must end in the separator: "Disk:Racks"
    // becomes "Disk:Racks:". back() needs a non-empty string, which the check above ensures.
    if (folder.back() != ':')
        folder += ':';
    dir = folder;
    return true;
}

// ---- the last edit buffer file

bool Database::getEditBufferFileName(QZ::GP::FileName& name)
{
    std::string folder;
    if (!getInstallDir(folder))
        return false;
    QZ::GP::FileName file;
    if (!file.trySetFull(folder + kEditBufferFileBody + "." + kEditBufferFileExtension))
        return false;
    file.setType(QZ::GP::FileTypeManager::getUniqueTypeForExtension(kEditBufferFileExtension));
    // The earlier exits leave name untouched; from here on it is overwritten even if the result is
    // false.
    name = file;
    return name.isFile();
}

void Database::saveLastState()
{
    if (TargetInfo::isStandalone() && m_bInitialized)
        writeLastStateFile();
}

void Database::loadLastState()
{
    if (TargetInfo::isStandalone())
        readLastStateFile();
}

void Database::writeLastStateFile()
{
    QZ::GP::FileName name;
    if (m_pInstrument == nullptr || !getEditBufferFileName(name))
        return;
    QZ::GP::FileStream file;
    if (!file.open(name, QZ::GP::IStorage::eWrite))
        return;
    // A fixed byte order makes the file independent of the machine; readLastStateFile has to set
    // the same one.
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    if (!m_pInstrument->getChunk(file))
        file.discard(); // a half-written state never replaces the last one
}

// The flag is 0 while a load runs and returns to 1 only if it succeeds. After a crash or a failed
// load the next start reads 0, sets 1 and skips the file, and the start after that tries again.
// The very first start finds no value, which counts as 0, and so skips too.
void Database::readLastStateFile()
{
    using QZ::GP::Registry;
    if (!Registry::isInitialised())
        return;
    int lastLoadEnded = 0;
    Registry::get(kLastChunkLoadSuccessKey, 0, lastLoadEnded, Registry::eGetApplicationThenShared);
    // Written before the early return, so that a skipped start leaves the flag ready for the next
    // one.
    Registry::set(kLastChunkLoadSuccessKey, 1, Registry::eSetApplication);
    if (!m_bInitialized || lastLoadEnded == 0 || m_pInstrument == nullptr)
        return;
    Registry::set(kLastChunkLoadSuccessKey, 0, Registry::eSetApplication);
    QZ::GP::FileName name;
    // Stays true when there is no file: having nothing to load is not a failure and must not block
    // the next start.
    bool loaded = true;
    if (getEditBufferFileName(name) && QZ::GP::FileManager::existsFile(name)) {
        QZ::GP::FileStream file;
        loaded = file.open(name, QZ::GP::IStorage::eRead);
        if (loaded) {
            file.setByteOrder(QZ::GP::Endian::eLittleEndian);
            loaded = m_pInstrument->setChunk(file);
        }
    }
    if (loaded)
        Registry::set(kLastChunkLoadSuccessKey, 1, Registry::eSetApplication);
    // Drops the undo steps recorded while loading, so that undo cannot lead back to before the
    // restored state; this also happens after a failed load.
    m_pUndoBuffer->reset();
}

// The framework's neighbours.

COMP::HostAutomationLink* Database::tLink::getHostAutomation()
{
    // Looked up on each call rather than kept, because the part may not exist yet or may already
    // be deleted.
    RealTimeControlDB* control = m_rDatabase.m_pRealTimeControlDB;
    return control != nullptr ? control->getHostAutomationDB() : nullptr;
}

COMP::ModulationLink* Database::tLink::getModulation()
{
    RealTimeControlDB* control = m_rDatabase.m_pRealTimeControlDB;
    return control != nullptr ? control->getModulationDB() : nullptr;
}

COMP::RealTimeControlLink* Database::tLink::getRealTimeControl() { return m_rDatabase.m_pRealTimeControlDB; }
COMP::UIDatabaseLink* Database::tLink::getUIDatabase() { return m_rDatabase.m_pUIDatabase; }
COMP::SoundDatabaseLink* Database::tLink::getSoundDatabase() { return m_rDatabase.m_pSoundDatabase; }
COMP::ComponentsDatabaseLink* Database::tLink::getComponentsDatabase() { return m_rDatabase.m_pComponentsDatabase; }
COMP::RackSelectionLink* Database::tLink::getRackSelection() { return &m_rDatabase.m_aRackSelection; }

COMP::RackEditLink* Database::tLink::getRackEdits()
{
    // The link itself implements the rack edits, but offers them only when there is both a rack to
    // change and a registry to create components.
    return getRack() != nullptr && m_rDatabase.m_pComponentsDatabase != nullptr ? this : nullptr;
}

Rack* Database::tLink::getRack() const
{
    SoundDatabase* sound = m_rDatabase.m_pSoundDatabase;
    return sound != nullptr ? sound->getRack() : nullptr;
}

COMP::Component* Database::tLink::createComponent(unsigned long tableID)
{
    ComponentsDatabase* registry = m_rDatabase.m_pComponentsDatabase;
    // A larger ID would not fit the int parameter: 2147483648 would become negative in the cast.
    if (registry == nullptr || tableID > 0x7FFFFFFFul)
        return nullptr;
    return registry->createComponent(static_cast<int>(tableID));
}

void Database::tLink::insertComponent(COMP::Component* component, COMP::Component* before, bool withImplicit)
{
    if (Rack* rack = getRack())
        rack->insertComponent(component, before, before == nullptr, false, withImplicit);
}

void Database::tLink::removeComponent(COMP::Component* component)
{
    if (Rack* rack = getRack())
        rack->removeComponent(component, false);
}

// Without a rack the request is dropped and not remembered for a rack created later.
void Database::tLink::suppressRecompilation(bool suppress)
{
    if (Rack* rack = getRack())
        rack->suppressRecompilation(suppress);
}

} // namespace QZ::VANE::DB
