// The final time-stretch stage: one time-stretch kit instance per reader
// (block size 512, processing mode 0).
#pragma once

#include "media/src/Services/TimeStretchKit_MEDIA.h"
#include "media/src/Services/TimeStretcher_MEDIA.h"

#include <vector>

namespace QZ::MEDIA {

// Owns its kits through raw pointers indexed by reader; a null slot means that reader has no kit,
// because none was created yet or creation failed.
template <typename Base>
class StretchKitTS : public TimeStretcher<Base, StretchKitTS<Base>> {
public:
    static constexpr int32_t kBlockSize = 512;
    static constexpr int32_t kMode = 0;

    ~StretchKitTS() override { destroyInstances(); }

    void resizeInstances(int32_t count)
    {
        // Kits past the new count go first, as resize would drop their pointers undeleted: going
        // from 4 to 2 destroys those of readers 2 and 3. Added slots start null.
        for (size_t r = size_t(count); r < m_instances.size(); ++r)
            TimeStretchKit::DestroyInstance(m_instances[r]);
        m_instances.resize(size_t(count), nullptr);
    }

    void createInstance(int reader, const AudioStream::Info& info)
    {
        TimeStretchKit*& slot = m_instances[size_t(reader)];
        // CreateInstance overwrites the pointer without deleting it, so the old kit must go
        // before.
        TimeStretchKit::DestroyInstance(slot);
        TimeStretchKit::CreateInstance(slot, kBlockSize, int32_t(info.numChannels), float(info.sampleRate), kMode);
        if (slot != nullptr)
            slot->Reset();
    }

    void destroyInstances()
    {
        for (auto*& instance : m_instances)
            TimeStretchKit::DestroyInstance(instance);
        m_instances.clear();
    }

    bool hasInstance(int reader) const
    {
        // A negative reader wraps to a huge index and fails the range check.
        return size_t(reader) < m_instances.size() && m_instances[size_t(reader)] != nullptr;
    }
    void setFactors(int reader, float stretch, float pitch)
    {
        if (hasInstance(reader))
            m_instances[size_t(reader)]->SetStretchQPitchFactor(stretch, pitch);
    }
    // Unlike setFactors, this and process use the slot unchecked, so hasInstance must hold for the
    // reader.
    int32_t framesNeeded(int reader, int32_t outputFrames)
    {
        return m_instances[size_t(reader)]->GetFramesNeeded(outputFrames);
    }
    void process(int reader, const float* const* input, int32_t inputFrames, float* const* output)
    {
        m_instances[size_t(reader)]->ProcessData(input, inputFrames, output);
    }

private:
    std::vector<TimeStretchKit*> m_instances;
};

} // namespace QZ::MEDIA
