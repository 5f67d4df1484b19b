// What the audio units of both tape decks share: the deck's media (owned
// here, outside the byte-copied audio data), the parameters of the engine
// with their adaptors and final flags, the rate, suspend and resume hand-
// over, and the saved state: the parameter chunk, then a chunk block
// (version 2) with the deck's file name record and the host session's path
// of the file (version 1 held the record alone).
//
// Loading reads the whole block before it acts: a damaged block is a
// ChunkBlockError and the deck keeps its file; a file that is gone is
// reported once through the message queue.
#pragma once

#include "gp/src/Common/Stream_GP.h"
#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/components/TapeDeck/TapeDeckAdaptors_COMP.h"
#include "src/components/TapeDeck/TapeDeckBase_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <cstdint>
#include <memory>
#include <string>

namespace QZ::VANE::COMP {

// AU is the concrete unit and D its audio data, which must derive from TapeDeckBase. The rate,
// suspend, resume, save and load go to whatever deck() finds at that moment, while init and deInit
// work on the internal copy.
template <class AU, class D>
class TapeDeckAU : public AudioComponentAU<AU, D> {
public:
    // Parameters added 2005-10-08 10:19 ("Loop Starts Here", "Loop Ends Here").
    static constexpr uint32_t kLoopHereStamp = 510081019;

    // The media is made before the body runs, so the internal copy can take its plain pointer. The
    // finder given to the media calls deck(), so a late callback, such as the answer of a file
    // dialog, reaches the audio data that is live then and not the one that was live when the
    // dialog opened.
    TapeDeckAU()
        : m_pMedia(std::make_unique<TapeDeckMedia>())
    {
        this->m_aInternalCopy.setMedia(m_pMedia.get());
        m_pMedia->setFindDeck([this](QZ::VANE::AUDIO::RackBlocker& blocker) -> TapeDeckBase* { return deck(blocker); });
    }
    ~TapeDeckAU() override = default;

    void init() override
    {
        // The base comes up before the engine, and deInit takes the two down in reverse order.
        AudioComponentAU<AU, D>::init();
        this->m_aInternalCopy.TapeDeckBase::init();
    }
    void deInit() override
    {
        this->m_aInternalCopy.TapeDeckBase::deInit();
        AudioComponentAU<AU, D>::deInit();
    }

