// The process-wide registry of file types: descriptions, extensions and
// four-character type codes, gathered into groups. Types and groups are added
// in registrations (transactions) and removed a whole registration at a time,
// newest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::GP {

class FileName;
class FileTypeDescr;
class FileTypeGroupDescr;

// A four-character platform type code, first character in the top byte
// ('WAVE' is 0x57415645).
using FileTypeMacMagic = uint32_t;

// The code of a four-character literal: makeMacMagic("WAVE") == 0x57415645.
constexpr FileTypeMacMagic makeMacMagic(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Handle of a registered type; null means no type. Compared by identity and
// valid until its registration is removed.
class FileTypeHandle {
public:
    constexpr FileTypeHandle() = default;
    constexpr explicit FileTypeHandle(FileTypeDescr* descr) : m_pDescr(descr) {}

    bool isNull() const { return m_pDescr == nullptr; }
    explicit operator bool() const { return m_pDescr != nullptr; }
    FileTypeDescr* get() const { return m_pDescr; }

    friend bool operator==(FileTypeHandle a, FileTypeHandle b) { return a.m_pDescr == b.m_pDescr; }
    friend bool operator!=(FileTypeHandle a, FileTypeHandle b) { return a.m_pDescr != b.m_pDescr; }

private:
    FileTypeDescr* m_pDescr = nullptr;
};

// Handle of a registered group; null is allowed where an operation says so.
class FileTypeGroupHandle {
public:
    constexpr FileTypeGroupHandle() = default;
    constexpr explicit FileTypeGroupHandle(FileTypeGroupDescr* descr) : m_pDescr(descr) {}
    // The type's own one-type group; the type must not be null.
    FileTypeGroupHandle(const FileTypeHandle& type);

    bool isNull() const { return m_pDescr == nullptr; }
    explicit operator bool() const { return m_pDescr != nullptr; }
    FileTypeGroupDescr* get() const { return m_pDescr; }

    friend bool operator==(FileTypeGroupHandle a, FileTypeGroupHandle b) { return a.m_pDescr == b.m_pDescr; }
    friend bool operator!=(FileTypeGroupHandle a, FileTypeGroupHandle b) { return a.m_pDescr != b.m_pDescr; }

private:
    FileTypeGroupDescr* m_pDescr = nullptr;
};

// One registered type. The first extension and the first code are the defaults.
class FileTypeDescr {
public:
    const std::string& getDescription() const { return m_strDescription; }
    const std::string& getPluralDescription() const { return m_strPluralDescription; }
    // Extensions without their '.'.
    const std::vector<std::string>& getExtensions() const { return m_collExtensions; }
    const std::vector<FileTypeMacMagic>& getMacMagics() const { return m_collMacMagics; }
    FileTypeGroupHandle getOwnGroup() const { return m_hOwnGroup; }

private:
    friend class FileTypeManager;
    std::string m_strDescription;
    std::string m_strPluralDescription;
    std::vector<std::string> m_collExtensions;
    std::vector<FileTypeMacMagic> m_collMacMagics;
    FileTypeGroupHandle m_hOwnGroup;
};

// One registered group of types.
class FileTypeGroupDescr {
public:
    const std::string& getDescription() const { return m_strDescription; }
    const std::string& getPluralDescription() const { return m_strPluralDescription; }
    const std::vector<FileTypeHandle>& getTypes() const { return m_collTypes; }

    // The views a file dialog walks: every extension, or every code, of
    // every type of the group in order (a null type stands for Unknown).
    void getAllExtensions(std::vector<std::string>& out) const;
    void getAllMacMagics(std::vector<FileTypeMacMagic>& out) const;

private:
    friend class FileTypeManager;
    std::string m_strDescription;
    std::string m_strPluralDescription;
    std::vector<FileTypeHandle> m_collTypes;
};

class FileTypeManager {
public:
    // Registration number, then the type and group counts when it began;
    // all -1 means no registration.
    struct RegistrationHandle {
        int32_t m_nNumber = -1;
        int32_t m_nTypePos = -1;
        int32_t m_nGroupPos = -1;
        bool isValid() const { return m_nNumber >= 0; }
    };

    enum eStdFileType {
        eUnknown = 0,
        eDirectory = 1,
        eVolume = 2,
        eWAV = 3,
        eAIFF = 4,
        eSD2 = 5,
        eMIDI = 6,
        eExecutable = 7,
        eDynamicLibrary = 8,
        eGIF = 9,
        eBitmap = 10,
        ePicture = 11,
        eNumStdFileTypes = 12
    };

    enum eStdGroupType {
        eGroupUnknown = 0,
        eGroupAudioFile = 1,
        eGroupSampleFile = 2,
        eGroupBitmapFile = 3,
        eGroupMidiSequence = 4,
        eNumStdGroupTypes = 5
    };

    static bool init();
    static void deInit();

    static RegistrationHandle beginRegister();
    static void endRegister(RegistrationHandle handle);
    static bool isRegistration();
    static void unregister(RegistrationHandle handle);

    static FileTypeHandle registerType(const char* description, const char* pluralDescription,
                                       const char* extension, const FileTypeMacMagic& code);
    static FileTypeHandle registerType(const char* description, const char* pluralDescription,
                                       const char* extension, const FileTypeMacMagic& code,
                                       FileTypeGroupHandle group);
    static FileTypeGroupHandle registerGroup(const char* description, const char* pluralDescription);
    static void registerTypeInGroup(FileTypeHandle type, FileTypeGroupHandle group);
    static void registerExtensionForType(const char* extension, FileTypeHandle type);
    static void registerMacMagicForType(const FileTypeMacMagic& code, FileTypeHandle type);

    static const FileTypeDescr& getTypeDescrFor(FileTypeHandle type);
    static const FileTypeGroupDescr& getGroupDescrFor(FileTypeGroupHandle group);
    static FileTypeHandle getStdType(eStdFileType index);
    // A type that says something about a file: neither null nor "unknown".
    static bool isUsefulType(FileTypeHandle type);
    static FileTypeGroupHandle getStdGroup(eStdGroupType index);
    static const char* getDefaultExtension(FileTypeHandle type);
    static FileTypeMacMagic getDefaultMacMagic(FileTypeHandle type);
    static bool isTypeInGroup(FileTypeHandle type, FileTypeGroupHandle group);

    static FileTypeHandle getAnyTypeForExtension(const std::string& extension);
    static FileTypeHandle getUniqueTypeForExtension(const std::string& extension);
    static void getTypesForExtension(const std::string& extension, std::vector<FileTypeHandle>& out);
    static FileTypeHandle getAnyTypeForMacMagic(const FileTypeMacMagic& code);
    static FileTypeHandle getUniqueTypeForMacMagic(const FileTypeMacMagic& code);
    static void getTypesForMacMagic(const FileTypeMacMagic& code, std::vector<FileTypeHandle>& out);

    // Gives an existing file name the type its extension or its type code
    // identifies; true only when the name's type changed (or a package got
    // the Directory type).
    static bool determineType(FileName& name);

    // Counts, for callers that check what a removal left.
    static int getNumTypes();
    static int getNumGroups();

    // The application's creator code; '????' until the application sets it.
    static FileTypeMacMagic m_sApplicationSignature;

private:
    static void freeFrom(int typePos, int groupPos);
};

} // namespace QZ::GP
