// What instances of the plug-in cost the host that makes them: lilv reads the
// bundle's data (the world, then the stereo plug-in's description), then
// instantiates the plug-in again and again in this process, each time taking
// the time, the heap and the resident memory it added and the threads the
// process runs. Meant for a process of its own, so that the first instance is
// the process's first (the test runs it as a death test, the benchmark in a
// fresh process of its own).
#pragma once

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator hands out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace instance_footprint {

inline constexpr const char* kStereoURI = "urn:quazar:korvane2:qzSS";

// The heap in use: the sanitizer's allocator when it runs, else malloc's.
inline double heapMB()
{
#if defined(__SANITIZE_ADDRESS__)
    return double(__sanitizer_get_current_allocated_bytes()) / 1048576.0;
#else
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
#endif
}

// The process's resident pages (its own and the files it maps).
inline double residentMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

inline int threadCount()
{
    int threads = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++threads;
    return threads;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct tInstance {
    double ms = 0.0;
    double heapMB = 0.0;
    double residentMB = 0.0;
};

struct tFigures {
    bool ok = false;
    double dataMs = 0.0; // the world and the plug-in's description
    int threadsBefore = 0; // the host's own, before the first instance
    int threadsAfter = 0;  // with every instance alive
    std::vector<tInstance> instances;
};

// URIDs of a host: every URI gets the next number.
class Urids {
public:
    Urids() : m_map{this, &Urids::map}, m_feature{LV2_URID__map, &m_map} {}
    const LV2_Feature* feature() const { return &m_feature; }

private:
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<Urids*>(handle)->m_ids;
        return ids.emplace(uri, LV2_URID(ids.size() + 1)).first->second;
    }

    std::map<std::string, LV2_URID> m_ids;
    LV2_URID_Map m_map;
    LV2_Feature m_feature;
};

// count instances of the stereo plug-in at 48 kHz, all alive at the end,
// then freed with the world.
inline tFigures measure(int count)
{
    tFigures figures;
    Urids urids;
    const auto start = std::chrono::steady_clock::now();
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, kStereoURI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    if (plugin == nullptr || lilv_plugin_get_num_ports(plugin) == 0) {
        lilv_world_free(world);
        return figures;
    }
    figures.dataMs = millisecondsSince(start);
    figures.threadsBefore = threadCount();
    const LV2_Feature* features[] = {urids.feature(), nullptr};
    std::vector<LilvInstance*> alive;
    figures.ok = true;
    for (int i = 0; i < count && figures.ok; ++i) {
        const double heap = heapMB();
        const double resident = residentMB();
        const auto made = std::chrono::steady_clock::now();
        LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000.0, features);
        tInstance one;
        one.ms = millisecondsSince(made);
        one.heapMB = heapMB() - heap;
        one.residentMB = residentMB() - resident;
        figures.instances.push_back(one);
        figures.ok = instance != nullptr;
        if (instance != nullptr)
            alive.push_back(instance);
    }
    figures.threadsAfter = threadCount();
    for (LilvInstance* instance : alive)
        lilv_instance_free(instance);
    lilv_world_free(world);
    return figures;
}

} // namespace instance_footprint
