/*
 * Keeps a process-wide list of volumes, built from the home folder and the mount table, and tells
 * listeners when a mount comes or goes. The watcher hands over two table snapshots,
 * onMountTableChange turns their differences into single changes, and onVolumeChange updates the
 * list before it calls the listeners. The list and the listeners each have their own lock. Before
 * initFrom and after deInit, queries find nothing and listeners cannot be added.
 */
#include "gp/src/Files/VolumeManager_GP.h"

#include "platform/files/MountTablePosix.h"
#include "platform/files/MountWatcherPosix.h"
#include "platform/files/StandardFoldersPosix.h"

namespace QZ::GP {

std::vector<VolumeInfo> VolumeManager::m_collVolumeInfos;
std::vector<VolumeManager::tListener> VolumeManager::m_collListeners;
CriticalSection VolumeManager::m_csVolInfos;
CriticalSection VolumeManager::m_csListeners;
bool VolumeManager::m_bInit = false;

namespace {

// Read by _rescan and replaced by initFrom, both under m_csVolInfos.
std::string s_strMountTable = MountTablePosix::cDefaultPath;
MountWatcherPosix* s_pWatcher = nullptr;

bool isExcluded(const MountEntryPosix& entry)
{
    return entry.m_strMountPoint.compare(0, 8, "/Network") == 0 ||
           entry.m_strMountPoint.compare(0, 10, "/automount") == 0;
}

// The list's view of a mount; type 0 when it is not a volume.
VolumeInfo volumeOf(const MountEntryPosix& entry)
{
    const uint32_t type = isExcluded(entry) ? 0 : MountTablePosix::classify(entry);
    if (type == 0)
        return VolumeInfo();
    return VolumeInfo(FileName::POSIX2HFSPath(entry.m_strMountPoint), type, entry.m_nMountId);
}

bool containsMount(const std::vector<MountEntryPosix>& table, const MountEntryPosix& entry)
{
    // The kernel can reuse a mount ID after an unmount, so the mount point must match too. If ID
    // 40 moves from /media/a to /media/b, the old entry counts as gone and the new one as added.
    for (const MountEntryPosix& e : table)
        if (e.m_nMountId == entry.m_nMountId && e.m_strMountPoint == entry.m_strMountPoint)
            return true;
    return false;
}

// The watcher's report: unmounts first, then mounts.
void onMountTableChange(const std::vector<MountEntryPosix>& before, const std::vector<MountEntryPosix>& after)
{
    for (const MountEntryPosix& e : before) {
        const VolumeInfo volume = volumeOf(e);
        if (volume.m_nType != 0 && !containsMount(after, e))
            VolumeManager::onVolumeChange(eVolumeUnmounted, volume);
    }
    for (const MountEntryPosix& e : after) {
        const VolumeInfo volume = volumeOf(e);
        if (volume.m_nType != 0 && !containsMount(before, e))
            VolumeManager::onVolumeChange(eVolumeMounted, volume);
    }
}

} // namespace

bool VolumeManager::init()
{
    return initFrom(MountTablePosix::cDefaultPath, 2000);
}

bool VolumeManager::initFrom(const std::string& mountTablePath, int recheckMilliseconds)
{
    if (!m_bInit) {
        m_csVolInfos.init();
        m_csListeners.init();
    }
    m_bInit = true;
    {
        CriticalSectionLocker lock(m_csVolInfos);
        s_strMountTable = mountTablePath;
        _rescan();
    }
    if (s_pWatcher == nullptr) {
        s_pWatcher = new MountWatcherPosix;
        // When the watcher does not start, the list still works and the result is still true, but
        // mounts and unmounts are not noticed by themselves. The pointer goes back to null so that
        // a later initFrom tries again.
        if (!s_pWatcher->start(mountTablePath, &onMountTableChange, recheckMilliseconds)) {
            delete s_pWatcher;
            s_pWatcher = nullptr;
        }
    }
    return true;
}

void VolumeManager::deInit()
{
    if (!m_bInit)
        return;
    // The watcher goes first, because its callback uses the lists and locks torn down below.
    if (s_pWatcher != nullptr) {
        s_pWatcher->stop();
        delete s_pWatcher;
        s_pWatcher = nullptr;
    }
    std::vector<VolumeInfo>().swap(m_collVolumeInfos);
    std::vector<tListener>().swap(m_collListeners);
    m_csVolInfos.deInit();
    m_csListeners.deInit();
    m_bInit = false;
}

bool VolumeManager::rescan()
{
    if (!m_bInit)
        return false;
    CriticalSectionLocker lock(m_csVolInfos);
    return _rescan();
}

// The home folder comes first, then the volumes in table order. The result is false only when the
// list ends up empty, so a home folder alone gives true.
bool VolumeManager::_rescan()
{
    m_collVolumeInfos.clear();
    // The home folder's full path as a directory name (ending with ':'). It is
    // spelt from the path alone: the list is also rebuilt on the watcher's
    // thread, which must not read the file type registry while the library
    // shuts it down.
    const std::string home = StandardFoldersPosix::find(StandardFoldersPosix::eUserHome);
    std::string homeName = home.empty() ? std::string() : FileName::POSIX2HFSPath(home);
    if (!homeName.empty()) {
        if (homeName.back() != FileName::cDIR_SEPERATOR)
            homeName += FileName::cDIR_SEPERATOR;
        m_collVolumeInfos.emplace_back(homeName, VolumeInfo::eHomeFolder, 0);
    }

    std::vector<MountEntryPosix> table;
    MountTablePosix::read(s_strMountTable, table);
    for (const MountEntryPosix& entry : table) {
        const VolumeInfo volume = volumeOf(entry);
        if (volume.m_nType != 0)
            m_collVolumeInfos.push_back(volume);
    }
    return !m_collVolumeInfos.empty();
}

int VolumeManager::getNumVolumes()
{
    if (!m_bInit)
        return 0;
    CriticalSectionLocker lock(m_csVolInfos);
    return int(m_collVolumeInfos.size());
}

// The list can shrink between getNumVolumes and this call, so a loop over the indices must handle
// false, which leaves out untouched.
bool VolumeManager::getVolumeInfo(unsigned int index, VolumeInfo& out)
{
    if (!m_bInit)
        return false;
    CriticalSectionLocker lock(m_csVolInfos);
    if (index >= m_collVolumeInfos.size())
        return false;
    out = m_collVolumeInfos[index];
    return true;
}

bool VolumeManager::getVolumeInfo(const std::string& name, VolumeInfo& out)
{
    if (!m_bInit)
        return false;
    CriticalSectionLocker lock(m_csVolInfos);
    for (const VolumeInfo& v : m_collVolumeInfos) {
        if (v.m_strName == name) {
            out = v;
            return true;
        }
    }
    return false;
}

bool VolumeManager::getVolumeInfo(const FileName& name, VolumeInfo& out)
{
    return getVolumeInfo(name.getVolume(), out);
}

void VolumeManager::addListener(VolumeManagerListener* listener, const VolumeInfo& filter)
{
    if (listener == nullptr || !m_bInit)
        return;
    CriticalSectionLocker lock(m_csListeners);
    m_collListeners.push_back(tListener{filter, listener});
}

void VolumeManager::addListener(VolumeManagerListener* listener)
{
    addListener(listener, VolumeInfo(std::string(), VolumeInfo::eAllTypes, 0));
}

// Removes one entry, the oldest for this listener; a listener added twice keeps its later entry.
void VolumeManager::removeListener(VolumeManagerListener* listener)
{
    if (!m_bInit)
        return;
    CriticalSectionLocker lock(m_csListeners);
    for (auto it = m_collListeners.begin(); it != m_collListeners.end(); ++it) {
        if (it->m_pListener == listener) {
            m_collListeners.erase(it);
            return;
        }
    }
}

void VolumeManager::onVolumeChange(eVolumeChange change, const VolumeInfo& volume)
{
    if (!m_bInit)
        return;
    VolumeInfo working = volume;
    {
        CriticalSectionLocker lock(m_csVolInfos);
        // A new mount may not be in the list yet, so the list is rebuilt before the search. An
        // unmount searches the old list instead, because the entry still holds the name and type
        // to report.
        if (change == eVolumeMounted)
            _rescan();
        for (auto it = m_collVolumeInfos.begin(); it != m_collVolumeInfos.end(); ++it) {
            // If no entry has this reference number, the listeners get the volume as it was passed
            // in.
            if (it->m_nRefNum == volume.m_nRefNum) {
                working.m_strName = it->m_strName;
                working.m_nType = it->m_nType;
                // Erasing invalidates the iterator, so the loop must end right after it.
                if (change == eVolumeUnmounted)
                    m_collVolumeInfos.erase(it);
                break;
            }
        }
    }

    // Newest first, so that a listener may remove itself from within its call.
    CriticalSectionLocker lock(m_csListeners);
    for (size_t i = m_collListeners.size(); i-- > 0;) {
        // One call may remove several entries. With three listeners, if the call at index 2 leaves
        // just one, index 1 is skipped and index 0 still runs.
        if (i >= m_collListeners.size())
            continue;
        // A copy, because the entry may be erased from the vector during the call.
        const tListener entry = m_collListeners[i];
        const VolumeInfo& f = entry.m_filter;
        if (!f.m_strName.empty() && f.m_strName != working.m_strName)
            continue;
        // Types are bits: a filter of 17 (local disk and network) accepts 16 but rejects 2. A
        // filter type of 0 accepts every volume.
        if (f.m_nType != 0 && (f.m_nType & working.m_nType) == 0)
            continue;
        if (f.m_nRefNum != 0 && f.m_nRefNum != working.m_nRefNum)
            continue;
        entry.m_pListener->onVolumeChange(change, working);
    }
}

} // namespace QZ::GP
