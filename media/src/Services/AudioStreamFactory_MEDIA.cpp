/*
 * Keeps two static tables of stream creators, one keyed by file extension and one by MIME type,
 * and turns a file name or type string into an initialised reader or writer. Registering appends
 * an entry with an upper-cased key; lookup and removal both go through findInCollection, which
 * upper-cases its key the same way. Creation by name derives the extension, picks an entry, opens
 * a file storage and hands it to the new stream, while creation by type works over the caller's
 * storage. Lookups return pointers into the tables, so an entry must be used before anything is
 * registered or removed.
 */
#include "media/src/Services/AudioStreamFactory_MEDIA.h"

#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Services/AudioDecoderStream_MEDIA.h"
#include "media/src/Services/AudioEncoderStream_MEDIA.h"

#include <cctype>

namespace QZ::MEDIA {

AudioStreamFactory::tEntries AudioStreamFactory::m_collExtensions;
AudioStreamFactory::tEntries AudioStreamFactory::m_collMIMETypes;

std::string AudioStreamFactory::convertToUpper(const std::string& text)
{
    std::string upper(text);
    // The cast to unsigned char is needed because std::toupper is undefined for negative
    // arguments, which bytes above 127 become where char is signed.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

AudioStreamFactory::tEntries& AudioStreamFactory::table(bool byExtension)
{
    return byExtension ? m_collExtensions : m_collMIMETypes;
}

void AudioStreamFactory::registerDecoderStream(const std::string& name, const std::string& key, bool byExtension,
                                               CreateDecoderFn createFn, tAudioStreamPriority priority)
{
    // Duplicates are not checked: the same creator registered twice under one key makes two
    // entries, the first of which wins lookups, and one unregister call removes both.
    table(byExtension).push_back({name, convertToUpper(key), true, createFn, nullptr, priority});
}

void AudioStreamFactory::registerEncoderStream(const std::string& name, const std::string& key, bool byExtension,
                                               CreateEncoderFn createFn, tAudioStreamPriority priority)
{
    table(byExtension).push_back({name, convertToUpper(key), false, nullptr, createFn, priority});
}

void AudioStreamFactory::unregisterDecoderStream(const std::string& key, bool byExtension, CreateDecoderFn createFn)
{
    // Removal is the lookup run with its erase flag set. A null createFn does not filter, so it
    // would remove every reader under the key.
    findInCollection(table(byExtension), key, true, createFn, nullptr, true);
}

void AudioStreamFactory::unregisterEncoderStream(const std::string& key, bool byExtension, CreateEncoderFn createFn)
{
    findInCollection(table(byExtension), key, false, nullptr, createFn, true);
}

void AudioStreamFactory::registerDecoderKeys(const std::string& name, tKeys mimeTypes,
                                             tKeys extensions, CreateDecoderFn createFn)
{
    for (const char* type : mimeTypes)
        registerDecoderStream(name, type, false, createFn, kDefaultPriority);
    for (const char* extension : extensions)
        registerDecoderStream(name, extension, true, createFn, kDefaultPriority);
}

void AudioStreamFactory::unregisterDecoderKeys(tKeys mimeTypes,
                                               tKeys extensions, CreateDecoderFn createFn)
{
    for (const char* type : mimeTypes)
        unregisterDecoderStream(type, false, createFn);
    for (const char* extension : extensions)
        unregisterDecoderStream(extension, true, createFn);
}

// Serves both lookup and removal. A null decoderFn or encoderFn matches any creator, which is how
// findDecoder and findEncoder search by key and direction alone, while unregistering passes the
// creator to spare other entries of that key.
const AudioStreamFactory::AudioStreamEntry* AudioStreamFactory::findInCollection(tEntries& entries,
                                                                                 const std::string& key,
                                                                                 bool isDecoder,
                                                                                 CreateDecoderFn decoderFn,
                                                                                 CreateEncoderFn encoderFn,
                                                                                 bool erase)
{
    const std::string upper = convertToUpper(key);
    auto matches = [&](const AudioStreamEntry& e) {
        return e.key == upper && e.isDecoder == isDecoder && (!decoderFn || e.createDecoderFn == decoderFn) &&
               (!encoderFn || e.createEncoderFn == encoderFn);
    };
    if (erase) {
        // Erasing keeps the order of the remaining entries, which the rule for equal priorities
        // depends on. The null result says nothing about whether an entry was removed.
        std::erase_if(entries, matches);
        return nullptr;
    }
    const AudioStreamEntry* best = nullptr;
    // The strict comparison lets a later entry replace just a lower one: with priorities 128, 200
    // and 200 the second entry is returned.
    for (const AudioStreamEntry& e : entries)
        if (matches(e) && (!best || e.priority > best->priority))
            best = &e;
    return best;
}

const AudioStreamFactory::AudioStreamEntry* AudioStreamFactory::findDecoder(const std::string& key, bool byExtension)
{
    return findInCollection(table(byExtension), key, true, nullptr, nullptr, false);
}

const AudioStreamFactory::AudioStreamEntry* AudioStreamFactory::findEncoder(const std::string& key, bool byExtension)
{
    return findInCollection(table(byExtension), key, false, nullptr, nullptr, false);
}

size_t AudioStreamFactory::getNumRegistrations()
{
    // Counts entries, not creators: one reader registered under two MIME types and three
    // extensions adds five.
    return m_collExtensions.size() + m_collMIMETypes.size();
}

std::string AudioStreamFactory::extensionFor(const GP::FileName& name)
{
    const std::string& ext = name.getNameExt();
    // Keys hold no dot, so one leading dot is dropped: ".wav" becomes "wav", and the lookup then
    // compares "WAV".
    if (!ext.empty())
        return ext[0] == '.' ? ext.substr(1) : ext;
    // A name without extension takes its file type's default extension.
    if (name.getType().isNull())
        return {};
    const auto& extensions = GP::FileTypeManager::getTypeDescrFor(name.getType()).getExtensions();
    return extensions.empty() ? std::string() : extensions.front();
}

namespace {

// Opens the file, creates the stream and hands it the storage; every
// failure releases what was made and yields null.
template <typename Stream, typename CreateFn>
Stream* createOnFile(const GP::FileName& name, const std::string& extension, CreateFn createFn,
                     GP::IStorage::eAccessMode mode, bool inPlace = false)
{
    auto* storage = new GP::FileStorage;
    // Opening in place takes no access mode, so the mode argument has no effect on that path.
    if (!(inPlace ? storage->openInPlace(name) : storage->open(name, mode))) {
        delete storage;
        return nullptr;
    }
    Stream* stream = createFn(extension.c_str(), true, nullptr);
    if (!stream) {
        delete storage;
        return nullptr;
    }
    // The storage is passed as seekable and owned. On failure both objects are deleted here,
    // because the stream's destructor does not release its storage; an init that fails must
    // therefore leave the storage undeleted, or it would be freed twice.
    if (!stream->init(storage, true, true)) {
        delete stream;
        delete storage;
        return nullptr;
    }
    return stream;
}

// A null result leaves the storage undeleted here even when owns is true, so the caller still has
// to deal with it; ownership passes to the stream when init succeeds.
template <typename Stream, typename CreateFn>
Stream* createOnStorage(const char* type, CreateFn createFn, GP::IStorage* storage, bool seekable, bool owns)
{
    Stream* stream = createFn(type, false, nullptr);
    if (stream && !stream->init(storage, seekable, owns)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

} // namespace

AudioDecoderStream* AudioStreamFactory::createDecoderStream(const GP::FileName& name)
{
    const std::string extension = extensionFor(name);
    const AudioStreamEntry* entry = extension.empty() ? nullptr : findDecoder(extension, true);
    if (!entry)
        return nullptr;
    return createOnFile<AudioDecoderStream>(name, extension, entry->createDecoderFn, GP::IStorage::eRead);
}

AudioEncoderStream* AudioStreamFactory::createEncoderStream(const GP::FileName& name)
{
    const std::string extension = extensionFor(name);
    // The lookup comes before the file is opened, so a name that no writer is registered for
    // leaves the disk untouched.
    const AudioStreamEntry* entry = extension.empty() ? nullptr : findEncoder(extension, true);
    if (!entry)
        return nullptr;
    return createOnFile<AudioEncoderStream>(name, extension, entry->createEncoderFn, GP::IStorage::eWrite);
}

AudioEncoderStream* AudioStreamFactory::createEncoderStreamInPlace(const GP::FileName& name)
{
    const std::string extension = extensionFor(name);
    const AudioStreamEntry* entry = extension.empty() ? nullptr : findEncoder(extension, true);
    if (!entry)
        return nullptr;
    return createOnFile<AudioEncoderStream>(name, extension, entry->createEncoderFn, GP::IStorage::eWrite, true);
}

AudioDecoderStream* AudioStreamFactory::createDecoderStream(const char* type, GP::IStorage* storage,
                                                            bool storageSeekable, bool ownsStorage)
{
    // The null test must come first, since a std::string cannot be built from a null pointer. The
    // whole type string has to match a key, so a type with parameters appended finds just an entry
    // registered in that form.
    const AudioStreamEntry* entry = type ? findDecoder(type, false) : nullptr;
    if (!entry)
        return nullptr;
    return createOnStorage<AudioDecoderStream>(type, entry->createDecoderFn, storage, storageSeekable, ownsStorage);
}

AudioEncoderStream* AudioStreamFactory::createEncoderStream(const char* type, GP::IStorage* storage,
                                                            bool storageSeekable, bool ownsStorage)
{
    const AudioStreamEntry* entry = type ? findEncoder(type, false) : nullptr;
    if (!entry)
        return nullptr;
    return createOnStorage<AudioEncoderStream>(type, entry->createEncoderFn, storage, storageSeekable, ownsStorage);
}

} // namespace QZ::MEDIA
