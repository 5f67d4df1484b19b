/*
 * Keeps the registry of file types and groups and answers lookups by extension or four-character
 * code. The descriptors are owned here through two arrays; handles are bare pointers to them, so a
 * handle dies with its registration. Types and groups are added between beginRegister and
 * endRegister, and each registration takes the tail of both arrays from the positions in its
 * handle, which is why unregister works only on the latest one still present. init registers the
 * standard set, deInit frees everything. Lookups go through the types in registration order.
 */
#include "gp/src/Files/FileTypeManager_GP.h"

#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Files/FileName_GP.h"

#include <algorithm>

namespace QZ::GP {

namespace {

// Registry state. The registry has no lock: registrations happen on the main
// thread during start-up and shut-down, later it is only read.
std::vector<FileTypeDescr*> s_collTypes;
std::vector<FileTypeGroupDescr*> s_collGroups;
// Counts the registrations not yet taken back and so is also the number of the next one.
int m_nRegistrationCount = 0;
// Start positions of the registration now open, or -1 when none is; 0 is a valid position.
int m_nCurrentRegistrationPosType = -1;
int m_nCurrentRegistrationPosGroup = -1;
FileTypeManager::RegistrationHandle s_hStdRegistration;
FileTypeHandle s_hStdTypes[FileTypeManager::eNumStdFileTypes];
FileTypeGroupHandle s_hStdGroups[FileTypeManager::eNumStdGroupTypes];
bool s_bInit = false;

// Answers for a null handle before init has run (or after deInit): an empty
// Unknown-like descriptor, so that callers never dereference null.
const FileTypeDescr& emptyTypeDescr()
{
    static const FileTypeDescr s_empty;
    return s_empty;
}

const FileTypeGroupDescr& emptyGroupDescr()
{
    static const FileTypeGroupDescr s_empty;
    return s_empty;
}

struct tStdType {
    const char* description;
    const char* plural;
    const char* extension;
    FileTypeMacMagic code;
};

// init stores row i in s_hStdTypes[i], so the rows must keep the order of eStdFileType.
const tStdType kStdTypes[FileTypeManager::eNumStdFileTypes] = {
    {"Unknown", "All Files", "*", makeMacMagic("????")},
    {"Directory", "Directories", "*", makeMacMagic("????")},
    {"Volume", "Volumes", "*", makeMacMagic("????")},
    {"WAV File", "WAV Files", "wav", makeMacMagic("WAVE")},
    {"AIFF File", "AIFF Files", "aif", makeMacMagic("AIFF")},
    {"SD2 File", "SD2 Files", "sd2", makeMacMagic("Sd2f")},
    {"MIDI File", "MIDI Files", "mid", makeMacMagic("Midi")},
    {"Executable File", "Executable Files", "app", makeMacMagic("APPL")},
    {"Dynamic Link Library", "Dynamic Link Libraries", "bundle", makeMacMagic("BNDL")},
    {"GIF File", "GIF Files", "gif", makeMacMagic("GIF ")},
    {"Bitmap File", "Bitmap Files", "bmp", makeMacMagic("BMPf")},
    {"Picture File", "Picture Files", "pic", makeMacMagic("PICT")},
};

bool sameExtension(const std::string& a, const std::string& b)
{
    return FileName::compFileStr(a, b) == 0;
}

} // namespace

// The creator code that FileStorage puts on files it opens with eWrite.
FileTypeMacMagic FileTypeManager::m_sApplicationSignature = makeMacMagic("????");

FileTypeGroupHandle::FileTypeGroupHandle(const FileTypeHandle& type)
    : m_pDescr(nullptr)
{
    QZ_GP_ASSERT(!type.isNull(), "FileTypeGroupHandle of a null type");
    m_pDescr = type.get()->getOwnGroup().get();
}

// Lists the extensions type by type, in the order the types joined, without removing duplicates.
// The standard Audio File group alone gives wav, aif, aiff, sd2.
void FileTypeGroupDescr::getAllExtensions(std::vector<std::string>& out) const
{
    out.clear();
    for (FileTypeHandle type : m_collTypes)
        for (const std::string& ext : FileTypeManager::getTypeDescrFor(type).getExtensions())
            out.push_back(ext);
}

void FileTypeGroupDescr::getAllMacMagics(std::vector<FileTypeMacMagic>& out) const
{
    out.clear();
    for (FileTypeHandle type : m_collTypes)
        for (FileTypeMacMagic code : FileTypeManager::getTypeDescrFor(type).getMacMagics())
            out.push_back(code);
}

bool FileTypeManager::init()
{
    if (s_bInit)
        return true;
    // Set before the work, because registerType and registerGroup refuse while it is false.
    s_bInit = true;

    // Opened like beginRegister, but when another registration is open the
    // standard types join it and the standard handle stays all -1.
    s_hStdRegistration = beginRegister();

    for (int i = 0; i < eNumStdFileTypes; ++i) {
        const tStdType& t = kStdTypes[i];
        s_hStdTypes[i] = registerType(t.description, t.plural, t.extension, t.code);
        // Extra codes and extensions go behind the first, so WAVE and aif remain the defaults.
        if (i == eWAV) {
            registerMacMagicForType(makeMacMagic("WAV "), s_hStdTypes[i]);
            registerMacMagicForType(makeMacMagic(".WAV"), s_hStdTypes[i]);
        } else if (i == eAIFF) {
            registerExtensionForType("aiff", s_hStdTypes[i]);
        }
    }

    // Unknown's own group serves here, made along with the type.
    s_hStdGroups[eGroupUnknown] = FileTypeGroupHandle(s_hStdTypes[eUnknown]);
    s_hStdGroups[eGroupAudioFile] = registerGroup("Audio File", "Audio Files");
    registerTypeInGroup(s_hStdTypes[eWAV], s_hStdGroups[eGroupAudioFile]);
    registerTypeInGroup(s_hStdTypes[eAIFF], s_hStdGroups[eGroupAudioFile]);
    registerTypeInGroup(s_hStdTypes[eSD2], s_hStdGroups[eGroupAudioFile]);
    s_hStdGroups[eGroupSampleFile] = registerGroup("Sample File", "Sample Files");
    s_hStdGroups[eGroupBitmapFile] = registerGroup("Bitmap File", "Bitmap Files");
    s_hStdGroups[eGroupMidiSequence] = registerGroup("Midi Sequence", "Midi Sequences");
    registerTypeInGroup(s_hStdTypes[eMIDI], s_hStdGroups[eGroupMidiSequence]);

    // With the all -1 handle this does nothing, and the outer registration stays open for its
    // owner to end.
    endRegister(s_hStdRegistration);
    return true;
}

void FileTypeManager::deInit()
{
    if (!s_bInit)
        return;
    // Takes effect only if the standard registration is the last one left; freeFrom below covers
    // the other cases.
    unregister(s_hStdRegistration);
    s_hStdRegistration = RegistrationHandle();
    // Whatever is still registered goes too: after deInit no handle is valid.
    freeFrom(0, 0);
    std::vector<FileTypeDescr*>().swap(s_collTypes);
    std::vector<FileTypeGroupDescr*>().swap(s_collGroups);
    m_nRegistrationCount = 0;
    m_nCurrentRegistrationPosType = -1;
    m_nCurrentRegistrationPosGroup = -1;
    for (FileTypeHandle& h : s_hStdTypes)
        h = FileTypeHandle();
    for (FileTypeGroupHandle& h : s_hStdGroups)
        h = FileTypeGroupHandle();
    s_bInit = false;
}

FileTypeManager::RegistrationHandle FileTypeManager::beginRegister()
{
    // Registrations do not nest: an inner call gets a null handle, with which endRegister and
    // unregister do nothing.
    if (isRegistration())
        return RegistrationHandle();
    RegistrationHandle h;
    // After init in its own registration, with twelve types, their twelve own groups and four
    // further groups, the next handle holds number 1, type position 12 and group position 16.
    h.m_nNumber = m_nRegistrationCount;
    h.m_nTypePos = int32_t(s_collTypes.size());
    h.m_nGroupPos = int32_t(s_collGroups.size());
    m_nCurrentRegistrationPosType = h.m_nTypePos;
    m_nCurrentRegistrationPosGroup = h.m_nGroupPos;
    ++m_nRegistrationCount;
    return h;
}

void FileTypeManager::endRegister(RegistrationHandle h)
{
    if (h.m_nNumber < 0 || h.m_nTypePos != m_nCurrentRegistrationPosType ||
        h.m_nGroupPos != m_nCurrentRegistrationPosGroup || h.m_nNumber != m_nRegistrationCount - 1)
        return;
    m_nCurrentRegistrationPosType = -1;
    m_nCurrentRegistrationPosGroup = -1;
}

bool FileTypeManager::isRegistration()
{
    return m_nCurrentRegistrationPosType >= 0;
}

// Cuts both arrays back to the given lengths and deletes what lay behind. Own groups go together
// with their types, since registerType adds both in one registration.
void FileTypeManager::freeFrom(int typePos, int groupPos)
{
    for (size_t i = size_t(groupPos); i < s_collGroups.size(); ++i)
        delete s_collGroups[i];
    s_collGroups.resize(size_t(groupPos), nullptr);

    // A removed type may have joined an older group (an application type in
    // the standard "Audio File" group): that group must not keep its handle.
    if (size_t(typePos) < s_collTypes.size()) {
        const auto first = s_collTypes.begin() + typePos;
        // A handle is removed when its pointer is found in the tail about to go, so this must run
        // while the tail is still in the array.
        const auto removed = [first](FileTypeHandle t) {
            return std::find(first, s_collTypes.end(), t.get()) != s_collTypes.end();
        };
        for (FileTypeGroupDescr* g : s_collGroups)
            if (g != nullptr)
                std::erase_if(g->m_collTypes, removed);
    }
    for (size_t i = size_t(typePos); i < s_collTypes.size(); ++i)
        delete s_collTypes[i];
    s_collTypes.resize(size_t(typePos), nullptr);
}

void FileTypeManager::unregister(RegistrationHandle h)
{
    // Registrations come off in reverse order. With three present, the count is 3 and only number
    // 2 passes; after that number 1 does. A refused call leaves the entries in place until deInit.
    if (h.m_nNumber < 0 || isRegistration() || m_nRegistrationCount <= 0 ||
        m_nRegistrationCount != h.m_nNumber + 1 || h.m_nTypePos < 0 || h.m_nGroupPos < 0)
        return;
    freeFrom(h.m_nTypePos, h.m_nGroupPos);
    --m_nRegistrationCount;
}

FileTypeHandle FileTypeManager::registerType(const char* description, const char* pluralDescription,
                                             const char* extension, const FileTypeMacMagic& code)
{
    // Outside a registration no entry could be tied to a handle, so nothing is added and the
    // result is null.
    if (!s_bInit || !isRegistration())
        return FileTypeHandle();
    // Every type gets a group of its own with the same texts, holding just itself at first, so
    // that a single type can be used where a group is wanted.
    FileTypeGroupHandle own = registerGroup(description, pluralDescription);
    auto* descr = new FileTypeDescr;
    descr->m_strDescription = description ? description : "";
    descr->m_strPluralDescription = pluralDescription ? pluralDescription : "";
    descr->m_hOwnGroup = own;
    s_collTypes.push_back(descr);
    FileTypeHandle type(descr);
    // The first entry of each list is the default that getDefaultExtension and getDefaultMacMagic
    // return.
    descr->m_collExtensions.emplace_back(extension ? extension : "");
    descr->m_collMacMagics.push_back(code);
    own.get()->m_collTypes.push_back(type);
    return type;
}

FileTypeHandle FileTypeManager::registerType(const char* description, const char* pluralDescription,
                                             const char* extension, const FileTypeMacMagic& code,
                                             FileTypeGroupHandle group)
{
    FileTypeHandle type = registerType(description, pluralDescription, extension, code);
    if (!type.isNull())
        registerTypeInGroup(type, group);
    return type;
}

FileTypeGroupHandle FileTypeManager::registerGroup(const char* description, const char* pluralDescription)
{
    if (!s_bInit || !isRegistration())
        return FileTypeGroupHandle();
    auto* descr = new FileTypeGroupDescr;
    descr->m_strDescription = description ? description : "";
    descr->m_strPluralDescription = pluralDescription ? pluralDescription : "";
    s_collGroups.push_back(descr);
    return FileTypeGroupHandle(descr);
}

void FileTypeManager::registerTypeInGroup(FileTypeHandle type, FileTypeGroupHandle group)
{
    QZ_GP_ASSERT(!group.isNull(), "registerTypeInGroup: null group");
    group.get()->m_collTypes.push_back(type);
}

void FileTypeManager::registerExtensionForType(const char* extension, FileTypeHandle type)
{
    QZ_GP_ASSERT(extension != nullptr && !type.isNull(), "registerExtensionForType: null argument");
    // This works without an open registration too; the extension goes with its type when that is
    // freed.
    type.get()->m_collExtensions.emplace_back(extension);
}

void FileTypeManager::registerMacMagicForType(const FileTypeMacMagic& code, FileTypeHandle type)
{
    QZ_GP_ASSERT(!type.isNull(), "registerMacMagicForType: null type");
    type.get()->m_collMacMagics.push_back(code);
}

const FileTypeDescr& FileTypeManager::getTypeDescrFor(FileTypeHandle type)
{
    // Null falls back to Unknown, and to the empty descriptor while Unknown is not registered, so
    // there is a descriptor to return in either case.
    if (!type.isNull())
        return *type.get();
    FileTypeHandle unknown = s_hStdTypes[eUnknown];
    return unknown.isNull() ? emptyTypeDescr() : *unknown.get();
}

const FileTypeGroupDescr& FileTypeManager::getGroupDescrFor(FileTypeGroupHandle group)
{
    if (!group.isNull())
        return *group.get();
    FileTypeGroupHandle unknown = s_hStdGroups[eGroupUnknown];
    return unknown.isNull() ? emptyGroupDescr() : *unknown.get();
}

bool FileTypeManager::isUsefulType(FileTypeHandle type)
{
    return !type.isNull() && type != getStdType(eUnknown);
}

FileTypeHandle FileTypeManager::getStdType(eStdFileType index)
{
    QZ_GP_ASSERT(index >= 0 && index < eNumStdFileTypes, "getStdType: no such standard type");
    return s_hStdTypes[index];
}

FileTypeGroupHandle FileTypeManager::getStdGroup(eStdGroupType index)
{
    QZ_GP_ASSERT(index >= 0 && index < eNumStdGroupTypes, "getStdGroup: no such standard group");
    return s_hStdGroups[index];
}

const char* FileTypeManager::getDefaultExtension(FileTypeHandle type)
{
    const FileTypeDescr& d = getTypeDescrFor(type);
    // The pointer reaches into the descriptor: it ends with the type, and adding an extension may
    // move the string.
    return d.m_collExtensions.empty() ? "*" : d.m_collExtensions.front().c_str();
}

FileTypeMacMagic FileTypeManager::getDefaultMacMagic(FileTypeHandle type)
{
    const FileTypeDescr& d = getTypeDescrFor(type);
    return d.m_collMacMagics.empty() ? makeMacMagic("????") : d.m_collMacMagics.front();
}

bool FileTypeManager::isTypeInGroup(FileTypeHandle type, FileTypeGroupHandle group)
{
    QZ_GP_ASSERT(!group.isNull(), "isTypeInGroup: null group");
    for (FileTypeHandle t : group.get()->m_collTypes)
        if (t == type)
            return true;
    return false;
}

// Compares text without regard to case and expands no wildcard: "*" is an ordinary entry here. WAV
// finds the standard wav type even if a later type claims it too; no match gives Unknown.
FileTypeHandle FileTypeManager::getAnyTypeForExtension(const std::string& extension)
{
    for (FileTypeDescr* d : s_collTypes) {
        if (d == nullptr)
            continue;
        for (const std::string& e : d->m_collExtensions)
            if (sameExtension(e, extension))
                return FileTypeHandle(d);
    }
    return s_hStdTypes[eUnknown];
}

// Three answers: the type when exactly one entry matches, Unknown when none does, null when there
// are several. For "*", which Unknown, Directory and Volume all list, the result is null.
FileTypeHandle FileTypeManager::getUniqueTypeForExtension(const std::string& extension)
{
    FileTypeHandle found;
    for (FileTypeDescr* d : s_collTypes) {
        if (d == nullptr)
            continue;
        for (const std::string& e : d->m_collExtensions) {
            if (!sameExtension(e, extension))
                continue;
            // Entries are counted, not types, so one type listing the extension twice also gives
            // null.
            if (!found.isNull())
                return FileTypeHandle();
            found = FileTypeHandle(d);
        }
    }
    return found.isNull() ? s_hStdTypes[eUnknown] : found;
}

// Appends one handle per matching entry, in registration order; no match leaves out empty instead
// of giving Unknown.
void FileTypeManager::getTypesForExtension(const std::string& extension, std::vector<FileTypeHandle>& out)
{
    out.clear();
    for (FileTypeDescr* d : s_collTypes) {
        if (d == nullptr)
            continue;
        for (const std::string& e : d->m_collExtensions)
            if (sameExtension(e, extension))
                out.push_back(FileTypeHandle(d));
    }
}

// Codes compare exactly, so "WAV " and "WAVE" are distinct entries, both leading to the standard
// WAV type.
FileTypeHandle FileTypeManager::getAnyTypeForMacMagic(const FileTypeMacMagic& code)
{
    for (FileTypeDescr* d : s_collTypes) {
        if (d == nullptr)
            continue;
        for (FileTypeMacMagic c : d->m_collMacMagics)
            if (c == code)
                return FileTypeHandle(d);
    }
    return s_hStdTypes[eUnknown];
}

FileTypeHandle FileTypeManager::getUniqueTypeForMacMagic(const FileTypeMacMagic& code)
{
    if (!s_bInit)
        return FileTypeHandle();
    if (code == getDefaultMacMagic(s_hStdTypes[eUnknown]))
        return s_hStdTypes[eUnknown];
    FileTypeHandle found;
    for (FileTypeDescr* d : s_collTypes) {
        if (d == nullptr)
            continue;
        for (FileTypeMacMagic c : d->m_collMacMagics) {
            if (c != code)
                continue;
            if (!found.isNull())
                return FileTypeHandle();
            found = FileTypeHandle(d);
        }
    }
    return found.isNull() ? s_hStdTypes[eUnknown] : found;
}

void FileTypeManager::getTypesForMacMagic(const FileTypeMacMagic& code, std::vector<FileTypeHandle>& out)
{
    out.clear();
    for (FileTypeDescr* d : s_collTypes) {
        if (d == nullptr)
            continue;
        for (FileTypeMacMagic c : d->m_collMacMagics)
            if (c == code)
                out.push_back(FileTypeHandle(d));
    }
}

int FileTypeManager::getNumTypes()
{
    return int(s_collTypes.size());
}

// Includes the own group of each type, so the standard set alone counts sixteen.
int FileTypeManager::getNumGroups()
{
    return int(s_collGroups.size());
}

} // namespace QZ::GP
