/*
 * Turns Layer III data from a storage into float samples, one frame at a time. After init, analyse
 * may walk the whole storage to fill the frame table and the stream properties; implGetSamples
 * then pulls frames through decodeNextFrame, readFrame and findNextFrame. Samples that do not fit
 * one block wait in m_decodedSamples for the next call. Storage position, m_nFrameCount and the
 * frame table belong together: m_nFrameCount is the index of the next frame to be found, so code
 * that moves the storage to another frame must set it too.
 */
#include "media/src/Services/MP3DecoderStream_MEDIA.h"

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/IStorage_GP.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"

#include <algorithm>

namespace QZ::MEDIA {

using DETAIL::Mp3FrameDecoder;

namespace {

constexpr const char* kMp3DisplayName = "MPEG Layer III";
constexpr const char* kMp3MimeTypes[] = {"audio/mpeg", "audio/x-mpeg", "audio/mp3", "audio/x-mp3", "audio/mpeg3",
                                         "audio/x-mpeg3", "audio/mpg", "audio/x-mpg", "audio/x-mpegaudio"};
constexpr const char* kMp3Extensions[] = {"mp3"};

// By the header's version bits: 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1.
constexpr uint32_t arrSampleRates[4 * 4] = {11025, 12000, 8000,  0, 0, 0, 0, 0,
                                            22050, 24000, 16000, 0, 44100, 48000, 32000, 0};
// Layer III bit rates in kbit/s by version and index (0 free format, 15 bad).
constexpr uint32_t arrBitrates[4 * 16] = {
    0, 8,  16, 24, 32, 40, 48, 56,  64,  80,  96,  112, 128, 144, 160, 0, // MPEG-2.5
    0, 0,  0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0, // reserved
    0, 8,  16, 24, 32, 40, 48, 56,  64,  80,  96,  112, 128, 144, 160, 0, // MPEG-2
    0, 32, 40, 48, 56, 64, 80, 96,  112, 128, 160, 192, 224, 256, 320, 0, // MPEG-1
};

// Sync, the lowest version bit and the sample-rate index: what every frame
// of one stream shares.
constexpr uint32_t kSyncMask = 0xFFE80C00;
constexpr uint32_t kModeBits = 0xC0;
// Layer III frames may draw on bits stored in earlier frames and overlap with the previous one, so
// decoding has to start a little before the wanted frame.
constexpr int kPrerollFrames = 4;
constexpr uint32_t kInitInfoBytes = 4096;

// Mode 3 is single channel; the other three values, joint stereo among them, carry two channels.
bool isMonoHeader(uint32_t header)
{
    return (header & kModeBits) == kModeBits;
}

// The largest power of two below n (1 for 0, 0 for 1): the length handed to
// the decoder's initInfo.
uint32_t powerOfTwoBelow(uint32_t n)
{
    if (n == 0)
        return 1;
    uint32_t p = 1;
    // The strict comparison keeps an exact power from returning itself: 4096 gives 2048, while 417
    // gives 256.
    while (p * 2 < n)
        p *= 2;
    return n == 1 ? 0 : p;
}

} // namespace

MP3DecoderStream::~MP3DecoderStream()
{
    // The owner calls deInit first; a stream dropped without it still
    // releases its decoder instance (never the storage).
    if (m_hDecoder)
        Mp3FrameDecoder::free(&m_hDecoder);
}

// The factory's creation callback. It ignores its arguments, and the new stream cannot deliver
// samples until init has succeeded.
AudioDecoderStream* MP3DecoderStream::createDecoder(const char*, bool, void*)
{
    return new MP3DecoderStream;
}

void MP3DecoderStream::doRegister()
{
    AudioStreamFactory::registerDecoderKeys(kMp3DisplayName, kMp3MimeTypes, kMp3Extensions, &createDecoder);
}

void MP3DecoderStream::doUnregister()
{
    AudioStreamFactory::unregisterDecoderKeys(kMp3MimeTypes, kMp3Extensions, &createDecoder);
}

bool MP3DecoderStream::init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage)
{
    AudioStream::init(storage, storageSeekable, ownsStorage);
    m_nFrameCount = 0;
    // Mp3FrameDecoder::init overwrites the handle, so an instance left from an earlier init has to
    // be released first.
    if (m_hDecoder)
        Mp3FrameDecoder::free(&m_hDecoder);
    if (Mp3FrameDecoder::init(&m_hDecoder, 0) != 0)
        return false;
    m_info = Info();
    m_collFramePositions.clear();
    Mp3FrameDecoder::reset(m_hDecoder);
    // findNextFrame shifts bytes into this value, and leftovers could join new bytes into a false
    // header. From zero, a match needs four fresh bytes.
    m_frame.info.header = 0;
    m_nPendingFrames = 0;
    m_nReadOffset = 0;
    m_nSkipFrames = 0;
    m_bDecoderInfoSet = false;
    m_nInfoBytes = 0;
    m_eReadState = 0;
    m_bSynced = false;
    m_initialised = true;
    return true;
}