    void setSampleRate(float sampleRate, int controlPeriod) override
    {
        // The blocker must outlive d, since deck() finds the data through it; both stay in one
        // scope here and in the methods below. The pointer may be null, so each use is guarded.
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = deck(blocker))
            d->TapeDeckBase::setSampleRate(sampleRate, controlPeriod);
    }
    void suspend() override
    {
        ComponentAudio::suspend();
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = deck(blocker))
            d->TapeDeckBase::suspend();
    }
    void resume() override
    {
        ComponentAudio::resume();
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = deck(blocker))
            d->TapeDeckBase::resume();
    }

    void save(QZ::GP::Stream& stream) override
    {
        ComponentAudio::save(stream);
        // The order in the stream is fixed: the parameter chunk, then this versioned block. load()
        // mirrors it step by step, and a new field needs a higher version so that older blocks
        // stay readable.
        QZ::VANE::DB::ChunkBlockWrite block(&stream, TapeDeckBase::kSessionPathVersion);
        {
            QZ::VANE::AUDIO::RackBlocker blocker;
            if (D* d = deck(blocker))
                d->TapeDeckBase::save(stream);
        }
        // Closed outside the inner scope, so the rack is blocked only while the deck writes its
        // record.
        block.endBlockWrite();
    }
    void load(QZ::GP::Stream& stream) override
    {
        ComponentAudio::load(stream);
        QZ::VANE::DB::ChunkBlockRead block(&stream);
        // Holds the record between the two blocked spans. readSaved only fills it and throws on a
        // damaged record, in which case openSaved is not reached; the parameters of the first
        // chunk are loaded by then.
        TapeDeckBase::SavedFile saved;
        {
            QZ::VANE::AUDIO::RackBlocker blocker;
            if (D* d = deck(blocker))
                saved = d->readSaved(stream, block.getItemVersion());
        }
        block.endBlockRead();
        // The deck is looked up again, since the rack was free after the first span and the live
        // data may have changed meanwhile.
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = deck(blocker))
            d->openSaved(saved);
    }

    void initParameters() override
    {
        AudioComponentAU<AU, D>::initParameters();
        // The four IDs must be registered before this runs, because each lookup result is used
        // unchecked. The loop defaults 0 and 1 span the whole file.
        this->findParameterByID("ls")->setDefaultValue(0.0f);
        this->findParameterByID("le")->setDefaultValue(1.0f);
        this->findParameterByID("pv")->setDefaultValue(0.84661f);
        this->findParameterByID("rv")->setDefaultValue(1.0f);
    }

    // Audio thread: runs the idle block (neither armed nor playing) on the
    // rack's buffers as they are, else the block inside the media's block
    // mark on the media's three wrappers laid over the three channel pairs.
    // An idle block reaches neither recording nor playback chain, so a
    // thread closing one has no block of it to wait for.
    template <typename Block, typename Idle>
    static int runBlock(ComponentAudioData* data, float* const* first, float* const* second, float* const* third,
                        int frames, Block block, Idle idle)
    {
        // The media may be null when the data was not set up through a unit; the buffers then stay
        // as they are and the frames still count as handled.
        TapeDeckMedia* media = static_cast<D*>(data)->getMedia();
        if (media == nullptr)
            return frames;
        const auto n = static_cast<uint32_t>(frames);
        if (static_cast<D*>(data)->isIdle()) [[likely]] {
            idle(n);
            return frames;
        }
        // The mark lasts until the method returns, so it covers the rewrapping as well as the
        // block. closeRecordingChain waits for the end of a running block before it takes the
        // chain down, which works only if nothing here touches the chains outside the mark.
        const TapeDeckMedia::BlockScope mark(*media);
        // The wrappers are shared by all blocks of the deck and point at the caller's buffers, so
        // they are laid anew on each call and must not be used after it.
        media->m_aWrappers[0].rewrapBuffers(first, n);
        media->m_aWrappers[1].rewrapBuffers(second, n);
        media->m_aWrappers[2].rewrapBuffers(third, n);
        block(media->m_aWrappers[0], media->m_aWrappers[1], media->m_aWrappers[2]);
        return frames;
    }

    // The live audio data while plugged in, else the internal copy.
    D* deck(QZ::VANE::AUDIO::RackBlocker& blocker) { return static_cast<D*>(this->getInternalAudioData(blocker)); }
    TapeDeckMedia& getMedia() { return *m_pMedia; }

    // Value-to-text of "Playback Position", "Loop Start" and "Loop End".
    static void stringizerPlayPosition(float value, std::string& text, Component* component)
    {
        // The text stays empty when there is no component or its audio data is not a D.
        text.clear();
        if (component == nullptr)
            return;
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (auto* d = dynamic_cast<D*>(component->getAudioData(blocker)))
            d->formatTimeFromNormed(value, text);
    }

