// The shared cache of skin pictures by resource ID. The "PM  " list gives
// each picture its properties; the pixels come from "XTGA" resources, or
// from an external skin file when one is open and the caller does not insist
// on the container.
#pragma once

#include "xgl/src/Resources/PictureEntry_XGL.h"

#include <string>

namespace QZ::GP {
class IStorage;
} // namespace QZ::GP

namespace QZ::XGL {

class PictureManager : public DETAIL::ResourceManagerBase<DETAIL::PictureEntry> {
public:
    ~PictureManager() override { deInit(); }

    const char* getResourceType() const override { return "PM  "; }
    DETAIL::PictureEntry* createNewResourceEntry() const override { return new DETAIL::PictureEntry; }
    // fromContainer: read from the container even when a skin file is open.
    UIA::CGPicture* createAndInitResource(DETAIL::PictureEntry& entry, uint32_t id,
                                          bool fromContainer) const override;

    // Opens the skin file at that path (the toolkit's ':'-separated form),
    // once per path; true when a skin file is open afterwards.
    static bool setSkinFile(const char* path);

private:
    static std::unique_ptr<GP::IStorage> s_pSkinStorage;
    static std::string s_skinFilename;
};

} // namespace QZ::XGL
