/*
 * Loads the lists a form needs, creates the form, sizes the target to it and has the form draw
 * itself there, with the resource manager living only for that one call.
 */
#include "skin/compiler/SkinFormRender_SKIN.h"

#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

namespace korvane_skin {

namespace {
constexpr uint32_t kAboutSkinFirstID = 10000;
} // namespace

uint32_t skinListFor(uint32_t formID) { return formID >= kAboutSkinFirstID ? kAboutSkinFirstID : 1; }

bool renderSkinForm(uint32_t formID, QZ::UIA::Picture& target)
{
    QZ::XGL::ResourceManager resources;
    if (!resources.init(skinListFor(formID), skinListFor(formID)))
        return false;
    bool drawn = false;
    {
        // The inner scope destroys the form before deInit, because the form holds a pointer to the
        // resources.
        QZ::XGL::Form form;
        form.setResourceManager(&resources);
        if (form.create(formID)) {
            // Asking for the background picture once records it as missing
            // when the skin lacks it, whoever draws the background.
            const uint32_t background = form.getBackgroundPictureID();
            if (background != 0) {
                resources.getPictureManager()->allocResource(background, true);
                resources.getPictureManager()->releaseResource(background);
            }
            const QZ::GP::Point size = form.getVisibleSize();
            // setSize runs only for a size above zero in both directions; if it fails, nothing is
            // drawn and the result stays false.
            drawn = size.x > 0 && size.y > 0 && target.setSize(size.x, size.y, true);
            if (drawn) {
                // Parts the form leaves unpainted come out opaque black.
                target.clear(0xFF000000);
                form.onDraw(target, QZ::GP::Region(QZ::GP::Rect(0, 0, size.x, size.y)));
            }
        }
    }
    resources.deInit();
    return drawn;
}

} // namespace korvane_skin
