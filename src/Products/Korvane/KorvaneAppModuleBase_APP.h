// The bundle's application module: creating it starts every library of the
// program in a fixed order, registers what the product adds to each (message
// caption, preferences, file types, clipboard and drag formats), maps the
// bundle's resource container, starts the temporary file manager and
// attaches the application object. Destroying it undoes all of it in reverse.
#pragma once

#include "gp/src/Files/FileTypeManager_GP.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ClipBoard_UIA.h"

#include <cstdint>

namespace QZ::VANE::APP {

class KorvaneAppBase;

class KorvaneAppModuleBase : public UIA::AppModule {
public:
    // The versions and flavour each library is started with.
    static constexpr int32_t kFlavour = 69;
    static constexpr int32_t kGPVersion = 0x01050001;
    static constexpr int32_t kUIAVersion = 0x02040000;
    static constexpr int32_t kXGLVersion = 0x03040000;
    static constexpr int32_t kDSPVersion = 0x01010000;
    static constexpr int32_t kXHLVersion = 0x01030001;
    static constexpr int32_t kMEDIAVersion = 0x14010000;
    static constexpr uint32_t kSignature = UIA::fourCC("QzKv");
    static constexpr uint32_t kComponentsClipboardType = UIA::fourCC("KvRC");

    ~KorvaneAppModuleBase() override = default;
    bool init() override;
    void deInit(bool initSucceeded) override;

    // The form and control classes skin forms name: the toolkit's own,
    // then the product's.
    virtual void registerXGLControls();
    virtual KorvaneAppBase* createApplication() = 0;
    virtual bool libInit();
    virtual void libDeInit(bool initSucceeded);
    virtual bool xglInit();
    virtual void xglDeInit(bool);
    virtual bool uiaInit();
    virtual void uiaDeInit(bool);
    virtual bool gpInit();
    virtual void gpDeInit(bool);
    virtual bool dspInit();
    virtual void dspDeInit(bool);
    // The audio file streams: their library and every reader and writer
    // registered with the stream factory; the end removes them again.
    virtual bool mediaInit();
    virtual void mediaDeInit(bool);
    // The hardware controller layer; its end deletes the USB foot
    // controller's process-wide object.
    virtual bool xhlInit();
    virtual void xhlDeInit(bool);
    virtual bool pmInit() { return true; }
    virtual void pmDeInit(bool) {}
    virtual bool appInit();
    virtual void appDeInit(bool);

    // The product's file types; null handles until gpInit.
    static const GP::FileTypeHandle& getAELSchemeFileType() { return s_hTypes[0]; }
    static const GP::FileTypeHandle& getMP3FileType() { return s_hTypes[1]; }
    static const GP::FileTypeHandle& getOggFileType() { return s_hTypes[2]; }
    static const GP::FileTypeHandle& getLoopStationFileType() { return s_hTypes[3]; }
    static const GP::FileTypeHandle& getLocalPresetsFileType() { return s_hTypes[4]; }
    static const GP::FileTypeHandle& getFixComponentsFileType() { return s_hTypes[5]; }
    static const GP::FileTypeHandle& getBankFileType() { return s_hTypes[6]; }
    static const GP::FileTypeHandle& getBankOrderFileType() { return s_hTypes[7]; }
    static const GP::FileTypeHandle& getLastEditBufferFileType() { return s_hTypes[8]; }
    static const GP::FileTypeHandle& getCompInfoFileType() { return s_hTypes[9]; }
    static const GP::FileTypeHandle& getRawDataFileType() { return s_hTypes[10]; }
    static const GP::FileTypeHandle& getTmpDataFileType() { return s_hTypes[11]; }
    static const GP::FileTypeGroupHandle& getAudioFileTypeGroup() { return s_hAudioFilesGroup; }
    static const UIA::ClipBoardFormat& getRackComponentsClipboardFormat() { return s_hComponents; }
    static const GP::FileTypeManager::RegistrationHandle& getRegistrationHandle() { return s_hRegHandle; }

    static constexpr int kNumFileTypes = 12;

private:
    static GP::FileTypeManager::RegistrationHandle s_hRegHandle;
    static GP::FileTypeHandle s_hTypes[kNumFileTypes];
    static GP::FileTypeGroupHandle s_hAudioFilesGroup;
    static UIA::ClipBoardFormat s_hComponents;
};

} // namespace QZ::VANE::APP
