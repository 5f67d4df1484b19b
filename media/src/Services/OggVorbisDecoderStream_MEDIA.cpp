/*
 * Decodes Ogg Vorbis data from a storage into float audio blocks, with libvorbisfile pulling its
 * bytes through static callbacks that forward to the object passed as their source. Opening is
 * lazy: analyse, seekToSample and implGetSamples go through openOggVorbisFile, which gathers the
 * first bytes in m_initialBuffer over as many calls as it takes and then hands them to the
 * library. m_bOpened records that the library holds state which ov_clear must release. init has to
 * come first, since it allocates the OggVorbis_File.
 */
#include "media/src/Services/OggVorbisDecoderStream_MEDIA.h"

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/IStorage_GP.h"
#include "gp/src/Common/StringHelpers_GP.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <string>

namespace QZ::MEDIA {

namespace {

constexpr const char* kOggDisplayName = "Ogg Vorbis";
constexpr const char* kOggMimeTypes[] = {"audio/x-ogg", "application/ogg", "application/x-ogg"};
constexpr const char* kOggExtensions[] = {"ogg"};
constexpr uint32_t kMaxChannels = 32;
// Gaps in the data (a lost page) that one call steps over before it gives
// up: a damaged page does not end the playback of the rest of the file.
constexpr int kMaxHoles = 16;

} // namespace

OggVorbisDecoderStream::~OggVorbisDecoderStream()
{
    // The owner calls deInit first; a stream dropped without it still
    // releases its decoder state (never the storage).
    if (m_bOpened)
        ov_clear(m_pVorbisFile);
    delete m_pVorbisFile;
}

AudioDecoderStream* OggVorbisDecoderStream::createDecoder(const char*, bool, void*)
{
    return new OggVorbisDecoderStream;
}

void OggVorbisDecoderStream::doRegister()
{
    AudioStreamFactory::registerDecoderKeys(kOggDisplayName, kOggMimeTypes, kOggExtensions, &createDecoder);
}

void OggVorbisDecoderStream::doUnregister()
{
    AudioStreamFactory::unregisterDecoderKeys(kOggMimeTypes, kOggExtensions, &createDecoder);
}

bool OggVorbisDecoderStream::init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage)
{
    AudioStream::init(storage, storageSeekable, ownsStorage);
    if (!m_pVorbisFile)
        m_pVorbisFile = new OggVorbis_File{};
    m_bOpened = false;
    m_nInitialBytes = 0;
    m_initialised = true;
    return true;
}

void OggVorbisDecoderStream::deInit()
{
    if (!m_initialised)
        return;
    if (m_bOpened) {
        // ov_clear ends in the close callback, which leaves the storage alone. It runs before
        // AudioStream::deInit so that the decoder lets go while the storage is still in place.
        ov_clear(m_pVorbisFile);
        m_bOpened = false;
        m_nInitialBytes = 0;
    }
    AudioStream::deInit();
    delete m_pVorbisFile;
    m_pVorbisFile = nullptr;
}

size_t OggVorbisDecoderStream::wrapperOggVorbisReadFunc(void* buffer, size_t size, size_t count, void* source)
{
    return static_cast<OggVorbisDecoderStream*>(source)->oggVorbisReadFunc(buffer, size, count);
}

int OggVorbisDecoderStream::wrapperOggVorbisSeekFunc(void* source, int64_t offset, int whence)
{
    return static_cast<OggVorbisDecoderStream*>(source)->oggVorbisSeekFunc(offset, whence);
}

int OggVorbisDecoderStream::wrapperOggVorbisCloseFunc(void* source)
{
    return static_cast<OggVorbisDecoderStream*>(source)->oggVorbisCloseFunc();
}

long OggVorbisDecoderStream::wrapperOggVorbisTellFunc(void* source)
{
    return static_cast<OggVorbisDecoderStream*>(source)->oggVorbisTellFunc();
}