protected:
    // Registers one of the engine's parameters by ID with its final flags.
    void registerDeckParameter(const char* id)
    {
        struct tEntry {
            const char* id;
            const char* name;
            uint32_t flags;
        };
        static constexpr tEntry kEntries[] = {
            {"pv", "Volume", 0x144},        {"pl", "Play", 0x2C0},
            {"st", "Stop", 0x2C2},          {"rec", "Record", 0xC0},
            {"l", "Loop", 0xC4},            {"pp", "Playback Position", 0x2C0},
            {"ll", "Limiting", 0x100},      {"ls", "Loop Start", 0x384},
            {"le", "Loop End", 0x384},      {"lsh", "Loop Starts Here", 0xC2},
            {"leh", "Loop Ends Here", 0xC2}, {"rv", "Record Volume", 0x144},
        };
        // The table is the single place for names and flags. An ID that is not in it registers
        // nothing and gives no error.
        for (const tEntry& e : kEntries) {
            // One side is made a std::string so that the characters are compared and not the two
            // pointers.
            if (std::string(e.id) != id)
                continue;
            // Derived from the flags, so that the argument of the registration and the flags set
            // after it cannot disagree.
            const bool saved = (e.flags & ParameterBase::kSaved) != 0;
            ParameterBase* parameter = registerEngineParameter(e.id, e.name, saved);
            parameter->setFlags(e.flags);
            return;
        }
    }
    // Stamps the loop-point buttons.
    void stampLoopHereButtons()
    {
        // Both buttons must be registered before this, as the lookups are used unchecked.
        this->findParameterByID("lsh")->setVersionStamp(kLoopHereStamp);
        this->findParameterByID("leh")->setVersionStamp(kLoopHereStamp);
    }

