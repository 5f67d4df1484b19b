// An owned buffer whose resizing discards the contents.
#pragma once

#include <cstdint>

namespace QZ::GP {

namespace DETAIL {

template <class T>
class CArrayData {
public:
    CArrayData() = default;
    CArrayData(const CArrayData&) = delete;
    CArrayData& operator=(const CArrayData&) = delete;
    ~CArrayData() { delete[] m_pBuffer; }

    T* getWriteBuffer() { return m_pBuffer; }
    const T* getReadBuffer() const { return m_pBuffer; }
    uint32_t getSize() const { return m_uSize; }

protected:
    T* m_pBuffer = nullptr;
    uint32_t m_uSize = 0;
};

template <class T, class Data>
class ArrayImpl : public Data {
public:
    T& operator[](uint32_t index) { return this->m_pBuffer[index]; } // no bounds check
    const T& operator[](uint32_t index) const { return this->m_pBuffer[index]; }
};

template <class T>
class LossyResizableArray : public ArrayImpl<T, CArrayData<T>> {
public:
    // Nothing when size is the current size; otherwise a new buffer of
    // size elements (none for 0) with undefined contents.
    void lossyResize(uint32_t size)
    {
        if (size == this->m_uSize)
            return;
        delete[] this->m_pBuffer;
        this->m_pBuffer = nullptr;
        this->m_uSize = 0;
        if (size != 0)
            this->m_pBuffer = new T[size];
        this->m_uSize = size;
    }
};

} // namespace DETAIL

template <class T>
class ResizableArray : public DETAIL::LossyResizableArray<T> {
public:
    explicit ResizableArray(uint32_t size = 0) { this->lossyResize(size); }
};

} // namespace QZ::GP
