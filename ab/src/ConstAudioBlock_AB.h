// Read side of the program's multichannel float buffers: one separate buffer
// per channel reached through a table of channel pointers, a 16-bit mask of
// unconnected channels, a whole-block inactive flag and an optional map from
// frame positions back to positions in the source material.
//
// The operations are inline so that the DSP library (sample-rate converter)
// can use blocks without linking against this library.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace QZ::AB {

enum eChannelLayout : uint8_t {
    eLayoutNone = 0,
    eLayoutMono = 1,
    eLayoutStereo = 2,
    eLayout3 = 3,
    eLayout4 = 5,
    eLayout5 = 6,
    eLayout6 = 7,
    eLayout7 = 8,
    eLayout8 = 9,
    eLayoutUnknown = 255
};

// Layout byte for a channel count (load sets it when the count changes).
inline eChannelLayout channelLayoutForCount(uint32_t channels)
{
    static const uint8_t table[9] = {0, 1, 2, 3, 5, 6, 7, 8, 9};
    return channels <= 8 ? static_cast<eChannelLayout>(table[channels]) : eLayoutUnknown;
}

class ConstAudioBlock {
public:
    enum eFlags : uint8_t {
        eOwnsBuffers = 1,   // channel buffers allocated by the block (array new)
        eOwnsMap = 2,       // the source-position map belongs to the block
        eForeignTable = 4,  // channel table supplied by wrapping code
        eInactive = 8       // the whole block carries no signal
    };

    // An ordered map from target position to source position with the
    // operations of std::map its users need, over a fixed number of entries
    // held inline: filling it never allocates, so the audio thread may carry
    // maps. An insertion into a full map is dropped and counted.
    class SourcePositionEntries {
    public:
        using value_type = std::pair<double, double>;
        using iterator = value_type*;
        using const_iterator = const value_type*;
        // Far more than one block gathers: two per stretch of a file read,
        // one per block boundary a copy crosses.
        static constexpr uint32_t kCapacity = 64;

        double& operator[](double key)
        {
            iterator it = lower_bound(key);
            if (it != end() && it->first == key)
                return it->second;
            if (m_count == kCapacity) {
                ++m_dropped;
                m_spare = 0.0;
                return m_spare;
            }
            std::move_backward(it, end(), end() + 1);
            *it = value_type(key, 0.0);
            ++m_count;
            return it->second;
        }
        const double& at(double key) const
        {
            const_iterator it = lower_bound(key);
            if (it == end() || it->first != key)
                throw std::out_of_range("source position map: no entry");
            return it->second;
        }
        double& at(double key) { return const_cast<double&>(std::as_const(*this).at(key)); }

        iterator begin() { return m_entries.data(); }
        iterator end() { return m_entries.data() + m_count; }
        const_iterator begin() const { return m_entries.data(); }
        const_iterator end() const { return m_entries.data() + m_count; }
        iterator lower_bound(double key)
        {
            return std::lower_bound(begin(), end(), key, [](const value_type& e, double k) { return e.first < k; });
        }
        const_iterator lower_bound(double key) const
        {
            return std::lower_bound(begin(), end(), key, [](const value_type& e, double k) { return e.first < k; });
        }
        iterator upper_bound(double key)
        {
            return std::upper_bound(begin(), end(), key, [](double k, const value_type& e) { return k < e.first; });
        }
        const_iterator upper_bound(double key) const
        {
            return std::upper_bound(begin(), end(), key, [](double k, const value_type& e) { return k < e.first; });
        }
        iterator erase(iterator first, iterator last)
        {
            iterator newEnd = std::move(last, end(), first);
            m_count = uint32_t(newEnd - begin());
            return first;
        }
        void clear() { m_count = 0; }
        bool empty() const { return m_count == 0; }
        size_t size() const { return m_count; }
        static constexpr size_t max_size() { return kCapacity; }
        // Insertions refused because the map was full.
        uint32_t getDroppedCount() const { return m_dropped; }

    private:
        std::array<value_type, kCapacity> m_entries{};
        uint32_t m_count = 0;
        uint32_t m_dropped = 0;
        double m_spare = 0.0;
    };

    // Target position (frame + start offset) -> source position, plus the
    // scale of the source positions (the processing chains keep the source
    // length there, scaled along with the positions).
    struct SourceTargetMap {
        SourcePositionEntries entries;
        double factor = 0.0;
    };

    ConstAudioBlock() = default;
    ConstAudioBlock(const ConstAudioBlock&) = delete;
    ConstAudioBlock& operator=(const ConstAudioBlock&) = delete;

    virtual ~ConstAudioBlock()
    {
        freeBuffers();
        if ((m_uFlags & eOwnsMap) != 0)
            delete m_pMap;
        delete[] m_ppTableStorage;
    }

    uint32_t getNumChannels() const { return m_uChannels; }
    const float* getChannel(uint32_t c) const { return m_ppChannels[c]; }
    float* const* getChannelTable() const { return m_ppChannels; }
    uint32_t getFrameCapacity() const { return m_uCapacity; }
    uint32_t getFrameCount() const { return m_uFrames; }
    uint32_t getStartOffset() const { return m_uStartOffset; }
    uint16_t getChannelMask() const { return m_uChannelMask; }
    void setChannelMask(uint16_t mask) { m_uChannelMask = mask; }
    // True when channel c carries no signal by the mask; channels above 15 have no bit.
    bool isChannelMasked(uint32_t c) const { return c < 16 && ((m_uChannelMask >> c) & 1u) != 0; }
    bool isInactive() const { return (m_uFlags & eInactive) != 0; }
    void setInactive(bool inactive)
    {
        m_uFlags = static_cast<uint8_t>(inactive ? (m_uFlags | eInactive) : (m_uFlags & ~eInactive));
    }
    bool ownsBuffers() const { return (m_uFlags & eOwnsBuffers) != 0; }
    uint8_t getFlags() const { return m_uFlags; }
    eChannelLayout getChannelLayout() const { return m_eLayout; }
    void setChannelLayout(eChannelLayout layout) { m_eLayout = layout; }
    SourceTargetMap* getSourceTargetMap() const { return m_pMap; }

