#include "media/src/Services/WaveEncoderStream_MEDIA.h"

#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"

#include <cerrno>

namespace QZ::MEDIA {

WaveEncoderStream::~WaveEncoderStream() = default;

AudioEncoderStream* WaveEncoderStream::createEncoder(const char*, bool, void*)
{
    return new WaveEncoderStream;
}

void WaveEncoderStream::doRegister()
{
    AudioStreamFactory::registerEncoderStream(kDisplayName, "wav", true, &createEncoder, AudioStreamFactory::kDefaultPriority);
}

void WaveEncoderStream::doUnregister()
{
    AudioStreamFactory::unregisterEncoderStream("wav", true, &createEncoder);
}

bool WaveEncoderStream::init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage)
{
    AudioStream::init(storage, storageSeekable, ownsStorage);
    m_pStream = makeStream(storage);
    m_nHeaderPos = storage ? storage->getPos() : -1;
    const auto* file = dynamic_cast<const GP::FileStorage*>(storage);
    m_bCheckpoints = file != nullptr && file->isInPlace();
    m_nCheckpointBytes = 0;
    m_eWriteEnd = eWriteEnd::eComplete;
    return true;
}

bool WaveEncoderStream::prepare(WaveDecoderStream* reader)
{
    m_bPrepared = true;
    const ChunkList& source = reader->getChunkList();
    // RIFF or RF64 is chosen by the size this file reaches.
    m_chunkList.setFileGroupID(source.getFileGroupID() == ChunkList::kRF64 ? ChunkList::kRIFF
                                                                            : source.getFileGroupID());
    m_chunkList.setFileTypeID(source.getFileTypeID());
    for (int i = 0; i < source.getNumChunks(); ++i) {
        const ChunkBase* chunk = source.getChunk(i);
        const uint32_t id = chunk->getChunkID();
        // The reader's sizes and padding describe its file, not this one:
        // analyse puts this file's own room for the sizes first.
        if (id == ChunkList::kData)
            m_pPendingDataChunk = std::make_unique<StreamedChunk>(ChunkList::kData);
        else if (id != DataSize64Chunk::kDs64 && id != DataSize64Chunk::kJunk)
            m_chunkList.insertChunk(m_chunkList.getNumChunks(), chunk->createCopy());
    }
    m_pFormatChunk = static_cast<WaveFormatChunk*>(m_chunkList.findChunkByID(ChunkList::kFmt));
    return true;
}

bool WaveEncoderStream::analyse()
{
    if (!m_pStream || !m_storage)
        return false;
    if (!m_bPrepared) {
        m_chunkList.setFileGroupID(ChunkList::kRIFF);
        m_chunkList.setFileTypeID(ChunkList::kWAVE);
        m_pFormatChunk = new WaveFormatChunk;
        WaveFormatBlock& f = m_pFormatChunk->getWaveFormatBlock();
        f.wFormatTag = m_info.bitsPerSample == 32 ? WaveFormatChunk::kTagFloat : WaveFormatChunk::kTagPCM;
        f.nChannels = static_cast<uint16_t>(m_info.numChannels);
        f.nSamplesPerSec = m_info.sampleRate;
        f.nBlockAlign = static_cast<uint16_t>(bytesPerFrame(m_info.numChannels, m_info.bitsPerSample));
        f.wBitsPerSample = static_cast<uint16_t>(m_info.bitsPerSample);
        m_chunkList.insertChunk(0, m_pFormatChunk);
    }
    // First, the room for the sizes of a file that grows past 4 GiB.
    m_chunkList.insertChunk(0, new DataSize64Chunk);
    if (!m_pPendingDataChunk)
        m_pPendingDataChunk = std::make_unique<StreamedChunk>(ChunkList::kData);

    m_chunkList.save(m_pStream.get());
    // The data chunk's ID and size are written by deInit; their room (and
    // the pad byte that deInit's save will put before them) is kept here.
    static const uint8_t kRoom[9] = {};
    const bool pad = m_storage->getPos() % 2 != 0;
    m_pStream->writeRaw(kRoom, pad ? 9 : 8);
    m_pDataChunk = m_pPendingDataChunk.get();
    m_pDataChunk->setStream(m_pStream.get());
    m_chunkList.insertChunk(m_chunkList.getNumChunks(), m_pPendingDataChunk.release());
    // In place, the file reads as an empty take from here on.
    if (m_bCheckpoints && m_storage->isOk())
        checkpoint();
    if (!m_storage->isOk()) {
        m_bWriteFailed = true;
        endData(failedWriteEnd());
    }
    // Only a writer that can take samples finishes its file at deInit; a
    // refused format leaves the previous file (of a file storage) in place.
    m_bHeaderWritten = setupEncoder() && !m_bWriteFailed;
    return m_bHeaderWritten;
}

bool WaveEncoderStream::setupEncoder()
{
    m_pfnConverter = nullptr;
    if (!m_pFormatChunk)
        return false;
    const WaveFormatBlock& f = m_pFormatChunk->getWaveFormatBlock();
    const uint16_t encoding = m_pFormatChunk->getEncoding();
    if (!isUsableLayout(f.nChannels, f.nSamplesPerSec) ||
        (encoding != WaveFormatChunk::kTagPCM && encoding != WaveFormatChunk::kTagFloat))
        return false;
    const GP::Stream* dataStream = m_pDataChunk ? m_pDataChunk->getStream() : m_pStream.get();
    m_pfnConverter = DETAIL::findSampleWriter(f.wBitsPerSample, encoding == WaveFormatChunk::kTagFloat,
                                              dataStream->getByteOrder());
    return m_pfnConverter != nullptr;
}

