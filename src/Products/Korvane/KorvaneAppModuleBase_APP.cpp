/*
 * Brings the program up in layers: the libraries, then the application services, then the
 * application object, and takes them down in the opposite order. Each library has its own virtual
 * start and end step, which libInit and libDeInit call in mirrored sequence. The GP step also
 * fills the static file type handles and the UIA step the clipboard format, which the rest of the
 * program reads through the static getters. Those handles are shared by the whole process, so they
 * are valid only between the matching start and end steps.
 */
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"

#include "src/gui/Assignment/RegisterAssignmentClasses_GUI.h"
#include "src/gui/ComponentBox/RegisterComponentBoxClasses_GUI.h"
#include "src/gui/Browser/RegisterBrowserClasses_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/Rack/RegisterRackView_GUI.h"
#include "src/gui/EQ/RegisterEQControls_GUI.h"
#include "src/gui/Tools/RegisterToolControls_GUI.h"

#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/Message_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/Products/Korvane/DSPStartup_APP.h"
#include "src/Products/Korvane/KorvaneAppBase_APP.h"
#include "src/database/TempFileManager_DB.h"
#include "dsp/src/Init_DSP.h"
#include "media/src/Init_MEDIA.h"
#include "xhl/src/Init_XHL.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Init_UIA.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Init_XGL.h"

