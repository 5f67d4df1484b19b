/*
 * Ties the editor window to its form manager, which also supplies the size once the first size
 * request has built the forms.
 */
#include "rtas/Editor_RTAS.h"

#include "xgl/src/Forms/FormManager_XGL.h"

namespace QZ::RTAS {

Editor::Editor(XGL::ResourceManager* resources, XGL::FormManager* forms)
    : XGL::Window<UIA::RTASWindow>(nullptr, forms, true)
{
    forms->setManagerContainer(this);
    setResourceManager(resources);
}

Editor::~Editor()
{
    if (!isNull())
        destroy();
}

GP::Point Editor::getWindowSize()
{
    // The flag keeps later size requests from adding the forms a second time; they only read the
    // size.
    if (!m_bFormsCreated) {
        createAndAddForms();
        m_bFormsCreated = true;
    }
    return getFormManager()->getSize();
}

bool Editor::onEvent(uint32_t event, UIA::EventData* data) { return XGL::Window<UIA::RTASWindow>::onEvent(event, data); }

void Editor::close()
{
    if (getFormManager()->getKeyFocusControl() != nullptr)
        getFormManager()->resetKeyFocusControl();
}

} // namespace QZ::RTAS
