// The product's engine with both tape decks in their fixed slots, the audio
// file streams registered and the temporary folder ready; WAV files of
// synthesised signals; and a reader of the decks' 24-bit recordings.
#pragma once

#include "ProductEngine.h"
#include "UserMessages.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Init_MEDIA.h"
#include "src/components/TapeDeck1/TapeDeck1AU_COMP.h"
#include "src/components/TapeDeck1/TapeDeck1_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2AU_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2_COMP.h"
#include "src/database/TempFileManager_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korvane_test {

using QZ::VANE::COMP::TapeDeck1AU;
using QZ::VANE::COMP::TapeDeck1AudioData;
using QZ::VANE::COMP::TapeDeck2AU;
using QZ::VANE::COMP::TapeDeck2AudioData;
using QZ::VANE::COMP::TapeDeckBase;

// A 16-bit PCM stereo WAV file of the two channels.
inline void writeStereoWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                           uint32_t rate = 44100)
{
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(left.size() * 4);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (size_t i = 0; i < left.size(); ++i) {
        for (float v : {left[i], right[i]}) {
            const auto s = static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
            u16(static_cast<uint16_t>(s));
        }
    }
}

// What a WAV file holds: its format fields and its samples as floats.
struct WavContents {
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    uint32_t dataBytes = 0;
    std::vector<float> left;
    std::vector<float> right;
};

