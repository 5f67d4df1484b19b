/*
 * Checks that edits of a mount table file reach a listener through the manager's own watching,
 * with no call to onVolumeChange. The test rewrites the table, blocks until the report arrives,
 * and rewrites it again. The reports come on another thread, so the listener guards its records
 * with a mutex.
 */
#include "gp/src/Files/VolumeManager_GP.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace VolumeManager_threads_test {

using namespace QZ::GP;

namespace {

// Collects changes reported on the watcher's thread.
struct Waiter : VolumeManagerListener {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<eVolumeChange, VolumeInfo>> calls;

    void onVolumeChange(eVolumeChange change, const VolumeInfo& volume) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(change, volume);
        changed.notify_all();
    }

    // Returns false if fewer than count reports have come within five seconds. The predicate is
    // tested before sleeping, so a report that came before the call is not missed.
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return calls.size() >= count; });
    }
};

void writeTable(const std::filesystem::path& path, const std::string& text)
{
    // The text goes to a second file that is then renamed over the table: the watcher reads either
    // the old table or the new one, never a half-written one.
    const auto temp = path.string() + ".new";
    std::ofstream(temp) << text;
    std::filesystem::rename(temp, path);
}

} // namespace

TEST(VolumeManagerWatch, MountsAndUnmountsReachTheListeners)
{
    FileTypeManager::init();
    const auto table = korvane_test::freshFolder("volumewatch") / "mountinfo";
    const std::string base = "27 1 254:0 / / rw - ext4 /dev/vda rw\n";
    writeTable(table, base);
    ASSERT_TRUE(VolumeManager::initFrom(table.string(), 10));
    Waiter waiter;
    VolumeManager::addListener(&waiter);

    writeTable(table, base + "50 27 8:33 / /media/stick rw - exfat /dev/sdc1 rw\n"
                             "51 27 0:60 / /run/user rw - tmpfs tmpfs rw\n");
    // The mount must be reported before the table is put back; otherwise the stick could come and
    // go between two reads unnoticed.
    ASSERT_TRUE(waiter.waitFor(1));
    writeTable(table, base);
    ASSERT_TRUE(waiter.waitFor(2));
    // Ends the reports before the records are read without the mutex and before the registered
    // listener goes out of scope.
    VolumeManager::deInit();

    ASSERT_EQ(waiter.calls.size(), 2u); // the tmpfs mount is no volume
    EXPECT_EQ(waiter.calls[0].first, eVolumeMounted);
    EXPECT_EQ(waiter.calls[0].second.m_strName, "Root:media:stick");
    EXPECT_EQ(waiter.calls[0].second.m_nRefNum, 50);
    EXPECT_EQ(waiter.calls[1].first, eVolumeUnmounted);
    // The table no longer holds this line, so name and type must come from the list kept before
    // the change.
    EXPECT_EQ(waiter.calls[1].second.m_strName, "Root:media:stick");
    EXPECT_EQ(waiter.calls[1].second.m_nType, uint32_t(VolumeInfo::eLocalDisk));
}

}  // namespace VolumeManager_threads_test
