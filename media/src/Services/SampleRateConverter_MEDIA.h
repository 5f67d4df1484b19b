// The chain stage that makes a stream play or record at the host's rate
// whatever the file's rate. Reading: asks the stage below for as many
// source frames as the resampler needs for the caller's block and resamples
// them into it. Writing: resamples the caller's block and writes the result
// through the encoder adapter. Both converters (2 channels, high quality)
// are set up on every rate change; each chain uses one of them.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/CriticalSection_GP.h"
#include "ab/src/SampleRateConverter_DSP.h"
#include "media/src/Services/AudioStream_MEDIA.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace QZ::MEDIA {

template <typename Base>
class SampleRateConverter : public Base {
public:
    using Converter = QZ::DSP::SampleRateConverter;

    // Sets the rate at which the chain delivers or accepts frames; restarts
    // both converters.
    void setTargetSampleRate(float rate)
    {
        QZ::GP::CriticalSectionLocker lock(this->m_lock);
        m_targetRate = rate;
        m_info = Base::getStageInfo();
        const float source = float(m_info.sampleRate);
        const bool usable = source > 0.0f && rate > 0.0f;
        m_ratio.store(usable ? source / rate : 1.0f);
        m_inverseRatio = usable ? rate / source : 1.0f;
        if (usable) {
            m_readConverter.init(source, rate, 2, Converter::eQualityHigh);
            m_writeConverter.init(rate, source, 2, Converter::eQualityHigh);
        }
        m_info.numFrames = AudioStream::clampFrames(double(m_info.numFrames) * double(m_inverseRatio));
        m_info.sampleRate = rate > 0.0f ? uint32_t(rate) : 0u;
        m_stageFrames.store(m_info.numFrames);
    }

    bool init(int numReaders)
    {
        if (!Base::init(numReaders))
            return false;
        setTargetSampleRate(m_targetRate);
        m_block.provideCapacity(2, kMinBlockFrames);
        m_block.setFrameCount(kMinBlockFrames);
        return true;
    }

    // Reading chains: N frames at the target rate into the block.
    void getSamples(QZ::AB::AudioBlock& block, int reader)
    {
        QZ::GP::CriticalSectionLocker lock(this->m_lock);
        const uint32_t n = block.getFrameCount();
        const uint32_t needed = m_readConverter.getInputFramesNeeded(n);
        if (block.getSourceTargetMap() != nullptr) {
            if (m_block.getSourceTargetMap() == nullptr)
                m_block.createSourceTargetMap();
            m_block.getSourceTargetMap()->entries.clear();
        }
        m_block.provideCapacity(2, needed);
        m_block.setFrameCount(needed);
        Base::getSamples(m_block, reader);
        m_readConverter.convert(m_block, block);
    }

    // Writing chains: converts the block and writes it; false when the
    // encoder took fewer frames than the conversion gave.
    bool putSamples(const QZ::AB::ConstAudioBlock& block, int /*writer*/)
    {
        QZ::GP::CriticalSectionLocker lock(this->m_lock);
        const uint32_t out = m_writeConverter.getOutputFramesFor(block.getFrameCount());
        if (m_block.getSourceTargetMap() == nullptr && block.getSourceTargetMap() != nullptr)
            m_block.createSourceTargetMap();
        m_block.provideCapacity(2, out);
        m_block.setFrameCount(out);
        m_writeConverter.convert(block, m_block);
        return writeConverted(out);
    }

    // Writes what the write converter still holds in its delay line (the
    // end of a recording at another rate); the converter starts afresh.
    bool flushWriteConverter()
    {
        QZ::GP::CriticalSectionLocker lock(this->m_lock);
        const uint32_t tail = m_writeConverter.getMode() == Converter::eModeBypass
                                  ? 0u
                                  : m_writeConverter.getLatencySamples();
        if (tail == 0)
            return true;
        QZ::AB::AudioBlock none;
        none.allocateBuffers(2, 0);
        m_block.provideCapacity(2, tail);
        m_block.setFrameCount(tail);
        m_writeConverter.convertTail(none, m_block);
        return writeConverted(tail);
    }

    const AudioStream::Info& getStageInfo() const { return m_info; }
    // The record's length at the target rate, readable on any thread
    // without the chain lock.
    uint32_t getStageFrames() const { return m_stageFrames.load(); }
    float getTargetSampleRate() const { return m_targetRate; }
    // Source rate / target rate.
    float getRatio() const { return m_ratio.load(); }
    float getInverseRatio() const { return m_inverseRatio; }
    const Converter& getReadConverter() const { return m_readConverter; }
    const Converter& getWriteConverter() const { return m_writeConverter; }

protected:
    static constexpr uint32_t kMinBlockFrames = 128;

    bool writeConverted(uint32_t frames)
    {
        const uint32_t written = Base::writeFrames(m_block, frames);
        if (this->m_stream != nullptr)
            m_info.numFrames = AudioStream::clampFrames(
                std::rint(double(this->m_stream->getInfo().numFrames) * double(m_inverseRatio)));
        return written == frames;
    }

    Converter m_readConverter;
    Converter m_writeConverter;
    float m_targetRate = 44100.0f;
    AudioStream::Info m_info;
    std::atomic<float> m_ratio{1.0f};
    float m_inverseRatio = 1.0f;
    std::atomic<uint32_t> m_stageFrames{0};
    QZ::AB::AudioBlock m_block;
};

} // namespace QZ::MEDIA