size_t OggVorbisDecoderStream::oggVorbisReadFunc(void* buffer, size_t, size_t count)
{
    // libvorbisfile asks with an element size of 1, so count is already a number of bytes and the
    // result can be returned as it is. Without a storage, 0 reads as the end of the data.
    return m_storage ? static_cast<size_t>(m_storage->read(buffer, count)) : 0;
}

int OggVorbisDecoderStream::oggVorbisSeekFunc(int64_t offset, int whence)
{
    // A failed seek during opening tells libvorbisfile that the source cannot seek, and it then
    // treats the data as a forward-only stream.
    if (!m_storageSeekable || !m_storage)
        return -1;
    int64_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        // Made absolute: a storage left failed by a short read at the end of
        // the data refuses relative moves.
        target = m_storage->getPos() + offset;
        break;
    case SEEK_END:
        m_storage->seek(offset, GP::IStorage::eFromEnd);
        return m_storage->isOk() ? 0 : -1;
    default:
        return -1;
    }
    m_storage->seek(target, GP::IStorage::eFromBegin);
    return m_storage->isOk() ? 0 : -1;
}

long OggVorbisDecoderStream::oggVorbisTellFunc()
{
    return m_storage ? static_cast<long>(m_storage->getPos()) : -1;
}

// Whether a storage that gave fewer bytes than asked has no more to come:
// then the shorter file opens with what it holds.
bool OggVorbisDecoderStream::storageHasEnded(uint64_t got, uint64_t asked)
{
    if (got >= asked || m_storage->getRemaining() != 0)
        return false;
    // Clears the failure that the short read left, so that the decoder can
    // go on reading and seeking.
    m_storage->seek(m_storage->getPos(), GP::IStorage::eFromBegin);
    return m_storage->isOk();
}

bool OggVorbisDecoderStream::openOggVorbisFile()
{
    if (m_bOpened)
        return true;
    if (!m_pVorbisFile || !m_storage)
        return false;
    // Only the empty part of the buffer is asked for: with 4000 bytes kept from an earlier call,
    // room is 10240 - 4000 = 6240. Bytes gathered so far stay in the buffer when too few have
    // come, because the storage has already moved past them.
    const uint64_t room = kInitialBufferSize - m_nInitialBytes;
    const uint64_t got = m_storage->read(m_initialBuffer + m_nInitialBytes, room);
    m_nInitialBytes += static_cast<uint32_t>(got);
    // A partly filled buffer will do only when the storage has ended; otherwise a later call goes
    // on filling it.
    if (m_nInitialBytes < kInitialBufferSize && (m_nInitialBytes == 0 || !storageHasEnded(got, room)))
        return false;
    const ov_callbacks callbacks = {&wrapperOggVorbisReadFunc, &wrapperOggVorbisSeekFunc, &wrapperOggVorbisCloseFunc,
                                    &wrapperOggVorbisTellFunc};
    // The storage now stands behind the buffered bytes, so the library must get them as its
    // initial data or it would miss the start of the stream.
    if (ov_open_callbacks(this, m_pVorbisFile, reinterpret_cast<const char*>(m_initialBuffer),
                          static_cast<long>(m_nInitialBytes), callbacks) == 0) {
        m_bOpened = true;
        // libvorbisfile leaves a seekable chained file positioned in its
        // last logical bitstream after opening: playback starts at the
        // first.
        if (ov_seekable(m_pVorbisFile) && ov_streams(m_pVorbisFile) > 1)
            ov_raw_seek(m_pVorbisFile, 0);
        return true;
    }
    m_nInitialBytes = 0;
    return false;
}

