#include "src/components/Framework/Parameter_COMP.h"

#include "gp/src/Common/Rounding_GP.h"
#include "src/components/Framework/ChunkBlockBool_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <cmath>

namespace QZ::VANE::COMP {

namespace {
void deliverAutomationReport(void* parameter, int32_t)
{
    static_cast<ParameterBase*>(parameter)->sendAutomationEvent();
}

// The component hears of the change (and passes it to its unit and panel).
void deliverParameterChanged(void* parameter, int32_t)
{
    auto* changed = static_cast<ParameterBase*>(parameter);
    if (Component* component = changed->getComponent())
        component->onParameterChanged(changed);
}

template <typename T>
T initialValue()
{
    if constexpr (std::is_same_v<T, float>)
        return 0.5f;
    else if constexpr (std::is_same_v<T, bool>)
        return false;
    else
        return 0;
}

// Brackets a write through the parameter (cached value, applied offset,
// audio data) between its two counts. The begun count is taken with acquire:
// a poll that read any of the stores and then counts with release is ordered
// after it, so it sees the write begun.
class WriteSpan {
public:
    WriteSpan(std::atomic<uint32_t>& begun, std::atomic<uint32_t>& ended) : m_rEnded(ended)
    {
        begun.fetch_add(1, std::memory_order_acquire);
    }
    ~WriteSpan() { m_rEnded.fetch_add(1, std::memory_order_release); }
    WriteSpan(const WriteSpan&) = delete;
    WriteSpan& operator=(const WriteSpan&) = delete;

private:
    std::atomic<uint32_t>& m_rEnded;
};
} // namespace

template <typename T>
Parameter<T>::Parameter(const char* displayName, const char* shortID, Component* owner)
    : ParameterBase(displayName, shortID, owner)
    , m_aCachedValue(initialValue<T>())
    , m_aDefault(initialValue<T>())
    , m_aLowest(initialValue<T>())
    , m_aHighest(initialValue<T>())
    , m_pAdaptor(nullptr)
    , m_pStreamConverter(nullptr)
    , m_fAppliedOffset(0.0f)
    , m_uWritesBegun(0)
    , m_uWritesEnded(0)
{
}

template <typename T>
Parameter<T>::~Parameter()
{
    if (hasFlag(kOwnsAdaptor))
        delete m_pAdaptor;
    if (hasFlag(kOwnsConverter))
        delete m_pStreamConverter;
}

template <typename T>
void Parameter<T>::setAdaptor(ValueAdaptor<T>* adaptor)
{
    m_pAdaptor = adaptor;
    if (adaptor != nullptr) {
        m_aLowest = adaptor->normed2Real(0.0f);
        m_aHighest = adaptor->normed2Real(1.0f);
    }
}

template <typename T>
void Parameter<T>::setStreamConverter(StreamValueConverter<T>* converter, bool owns)
{
    if (hasFlag(kOwnsConverter) && m_pStreamConverter != converter)
        delete m_pStreamConverter;
    m_pStreamConverter = converter;
    setFlag(kOwnsConverter, owns);
}

// Conversions between the value types.

template <typename T>
T Parameter<T>::fromFloat(float value)
{
    if constexpr (std::is_same_v<T, float>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return QZ::GP::roundHalfEvenToInt32(value) != 0;
    else
        return QZ::GP::roundHalfEvenToInt32(value);
}

template <typename T>
T Parameter<T>::fromBool(bool value)
{
    if constexpr (std::is_same_v<T, float>)
        return value ? 1.0f : 0.0f;
    else if constexpr (std::is_same_v<T, bool>)
        return value;
    else
        return value ? 1 : 0;
}

template <typename T>
T Parameter<T>::fromInt(int value)
{
    if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(value);
    else if constexpr (std::is_same_v<T, bool>)
        return value != 0;
    else
        return value;
}

template <typename T>
float Parameter<T>::toFloat(T value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? 1.0f : 0.0f;
    else
        return static_cast<float>(value);
}

template <typename T>
bool Parameter<T>::toBool(T value)
{
    if constexpr (std::is_same_v<T, float>)
        return value == value && value != 0.0f; // not-a-number gives false
    else
        return value != 0;
}

template <typename T>
int Parameter<T>::toInt(T value)
{
    if constexpr (std::is_same_v<T, float>)
        return QZ::GP::saturatingTruncToInt32(value);
    else if constexpr (std::is_same_v<T, bool>)
        return value ? 1 : 0;
    else
        return value;
}

template <typename T>
bool Parameter<T>::same(T a, T b)
{
    if constexpr (std::is_same_v<T, float>)
        return std::fabs(a - b) < 1e-20f;
    else
        return a == b;
}

// Read and write paths.

template <typename T>
T Parameter<T>::limitToRange(T value) const
{
    if (m_pAdaptor == nullptr)
        return value;
    const float normed = m_pAdaptor->real2Normed(value);
    if (normed >= 0.0f && normed <= 1.0f)
        return value;
    return m_pAdaptor->normed2Real(normed > 1.0f ? 1.0f : 0.0f);
}

template <typename T>
T Parameter<T>::readValue()
{
    if (m_pAdaptor == nullptr)
        return m_aCachedValue.load(std::memory_order_relaxed);
    QZ::VANE::AUDIO::RackBlocker blocker;
    ComponentAudioData* data = getAudioData(blocker);
    if (data == nullptr)
        return m_aCachedValue.load(std::memory_order_relaxed);
    const T real = m_pAdaptor->getRealValue(data);
    const float stored = m_pAdaptor->real2Normed(real);
    const float offset = m_fAppliedOffset.load(std::memory_order_relaxed);
    // An unmodulated value inside the range is read as stored: a trip through
    // the normed scale may round it by an ulp, which would look like a change.
    if (offset == 0.0f && stored >= 0.0f && stored <= 1.0f)
        return real;
    return m_pAdaptor->normed2Real(clampNormed(stored - offset));
}

template <typename T>
void Parameter<T>::sendToAudioData(T value)
{
    if (m_pAdaptor == nullptr)
        return;
    float normed = m_pAdaptor->real2Normed(value);
    const bool isNumber = normed == normed;
    if (!isNumber)
        normed = 0.0f;
    const float sum = clampNormed(normed + getModulationOffset());
    m_fAppliedOffset.store(sum - normed, std::memory_order_relaxed);
    // Unmodulated, the value itself goes (not its trip through the normed
    // scale), so that reading it back gives exactly what was written.
    const T real = isNumber && sum == normed ? value : m_pAdaptor->normed2Real(sum);
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (ComponentAudioData* data = getAudioData(blocker))
        m_pAdaptor->onValueChanged(data, real);
}

// The value reaches the audio data at once; the host-automation report and
// the component's notice wait for the main thread when the caller is the
// audio thread.
template <typename T>
void Parameter<T>::commitValue(T value, bool toAudioData, bool silent)
{
    {
        WriteSpan span(m_uWritesBegun, m_uWritesEnded);
        m_aCachedValue.store(value, std::memory_order_relaxed);
        if (toAudioData)
            sendToAudioData(value);
    }
    if (toAudioData) {
        if (!silent && !hasFlag(kSilent))
            NotificationQueue::runOrDefer(&deliverAutomationReport, this);
    }
    if (m_pComponent != nullptr)
        NotificationQueue::runOrDefer(&deliverParameterChanged, this);
    setChangeMask(0xFFFFFFFFu);
}

template <typename T>
void Parameter<T>::writeValue(T value, bool silent)
{
    value = limitToRange(value);
    const T current = readValue();
    if (same(current, value) && same(m_aCachedValue.load(std::memory_order_relaxed), value))
        return;
    commitValue(value, true, silent);
}

template <typename T>
void Parameter<T>::applyDefault(T value)
{
    value = limitToRange(value);
    m_aDefault = value;
    commitValue(value, true);
}

template <typename T>
float Parameter<T>::getNormedValue()
{
    const T value = readValue();
    return m_pAdaptor != nullptr ? m_pAdaptor->real2Normed(value) : toFloat(value);
}

template <typename T>
void Parameter<T>::setNormedValue(float normed)
{
    writeValue(fromNormed(normed));
}

template <typename T>
void Parameter<T>::setNormedValueFromHost(float normed)
{
    writeValue(fromNormed(normed), true);
}

template <typename T>
T Parameter<T>::fromNormed(float normed) const
{
    return m_pAdaptor != nullptr ? m_pAdaptor->normed2Real(clampNormed(normed)) : fromFloat(normed);
}

// Another thread (host automation on the audio thread, a controller) may be
// writing through the parameter while the poll reads: between its cached
// value and its audio data the two differ for a moment. Such a difference is
// the writer's to announce; only a difference that no write through the
// parameter overlapped was made by the audio side and is taken over.
template <typename T>
void Parameter<T>::updateInternalValue()
{
    const uint32_t begun = m_uWritesBegun.load(std::memory_order_acquire);
    if (m_uWritesEnded.load(std::memory_order_acquire) != begun)
        return;
    const T value = readValue();
    const T cached = m_aCachedValue.load(std::memory_order_relaxed);
    // A read-modify-write, so that it cannot come before a write whose
    // stores the reads above saw.
    if (m_uWritesBegun.fetch_add(0, std::memory_order_release) != begun || same(value, cached))
        return;
    // An engine-owned value is taken over without writing it back or
    // reporting it.
    commitValue(value, !hasFlag(kEngineOwned));
}

template <typename T>
void Parameter<T>::sendValueToAudioEngine()
{
    WriteSpan span(m_uWritesBegun, m_uWritesEnded);
    sendToAudioData(readValue());
}

template <typename T>
void Parameter<T>::sendDefaultValueToAudioEngine()
{
    WriteSpan span(m_uWritesBegun, m_uWritesEnded);
    sendToAudioData(m_aDefault);
}

// The parameter chunk: the base block, then the value block with the value
// and the nested blocks of the adaptor and the stream converter.

template <typename T>
void Parameter<T>::save(QZ::GP::Stream& stream)
{
    ParameterBase::save(stream);
    BoolChunkBlockWrite block(&stream, 1);
    if (hasFlag(kSaved)) {
        T value = readValue();
        if (m_pStreamConverter != nullptr)
            value = m_pStreamConverter->real2Streamed(value);
        if constexpr (std::is_same_v<T, float>)
            block << value;
        else if constexpr (std::is_same_v<T, bool>)
            block.writeBool(value);
        else
            block << static_cast<int32_t>(value);
        {
            QZ::VANE::DB::ChunkBlockWrite nested(&stream, 1);
            if (m_pAdaptor != nullptr)
                m_pAdaptor->save(stream);
            nested.endBlockWrite();
        }
        {
            QZ::VANE::DB::ChunkBlockWrite nested(&stream, 1);
            if (m_pStreamConverter != nullptr)
                m_pStreamConverter->save(stream);
            nested.endBlockWrite();
        }
    }
    block.endBlockWrite();
}

template <typename T>
void Parameter<T>::load(QZ::GP::Stream& stream)
{
    ParameterBase::load(stream);
    BoolChunkBlockRead block(&stream);
    if (!hasFlag(kSaved)) {
        block.endBlockRead();
        return;
    }
    T value = m_aDefault;
    if constexpr (std::is_same_v<T, float>) {
        float read;
        if (block >> read)
            value = read;
    } else if constexpr (std::is_same_v<T, bool>) {
        bool read;
        if (block.readBool(read))
            value = read;
    } else {
        int32_t read;
        if (block >> read)
            value = read;
    }
    // A value block written without the saved flag holds no nested blocks:
    // only open them while the block has content left.
    if (block.hasContentLeft()) {
        QZ::VANE::DB::ChunkBlockRead nested(&stream);
        if (m_pAdaptor != nullptr && !nested.isEmpty())
            m_pAdaptor->load(stream);
        nested.endBlockRead();
    }
    if (block.hasContentLeft()) {
        QZ::VANE::DB::ChunkBlockRead nested(&stream);
        if (m_pStreamConverter != nullptr && !nested.isEmpty())
            m_pStreamConverter->load(stream);
        nested.endBlockRead();
    }
    if (m_pStreamConverter != nullptr)
        value = m_pStreamConverter->streamed2Real(value);
    block.endBlockRead();
    writeValue(value);
}

template class Parameter<float>;
template class Parameter<bool>;
template class Parameter<int>;

} // namespace QZ::VANE::COMP
