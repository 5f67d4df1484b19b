// Shared pieces of the tests through the LV2 boundary: 32-bit float WAV files
// written and read with libsndfile, and a settings record held for the
// plug-in's state interface and handed to it.
#pragma once

#include <lilv/lilv.h>
#include <lv2/state/state.h>
#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace lv2_test {

inline bool writeWav(const std::filesystem::path& path, const std::vector<float>& interleaved, int channels,
                     int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    sf_writef_float(f, interleaved.data(), sf_count_t(interleaved.size() / size_t(channels)));
    sf_close(f);
    return true;
}

// The interleaved samples (empty when the file cannot be read).
inline std::vector<float> readWav(const std::filesystem::path& path, int& channels)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return {};
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    channels = info.channels;
    return samples;
}

// A settings record as the plug-in stores it, and the two callbacks of its
// state interface that save into and restore from one.
struct StoredChunk {
    std::vector<uint8_t> bytes;
    uint32_t type = 0;
};

inline const void* retrieveChunk(LV2_State_Handle handle, uint32_t, size_t* size, uint32_t* type, uint32_t* flags)
{
    auto* chunk = static_cast<StoredChunk*>(handle);
    *size = chunk->bytes.size();
    *type = chunk->type;
    *flags = LV2_STATE_IS_POD;
    return chunk->bytes.data();
}

inline LV2_State_Status storeChunk(LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t type,
                                   uint32_t)
{
    auto* chunk = static_cast<StoredChunk*>(handle);
    chunk->bytes.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    chunk->type = type;
    return LV2_STATE_SUCCESS;
}

// Hands a settings record to the instance through its state interface, as a
// host restores a state it saved: typed atom:Chunk by the URID the host's
// map gives that (chunkType). Nothing is saved first: the plug-in takes
// every save for the host's and may write the files it keeps with one.
inline LV2_State_Status restoreRecord(LilvInstance* instance, uint32_t chunkType, const std::vector<uint8_t>& bytes)
{
    const auto* state =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    StoredChunk record{bytes, chunkType};
    return state->restore(lilv_instance_get_handle(instance), retrieveChunk, &record, 0, nullptr);
}

} // namespace lv2_test
