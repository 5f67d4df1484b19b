/*
 * Helpers that fill a dialog's labels, fetch the module's version text and switch off character
 * translation in fonts. Each passes quietly over a missing label, module or font manager, so a
 * dialog can call them without checking first.
 */
#include "xgl/src/Windows/DialogControls_XGL.h"

#include "uia/src/Services/AppModule_UIA.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

namespace QZ::XGL::DETAIL {

void setDialogLabelText(const Form& form, uint32_t labelID, const std::string& text)
{
    if (LabelControl* label = findControlOfClass<LabelControl>(form, labelID))
        label->setText(text);
}

std::string getModuleVersionText()
{
    std::string text;
    if (const UIA::AppModule* module = UIA::AppModule::getCurrentModule())
        module->getVersionInfo(text);
    return text;
}

void setFontsUntranslated(const ResourceManager& resources)
{
    const FontManager* fonts = resources.getFontManager();
    // There is no font manager before a successful init or after deInit.
    if (!fonts)
        return;
    fonts->forEachResource([](Font& font) {
        font.setDontTranslateStandardFont();
        font.setDontTranslateSelectionFont();
    });
}

} // namespace QZ::XGL::DETAIL
