// The metronome's audio unit: parameters, the metre table, tap tempo, the
// click samples and the saved state.
//
// The click samples are decoded outside every lock into new blocks, which
// are swapped in under m_csSamples; the audio thread only tries that lock
// and skips the clicks for one block when a swap is in progress. A block
// that sounds no click (the metronome hidden or muted) reads none of the
// samples, only their lengths, which each swap publishes: it takes no lock.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "dsp/src/TempoTap_DSP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Metronom/MetronomAudioData_COMP.h"
#include "src/components/Metronom/Metrum_COMP.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QZ::VANE::COMP {

// "-Inf dB" below a gain of 0.00001, else the gain in dB ("%+5.1fdB").
void metronome_amp(float x, std::string& text, Component* component);

class MetronomAU : public AudioComponentAU<MetronomAU, MetronomAudioData> {
public:
    static constexpr uint32_t kOnOffStamp = 411021300;
    static constexpr float kMaxClickSeconds = 10.0f;
    static constexpr const char* kLoadFailedMessage =
        "Sorry, the file couldn't be loaded.\nEither we don't support the format or the file is corrupted";
    enum eFlash : int { eNoFlash = 0, eFlashClack = 1, eFlashClick = 2 };

    MetronomAU();
    ~MetronomAU() override;

    void save(QZ::GP::Stream& stream) override;
    void load(QZ::GP::Stream& stream) override;
    void registerParameters() override;
    void onRecompile() override;
    void onDatabaseSet() override;
    void setSampleRate(float sampleRate, int controlPeriod) override;
    void suspend() override;
    void resume() override;
    void initParameters() override;

    int getNumMetrums() const { return static_cast<int>(m_collMetrums.size()); }
    Metrum getMetrum(int index) const;
    int getMetrumIndex();
    void setMetrumIndex(int index);
    Metrum getCurrentMetrum();
    int getCurrentBeat();
    float getCurrentBPM();
    float getBPM() const;
    QZ::DSP::TempoTap& getTempoTap() { return m_aTempoTap; }
    void getClickName(QZ::GP::FileName& name);
    void getClackName(QZ::GP::FileName& name);
    bool setClickSample(const QZ::GP::FileName& name);
    bool setClackSample(const QZ::GP::FileName& name);
    // The clicks in "Metronome Content" of the installation folder, then
    // loadPreferredSamples.
    void setupDefaultSamples();
    // Each sample that has no file loads the one its preference names
    // ("MetronomeDefaultClick", "MetronomeDefaultClack": a full path, the
    // user's value before the shared one). Not on the audio thread.
    void loadPreferredSamples();
    // Panels: set when a sample was loaded; reading clears it.
    bool takeSamplesChanged() { return m_bSamplesChanged.exchange(false); }

    void onTap();
    // The same with the tap's time (timer ticks), for a clock of the caller's.
    void onTapAt(uint64_t ticks);
    // Audio thread (and taps): asks the panel's timer for a lamp flash.
    void flash(bool accent) { m_iFlash.store(accent ? eFlashClick : eFlashClack, std::memory_order_relaxed); }
    // The panel's timer: the flash asked for since the last call.
    eFlash takeFlash() { return static_cast<eFlash>(m_iFlash.exchange(eNoFlash, std::memory_order_relaxed)); }

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);