void MP3DecoderStream::deInit()
{
    if (!m_initialised)
        return;
    AudioStream::deInit();
    // This also nulls m_hDecoder, so the destructor finds nothing left to release.
    Mp3FrameDecoder::free(&m_hDecoder);
}

// Splits the header into its bit fields and looks the rates up. Example: 0xFFFB9064 has version 3,
// bit rate index 9 and rate index 0, thus 128 kbit/s at 44100 Hz with two channels and no padding.
// Its frame size is 144 * 128000 / 44100 = 417 bytes, rounded down, and the payload behind the
// four header bytes is 413.
bool MP3DecoderStream::decodeHeader(MPEGFrameInfo& info)
{
    const uint32_t h = info.header;
    const uint32_t version = (h >> 19) & 3;
    const uint32_t bitRateIndex = (h >> 12) & 15;
    const uint32_t rateIndex = (h >> 10) & 3;
    // These checks must precede the arithmetic. A reserved version or rate index reads a sample
    // rate of 0 and would divide by zero; bit rate index 0 or 15 gives no size, and payloadSize
    // would wrap below zero.
    if (version == 1 || ((h >> 17) & 3) != 1 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
        return false;
    info.samplesPerFrame = version == 3 ? 1152 : 576;
    info.sampleRate = arrSampleRates[version * 4 + rateIndex];
    const uint32_t kbits = arrBitrates[version * 16 + bitRateIndex];
    const uint32_t padding = (h >> 9) & 1;
    info.numChannels = isMonoHeader(h) ? 1 : 2;
    info.frameSize = (info.samplesPerFrame / 8) * kbits * 1000 / info.sampleRate + padding;
    info.payloadSize = info.frameSize - 4;
    info.bitRate = kbits * 1000;
    return true;
}

void MP3DecoderStream::setSyncword(unsigned word)
{
    m_nSyncWord = word & ~kModeBits;
    m_bSyncMono = isMonoHeader(word);
}

// Before the lock, the eleven sync bits are enough. Once locked, the shared bits must match too,
// but of the mode only mono or not is compared, so a stream may switch between plain and joint
// stereo.
bool MP3DecoderStream::isCandidate(uint32_t header) const
{
    if (m_bSynced)
        return (header & kSyncMask) == m_nSyncWord && isMonoHeader(header) == m_bSyncMono;
    return (header & 0xFFE00000u) == 0xFFE00000u;
}

bool MP3DecoderStream::readByte(uint8_t& byte)
{
    return m_storage->read(&byte, 1) == 1;
}

bool MP3DecoderStream::seekTo(int64_t pos)
{
    // A seek that lands anywhere but at pos counts as failed.
    return m_storage->seek(pos, GP::IStorage::eFromBegin) == pos && m_storage->isOk();
}

// With random access the first frame is taken only when a header of the
// same stream follows right behind it; that locks the sync word. 1: taken,
// 0: not a frame, -1: the look-ahead failed (end of data, storage error).
int MP3DecoderStream::confirmWithNextHeader(const MPEGFrameInfo& info)
{
    // Set provisionally, because isCandidate below compares the next header with these two values.
    m_nSyncWord = info.header & kSyncMask;
    m_bSyncMono = isMonoHeader(info.header);
    // The header is already consumed, so this is the start of the payload, and payloadSize bytes
    // further on lies the next frame's header.
    const int64_t back = m_storage->getPos();
    uint8_t b[4] = {};
    const bool read = seekTo(back + info.payloadSize) && m_storage->read(b, 4) == 4;
    // The seek back stands first so that it runs even when the look-ahead read failed.
    if (!seekTo(back) || !read)
        return -1;
    const uint32_t next = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    // The lock has to be on during the test, or isCandidate would only look at the sync bits. It
    // is withdrawn if the next header does not fit.
    m_bSynced = true;
    if (isCandidate(next))
        return 1;
    m_bSynced = false;
    return 0;
}

// Slides a four-byte window over the storage, one byte at a time, until it holds an acceptable
// header. On success the storage stands at the payload and info describes the frame. False means
// the data ended, the look-ahead failed or the search limit was reached.
bool MP3DecoderStream::findNextFrame(MPEGFrameInfo& info)
{
    if (!m_storage)
        return false;
    uint8_t byte = 0;
    uint32_t scanned = 0;
    while (readByte(byte)) {
        info.header = info.header << 8 | byte;
        ++scanned;
        if (isCandidate(info.header) && decodeHeader(info)) {
            // Without random access no look-ahead is possible, so there a well-formed header is
            // taken at once.
            bool accepted = m_bSynced || !m_storageSeekable;
            if (!accepted) {
                const int confirmed = confirmWithNextHeader(info);
                if (confirmed < 0)
                    return false;
                accepted = confirmed == 1;
            }
            if (accepted) {
                info.framePos = static_cast<uint32_t>(m_storage->getPos() - 4);
                info.bytesToRead = info.payloadSize;
                info.bytesRead = 0;
                ++m_nFrameCount;
                // Only a frame directly behind the table's end is added, so replayed frames are
                // not entered twice. With 10 known positions, a seek to frame 3 sets the count to
                // 3; finding that frame makes it 4, not 11, and the table stays as it is.
                if (m_storageSeekable && m_nFrameCount == m_collFramePositions.size() + 1) {
                    m_collFramePositions.push_back(info.framePos);
                    m_info.seekable = true;
                    if (m_info.valid && m_info.numPackets < m_nFrameCount)
                        m_info.numPackets = m_nFrameCount;
                }
                return true;
            }
        }
        // Tested after the candidate check, so a header completed by the last permitted byte is
        // still found.
        if (scanned >= kSearchLimit)
            return false;
    }
    return false;
}

// Can be called again after a short read: state 1 keeps the header and the byte counts, and the
// next call goes on behind the bytes already stored. In the other states it looks for a new frame.
bool MP3DecoderStream::readFrame(MPEGFrame& frame)
{
    if (m_eReadState != 1) {
        // The limit keeps the payload within frame.data. The rate tables yield at most 144 *
        // 320000 / 32000 + 1 - 4 = 1437 bytes.
        if (!findNextFrame(frame.info) || frame.info.payloadSize > kMaxPayload)
            return false;
        const uint32_t h = frame.info.header;
        // The search has consumed the header, but the decoder needs the complete frame, so the
        // four bytes are put back in front.
        frame.data[0] = uint8_t(h >> 24);
        frame.data[1] = uint8_t(h >> 16);
        frame.data[2] = uint8_t(h >> 8);
        frame.data[3] = uint8_t(h);
        m_eReadState = 1;
    }
    MPEGFrameInfo& info = frame.info;
    const auto got = static_cast<uint32_t>(m_storage->read(frame.data + 4 + info.bytesRead, info.bytesToRead));
    info.bytesToRead -= got;
    info.bytesRead += got;
    if (info.bytesToRead != 0)
        return false;
    m_eReadState = 2;
    return true;
}

// Fills the stream properties from one frame and the table as it stands. numPackets counts MPEG
// frames, numFrames samples per channel. Without random access the table stays empty, so both
// lengths are 0 and the stream is not seekable.
bool MP3DecoderStream::updateInfoData(MPEGFrameInfo& info)
{
    const auto known = static_cast<uint32_t>(m_collFramePositions.size());
    m_info.valid = true;
    m_info.sampleRate = info.sampleRate;
    m_info.numChannels = info.numChannels;
    m_info.bitRate = info.bitRate;
    m_info.numFrames = known * info.samplesPerFrame;
    m_info.bitsPerSample = 16;
    m_info.variableBitRate = false;
    m_info.framesPerPacket = info.samplesPerFrame;
    m_info.numPackets = known;
    m_info.seekable = m_storageSeekable && known != 0;
    return true;
}

// Drops all decoding state but leaves the storage position, m_nFrameCount and the frame table
// alone. The next skipFrames decoded samples per channel are discarded by implGetSamples.
void MP3DecoderStream::reset(unsigned skipFrames)
{
    Mp3FrameDecoder::reset(m_hDecoder);
    m_eReadState = 0;
    m_frame.info.header = 0;
    m_nPendingFrames = 0;
    m_nReadOffset = 0;
    m_bSynced = false;
    m_nInfoBytes = 0;
    m_bDecoderInfoSet = false;
    m_nSkipFrames = skipFrames;
}

// Steps over the payload of the frame just found; a frame the storage holds
// only in part does not count.
bool MP3DecoderStream::skipPayload(const MPEGFrameInfo& info)
{
    const int64_t remaining = m_storage->getRemaining();
    // A negative count does not reject the frame; then only the storage's state after the seek
    // decides.
    if (remaining >= 0 && remaining < int64_t(info.payloadSize))
        return false;
    m_storage->seek(info.payloadSize, GP::IStorage::eFromCurrent);
    return m_storage->isOk();
}

void MP3DecoderStream::skipID3v2()
{
    uint8_t tag[10] = {};
    if (!seekTo(0))
        return;
    if (m_storage->read(tag, sizeof tag) == sizeof tag && tag[0] == 'I' && tag[1] == 'D' && tag[2] == '3') {
        // The size is four digits of seven bits and excludes the ten-byte tag header. Size bytes
        // 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the audio search starts at byte 267.
        const uint32_t size = uint32_t(tag[6] & 0x7F) << 21 | uint32_t(tag[7] & 0x7F) << 14 |
                              uint32_t(tag[8] & 0x7F) << 7 | (tag[9] & 0x7F);
        m_storage->seek(int64_t(sizeof tag) + size, GP::IStorage::eFromBegin);
    } else {
        seekTo(0);
    }
}

// Walks from header to header without decoding. The table is emptied first, so a failed analysis
// leaves no old positions behind.
bool MP3DecoderStream::analyse()
{
    m_collFramePositions.clear();
    if (!m_storageSeekable || !m_storage || !m_initialised)
        return false;
    skipID3v2();
    m_nFrameCount = 0;
    if (!m_storage->isOk())
        return false;

    MPEGFrameInfo info;
    MPEGFrameInfo last;
    double bitRateSum = 0.0;
    uint32_t bitRateCount = 0;
    while (findNextFrame(info)) {
        // The first five frames refresh the stream properties; later ones enter the bit rate
        // average.
        if (m_nFrameCount <= 5) {
            updateInfoData(info);
        } else {
            bitRateSum += info.bitRate;
            ++bitRateCount;
        }
        last = info;
        if (!skipPayload(info)) {
            // findNextFrame has already counted and listed this incomplete frame, so both entries
            // are undone.
            m_collFramePositions.pop_back();
            --m_nFrameCount;
            break;
        }
    }
    const uint32_t frames = m_nFrameCount;
    // Decoding restarts at the first frame. Were the count left at its end value, the frames found
    // again would be appended to the table.
    m_nFrameCount = 0;
    if (frames == 0 || m_collFramePositions.empty() || !seekTo(m_collFramePositions.front())) {
        m_collFramePositions.clear();
        return false;
    }
    const auto average = bitRateCount != 0 ? static_cast<uint32_t>(bitRateSum / bitRateCount + 0.5) : 0u;
    m_info.numPackets = frames;
    m_info.numFrames = frames * m_info.framesPerPacket;
    m_info.variableBitRate = average != last.bitRate;
    m_info.bitRate = m_info.variableBitRate ? average : last.bitRate;

    const uint64_t got = m_storage->read(m_infoBuffer, kInitInfoBytes);
    Mp3FrameDecoder::initInfo(m_hDecoder, m_infoBuffer, powerOfTwoBelow(static_cast<uint32_t>(got)), 0, 0);
    // Spares decodeNextFrame its own collecting of leading bytes.
    m_bDecoderInfoSet = true;
    // Decoding starts at the first frame (behind any ID3v2 tag): the same
    // frames the table counts.
    seekTo(m_collFramePositions.front());
    return true;
}

// Reads and decodes the next frame into m_decodedSamples. stop: the call
// ends (no frame, or the decoder refused the stream's leading bytes).
bool MP3DecoderStream::decodeNextFrame(int& tries, bool& stop)
{
    if (!readFrame(m_frame)) {
        stop = true;
        return false;
    }
    const uint32_t frameSize = m_frame.info.frameSize;
    // Until initInfo accepts the leading bytes, frames are collected in m_infoBuffer. A refusal
    // ends the call but keeps the bytes, and the next frame is appended; a full buffer starts
    // over. Once accepted, the current frame is decoded below, so it is not lost.
    if (!m_bDecoderInfoSet) {
        const uint32_t fit = std::min(frameSize, kInfoBufferSize - m_nInfoBytes);
        if (fit == 0) {
            m_nInfoBytes = 0;
            stop = true;
            return false;
        }
        std::copy_n(m_frame.data, fit, m_infoBuffer + m_nInfoBytes);
        m_nInfoBytes += fit;
        if (Mp3FrameDecoder::initInfo(m_hDecoder, m_infoBuffer, powerOfTwoBelow(m_nInfoBytes), 0, 0) != 0) {
            stop = true;
            return false;
        }
        m_nInfoBytes = 0;
        m_bDecoderInfoSet = true;
    }
    uint32_t consumed = 0;
    uint32_t samples = 0;
    uint32_t ancillary = 0;
    int mode = 0;
    // The result code is not needed: decodeFrame zeroes samples first, so a failure shows as 0
    // samples.
    Mp3FrameDecoder::decodeFrame(m_hDecoder, m_frame.data, frameSize, &consumed, m_decodedSamples, kMaxSamples,
                                 &samples, &mode, 0, 0, m_infoBuffer, &ancillary);
    const uint32_t channels = m_frame.info.numChannels;
    m_info.numChannels = channels;
    if (samples == 0 || channels == 0) {
        // Before the call's first good frame, four silent ones end it.
        if (tries != 0 && --tries == 0)
            stop = true;
        return false;
    }
    m_nReadOffset = 0;
    // The decoder counts the values of both channels: 2304 values in stereo are 1152 pending
    // frames.
    m_nPendingFrames = samples / channels;
    // Zero switches the countdown off, so later silent frames in this call are simply passed over.
    tries = 0;
    if (!m_info.valid)
        updateInfoData(m_frame.info);
    return true;
}

// Returns the sample frames written, fewer than asked when the data ends. Example: a block of 1000
// leaves 152 of a 1152-sample frame pending at offset 1000; the next call delivers those first and
// takes 848 from the following frame.
unsigned MP3DecoderStream::implGetSamples(AB::AudioBlock& block)
{
    if (!m_initialised || !m_storage)
        return 0;
    const uint32_t length = block.getFrameCount();
    uint32_t remaining = length;
    int tries = kPrerollFrames;
    while (remaining > 0) {
        if (m_nPendingFrames == 0) {
            bool stop = false;
            if (!decodeNextFrame(tries, stop)) {
                if (stop)
                    break;
                continue;
            }
        }
        // The skip may span several frames. With 4708 to drop, four frames of 1152 vanish whole
        // and 100 samples of the fifth; for a vanished frame n below is 0 and the loop decodes on.
        if (m_nSkipFrames > 0) {
            const uint32_t k = std::min(m_nPendingFrames, m_nSkipFrames);
            m_nPendingFrames -= k;
            m_nSkipFrames -= k;
            m_nReadOffset += k;
        }
        const uint32_t n = std::min(m_nPendingFrames, remaining);
        const uint32_t stride = m_info.numChannels;
        // Block channels beyond the stream's own are left untouched.
        const uint32_t channels = std::min(block.getNumChannels(), stride);
        const uint32_t at = length - remaining;
        for (uint32_t c = 0; c < channels; ++c) {
            float* out = block.getChannel(c) + at;
            const float* in = m_decodedSamples + size_t(m_nReadOffset) * stride + c;
            for (uint32_t i = 0; i < n; ++i)
                out[i] = in[size_t(i) * stride];
        }
        // Offset and pending count move in step, so their sum stays the length of the decoded
        // frame.
        m_nPendingFrames -= n;
        m_nReadOffset += n;
        remaining -= n;
    }
    return length - remaining;
}

bool MP3DecoderStream::seekToSample(unsigned target)
{
    const uint32_t s = m_info.framesPerPacket;
    if (!m_initialised || !m_storage || !m_info.seekable || s == 0)
        return false;
    // Example with 1152 samples per frame: target 10000 lies in frame 8 at offset 784. Decoding
    // starts at frame 4 and skips 784 + 4 * 1152 = 5392 samples, and 4 * 1152 + 5392 is 10000
    // again. Near the beginning the preroll shrinks to the frames there are.
    const uint32_t index = target / s;
    const uint32_t preroll = std::min<uint32_t>(index, kPrerollFrames);
    const uint32_t start = index - preroll;
    const uint32_t skip = target % s + preroll * s;

    // The target lies beyond the known frames, so the table is extended from its last entry.
    if (index >= m_collFramePositions.size()) {
        const int64_t savedPos = m_storage->getPos();
        const uint32_t savedCount = m_nFrameCount;
        if (!m_collFramePositions.empty()) {
            seekTo(m_collFramePositions.back());
            // One less than the table size, because the last known frame is found once more; only
            // the one after it is appended.
            m_nFrameCount = static_cast<uint32_t>(m_collFramePositions.size()) - 1;
        }
        MPEGFrameInfo info;
        while (index >= m_collFramePositions.size()) {
            const size_t known = m_collFramePositions.size();
            bool found = findNextFrame(info);
            if (found && !skipPayload(info)) {
                // Removes the entry only if this search added it. The frame count needs no
                // correction, as it is restored below.
                if (m_collFramePositions.size() > known)
                    m_collFramePositions.pop_back();
                found = false;
            }
            if (!found) {
                // Decoding has not been disturbed yet, so with position and count put back it can
                // continue where it was. Complete frames found on the way stay in the table.
                seekTo(savedPos);
                m_nFrameCount = savedCount;
                return false;
            }
        }
    }
    if (!seekTo(m_collFramePositions[start]))
        return false;
    // The next frame found is number start, which keeps count and table aligned.
    m_nFrameCount = start;
    Mp3FrameDecoder::reset(m_hDecoder);
    m_nInfoBytes = 0;
    m_eReadState = 0;
    m_frame.info.header = 0;
    // The first frame after the jump has to be confirmed by its successor again. Unlike reset,
    // m_bDecoderInfoSet is kept.
    m_bSynced = false;
    m_nPendingFrames = 0;
    m_nReadOffset = 0;
    m_nSkipFrames = skip;
    return true;
}

} // namespace QZ::MEDIA
