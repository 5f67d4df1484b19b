// A growable in-memory storage whose end is the end of the data written
// (a file's behaviour), with hooks that count or delay transfers.
#pragma once

#include "gp/src/Common/IStorage_GP.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace korvane_test {

// Keeps the bytes in a public vector and one position that read, write and seek share, so a read
// after a write needs a seek back. Each hook, when set, runs on the calling thread before its
// transfer looks at the position or the data.
class VectorStorage : public QZ::GP::IStorage {
public:
    VectorStorage()
    {
        m_eStatus = eOk;
        m_eAccessMode = eReadWrite;
    }
    uint64_t read(void* buffer, uint64_t count) override
    {
        if (onRead)
            onRead();
        const uint64_t left = m_pos < int64_t(data.size()) ? uint64_t(int64_t(data.size()) - m_pos) : 0;
        const uint64_t n = std::min(count, left);
        if (n != 0)
            std::memcpy(buffer, data.data() + m_pos, n);
        m_pos += int64_t(n);
        // A short read still hands over what is left: with 10 bytes stored and the position at 8,
        // asking for 4 returns 2 and sets eError, which a later successful seek clears.
        if (n < count)
            m_eStatus = eError;
        return n;
    }
    uint64_t write(const void* buffer, uint64_t count) override
    {
        if (onWrite)
            onWrite();
        // Overwriting inside the data keeps its size; growing may move the bytes, so pointers into
        // data do not survive a write.
        if (uint64_t(m_pos) + count > data.size())
            data.resize(size_t(m_pos) + count);
        std::memcpy(data.data() + m_pos, buffer, count);
        m_pos += int64_t(count);
        return count;
    }
    int64_t getPos() const override { return m_pos; }
    int64_t seek(int64_t offset, eSeekMode mode) override
    {
        const int64_t base = mode == eFromBegin ? 0 : mode == eFromEnd ? int64_t(data.size()) : m_pos;
        // The end itself is a valid position, one byte further is not, and a refused seek leaves
        // the position as it was.
        if (base + offset < 0 || base + offset > int64_t(data.size())) {
            m_eStatus = eError;
            return m_pos;
        }
        m_pos = base + offset;
        m_eStatus = eOk;
        return m_pos;
    }
    int64_t getRemaining() const override { return int64_t(data.size()) - m_pos; }

    std::vector<uint8_t> data;
    std::function<void()> onRead;
    std::function<void()> onWrite;

private:
    int64_t m_pos = 0;
};

} // namespace korvane_test
