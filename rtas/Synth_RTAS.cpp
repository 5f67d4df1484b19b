/*
 * Answers the host's questions about parameters, reports automation gestures and moves the
 * instrument's state in and out as a chunk. Parameter questions go through fillParamInfo, which
 * keeps the last record, and their texts share one buffer, m_aHostText. Saving takes two calls:
 * getChunkSize writes the state into m_chunkStream, then getChunk copies it out. Parameter indices
 * start at 0 here, while the native process is given index + 1.
 */
#include "rtas/Synth_RTAS.h"

#include "rtas/Editor_RTAS.h"

#include "ab/src/Instrument_AB.h"
#include "platform/hostlib/HostLibLV2.h"
#include "rtas/NativeProcess_RTAS.h"

#include <algorithm>
#include <cstring>

namespace QZ::RTAS {

Synth::Synth(uint32_t numInputChannels, uint32_t numOutputChannels)
    : InterfaceRTAS(numInputChannels, numOutputChannels)
{
}

// Defined here because deleting the editor needs its full type, which the header only declares.
Synth::~Synth() { delete m_pEditor; }

void Synth::setEditor(EditorBase* editor)
{
    // Setting the same editor again must not delete it, or the member would point at a freed
    // object.
    if (editor == m_pEditor)
        return;
    delete m_pEditor;
    m_pEditor = editor;
}

void Synth::getWindowSize(QZ::GP::Point& size)
{
    size = m_pEditor != nullptr ? m_pEditor->getWindowSize() : QZ::GP::Point();
}

// The gesture goes two ways: to the queue with the index from 0, and to the native process, if
// there is one, as control index + 1. The change and release methods do the same.
void Synth::touchAutomationParameter(uint32_t index, QZ::AB::eThread)
{
    m_gestures.push({index, GestureQueue::eTouch, 0.0f});
    if (NativeProcess* p = getNativeProcess())
        p->TouchControl(int32_t(index) + 1);
}

void Synth::changeAutomationParameter(uint32_t index, float value, QZ::AB::eThread)
{
    m_gestures.push({index, GestureQueue::eChange, value});
    if (NativeProcess* p = getNativeProcess())
        p->SetControlValue(int32_t(index) + 1, HOSTLIB::doubleToLongControl(value));
}

void Synth::releaseAutomationParameter(uint32_t index, QZ::AB::eThread)
{
    m_gestures.push({index, GestureQueue::eRelease, 0.0f});
    if (NativeProcess* p = getNativeProcess())
        p->ReleaseControl(int32_t(index) + 1);
}

void Synth::doIdle(void*)
{
    // The exchange reads and clears the flag in one step, so a program change signalled while
    // updateProgram runs is kept for the next idle call. Several changes between two calls lead to
    // one update.
    if (!m_bProgramChanged.exchange(false))
        return;
    if (NativeProcess* p = getNativeProcess())
        p->updateProgram();
}

void Synth::updateControlColorForID(int32_t id)
{
    if (NativeProcess* p = getNativeProcess())
        p->UpdateHighlight(id + 1);
}

// False means there is no instrument and m_paramInfo must not be used. A non-zero nameLength makes
// a fresh request; with 0 the held record serves if both index and instrument match.
bool Synth::fillParamInfo(int32_t index, int32_t nameLength, bool)
{
    QZ::AB::IInstrument* instrument = getInstrument();
    if (instrument == nullptr)
        return false;
    // A host asks a control's questions one after another, and a control's
    // information stays as the instrument set it up: the record already
    // held for this control answers them all but the names.
    if (nameLength == 0 && index == m_iInfoIndex && instrument == m_pInfoInstrument)
        return true;
    m_paramInfo.maxNameLength = nameLength;
    instrument->getParameterInfo(uint32_t(index), m_paramInfo);
    m_iInfoIndex = index;
    m_pInfoInstrument = instrument;
    return true;
}

int32_t Synth::getControlNumSteps(int32_t index)
{
    if (!fillParamInfo(index, 0, false))
        return 0;
    // A parameter that gives no step count is reported with 128 steps.
    return m_paramInfo.numSteps != 0 ? m_paramInfo.numSteps : 128;
}

int32_t Synth::getControlOrientation(int32_t index)
{
    return fillParamInfo(index, 0, false) ? m_paramInfo.orientation : 0;
}

bool Synth::isDiscreteType(int32_t index)
{
    return fillParamInfo(index, 0, false) && m_paramInfo.discreteKind != 0;
}

// Scales the default to its place in the range: -12..12 with default 0 gives 12 / 24 = 0.5. An
// empty range gives 0 instead of dividing by zero.
float Synth::getControlDefaultVal(int32_t index)
{
    if (!fillParamInfo(index, 0, false))
        return 0.0f;
    const float range = m_paramInfo.maximum - m_paramInfo.minimum;
    return range != 0.0f ? (m_paramInfo.defaultValue - m_paramInfo.minimum) / range : 0.0f;
}

const char* Synth::getControlUnitsString(int32_t index)
{
    if (!fillParamInfo(index, 0, false))
        return nullptr;
    // At most 126 bytes are copied, which leaves room for the two NULs. The text lasts until the
    // next units or name request overwrites the buffer.
    const size_t n = std::min<size_t>(m_paramInfo.units.size(), kTextBufferSize - 2);
    std::memcpy(m_aHostText, m_paramInfo.units.data(), n);
    m_aHostText[n] = '\0';
    m_aHostText[n + 1] = '\0';
    return m_aHostText;
}

const char* Synth::getControlNameString(int32_t index)
{
    // The control's record first, so that only the names are asked below.
    if (!fillParamInfo(index, 0, false))
        return nullptr;
    size_t at = 0;
    for (int32_t length : {31, 16, 8, 4}) {
        getInstrument()->getParameterName(uint32_t(index), length, m_sName);
        // The cut is at length + 1 bytes, so the names take at most 32 + 17 + 9 + 5 = 63 bytes;
        // with four separators and the last NUL that is 68 of the 128.
        const size_t n = std::min<size_t>(m_sName.size(), size_t(length) + 1);
        std::memcpy(m_aHostText + at, m_sName.data(), n);
        at += n;
        m_aHostText[at++] = '\0';
    }
    m_aHostText[at] = '\0';
    return m_aHostText;
}

int32_t Synth::getChunkSize()
{
    if (getInstrument() == nullptr)
        return 0;
    // The stream starts anew on each call, so its position after writing is the length of this
    // state alone.
    m_chunkStream.deInit();
    if (!m_chunkStream.init(QZ::GP::IStorage::eReadWrite, kChunkBufferSize, 1.0f))
        return -1;
    if (!getInstrument()->getChunk(m_chunkStream, false))
        return -1;
    return int32_t(m_chunkStream.getPos());
}

// The caller's buffer must hold the size getChunkSize returned, since no length is passed to check
// against. Before the first getChunkSize there is no buffer and the result is 0.
int32_t Synth::getChunk(void* data)
{
    if (getInstrument() == nullptr || m_chunkStream.getBuffer() == nullptr)
        return 0;
    const auto n = int32_t(m_chunkStream.getPos());
    std::memcpy(data, m_chunkStream.getBuffer(), size_t(n));
    return n;
}

int32_t Synth::setChunk(const void* data, long length)
{
    if (getInstrument() == nullptr)
        return 0;
    QZ::GP::MemoryStream stream;
    // The cast only satisfies init's parameter type; the stream is opened for reading.
    if (!stream.init(QZ::GP::IStorage::eRead, const_cast<void*>(data), uint64_t(length)))
        return -1;
    // Placed after the stream is open and before the instrument reads: a failed open leaves the
    // event stacks alone, while a state the instrument refuses has already reset them.
    resetAutomationEventStacks();
    if (!getInstrument()->setChunk(stream, false))
        return -1;
    return int32_t(stream.getPos());
}

} // namespace QZ::RTAS
