// The registry that maps file extensions and MIME types to stream classes
// and creates readers and writers by file name or by type. Keys match
// without regard to ASCII case; among entries of one key the highest
// priority wins, and among equal priorities the first registered.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace QZ::GP {
class FileName;
class IStorage;
} // namespace QZ::GP

namespace QZ::MEDIA {

class AudioDecoderStream;
class AudioEncoderStream;

class AudioStreamFactory {
public:
    using tAudioStreamPriority = int32_t;
    // The priority every stream of this program registers with.
    static constexpr tAudioStreamPriority kDefaultPriority = 128;
    using tKeys = std::span<const char* const>;
    using CreateDecoderFn = AudioDecoderStream* (*)(const char* type, bool fromFile, void* context);
    using CreateEncoderFn = AudioEncoderStream* (*)(const char* type, bool fromFile, void* context);

    struct AudioStreamEntry {
        std::string name; // display name
        std::string key;  // upper-cased extension (no dot) or MIME type
        bool isDecoder = true;
        CreateDecoderFn createDecoderFn = nullptr;
        CreateEncoderFn createEncoderFn = nullptr;
        tAudioStreamPriority priority = 0;
    };

    static void registerDecoderStream(const std::string& name, const std::string& key, bool byExtension,
                                      CreateDecoderFn createFn, tAudioStreamPriority priority);
    static void registerEncoderStream(const std::string& name, const std::string& key, bool byExtension,
                                      CreateEncoderFn createFn, tAudioStreamPriority priority);
    static void unregisterDecoderStream(const std::string& key, bool byExtension, CreateDecoderFn createFn);
    static void unregisterEncoderStream(const std::string& key, bool byExtension, CreateEncoderFn createFn);
    // A reader under each MIME type, then each extension, at the default
    // priority; and the removal of exactly those entries.
    static void registerDecoderKeys(const std::string& name, tKeys mimeTypes,
                                    tKeys extensions, CreateDecoderFn createFn);
    static void unregisterDecoderKeys(tKeys mimeTypes,
                                      tKeys extensions, CreateDecoderFn createFn);

    // A reader that owns the opened file storage, initialised but not yet
    // analysed; null when no reader fits or the file does not open.
    static AudioDecoderStream* createDecoderStream(const GP::FileName& name);
    // A writer on the (re)created file, initialised; the caller sets its
    // Info and calls analyse.
    static AudioEncoderStream* createEncoderStream(const GP::FileName& name);
    // A writer straight into a new, empty file the caller made (exclusively):
    // what it writes is in the file under its own name at once, and the WAV
    // writer keeps it a valid file all along (a take being recorded).
    static AudioEncoderStream* createEncoderStreamInPlace(const GP::FileName& name);
    // By MIME type over a caller's storage.
    static AudioDecoderStream* createDecoderStream(const char* type, GP::IStorage* storage, bool storageSeekable,
                                                   bool ownsStorage);
    static AudioEncoderStream* createEncoderStream(const char* type, GP::IStorage* storage, bool storageSeekable,
                                                   bool ownsStorage);

    // The entry a lookup would use (null: none); for the start-up checks.
    static const AudioStreamEntry* findDecoder(const std::string& key, bool byExtension);
    static const AudioStreamEntry* findEncoder(const std::string& key, bool byExtension);
    // Every registration, both tables.
    static size_t getNumRegistrations();

    static std::string convertToUpper(const std::string& text);

private:
    using tEntries = std::vector<AudioStreamEntry>;
    static tEntries& table(bool byExtension);
    static const AudioStreamEntry* findInCollection(tEntries& table, const std::string& key, bool isDecoder,
                                                    CreateDecoderFn decoderFn, CreateEncoderFn encoderFn,
                                                    bool erase);
    static std::string extensionFor(const GP::FileName& name);

    static tEntries m_collExtensions;
    static tEntries m_collMIMETypes;
};

} // namespace QZ::MEDIA
