/*
 * Keeps byte arrays in one process-wide, locked map under numeric handles, so that an event can
 * refer to a message of any length by one data word. makeEvent() stores the bytes and puts their
 * handle into the event; get() hands out a copy, and the entry stays until release().
 */
#include "xhl/src/SysExStore_XHL.h"

#include <map>
#include <mutex>

namespace QZ::XHL {

namespace {

struct Store {
    std::mutex lock;
    std::map<uint32_t, std::vector<uint8_t>> arrays;
    uint32_t next = 1;
};

Store& store()
{
    static Store s;
    return s;
}

} // namespace

uint32_t SysExStore::add(std::vector<uint8_t> bytes)
{
    Store& s = store();
    std::lock_guard<std::mutex> g(s.lock);
    uint32_t h = s.next++;
    // Skips 0 when the counter wraps, so add() never returns 0 as a handle.
    if (s.next == 0)
        s.next = 1;
    s.arrays[h] = std::move(bytes);
    return h;
}

bool SysExStore::get(uint32_t handle, std::vector<uint8_t>& bytes)
{
    Store& s = store();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.arrays.find(handle);
    if (it == s.arrays.end())
        return false;
    bytes = it->second;
    return true;
}

void SysExStore::release(uint32_t handle)
{
    Store& s = store();
    std::lock_guard<std::mutex> g(s.lock);
    s.arrays.erase(handle);
}

size_t SysExStore::size()
{
    Store& s = store();
    std::lock_guard<std::mutex> g(s.lock);
    return s.arrays.size();
}

AB::Event SysExStore::makeEvent(std::vector<uint8_t> bytes)
{
    AB::Event e(kSysExEventType);
    // Read before the move, which leaves bytes without a dependable size.
    e.extra = static_cast<uint32_t>(bytes.size());
    e.setDataWord(add(std::move(bytes)));
    return e;
}

} // namespace QZ::XHL
