/*
 * Shows a question as a modal dialog over the browser window and passes the chosen button to a
 * callback. showWithoutRun builds the dialog, showDialog fills its form, centres it and opens it,
 * and the call returns while the question is still up. The end arrives later as a button or close
 * event, and the dialog's answer method reports it once. The awaiting flag and two dialog pointers
 * allow one open question at a time while keeping the last one alive during its answer.
 */
#include "src/pm/GUI/InfoDialogWindow_PM.h"

#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"

namespace QZ::PM::GUI {

namespace {

// Layout, listening and lookup all loop over this table, so a new button needs an entry here and a
// case in controlOf.
constexpr uint32_t kButtonBits[] = {InfoDialog::kAcknowledge, InfoDialog::kCancel, InfoDialog::kYes, InfoDialog::kNo};

// The dialog of one question: form 416 and the button that ended it.
class QuestionDialog : public QZ::XGL::Dialog, public QZ::XGL::ControlListener {
public:
    QuestionDialog() : Dialog(nullptr, nullptr, false) {}
    ~QuestionDialog() override
    {
        // The member form is destroyed before the Dialog base, so the manager has to let go of it
        // first.
        if (QZ::XGL::FormManager* manager = getFormManager())
            manager->removeForm(&m_form);
    }
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*) override
    {
        const uint32_t button = InfoDialogWindow::buttonOf(controlID);
        if (event != QZ::XGL::eCtlValueChanged || button == 0)
            return false;
        // Read while the form is still up, before the dialog ends.
        const bool ticked = isTicked();
        // The dialog ends before the answer is given, because the callback may ask the next
        // question.
        endDialog();
        answer(button, ticked);
        return true;
    }
    // The close box or Escape: the question counts as cancelled.
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override
    {
        // The base class goes first, since its verdict in allowed decides whether the question
        // really ends.
        const bool handled = Dialog::onEvent(event, data);
        if ((event == QZ::UIA::eEvtCloseQuery || event == QZ::UIA::eEvtDialogCloseQuery) && data != nullptr &&
            static_cast<QZ::UIA::BoolQueryEventData*>(data)->allowed)
            answer(0, false);
        return handled;
    }
    // Hands the end to whoever asked, once.
    void answer(uint32_t button, bool ticked)
    {
        // The callback is moved out and the member cleared before the call, so a close event that
        // follows a button press finds nothing left to report.
        const InfoDialog::Presenter::tAnswered answered = std::move(m_answered);
        m_answered = nullptr;
        if (answered)
            answered(button, ticked);
    }
    bool isTicked()
    {
        auto* box = dynamic_cast<QZ::XGL::SwitchControl*>(m_form.getControl(InfoDialogWindow::kCheckBoxID));
        return box != nullptr && box->getValue() != 0;
    }
    QZ::XGL::Form m_form;
    InfoDialog::Presenter::tAnswered m_answered; // hears the end
};

} // namespace

uint32_t InfoDialogWindow::controlOf(uint32_t button)
{
    switch (button) {
    case InfoDialog::kAcknowledge: return 7;
    case InfoDialog::kCancel: return 4;
    case InfoDialog::kYes: return 6;
    case InfoDialog::kNo: return 5;
    default: return 0;
    }
}

// Reverses controlOf by trying each button; a control that is no button gives 0, which
// onControlEvent ignores.
uint32_t InfoDialogWindow::buttonOf(uint32_t controlID)
{
    for (uint32_t bit : kButtonBits)
        if (controlOf(bit) == controlID)
            return bit;
    return 0;
}

bool InfoDialogWindow::hasContainer() const { return m_parent.hasShownWindow(); }

bool InfoDialogWindow::isDragInProgress() const { return QZ::UIA::DragDropManager::s_bInProgress; }

void InfoDialogWindow::setUpForm(QZ::XGL::Form& form, uint32_t buttons, const std::string& message)
{
    auto show = [&form](uint32_t id, bool shown) {
        form.setControlVisible(id, shown);
        form.setControlEnable(id, shown);
    };
    for (uint32_t bit : kButtonBits)
        show(controlOf(bit), (buttons & bit) != 0);
    show(kCheckBoxID, (buttons & InfoDialog::kRemember) != 0);
    show(kCheckBoxLabelID, (buttons & InfoDialog::kRemember) != 0);
    auto moveTo = [&form](uint32_t id, uint32_t placeOf) {
        QZ::XGL::Control* control = form.getControl(id);
        QZ::XGL::Control* place = form.getControl(placeOf);
        if (control != nullptr && place != nullptr)
            control->setPosition(place->getPosition());
    };
    // A button shown without its partner takes the partner's place: Acknowledge without Cancel
    // moves from control 7 to where control 4 sits, and Yes without No from 6 to 5.
    if ((buttons & InfoDialog::kAcknowledge) && !(buttons & InfoDialog::kCancel))
        moveTo(controlOf(InfoDialog::kAcknowledge), controlOf(InfoDialog::kCancel));
    if ((buttons & InfoDialog::kYes) && !(buttons & InfoDialog::kNo))
        moveTo(controlOf(InfoDialog::kYes), controlOf(InfoDialog::kNo));
    if (auto* text = dynamic_cast<QZ::XGL::TextEditControl*>(form.getControl(kMessageID))) {
        text->setMultiLine(true);
        text->setReadOnly(true);
        text->setText(message);
    }
}

