#include "xgl/src/Windows/SplashDialog2_XGL.h"

#include "uia/src/Services/Window_UIA.h"
#include "xgl/src/Controls/LevelMonitorControl_XGL.h"
#include "xgl/src/Windows/DialogControls_XGL.h"

#include <algorithm>

namespace QZ::XGL {

SplashDialog2::~SplashDialog2()
{
    if (m_pForm)
        hide();
}

void SplashDialog2::enableControls(Form*) {}

void SplashDialog2::show(UIA::Window* parent)
{
    // A splash shown again starts afresh: the form manager never keeps the
    // form that the new one replaces.
    if (m_pForm)
        hide();
    m_pForm = std::make_unique<Form>();
    m_resourceManager.init(getSplashPictureManagerID(), getSplashFontManagerID());
    m_window.setResourceManager(&m_resourceManager);

    m_window.create(parent, GP::Point(0, 0));
    m_window.getFormManager()->createAndAddForm(m_pForm.get(), getSplashMainFormID(), true);
    DETAIL::setFontsUntranslated(m_resourceManager);

    const GP::Point screen = UIA::Window::getMaxClientRectSize();
    const GP::Point size = m_pForm->getVisibleSize();
    m_window.setPosition(GP::Point((screen.x - size.x) / 2, (screen.y - size.y) / 2), true);
    DETAIL::setDialogLabelText(*m_pForm, getSplashVersionTextControlID(), DETAIL::getModuleVersionText());

    enableControls(m_pForm.get());
    m_window.show(true);
    m_window.forceRedraw();
}

void SplashDialog2::updateProgress(uint32_t percent, const std::string& text)
{
    if (!m_pForm)
        return;
    DETAIL::setDialogLabelText(*m_pForm, getSplashProgressTextControlID(), text);
    if (auto* bar = DETAIL::findControlOfClass<LevelMonitorControl>(*m_pForm, getSplashProgressValueControlID())) {
        // In single precision, as the bar's frames were laid out; a percent
        // above 100 stays a full bar rather than leaving the u32 range.
        const float level = float(percent) * float(bar->getRange()) * 0.01f;
        bar->setLevel(uint32_t(std::clamp(level, 0.0f, float(bar->getRange()))));
    }
    m_window.forceRedraw();
}

void SplashDialog2::hide()
{
    m_window.destroy();
    if (m_pForm) {
        m_window.getFormManager()->removeForm(m_pForm.get());
        m_pForm.reset();
    }
    if (m_resourceManager.isInitialised())
        m_resourceManager.deInit();
}

} // namespace QZ::XGL