private:
    // Through the base reference the calls below look their names up in TapeDeckBase, whatever D
    // declares under the same names.
    static TapeDeckBase& base(D& d) { return d; }

    // Picks the adaptor member and the value type by ID. The last return has no test, so an ID not
    // matched above is bound to the "Loop Ends Here" adaptor; a new entry in kEntries therefore
    // needs its own branch here.
    ParameterBase* registerEngineParameter(const char* id, const char* name, bool saved)
    {
        const std::string key(id);
        if (key == "pv")
            return this->template registerParameter<float>(&m_aVolumeAdaptor, name, id, CONV::master_volume, saved, false);
        if (key == "rv")
            return this->template registerParameter<float>(&m_aRecVolumeAdaptor, name, id, CONV::master_volume, saved,
                                                           false);
        if (key == "pl")
            return this->template registerParameter<bool>(&m_aPlayAdaptor, name, id, CONV::on_off, saved, false);
        if (key == "st")
            return this->template registerParameter<bool>(&m_aStopAdaptor, name, id, CONV::on_off, saved, false);
        if (key == "rec")
            return this->template registerParameter<bool>(&m_aRecAdaptor, name, id, CONV::on_off, saved, false);
        if (key == "l")
            return this->template registerParameter<bool>(&m_aLoopAdaptor, name, id, CONV::one_to_ten, saved, false);
        // The position and the two loop points are all fractions of the length, so one text
        // function serves the three.
        if (key == "pp")
            return this->template registerParameter<float>(&m_aPlayPositionAdaptor, name, id, stringizerPlayPosition,
                                                           saved, false);
        if (key == "ll")
            return this->template registerParameter<float>(&m_aLampAdaptor, name, id, CONV::on_off, saved, false);
        if (key == "ls")
            return this->template registerParameter<float>(&m_aLoopStartAdaptor, name, id, stringizerPlayPosition,
                                                           saved, false);
        if (key == "le")
            return this->template registerParameter<float>(&m_aLoopEndAdaptor, name, id, stringizerPlayPosition,
                                                           saved, false);
        if (key == "lsh")
            return this->template registerParameter<bool>(&m_aLoopStartHereAdaptor, name, id, CONV::on_off, saved,
                                                          false);
        return this->template registerParameter<bool>(&m_aLoopEndHereAdaptor, name, id, CONV::on_off, saved, false);
    }

    static void setVolume(D& d, float v) { base(d).setVolume(v); }
    static float getVolume(D& d) { return base(d).getVolume(); }
    static void setRecordVolume(D& d, float v) { base(d).setRecordVolume(v); }
    static float getRecordVolume(D& d) { return base(d).getRecordVolume(); }
    static void setPlay(D& d, bool v) { base(d).setPlay(v); }
    static bool getPlay(D& d) { return base(d).getPlay(); }
    // Stop and the two "Here" buttons have no getter, since they are actions and not states of the
    // engine; their adaptors keep the last value for the panels.
    static void setStop(D& d, bool v) { base(d).setStop(v); }
    static void setRec(D& d, bool v) { base(d).setRec(v); }
    static bool getRec(D& d) { return base(d).getRec(); }
    static void setLoop(D& d, bool v) { base(d).setLoop(v); }
    static bool getLoop(D& d) { return base(d).getLoop(); }
    static void setPlayPosition(D& d, float v) { base(d).setPlayPosition(v); }
    // With -1 the engine looks up the output latency itself, so the panels show the position being
    // heard.
    static float getPlayPosition(D& d) { return base(d).getPlayPosition(-1); }
    static float getLamp(D& d) { return base(d).displayLimitingLamp(); }
    static void setLoopStart(D& d, float v) { base(d).setLoopStart(v); }
    static float getLoopStart(D& d) { return base(d).getLoopStart(); }
    static void setLoopEnd(D& d, float v) { base(d).setLoopEnd(v); }
    static float getLoopEnd(D& d) { return base(d).getLoopEnd(); }
    // The bool argument selects the overload that takes the present position as the loop point; a
    // float would select the one that sets a given fraction.
    static void setLoopStartHere(D& d, bool v) { base(d).setLoopStart(v); }
    static void setLoopEndHere(D& d, bool v) { base(d).setLoopEnd(v); }

    // The audio data hold only the plain pointer, so the unit must live as long as blocks run on
    // them.
    std::unique_ptr<TapeDeckMedia> m_pMedia;

    using m_aVolumeAdaptorAdaptor = DeckValueAdaptor<D, float, &setVolume, &getVolume>;
    using m_aRecVolumeAdaptorAdaptor = DeckValueAdaptor<D, float, &setRecordVolume, &getRecordVolume>;
    using m_aPlayAdaptorAdaptor = DeckValueAdaptor<D, bool, &setPlay, &getPlay>;
    using m_aStopAdaptorAdaptor = DeckKeptSwitchAdaptor<D, &setStop>;
    using m_aRecAdaptorAdaptor = DeckValueAdaptor<D, bool, &setRec, &getRec>;
    using m_aLoopAdaptorAdaptor = DeckValueAdaptor<D, bool, &setLoop, &getLoop>;
    using m_aLoopStartAdaptorAdaptor = DeckValueAdaptor<D, float, &setLoopStart, &getLoopStart>;
    using m_aLoopEndAdaptorAdaptor = DeckValueAdaptor<D, float, &setLoopEnd, &getLoopEnd>;
    using m_aLoopStartHereAdaptorAdaptor = DeckKeptSwitchAdaptor<D, &setLoopStartHere>;
    using m_aLoopEndHereAdaptorAdaptor = DeckKeptSwitchAdaptor<D, &setLoopEndHere>;
    using m_aPlayPositionAdaptorAdaptor = DeckValueAdaptor<D, float, &setPlayPosition, &getPlayPosition>;
    using m_aLampAdaptorAdaptor = DeckReadOutAdaptor<D, &getLamp>;

    // Registration is given the addresses of these members, so they live in the unit itself, one
    // for each parameter.
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aRecVolumeAdaptorAdaptor m_aRecVolumeAdaptor;
    m_aPlayAdaptorAdaptor m_aPlayAdaptor;
    m_aStopAdaptorAdaptor m_aStopAdaptor;
    m_aRecAdaptorAdaptor m_aRecAdaptor;
    m_aLoopAdaptorAdaptor m_aLoopAdaptor;
    m_aLoopStartAdaptorAdaptor m_aLoopStartAdaptor;
    m_aLoopEndAdaptorAdaptor m_aLoopEndAdaptor;
    m_aLoopStartHereAdaptorAdaptor m_aLoopStartHereAdaptor;
    m_aLoopEndHereAdaptorAdaptor m_aLoopEndHereAdaptor;
    m_aPlayPositionAdaptorAdaptor m_aPlayPositionAdaptor;
    m_aLampAdaptorAdaptor m_aLampAdaptor;
};

} // namespace QZ::VANE::COMP
