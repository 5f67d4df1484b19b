#include "src/components/Metronom/ClickSampleCache_COMP.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

namespace QZ::VANE::COMP {

namespace {

struct ClickCacheEntries {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<const QZ::AB::AudioBlock>> blocks;
    std::atomic<uint64_t> decodes{0};
};

ClickCacheEntries& clickCacheEntries()
{
    static ClickCacheEntries entries;
    return entries;
}

// The file as it stands on disk and the rate; empty when the file cannot be
// examined (then nothing is shared).
std::string clickCacheKey(const std::string& systemPath, float rate)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(systemPath, error);
    if (error)
        return {};
    const auto changed = std::filesystem::last_write_time(systemPath, error);
    if (error)
        return {};
    std::ostringstream key;
    key << systemPath << '\n' << size << '\n' << changed.time_since_epoch().count() << '\n' << rate;
    return key.str();
}

} // namespace

ClickSampleCache::Block ClickSampleCache::get(const std::string& systemPath, float rate,
                                              const std::function<Block()>& decode)
{
    ClickCacheEntries& entries = clickCacheEntries();
    const std::string key = clickCacheKey(systemPath, rate);
    if (!key.empty()) {
        const std::lock_guard<std::mutex> hold(entries.lock);
        const auto found = entries.blocks.find(key);
        if (found != entries.blocks.end())
            if (Block held = found->second.lock())
                return held;
    }
    // Decoded without the lock: another metronome may decode the same file
    // meanwhile; the first one kept serves from then on.
    Block made = decode();
    entries.decodes.fetch_add(1, std::memory_order_relaxed);
    if (made == nullptr || key.empty())
        return made;
    const std::lock_guard<std::mutex> hold(entries.lock);
    for (auto it = entries.blocks.begin(); it != entries.blocks.end();)
        it = it->second.expired() && it->first != key ? entries.blocks.erase(it) : std::next(it);
    std::weak_ptr<const QZ::AB::AudioBlock>& slot = entries.blocks[key];
    if (Block held = slot.lock())
        return held;
    slot = made;
    return made;
}

uint64_t ClickSampleCache::getDecodeCount()
{
    return clickCacheEntries().decodes.load(std::memory_order_relaxed);
}

} // namespace QZ::VANE::COMP