bool OggVorbisDecoderStream::updateInfoData()
{
    const vorbis_info* vi = ov_info(m_pVorbisFile, -1);
    if (!vi || vi->channels <= 0 || uint32_t(vi->channels) > kMaxChannels || vi->rate <= 0)
        return false;
    // The total covers the whole chain. For a source that cannot seek it is a negative code, and
    // numFrames becomes 0.
    const ogg_int64_t total = ov_pcm_total(m_pVorbisFile, -1);
    m_info.valid = true;
    m_info.sampleRate = static_cast<uint32_t>(vi->rate);
    m_info.numFrames = total > 0 ? static_cast<uint32_t>(total) : 0;
    m_info.numChannels = static_cast<uint32_t>(vi->channels);
    m_info.bitsPerSample = 16;
    m_info.bitRate = vi->bitrate_nominal > 0 ? static_cast<uint32_t>(vi->bitrate_nominal) : 0;
    m_info.variableBitRate = vi->bitrate_lower != vi->bitrate_upper;
    m_info.seekable = ov_seekable(m_pVorbisFile) != 0;
    return true;
}

bool OggVorbisDecoderStream::analyse()
{
    return openOggVorbisFile() && updateInfoData();
}

bool OggVorbisDecoderStream::seekToSample(unsigned frame)
{
    // The frame is counted per channel from the start of the whole chain. ov_pcm_seek fails on a
    // source that cannot seek, which gives false here.
    return openOggVorbisFile() && ov_pcm_seek(m_pVorbisFile, frame) == 0;
}

// The field name before '=' decides, whatever its letter case: "title=" is
// the title, "TITLESORT=" is not.
void OggVorbisDecoderStream::copyComments()
{
    const vorbis_comment* vc = ov_comment(m_pVorbisFile, -1);
    for (int i = 0; vc && i < vc->comments && vc->user_comments[i]; ++i) {
        const std::string comment(vc->user_comments[i], size_t(std::max(vc->comment_lengths[i], 0)));
        const size_t equals = comment.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = comment.substr(0, equals);
        if (GP::cstrcmpc(name.c_str(), "TITLE", false) == 0)
            addMetadata("QZ-TrackName", comment.substr(equals + 1));
        else if (GP::cstrcmpc(name.c_str(), "ARTIST", false) == 0)
            addMetadata("QZ-TrackArtist", comment.substr(equals + 1));
    }
}

unsigned OggVorbisDecoderStream::implGetSamples(AB::AudioBlock& block)
{
    if (!openOggVorbisFile())
        return 0;
    const auto serial = static_cast<int32_t>(ov_serialnumber(m_pVorbisFile, -1));
    // Logical bitstreams of a chain differ in serial number, so the comments are copied when it
    // changes and not for each block. The check comes before the read: a bitstream entered during
    // this call has its comments copied by the next one.
    if (serial != m_nCommentSerial) {
        copyComments();
        m_nCommentSerial = serial;
    }
    float** pcm = nullptr;
    int bitstream = 0;
    const int wanted = static_cast<int>(std::min<uint32_t>(block.getFrameCount(), INT_MAX));
    long n = OV_HOLE;
    // n starts as OV_HOLE so that the first read takes place, and each hole uses up one of the 16
    // tries. The end of the data (0) or another error (negative) leaves the loop at once.
    for (int holes = 0; n == OV_HOLE && holes < kMaxHoles; ++holes)
        n = ov_read_float(m_pVorbisFile, &pcm, wanted, &bitstream);
    if (n <= 0)
        return 0;
    if (!m_info.valid && !updateInfoData())
        return 0;
    // Asked after the read, since a later bitstream of a chain may have another channel count than
    // m_info. The smallest count keeps the copy inside both pcm and the block: with 2 block
    // channels, 2 in m_info and 1 decoded, one channel is copied and the block's second is left as
    // it was.
    const vorbis_info* vi = ov_info(m_pVorbisFile, -1);
    const uint32_t decoded = vi ? static_cast<uint32_t>(std::max(vi->channels, 0)) : 0;
    const uint32_t channels = std::min({block.getNumChannels(), m_info.numChannels, decoded});
    for (uint32_t c = 0; c < channels; ++c)
        std::copy_n(pcm[c], n, block.getChannel(c));
    // The library may give fewer frames than wanted, so this count, not the block's size, tells
    // how much was filled.
    return static_cast<unsigned>(n);
}

} // namespace QZ::MEDIA