InfoDialogWindow::InfoDialogWindow(PresetManagerForm& parent) : m_parent(parent) {}

InfoDialogWindow::~InfoDialogWindow()
{
    // Either dialog may still have a window, the retired one included, so both are closed before
    // their objects go.
    for (std::unique_ptr<QZ::XGL::Dialog>* dialog : {&m_pNotice, &m_pRetired})
        if (*dialog != nullptr && !(*dialog)->isNull())
            (*dialog)->destroy();
}

bool InfoDialogWindow::showDialog(QZ::XGL::Dialog& shown, uint32_t buttons, const std::string& message,
                                  const std::string& title)
{
    // The caller must pass a QuestionDialog, as the cast is not checked.
    auto& dialog = static_cast<QuestionDialog&>(shown);
    QZ::UIA::WindowBase* window = m_parent.getWindowBase();
    if (window == nullptr || m_parent.getResourceManager() == nullptr)
        return false;
    dialog.setResourceManager(m_parent.getResourceManager());
    dialog.m_form.setResourceManager(m_parent.getResourceManager());
    // The form needs its resource manager before it is created, and its controls must exist before
    // setUpForm and the listeners look them up.
    dialog.getFormManager()->createAndAddForm(&dialog.m_form, kFormID, true);
    setUpForm(dialog.m_form, buttons, message);
    for (uint32_t bit : kButtonBits)
        if (QZ::XGL::Control* button = dialog.m_form.getControl(controlOf(bit)))
            button->addEventListener(&dialog);
    QZ::UIA::WindowBase::CreateData data;
    using CreateData = QZ::UIA::WindowBase::CreateData;
    data.m_uFlags = CreateData::eDefault | CreateData::eParentGiven | CreateData::ePositionGiven;
    data.m_uStyle = 84;
    data.m_pParent = window;
    data.setTitle(title.c_str());
    const QZ::GP::Point origin = window->getPosition(true);
    const QZ::GP::Point size = window->getSize(true);
    const QZ::GP::Point formSize = dialog.m_form.getVisibleSize();
    // Centres the form over the parent: with the parent at x 100 and 800 wide, a form 300 wide
    // starts at 100 + 500 / 2 = 350.
    const QZ::GP::Point topLeft(origin.x + (size.x - formSize.x) / 2, origin.y + (size.y - formSize.y) / 2);
    data.m_rect = QZ::GP::Rect(topLeft.x, topLeft.y, topLeft.x + formSize.x, topLeft.y + formSize.y);
    // Without a run of its own the dialog returns at once, so true means that the question is
    // open, not that it was answered.
    return dialog.doDialog(data, QZ::UIA::Dialog::eModal | QZ::UIA::Dialog::eWithoutRun);
}

bool InfoDialogWindow::showWithoutRun(uint32_t buttons, const std::string& message, const std::string& title,
                                      tAnswered answered)
{
    // False means the question was not shown, and its callback will not be called. An awaiting
    // flag whose window is already gone does not block a new question.
    if (m_bAwaiting && m_pNotice != nullptr && !m_pNotice->isNull())
        return false; // one at a time
    // The one that ended last may still be answering (its answer may ask
    // the next question): it goes at the next.
    m_pRetired = std::move(m_pNotice);
    auto dialog = std::make_unique<QuestionDialog>();
    dialog->m_answered = [this, answered = std::move(answered)](uint32_t button, bool ticked) {
        // Cleared before the callback runs; otherwise a question asked from within the answer
        // could be refused.
        m_bAwaiting = false;
        answered(button, ticked);
    };
    if (!showDialog(*dialog, buttons, message, title))
        return false;
    // Kept only once shown; a dialog that failed to open is dropped with its callback.
    m_pNotice = std::move(dialog);
    m_bAwaiting = true;
    return true;
}

} // namespace QZ::PM::GUI
