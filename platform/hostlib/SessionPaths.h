// The host's session folder as LV2's state extension offers it to one
// instance: state:makePath makes the path of a new file inside the host's
// session (given to instantiate it serves the instance's whole life, given
// to a save only that call), and during a state save or restore
// state:mapPath turns the absolute paths the plug-in uses into the
// session's own abstract paths and back. Paths the host hands out are freed
// with its state:freePath, else with free().
//
// Threads: the host's makePath of instantiate may be called on any thread
// but the audio thread. What a save or restore brings (its features and the
// kind of call) is seen only by the thread running that call: the call
// stores them before it publishes its thread's id and withdraws the id
// before it ends, so another thread never reads them.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <atomic>
#include <string>
#include <thread>

namespace QZ::HOSTLIB {

class SessionPaths {
public:
    enum class eCall { eNone, eSave, eRestore };

    // Keeps makePath and freePath of instantiate's features.
    explicit SessionPaths(const LV2_Feature* const* instantiateFeatures);
    SessionPaths(const SessionPaths&) = delete;
    SessionPaths& operator=(const SessionPaths&) = delete;

    // A host's save or restore on the calling thread, with its features,
    // for the scope of the object.
    class Call {
    public:
        Call(SessionPaths& paths, eCall kind, const LV2_Feature* const* features);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        SessionPaths& m_rPaths;
    };

    // The host offers a folder of its session for new files (to this
    // thread: a save's own makePath counts on the thread running it).
    bool canMakePaths() const;
    // The absolute path of a new file of that name in the session; empty
    // when the host offers none. The file is not made.
    std::string makePath(const std::string& name) const;
    // The host's save or restore running on this thread, if any.
    eCall currentCall() const;
    // The call on this thread maps paths; then abstractPath and
    // absolutePath answer (empty otherwise, or when the host refuses).
    bool mapsPaths() const;
    std::string abstractPath(const std::string& absolute) const;
    std::string absolutePath(const std::string& abstract) const;

private:
    struct Features {
        const LV2_State_Make_Path* make = nullptr;
        const LV2_State_Map_Path* map = nullptr;
        const LV2_State_Free_Path* free = nullptr;
    };
    static Features featuresOf(const LV2_Feature* const* features);
    bool onCallThread() const;
    // The makePath (with its freePath) this thread may use; null for none.
    const Features* maker() const;
    // Copies and frees a path the host handed out.
    static std::string taken(char* path, const LV2_State_Free_Path* free);

    Features m_instance;
    // Valid on m_callThread only.
    Features m_call;
    eCall m_eCallKind = eCall::eNone;
    std::atomic<std::thread::id> m_callThread{};
};

} // namespace QZ::HOSTLIB