    // Frees owned channel buffers; the channel table storage stays.
    void freeBuffers()
    {
        if ((m_uFlags & eOwnsBuffers) != 0) {
            for (uint32_t c = 0; c < m_uChannels; ++c)
                if (m_ppChannels != nullptr && m_ppChannels[c] != nullptr)
                    delete[] (m_ppChannels[c] - m_uStartOffset);
            m_uFlags &= static_cast<uint8_t>(~eOwnsBuffers);
            m_uChannels = 0;
            m_uCapacity = 0;
            m_uFrames = 0;
            m_uStartOffset = 0;
        }
        m_ppChannels = nullptr;
        m_uFlags &= static_cast<uint8_t>(~eForeignTable);
    }

    // Creates an empty map (factor 0) owned by the block. An existing map is
    // kept alive when it is not owned; an owned one is replaced.
    SourceTargetMap* createSourceTargetMap()
    {
        if ((m_uFlags & eOwnsMap) != 0)
            delete m_pMap;
        m_pMap = new SourceTargetMap;
        m_uFlags |= eOwnsMap;
        return m_pMap;
    }

    // Carries the source's map into this block for a stretched copy of count
    // frames; samples are not touched. Nothing happens unless both blocks
    // keep a map.
    void copySourceTargetMapStretched(const ConstAudioBlock& source, float ratio, float factor,
                                      uint32_t targetOffset, uint32_t sourceOffset, uint32_t count)
    {
        (void)count;
        if (m_pMap == nullptr || source.m_pMap == nullptr)
            return;
        carryMap(source, ratio, factor, targetOffset, sourceOffset);
    }

protected:
    // Grows the table storage to at least n entries, keeping old entries.
    void growTableStorage(uint32_t n)
    {
        if (n <= m_uTableCapacity)
            return;
        float** table = new float*[n];
        uint32_t keep = std::min(n, m_uTableCapacity);
        for (uint32_t i = 0; i < keep; ++i)
            table[i] = m_ppTableStorage[i];
        for (uint32_t i = keep; i < n; ++i)
            table[i] = nullptr;
        if (m_ppChannels == m_ppTableStorage)
            m_ppChannels = table;
        delete[] m_ppTableStorage;
        m_ppTableStorage = table;
        m_uTableCapacity = n;
    }

    static double clampWhole(double v)
    {
        if (!(v > 0.0))
            return 0.0;
        if (v > 4294967295.0)
            return 4294967295.0;
        return std::trunc(v);
    }

    // Source position of the source block at absolute point p: the last entry
    // at or before p plus the distance to p, or p itself without one.
    static double sourcePositionAt(const SourceTargetMap& map, double p)
    {
        auto it = map.entries.upper_bound(p);
        if (it == map.entries.begin())
            return p;
        --it;
        return it->second + (p - it->first);
    }

    void removeMapRange()
    {
        if (m_uStartOffset == 0 && (m_uFlags & eOwnsMap) != 0) {
            m_pMap->entries.clear();
            return;
        }
        auto first = m_pMap->entries.lower_bound(double(m_uStartOffset));
        auto last = m_pMap->entries.lower_bound(double(m_uStartOffset) + double(m_uFrames));
        m_pMap->entries.erase(first, last);
    }

    // Shared by copy (ratio and factor 1) and the stretched copy.
    void carryMap(const ConstAudioBlock& source, double ratio, double factor, uint32_t targetOffset,
                  uint32_t sourceOffset)
    {
        removeMapRange();
        bool stored = false;
        for (const auto& [target, pos] : source.m_pMap->entries) {
            double rel = std::floor(target - double(source.m_uStartOffset) - double(sourceOffset) +
                                    double(targetOffset));
            double f = std::floor(rel * ratio);
            if (f < 0.0)
                f = 0.0;
            if (f <= double(m_uFrames)) {
                m_pMap->entries[f + double(m_uStartOffset)] = clampWhole(factor * pos);
                stored = true;
            }
        }
        if (stored) {
            double p = double(sourceOffset) + double(source.m_uStartOffset);
            m_pMap->entries[double(targetOffset) + double(m_uStartOffset)] =
                factor * sourcePositionAt(*source.m_pMap, p);
        }
        m_pMap->factor = factor * source.m_pMap->factor;
    }

    uint32_t m_uChannels = 0;
    float** m_ppTableStorage = nullptr;  // owned, only grows
    uint32_t m_uTableCapacity = 0;
    float** m_ppChannels = nullptr;      // table in use
    uint16_t m_uChannelMask = 0;
    eChannelLayout m_eLayout = eLayoutNone;
    uint8_t m_uFlags = 0;
    uint32_t m_uCapacity = 0;
    uint32_t m_uFrames = 0;
    uint32_t m_uStartOffset = 0;
    SourceTargetMap* m_pMap = nullptr;
};

} // namespace QZ::AB
