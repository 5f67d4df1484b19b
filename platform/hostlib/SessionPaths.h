// The host's session folder as LV2's state extension offers it to one
// instance: state:makePath makes the path of a new file inside the host's
// session (given to instantiate it serves the instance's whole life, given
// to a save only that call), and state:mapPath turns the absolute paths the
// plug-in uses into the session's own abstract paths while the host saves
// (abstractPath) and the state's abstract paths back into absolute ones
// while it restores (absolutePath). Paths the host hands out are freed with
// its state:freePath, else with free().
//
// What a save or restore hands over is used only inside that call, on the
// thread running it, and only for what the state extension has it for: a
// restore's mapPath never maps an absolute path (lilv's mapping of a state
// read from a file crashes when asked to), a save's never an abstract one,
// and a restore's makePath is not taken. A snapshot the plug-in takes of
// itself inside a restore therefore maps nothing, and another thread (a
// worker making a new take meanwhile) sees only what instantiate gave.
//
// Threads: the host's makePath of instantiate may be called on any thread
// but the audio thread. A call's features live in its Call object on the
// calling thread's stack, found through a thread-local chain: no other
// thread ever reads them.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <string>

namespace QZ::HOSTLIB {

class SessionPaths {
public:
    enum class eCall { eNone, eSave, eRestore };

    // Keeps makePath and freePath of instantiate's features.
    explicit SessionPaths(const LV2_Feature* const* instantiateFeatures);
    SessionPaths(const SessionPaths&) = delete;
    SessionPaths& operator=(const SessionPaths&) = delete;

private:
    struct Features {
        const LV2_State_Make_Path* make = nullptr;
        const LV2_State_Map_Path* map = nullptr;
        const LV2_State_Free_Path* free = nullptr;
    };

public:
    // A host's save or restore of this instance on the calling thread, with
    // its features, for the scope of the object.
    class Call {
    public:
        Call(const SessionPaths& paths, eCall kind, const LV2_Feature* const* features);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        friend class SessionPaths;
        const SessionPaths& m_rPaths;
        eCall m_eKind;
        Features m_features;
        const Call* m_pOuter; // the call this one runs inside, on this thread
    };

    // The host offers a folder of its session for new files (to this
    // thread: a save's own makePath counts on the thread running it).
    bool canMakePaths() const;
    // The absolute path of a new file of that name in the session; empty
    // when the host offers none. The file is not made.
    std::string makePath(const std::string& name) const;
    // The host's save or restore of this instance running on this thread,
    // if any.
    eCall currentCall() const;
    // During the host's save on this thread: the session's path of a file;
    // during its restore: the absolute path of a session's path. Empty
    // anywhere else, without a mapPath, or when the host refuses.
    std::string abstractPath(const std::string& absolute) const;
    std::string absolutePath(const std::string& abstract) const;

private:
    static Features featuresOf(const LV2_Feature* const* features);
    // The innermost call of this instance on this thread; null outside one.
    const Call* callHere() const;
    // The map of the call of that kind running here; null for none.
    const Features* mapping(eCall kind) const;
    // The makePath (with its freePath) this thread may use; null for none.
    const Features* maker() const;
    // Copies and frees a path the host handed out.
    static std::string taken(char* path, const LV2_State_Free_Path* free);

    Features m_instance;
};

} // namespace QZ::HOSTLIB
