// The places where the user's files can live: the home folder first, then
// every mounted local, optical or network volume, with listeners told when a
// volume is mounted or unmounted.
//
// On Linux the list comes from /proc/self/mountinfo: each entry is named by
// its mount point in the system's path form ("/" is the volume "Root",
// /media/me/Stick is "Root:media:me:Stick"), its reference number is the
// kernel's mount ID, and a watcher thread reports mounts and unmounts (the
// listeners run on that thread).
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Files/FileName_GP.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::GP {

class VolumeInfo {
public:
    enum eType : uint32_t {
        eLocalDisk = 1,
        eOpticalDisc = 2,
        eNetwork = 16,
        eAudioCD = 32,
        eHomeFolder = 64,
        eAllTypes = 0xFFFF, // a listener filter for every volume
    };

    VolumeInfo() = default;
    VolumeInfo(const std::string& name, uint32_t type, int32_t refNum)
        : m_strName(name), m_nType(type), m_nRefNum(refNum) {}

    bool isAccessible() const { return true; }

    std::string m_strName; // the volume's name, or the home folder's full path
    uint32_t m_nType = 0;  // one of eType (a filter may hold several)
    int32_t m_nRefNum = 0; // 0 when unknown
};

enum eVolumeChange : int32_t { eVolumeMounted = 0, eVolumeUnmounted = 1 };

class VolumeManagerListener {
public:
    virtual ~VolumeManagerListener() = default;
    virtual void onVolumeChange(eVolumeChange change, const VolumeInfo& volume) = 0;
};

class VolumeManager {
public:
    // Builds the list from the system's mount table and starts watching it.
    static bool init();
    // The same from another mount table file (a test's), compared at the
    // given interval besides the kernel's change signal.
    static bool initFrom(const std::string& mountTablePath, int recheckMilliseconds);
    // Stops watching and drops both lists; no listener is called.
    static void deInit();

    static bool rescan();
    static int getNumVolumes();
    static bool getVolumeInfo(unsigned int index, VolumeInfo& out);
    static bool getVolumeInfo(const std::string& name, VolumeInfo& out);
    static bool getVolumeInfo(const FileName& name, VolumeInfo& out);

    static void addListener(VolumeManagerListener* listener, const VolumeInfo& filter);
    static void addListener(VolumeManagerListener* listener);
    static void removeListener(VolumeManagerListener* listener);

    // Updates the list and informs the listeners, newest first.
    static void onVolumeChange(eVolumeChange change, const VolumeInfo& volume);

private:
    // Rebuilds the list; the caller holds the volume-list lock.
    static bool _rescan();

    struct tListener {
        VolumeInfo m_filter;
        VolumeManagerListener* m_pListener;
    };
    static std::vector<VolumeInfo> m_collVolumeInfos;
    static std::vector<tListener> m_collListeners;
    static CriticalSection m_csVolInfos;
    static CriticalSection m_csListeners;
    static bool m_bInit;
};

} // namespace QZ::GP
