// What instances of the plug-in cost the host that makes them: lilv reads the
// bundle's data (the world, then the stereo plug-in's description), then
// instantiates the plug-in again and again in this process, each time taking
// the time, the heap and the resident memory it added and the threads the
// process runs; then every instance is activated and runs blocks in turn, as a
// session's tracks play, and the most threads the process runs meanwhile are
// taken too. Meant for a process of its own, so that the first instance is
// the process's first (the test runs it as a death test, the benchmark in a
// fresh process of its own).
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <algorithm>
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
    int threadsRunning = 0; // the most while every instance is active and runs
    std::vector<tInstance> instances;
};

// URIDs of a host: every URI gets the next number.
class Urids {
public:
    Urids() : m_map{this, &Urids::map}, m_feature{LV2_URID__map, &m_map} {}
    const LV2_Feature* feature() const { return &m_feature; }
    LV2_URID id(const char* uri) { return map(this, uri); }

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

// The buffers a host connects an instance's ports to: audio in and out (a
// quiet tone in), every control at its default, an empty event sequence in
// and room for one out.
class PortBuffers {
public:
    static constexpr uint32_t kBlock = 256;

    PortBuffers(LilvWorld* world, const LilvPlugin* plugin, Urids& urids)
        : m_values(lilv_plugin_get_num_ports(plugin), 0.0f)
        , m_uSequence(urids.id(LV2_ATOM__Sequence))
        , m_uChunk(urids.id(LV2_ATOM__Chunk))
    {
        LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
        LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
        for (uint32_t i = 0; i < m_values.size(); ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool isInput = lilv_port_is_a(plugin, port, input);
            if (lilv_port_is_a(plugin, port, audio)) {
                m_audio.push_back({i, std::vector<float>(kBlock, 0.0f)});
                if (isInput)
                    for (uint32_t f = 0; f < kBlock; ++f)
                        m_audio.back().samples[f] = 0.05f * float((f % 64) < 32 ? 1 : -1);
            } else if (lilv_port_is_a(plugin, port, atom)) {
                m_atoms.push_back({i, isInput, std::vector<uint64_t>(512, 0)});
            } else {
                LilvNode* def = nullptr;
                lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
                m_values[i] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
                lilv_node_free(def);
            }
        }
        for (LilvNode* node : {audio, atom, input})
            lilv_node_free(node);
    }

    void connect(LilvInstance* instance)
    {
        for (uint32_t i = 0; i < m_values.size(); ++i)
            lilv_instance_connect_port(instance, i, &m_values[i]);
        for (tAudio& a : m_audio)
            lilv_instance_connect_port(instance, a.index, a.samples.data());
        for (tAtom& a : m_atoms)
            lilv_instance_connect_port(instance, a.index, a.words.data());
    }

    void run(LilvInstance* instance)
    {
        for (tAtom& a : m_atoms) {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(a.words.data());
            sequence->body.unit = 0;
            sequence->body.pad = 0;
            sequence->atom.type = a.input ? m_uSequence : m_uChunk;
            sequence->atom.size = a.input ? uint32_t(sizeof(LV2_Atom_Sequence_Body))
                                          : uint32_t(a.words.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
        }
        lilv_instance_run(instance, kBlock);
    }

private:
    struct tAudio {
        uint32_t index;
        std::vector<float> samples;
    };
    struct tAtom {
        uint32_t index;
        bool input;
        std::vector<uint64_t> words;
    };

    std::vector<float> m_values;
    std::vector<tAudio> m_audio;
    std::vector<tAtom> m_atoms;
    LV2_URID m_uSequence;
    LV2_URID m_uChunk;
};

// count instances of the stereo plug-in at 48 kHz, all alive at the end;
// then each is activated and all run rounds of one block each (a second of
// audio), the threads counted after every block; then they are freed with
// the world.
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
    std::vector<PortBuffers> buffers;
    for (LilvInstance* instance : alive) {
        buffers.emplace_back(world, plugin, urids);
        buffers.back().connect(instance);
        lilv_instance_activate(instance);
    }
    figures.threadsRunning = threadCount();
    constexpr int kRounds = 48000 / int(PortBuffers::kBlock);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < alive.size(); ++i) {
            buffers[i].run(alive[i]);
            figures.threadsRunning = std::max(figures.threadsRunning, threadCount());
        }
    }
    for (LilvInstance* instance : alive) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    lilv_world_free(world);
    return figures;
}

} // namespace instance_footprint
