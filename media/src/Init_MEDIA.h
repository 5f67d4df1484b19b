// Start-up and shutdown of the audio file streams: checks the caller's
// version and flavour and registers every reader and writer with the stream
// factory; shutdown removes the registrations again.
#pragma once

namespace QZ::MEDIA {

class Lib {
public:
    // Registers, all at priority 128: WAV reader, MP3 reader, Ogg Vorbis
    // reader, WAV writer, AIFF reader. A mismatched version or flavour, or a
    // second init without deInit, is a broken invariant.
    static bool init(int version, int flavour);
    static void deInit();
    static bool isInitialized() { return s_bInitialized; }

    static int getCompiledVersion() { return 0x14010000; }
    static int getCompiledFlavour() { return 69; }

private:
    static bool s_bInitialized;
};

} // namespace QZ::MEDIA