inline WavContents readWav(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    WavContents w;
    auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = u32(at + 12);
            w.blockAlign = u16(at + 20);
            w.bits = u16(at + 22);
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            w.dataBytes = size;
            if (w.bits == 24 && w.channels == 2) {
                for (size_t i = at + 8; i + 6 <= at + 8 + size && i + 6 <= b.size(); i += 6) {
                    for (int c = 0; c < 2; ++c) {
                        int32_t v = int32_t(uint32_t(b[i + 3 * c]) << 8 | uint32_t(b[i + 3 * c + 1]) << 16 |
                                            uint32_t(b[i + 3 * c + 2]) << 24) >> 8;
                        (c == 0 ? w.left : w.right).push_back(float(v) / 8388608.0f);
                    }
                }
            }
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

inline std::vector<float> sineWave(size_t frames, double hz, float level, double rate = 44100.0)
{
    std::vector<float> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = level * float(std::sin(2.0 * M_PI * hz * double(i) / rate));
    return v;
}

class TapeDeckRig : public ::testing::Test {
protected:
    TapeDeckRig()
    {
        if (!QZ::MEDIA::Lib::isInitialized()) {
            QZ::MEDIA::Lib::init(QZ::MEDIA::Lib::getCompiledVersion(), QZ::MEDIA::Lib::getCompiledFlavour());
            m_bStartedMedia = true;
        }
        // A preference store of the test's own, empty: no "TempDir" or
        // "InstallDir", so recordings go to the private temporary folder.
        EXPECT_TRUE(QZ::GP::Registry::init("QZ Korvane", "korvane-tapedeck"));
        QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetApplication);
        // The standard file types (a WAV writer needs its type).
        if (QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV).isNull()) {
            EXPECT_TRUE(QZ::GP::FileTypeManager::init());
            m_bStartedTypes = true;
        }
        if (!QZ::VANE::DB::TempFileManager::isInitialized()) {
            QZ::VANE::DB::TempFileManager::init();
            m_bStartedTemp = true;
        }
        messages();
        // Each deck's transport acts alone unless a test links them.
        tailParam("iS")->setValue(true);
    }
    ~TapeDeckRig() override
    {
        if (m_bStartedTemp)
            QZ::VANE::DB::TempFileManager::deInit();
        if (m_bStartedMedia)
            QZ::MEDIA::Lib::deInit();
        if (m_bStartedTypes)
            QZ::GP::FileTypeManager::deInit();
        QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetApplication);
        QZ::GP::Registry::deInit();
    }

    DB::Rack& rack() { return *m_db.getSoundDatabase()->getRack(); }
    TapeDeck1AU* headUnit() { return static_cast<TapeDeck1AU*>(rack().getPlayer()->getAudio()); }
    TapeDeck2AU* tailUnit() { return static_cast<TapeDeck2AU*>(rack().getSecondPlayer()->getAudio()); }
    // The live audio data (the tests run no audio thread of their own).
    TapeDeck1AudioData& head()
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        return *static_cast<TapeDeck1AudioData*>(rack().getPlayer()->getAudioData(blocker));
    }
    TapeDeck2AudioData& tail()
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        return *static_cast<TapeDeck2AudioData*>(rack().getSecondPlayer()->getAudioData(blocker));
    }
    ParameterBase* headParam(const char* id) { return headUnit()->findParameterByID(id); }
    ParameterBase* tailParam(const char* id) { return tailUnit()->findParameterByID(id); }

    // A file in the test's temporary folder.
    std::string tempPath(const char* name)
    {
        return (std::filesystem::temp_directory_path() / name).string();
    }
    static QZ::GP::FileName nameOf(const std::string& path)
    {
        QZ::GP::FileName name;
        name.setFullFromSystemPath(path);
        return name;
    }
    // A stereo file of a sine on the left and its half on the right.
    QZ::GP::FileName makeFile(const char* fileName, size_t frames, float level = 0.5f)
    {
        const std::string path = tempPath(fileName);
        std::vector<float> left = sineWave(frames, 441.0, level);
        std::vector<float> right(left);
        for (float& v : right)
            v *= 0.5f;
        writeStereoWav(path, left, right);
        return nameOf(path);
    }

    // Lets the read-ahead worker fill up after an open or a seek.
    static void settle(TapeDeckBase& deck)
    {
        if (deck.isPlaybackOpen())
            deck.getMedia()->m_aPlayback.getAsyncer().waitIdle();
    }
    // Waits for a condition another thread makes true: false when it is
    // still false after a minute (a loaded machine may keep a worker
    // waiting for long).
    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        return test_support::waitUntil(std::chrono::minutes(1), condition,
                                       test_support::pauseBetweenPolls(std::chrono::milliseconds(2)));
    }
    // Waits until the background worker opened a stopped recording.
    static bool waitForReopen(TapeDeckBase& deck)
    {
        return waitFor([&deck] { return !deck.isReopenPending(); });
    }

    // Runs the host frames through the rack in blocks of 128; after each
    // block the callback sees the frame offset.
    StereoRun run(const std::vector<float>& left, const std::vector<float>& right,
                  const std::function<void(int)>& afterBlock = {})
    {
        HostBlock block(static_cast<int>(left.size()));
        block.in(0) = left;
        block.in(1) = right;
        for (int offset = 0; offset < block.frames(); offset += 128) {
            block.run(m_db.audioRack(), offset, std::min(128, block.frames() - offset));
            if (afterBlock)
                afterBlock(offset);
            // The rack runs faster than real time here: every 16 blocks the
            // decks' writers and read-aheads catch up, as they do at the
            // host's pace (the write pool holds 50 blocks). A loaded machine
            // may otherwise leave a worker unscheduled for a whole run.
            if (offset % (16 * 128) == 0) {
                for (TapeDeckBase* deck : {static_cast<TapeDeckBase*>(&head()), static_cast<TapeDeckBase*>(&tail())}) {
                    if (deck->isRecordingOpen())
                        deck->getMedia()->m_aRecording.getAsyncer().waitIdle();
                    settle(*deck);
                }
            }
        }
        return {block.out(0), block.out(1)};
    }
    StereoRun runSilence(size_t frames) { return run(std::vector<float>(frames), std::vector<float>(frames)); }

    // The messages queued since the last call.
    std::vector<std::string> messages() { return korvane_test::takeUserMessages(); }

    bool m_bStartedMedia = false;
    bool m_bStartedTemp = false;
    bool m_bStartedTypes = false;
    ProductDatabase m_db;
};

} // namespace korvane_test