namespace QZ::VANE::APP {

GP::FileTypeManager::RegistrationHandle KorvaneAppModuleBase::s_hRegHandle;
GP::FileTypeHandle KorvaneAppModuleBase::s_hTypes[kNumFileTypes];
GP::FileTypeGroupHandle KorvaneAppModuleBase::s_hAudioFilesGroup;
UIA::ClipBoardFormat KorvaneAppModuleBase::s_hComponents;

namespace {

struct tProductFileType {
    const char* name; // also the plural
    const char* extension;
    // A reference to exactly five chars, four and the terminator, so a code of another length does
    // not compile.
    const char (&macType)[5];
};

// The row number is the handle's index, and the getters use fixed indices: row 1, "mp3", is what
// getMP3FileType returns. Reordering rows means changing the getters too.
const tProductFileType kProductFileTypes[KorvaneAppModuleBase::kNumFileTypes] = {
    {"abstract event layer scheme", "shm", "Ashm"},
    {"MP3 Audio", "mp3", "aMP3"},
    {"OGG Vorbis", "ogg", "aOGV"},
    {"Loop Machine File", "ls", "aLsF"},
    {"Local presets database", "lpd", "aLPD"},
    {"Fixed components file", "fcf", "aFcF"},
    {"Preset Bank File", "bnk", "aBnk"},
    {"Preset Banks Order File", "pm", "apmo"},
    {"Last Edit Buffer File", "tle", "aTlE"},
    {"Component Info Descriptions", "cid", "aCiD"},
    {"Raw Data", "raw", "aRaw"},
    {"Temp Data", "tmp", "aTmP"},
};

} // namespace

bool KorvaneAppModuleBase::init()
{
    // The answers of libInit and appInit are not consulted, so the application object is created
    // even after a failed step, and init answers true.
    libInit();
    appInit();
    if (KorvaneAppBase* app = createApplication())
        attachApplication(app->getAppPtr());
    return true;
}

void KorvaneAppModuleBase::deInit(bool initSucceeded)
{
    // The application goes first, while the services and libraries it uses are still running.
    destroyApplication();
    appDeInit(initSucceeded);
    libDeInit(initSucceeded);
}

bool KorvaneAppModuleBase::libInit()
{
    bool ok = gpInit();
    // The call stands left of && so that it runs even when ok is already false: if uiaInit fails,
    // xglInit and the rest still start, and the result stays false.
    ok = uiaInit() && ok;
    ok = xglInit() && ok;
    ok = dspInit() && ok;
    ok = mediaInit() && ok;
    ok = xhlInit() && ok;
    return ok;
}

void KorvaneAppModuleBase::libDeInit(bool initSucceeded)
{
    // The exact reverse of libInit, so a library ends before those started ahead of it.
    xhlDeInit(initSucceeded);
    mediaDeInit(initSucceeded);
    dspDeInit(initSucceeded);
    xglDeInit(initSucceeded);
    uiaDeInit(initSucceeded);
    gpDeInit(initSucceeded);
}

bool KorvaneAppModuleBase::gpInit()
{
    bool ok = GP::Lib::init(kGPVersion, kFlavour);
    ok = GP::Message::init("QZ Korvane 2") && ok;
    ok = GP::Registry::init("Korvane 2", "Korvane2") && ok;
    GP::FileTypeManager::m_sApplicationSignature = kSignature;
    // Kept in a static because gpDeInit needs the same handle to unregister.
    s_hRegHandle = GP::FileTypeManager::beginRegister();
    for (int i = 0; i < kNumFileTypes; ++i) {
        const tProductFileType& t = kProductFileTypes[i];
        // The name is passed twice, as singular and as plural.
        s_hTypes[i] = GP::FileTypeManager::registerType(t.name, t.name, t.extension, GP::makeMacMagic(t.macType));
    }
    s_hAudioFilesGroup = GP::FileTypeManager::registerGroup("Audio File", "Audio Files");
    // Must follow the loop: the getter reads s_hTypes[1], a null handle until the loop has filled
    // it.
    GP::FileTypeManager::registerTypeInGroup(getMP3FileType(), s_hAudioFilesGroup);
    GP::FileTypeManager::registerTypeInGroup(GP::FileTypeManager::getStdType(GP::FileTypeManager::eAIFF),
                                             s_hAudioFilesGroup);
    GP::FileTypeManager::registerTypeInGroup(GP::FileTypeManager::getStdType(GP::FileTypeManager::eWAV),
                                             s_hAudioFilesGroup);
    GP::FileTypeManager::endRegister(s_hRegHandle);
    return ok;
}

void KorvaneAppModuleBase::gpDeInit(bool)
{
    // Done before the GP library ends, since the file type manager belongs to it.
    GP::FileTypeManager::unregister(s_hRegHandle);
    // The handles name nothing once unregistered.
    for (GP::FileTypeHandle& type : s_hTypes)
        type = GP::FileTypeHandle();
    s_hAudioFilesGroup = GP::FileTypeGroupHandle();
    GP::Registry::deInit();
    GP::Message::deInit();
    GP::Lib::deInit();
}

bool KorvaneAppModuleBase::uiaInit()
{
    const bool ok = UIA::Lib::init(kUIAVersion, kFlavour);
    UIA::DragDropManager::registerStandardFormat(UIA::DragDropManager::eFileNames);
    // The format's handle is kept for getRackComponentsClipboardFormat; the result of this step
    // reports the library start alone.
    s_hComponents = UIA::ClipBoard::registerFormat("Korvane::Rack::Components", long(kComponentsClipboardType));
    return ok;
}

void KorvaneAppModuleBase::uiaDeInit(bool)
{
    UIA::Lib::deInit();
}

bool KorvaneAppModuleBase::xglInit()
{
    // The toolkit, then the product's form and control classes, so that
    // skin forms can place them by name.
    const bool ok = XGL::Lib::init(kXGLVersion, kFlavour);
    // A toolkit that did not start gets no classes; xglDeInit tests the same condition before
    // removing them.
    if (ok)
        registerXGLControls();
    // The product's button menus open below the button.
    XGL::ButtonMenuControl::setDefaultPopupLocation(1);
    return ok;
}

void KorvaneAppModuleBase::registerXGLControls()
{
    XGL::registerStandardControls();
    GUI::registerVaneControls();
    GUI::registerToolControls();
    GUI::registerAssignmentClasses();
    GUI::registerComponentBoxClasses();
    GUI::registerRackViewClasses();
    GUI::registerEQControls();
    GUI::registerBrowserClasses();
}

void KorvaneAppModuleBase::xglDeInit(bool)
{
    // Empties the class registries: the next start registers them again.
    if (XGL::Lib::isInitialized()) {
        // The product's controls are removed while the toolkit still runs.
        GUI::deInitVaneControls();
        XGL::Lib::deInit();
    }
}

bool KorvaneAppModuleBase::dspInit()
{
    // Unlike the other libraries, this one takes its version and flavour from DSPStartup, not from
    // this class's constants.
    return DSPStartup::init();
}

void KorvaneAppModuleBase::dspDeInit(bool)
{
    DSP::Lib::deInit();
}

bool KorvaneAppModuleBase::mediaInit()
{
    return MEDIA::Lib::init(kMEDIAVersion, kFlavour);
}

void KorvaneAppModuleBase::mediaDeInit(bool)
{
    MEDIA::Lib::deInit();
}

bool KorvaneAppModuleBase::xhlInit()
{
    return XHL::Lib::init(kXHLVersion, kFlavour);
}

void KorvaneAppModuleBase::xhlDeInit(bool)
{
    XHL::Lib::deInit();
}

bool KorvaneAppModuleBase::appInit()
{
    // An override that must do something before temporary files are available does it first and
    // then calls this one.
    DB::TempFileManager::init();
    return true;
}

void KorvaneAppModuleBase::appDeInit(bool)
{
    DB::TempFileManager::deInit();
}

} // namespace QZ::VANE::APP