unsigned WaveEncoderStream::implPutSamples(const AB::ConstAudioBlock& block)
{
    // After a failure the take ends where the last good block ended: later
    // blocks would leave a hole in it.
    if (!m_pfnConverter || m_bWriteFailed)
        return 0;
    const WaveFormatBlock& f = m_pFormatChunk->getWaveFormatBlock();
    const uint32_t bpf = bytesPerFrame(f.nChannels, f.wBitsPerSample);
    const uint64_t offset = uint64_t(m_nPosition) * bpf;
    // The data ends at the last frame a stream position can address.
    const uint32_t room = kMaxFrames - std::min(kMaxFrames, m_nPosition);
    const uint32_t frames = std::min(block.getFrameCount(), room);
    if (frames == 0) {
        m_bWriteFailed = true;
        endData(eWriteEnd::eFrameLimit);
        return 0;
    }
    const uint64_t bytes = uint64_t(frames) * bpf;
    uint8_t* buffer = clearedBuffer(m_buffer, size_t(block.getFrameCount()) * bpf);
    m_pfnConverter(buffer, block, f.nChannels);
    if (m_pDataChunk->write(buffer, offset, static_cast<unsigned>(bytes)) != bytes ||
        !m_storage->isOk()) {
        m_bWriteFailed = true;
        endData(failedWriteEnd());
        return 0;
    }
    m_nPosition += frames;
    m_info.numFrames = std::max(m_info.numFrames, m_nPosition);
    if (frames != block.getFrameCount()) {
        m_bWriteFailed = true;
        endData(eWriteEnd::eFrameLimit);
    }
    if (m_bCheckpoints &&
        m_pDataChunk->getChunkSize() - m_nCheckpointBytes >= uint64_t(f.nSamplesPerSec) * bpf * kCheckpointSeconds)
        checkpoint();
    return frames;
}

void WaveEncoderStream::endData(eWriteEnd end)
{
    if (m_eWriteEnd == eWriteEnd::eComplete)
        m_eWriteEnd = end;
}

WaveEncoderStream::eWriteEnd WaveEncoderStream::failedWriteEnd() const
{
    const auto* file = dynamic_cast<const GP::FileStorage*>(m_storage);
    const int error = file != nullptr ? file->getLastError() : 0;
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? eWriteEnd::eNoRoom : eWriteEnd::eWriteFailed;
}

void WaveEncoderStream::checkpoint()
{
    // The data is in the file already (written unbuffered); the header
    // follows it, so it never claims more than the file holds.
    if (m_storage->seek(m_nHeaderPos, GP::IStorage::eFromBegin) != m_nHeaderPos)
        return;
    m_chunkList.save(m_pStream.get());
    m_nCheckpointBytes = m_pDataChunk->getChunkSize();
}

void WaveEncoderStream::trimToStoredData()
{
    // The data chunk keeps the whole frames that are in the file: a
    // buffered write may have been counted before the disk refused it, and
    // an unbuffered one that failed may have left part of its frames there.
    // Everything behind the data's start is this writer's own.
    const int64_t end = m_storage->seek(0, GP::IStorage::eFromEnd);
    const int64_t stored = std::max<int64_t>(0, end - m_pDataChunk->getDataStart());
    const uint32_t bpf = m_pFormatChunk->getWaveFormatBlock().nBlockAlign;
    const uint64_t frames = std::min<uint64_t>(uint64_t(stored), uint64_t(kMaxFrames) * bpf) / bpf;
    m_pDataChunk->setChunkSize(frames * bpf);
}

bool WaveEncoderStream::seekToSample(unsigned frame)
{
    m_nPosition = frame;
    return true;
}

void WaveEncoderStream::deInit()
{
    bool finished = false;
    if (m_pStream && m_storage && m_bHeaderWritten) {
        if (m_bWriteFailed && m_pfnConverter)
            trimToStoredData();
        // Seeking clears a failed write's error status: the header of what
        // was written still goes in.
        if (m_storage->seek(m_nHeaderPos, GP::IStorage::eFromBegin) == m_nHeaderPos)
            m_chunkList.save(m_pStream.get());
        finished = m_storage->isOk();
        if (!finished) {
            m_bWriteFailed = true;
            endData(failedWriteEnd());
        }
    }
    // A file storage replaces the named file only now. A complete file
    // replaces it; an incomplete one (a full disk, the size limit) is kept
    // with what was written unless it would replace an existing file. A
    // file written in place is the take itself and always stays: its last
    // header describes what it holds.
    if (auto* file = m_ownsStorage ? dynamic_cast<GP::FileStorage*>(m_storage) : nullptr) {
        const bool keep = file->isInPlace() ||
                          (finished && (!m_bWriteFailed || !GP::FileManager::existsFile(file->getFileName())));
        if (!keep)
            file->discard();
        else if (!(m_bWriteFailed ? file->commitWritten() : file->close()))
            m_bWriteFailed = true;
    }
    AudioStream::deInit();
    m_pStream.reset();
    m_bPrepared = false;
    m_bHeaderWritten = false;
}

} // namespace QZ::MEDIA