private:
    using D = MetronomAudioData;

    enum eLoad { eLoaded, eMissing, eUnreadable };
    // The stereo block of name at the database's rate: the one the process's
    // metronomes share (ClickSampleCache), else decoded; no lock of the unit.
    eLoad decode(const QZ::GP::FileName& name, std::shared_ptr<const QZ::AB::AudioBlock>& block) const;
    // Decodes name into a new block, eUnreadable when it fails.
    eLoad decodeFile(const QZ::GP::FileName& name, std::shared_ptr<const QZ::AB::AudioBlock>& block) const;
    // Loads and swaps in one of the two samples; the message for an
    // unreadable file.
    bool loadSample(const QZ::GP::FileName& name, bool click);
    // The name of the click (or clack) in use when it was decoded at another
    // rate than the rack's; false when it is at the rack's rate or there is
    // none.
    bool needsDecodingAgain(bool click, QZ::GP::FileName& name);
    // A sample's name as the state holds it: a file of the shipped folder
    // (the installation's, else the bundle's) relative to that folder
    // (":Metronome Content:hiclave.wav"), so a state or preset names the same
    // click wherever the bundle is installed; any other file by its full path.
    std::string storedName(const QZ::GP::FileName& name) const;
    // The file a stored name names here: a relative name in the shipped
    // folder; a full path as it stands, or, when that names no file and
    // ends in the shipped content folder ("...:Metronome Content:NAME", a
    // state saved by a bundle installed elsewhere), the shipped file of that
    // name when there is one. False for a name that gives no file name.
    bool resolveStoredName(const std::string& stored, QZ::GP::FileName& name) const;
    // The nine items of the state block; the sample paths go to paths.
    void readStateBlock(QZ::GP::Stream& stream, std::string (&paths)[2]);
    // The loaded tempo once Sync is known: the parameters load the tempo
    // before Sync, which a synced metronome ignores.
    void applyLoadedTempo();
    D* audioData(QZ::VANE::AUDIO::RackBlocker& blocker) { return static_cast<D*>(getInternalAudioData(blocker)); }
    void connectToolBus(D& data);

    class m_aTappingAdaptor : public ValueAdaptor<bool> {
    public:
        explicit m_aTappingAdaptor(MetronomAU* unit) : m_pUnit(unit) {}
        void onValueChanged(ComponentAudioData* data, const bool& value) override;
        bool getRealValue(ComponentAudioData*) override { return m_bValue.load(std::memory_order_relaxed); }

    private:
        MetronomAU* m_pUnit;
        std::atomic<bool> m_bValue{false};
    };
    class m_aTempAdapterAdaptor : public LinearValueConverter<float> {
    public:
        m_aTempAdapterAdaptor() : LinearValueConverter<float>(30.0f, 400.0f) {}
        void onValueChanged(ComponentAudioData* data, const float& value) override
        {
            m_fGiven.store(value, std::memory_order_relaxed);
            static_cast<D*>(data)->setBPM(value);
        }
        float getRealValue(ComponentAudioData* data) override { return static_cast<D*>(data)->getBPM(); }
        // The tempo last given (0 when none since the last call).
        float takeGiven() { return m_fGiven.exchange(0.0f, std::memory_order_relaxed); }

    private:
        std::atomic<float> m_fGiven{0.0f};
    };
    class m_aSyncAdaptor : public ValueAdaptor<bool> {
    public:
        void onValueChanged(ComponentAudioData* data, const bool& value) override
        {
            static_cast<D*>(data)->setSync(value);
        }
        bool getRealValue(ComponentAudioData* data) override { return static_cast<D*>(data)->getSync(); }
    };
    using m_aVolumeAdaptor = KeptValueAdaptor<D, float, &D::setVolume>;
    using m_aMuteAdaptor = KeptValueAdaptor<D, bool, &D::setMute>;

    m_aTappingAdaptor m_aTapping{this};
    m_aTempAdapterAdaptor m_aTempAdapter;
    m_aVolumeAdaptor m_aVolume;
    m_aSyncAdaptor m_aSync;
    m_aMuteAdaptor m_aMute;
    QZ::DSP::TempoTap m_aTempoTap{40};
    std::shared_ptr<const QZ::AB::AudioBlock> m_pClickBlock;
    std::shared_ptr<const QZ::AB::AudioBlock> m_pClackBlock;
    // The click's and the clack's frames, stored with each swap under
    // m_csSamples, read by the silent blocks (relaxed: numbers alone).
    std::atomic<uint32_t> m_aSampleFrames[2] = {0, 0};
    std::vector<Metrum> m_collMetrums;
    // The folder shipped data is read from, in the program's form ending in
    // ':' (empty when none): found once, with the default samples.
    std::string m_strShippedFolder;
    QZ::GP::FileName m_aClickName;
    QZ::GP::FileName m_aClackName;
    // The rates the click and the clack in use were decoded at (0: the
    // file's own), under m_csSamples.
    float m_fClickRate = 0.0f;
    float m_fClackRate = 0.0f;
    std::atomic<bool> m_bSamplesChanged{false};
    float m_fSampleRate = 0.0f;
    std::recursive_mutex m_csSamples;
    std::atomic<int> m_iFlash{eNoFlash};
};

} // namespace QZ::VANE::COMP
