/*
 * Allocates, clears and frees an aligned float block, holding back the block last replaced so that
 * older pointers into it stay readable.
 */
#include "dsp/src/DelayMemory_DSP.h"

#include <cmath>
#include <cstring>
#include <new>

namespace QZ::DSP {

int32_t DelayMemory::ringSizeFor(double entries)
{
    // The negated test also sends NaN to the minimum.
    if (!(entries > 1.0))
        return 2;
    if (entries > 1e9)
        entries = 1e9; // far beyond any ring; keeps the shift in range
    const float octaves = static_cast<float>(std::log(entries) / std::log(2.0));
    // 1000 entries give 2 << 9 = 1024; an exact 1024 gives 2048.
    return 2 << static_cast<int32_t>(octaves);
}

DelayMemory::~DelayMemory()
{
    release();
}

float* DelayMemory::reserve(std::size_t floats)
{
    if (floats != m_uSize) {
        freeBlock(m_pReplaced);
        // Pointer and size are emptied before allocating, so if operator new throws, the object
        // still describes no block.
        m_pReplaced = m_pData;
        m_pData = nullptr;
        m_uSize = 0;
        if (floats > 0) {
            m_pData = static_cast<float*>(::operator new(floats * sizeof(float), std::align_val_t(c_uAlignment)));
            m_uSize = floats;
        }
    }
    clear();
    return m_pData;
}

void DelayMemory::clear()
{
    if (m_pData)
        std::memset(m_pData, 0, m_uSize * sizeof(float));
}

void DelayMemory::release()
{
    freeBlock(m_pData);
    freeBlock(m_pReplaced);
    m_uSize = 0;
}

void DelayMemory::freeBlock(float*& block)
{
    if (block)
        ::operator delete(block, std::align_val_t(c_uAlignment));
    block = nullptr;
}

} // namespace QZ::DSP
