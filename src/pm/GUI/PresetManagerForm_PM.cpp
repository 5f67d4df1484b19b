/*
 * Ties the parts of the preset browser together: it shows the controls of the current view mode,
 * stacks them from top to bottom and passes bank and preset changes on to them. A bank manager is
 * set first; finishInit then connects it to this form, hands it to the views and allows layout,
 * until detachBankManager undoes that. Parts are looked up by ID on each use and may be missing.
 * The form also asks questions, opens file choosers and imports bank files, whether chosen or
 * dropped.
 */
#include "src/pm/GUI/PresetManagerForm_PM.h"

#include "gp/src/Common/Message_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/pm/GUI/BankControl_PM.h"
#include "src/pm/GUI/BankListControl_PM.h"
#include "src/pm/GUI/InfoDialogWindow_PM.h"
#include "src/pm/GUI/MenuControl_PM.h"
#include "src/pm/GUI/PresetPropertyPage_PM.h"
#include "src/pm/GUI/PresetSearchPage_PM.h"
#include "src/pm/GUI/ReiterControl_PM.h"
#include "src/pm/GUI/ResizeBar_PM.h"
#include "src/pm/GUI/SavePresetSwitch_PM.h"
#include "src/pm/GUI/SearchResultView_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/SearchQuery_PM.h"
#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include <algorithm>
#include <cctype>

namespace QZ::PM::GUI {

PresetManagerForm::PresetManagerForm() = default;

// The manager must still exist here unless onBankManagerGone was called before. Detaching comes
// first, while the controls can still be told. deInit has to be called from here, because once
// this destructor is done the base class no longer reaches this class's version.
PresetManagerForm::~PresetManagerForm()
{
    detachBankManager(true);
    if (isInitialized())
        deInit();
}

void PresetManagerForm::doRegister()
{
    QZ::XGL::Form::addFormClass(kFormClass, &create);
    QZ::XGL::Control::addControlClass(PresetPropertyPage::getClassID(), &PresetPropertyPage::createControl);
    QZ::XGL::Control::addControlClass(PresetSearchPage::getClassID(), &PresetSearchPage::createControl);
    QZ::XGL::Control::addControlClass(SavePresetSwitch::getClassID(), &SavePresetSwitch::createControl);
    BankControl::doRegister();
    BankListControl::doRegister();
    SearchResultView::doRegister();
    QZ::XGL::Control::addControlClass(ReiterControl::getClassID(), &ReiterControl::createControl);
    QZ::XGL::Control::addControlClass(MenuControl::getClassID(), &MenuControl::createControl);
    QZ::XGL::Control::addControlClass(ResizeBar::getClassID(), &ResizeBar::createControl);
}

bool PresetManagerForm::init()
{
    // Taken before the base init. After a deInit the form can be initialised again: the font is
    // then allocated anew, but the format handles are kept.
    const bool first = m_hPresetFormat == 0;
    const bool result = Form::init();
    if (m_pFont == nullptr && getFontID() != kNoControl)
        if (QZ::XGL::FontManager* fonts = getFontManager()) {
            m_pFont = fonts->allocResource(getFontID(), false);
            // Remembers the ID the font was allocated under, so that deInit releases the same one.
            m_uFontID = m_pFont != nullptr ? getFontID() : kNoControl;
        }
    if (first) {
        // Once per process: every new handle takes a new bit, so forms made
        // each time the editor opens would otherwise use the bits up.
        static const uint32_t s_hPresetFormat = QZ::UIA::DragDropManager::registerFormat(getPresetDragDropFormatName());
        // Both names are asked of the first form that gets here; a later form takes the same two
        // handles even if its own names differ.
        static const uint32_t s_hBankFormat = QZ::UIA::DragDropManager::registerFormat(getBankDragDropFormatName());
        m_hPresetFormat = s_hPresetFormat;
        m_hBankFormat = s_hBankFormat;
    }
    return result;
}

void PresetManagerForm::deInit()
{
    if (m_pFont != nullptr)
        if (QZ::XGL::FontManager* fonts = getFontManager())
            fonts->releaseResource(m_uFontID);
    // Cleared even when no font manager was found, so that a later init allocates the font again.
    m_pFont = nullptr;
    m_pSelectedControl = nullptr;
    Form::deInit();
}

bool PresetManagerForm::read(QZ::GP::Stream& stream)
{
    Form::read(stream);
    return true;
}

// ---- the bank manager

void PresetManagerForm::setBankManager(MGR::BankManager* manager)
{
    // Only stores the pointer and prepares the two pages. The views get the manager in
    // updateBankViews and the manager learns of this form in finishInit, so this has to be called
    // before finishInit.
    m_pBankManager = manager;
    if (PresetPropertyPage* page = getPresetPropertyPage())
        page->initCategoryMenus();
    if (PresetSearchPage* page = getPresetSearchPage()) {
        page->initCategoryMenus();
        page->initBankMenu();
        page->resetForm();
    }
}

// managerLives tells whether the manager may still be called; with false its pointer is only
// dropped. A second call finds no manager and does nothing, so the destructor can follow
// onBankManagerGone.
void PresetManagerForm::detachBankManager(bool managerLives)
{
    if (m_pBankManager == nullptr)
        return;
    // If another view has taken this form's place in the manager, that connection stays.
    if (managerLives && m_pBankManager->getView() == this)
        m_pBankManager->disconnectGUI();
    m_pBankManager = nullptr;
    // The cast gives both list entries the same pointer type, which the braces need.
    for (BankControl* view : {getBankEditor(), static_cast<BankControl*>(getSearchResultView())})
        if (view != nullptr)
            view->setBankManager(nullptr);
    if (BankListControl* list = getBankListView())
        list->setBankManager(nullptr);
    // Holds back layout and shortcuts until finishInit runs again.
    m_bFinished = false;
    Form::invalidate(0);
}

// The manager is on its way out, so nothing may be called on it here.
void PresetManagerForm::onBankManagerGone() { detachBankManager(false); }

void PresetManagerForm::finishInit()
{
    ReiterControl* tab = getReiterControl();
    if (tab != nullptr)
        tab->setBankView(getBankEditor());
    if (m_pBankManager != nullptr)
        m_pBankManager->setView(this);
    if (tab != nullptr)
        setSplitPosition(tab->getPosition().y1);
    // A state that was never set has mode 0 and starts with the bank list, mode 5.
    setViewMode(getViewMode() >= 1 && getViewMode() <= 5 ? getViewMode() : 5, true);
    updateBankViews();
    onBankChange();
    // Must be set before the last reArrange: the calls made through setViewMode above return
    // before the layout, as the form was not finished yet.
    m_bFinished = true;
    reArrange(-1);
}

// ---- controls

QZ::XGL::Control* PresetManagerForm::getControlByID(uint32_t id) const
{
    // kNoControl marks a part this form does not have. The typed getters below also give null when
    // the control with that ID is of another class, so each use has to test the pointer.
    return id == kNoControl ? nullptr : getControl(id);
}

BankControl* PresetManagerForm::getBankEditor() const
{
    return dynamic_cast<BankControl*>(getControlByID(getBankEditControlID()));
}
BankListControl* PresetManagerForm::getBankListView() const
{
    return dynamic_cast<BankListControl*>(getControlByID(getBankListViewID()));
}
SearchResultView* PresetManagerForm::getSearchResultView() const
{
    return dynamic_cast<SearchResultView*>(getControlByID(getSearchResultViewID()));
}
PresetPropertyPage* PresetManagerForm::getPresetPropertyPage() const
{
    return dynamic_cast<PresetPropertyPage*>(getControlByID(getPresetPropertyPageID()));
}
PresetSearchPage* PresetManagerForm::getPresetSearchPage() const
{
    return dynamic_cast<PresetSearchPage*>(getControlByID(getPresetSearchPageID()));
}
MenuControl* PresetManagerForm::getMenuControl() const
{
    return dynamic_cast<MenuControl*>(getControlByID(getMenuControlID()));
}
ReiterControl* PresetManagerForm::getReiterControl() const
{
    return dynamic_cast<ReiterControl*>(getControlByID(getReiterControlID()));
}

QZ::UIA::WindowBase* PresetManagerForm::getWindowBase() const
{
    QZ::XGL::FormContainer* container = getFormContainer();
    QZ::XGL::ManagerContainer* manager = container != nullptr ? container->getManagerContainer() : nullptr;
    return manager != nullptr ? manager->getWindowBase() : nullptr;
}

bool PresetManagerForm::hasShownWindow() const
{
    QZ::UIA::WindowBase* window = getWindowBase();
    // A window that exists but is hidden counts as none; questions and file choosers are then not
    // shown.
    return window != nullptr && window->isVisible();
}

void PresetManagerForm::showControl(uint32_t id, bool shown)
{
    QZ::XGL::Control* control = getControlByID(id);
    if (control == nullptr)
        return;
    // Hidden controls are disabled as well. Their visibility also steers the layout, as
    // positionControl and setControlBottomRight skip what is not visible.
    control->setEnable(shown);
    control->setVisible(shown);
    if (shown)
        control->invalidate(0);
}

// ---- view modes

void PresetManagerForm::setViewMode(uint32_t mode, bool rearrange)
{
    // Controls are shown or hidden before the layout, which works on visible ones only. A number
    // outside 1 to 5 leaves the controls and the stored mode alone but still refreshes the menu
    // and, if asked, the layout.
    switch (mode) {
    case 1: setViewModeOneBank(); break;
    case 2: setViewModeBankAndProperties(); break;
    case 3: setViewModeBankAndSearchFrom(); break;
    case 4: setViewModeBankAndSearchResult(); break;
    case 5: setViewModeBankAndBankList(); break;
    default: break;
    }
    if (MenuControl* menu = getMenuControl())
        menu->invalidate(0);
    if (rearrange)
        reArrange(-1);
}

namespace {
// Which controls a view mode shows: editor, properties, search page,
// search result, bank list, menu, tab, resize bar.
struct tModeShows {
    // The modes below fill these fields by position, so a changed order or a field put in between
    // changes what each of them shows.
    bool editor, properties, search, result, list, menu, tab, resize;
};
} // namespace

// The argument needs its own parentheses at each use, because the preprocessor would split the
// braces at their commas. The last step enables the new, save, save-as and lock buttons only
// together with the bank list.
#define QZ_PM_SHOW_MODE(s)                                                                                            \
    do {                                                                                                           \
        const tModeShows shows = s;                                                                                \
        showControl(getBankEditControlID(), shows.editor);                                                          \
        showControl(getPresetPropertyPageID(), shows.properties);                                                   \
        showControl(getPresetSearchPageID(), shows.search);                                                         \
        showControl(getSearchResultViewID(), shows.result);                                                         \
        showControl(getBankListViewID(), shows.list);                                                               \
        showControl(getMenuControlID(), shows.menu);                                                                \
        showControl(getReiterControlID(), shows.tab);                                                               \
        showControl(getResizeBarID(), shows.resize);                                                                \
        if (MenuControl* menu = getMenuControl())                                                                   \
            menu->switchHiddenMenuButtons(shows.list);                                                              \
    } while (false)

void PresetManagerForm::setViewModeOneBank()
{
    // The menu goes too, so no button of it can leave this mode; another caller of setViewMode has
    // to.
    QZ_PM_SHOW_MODE((tModeShows{true, false, false, false, false, false, false, false}));
    // Qualified in order to store the mode only; the form's own setViewMode is what called this.
    PresetManagerFormState::setViewMode(1);
}

void PresetManagerForm::setViewModeBankAndProperties()
{
    QZ_PM_SHOW_MODE((tModeShows{true, true, false, false, false, true, true, false}));
    PresetManagerFormState::setViewMode(2);
    updatePropertyPage();
}

void PresetManagerForm::setViewModeBankAndSearchFrom()
{
    QZ_PM_SHOW_MODE((tModeShows{true, false, true, false, false, true, true, false}));
    PresetManagerFormState::setViewMode(3);
}

void PresetManagerForm::setViewModeBankAndSearchResult()
{
    QZ_PM_SHOW_MODE((tModeShows{true, false, false, true, false, true, true, true}));
    PresetManagerFormState::setViewMode(4);
}

void PresetManagerForm::setViewModeBankAndBankList()
{
    QZ_PM_SHOW_MODE((tModeShows{true, false, false, false, true, true, true, true}));
    PresetManagerFormState::setViewMode(5);
    // Brings the list to the current bank and scrolls to it.
    onBankChange();
}

#undef QZ_PM_SHOW_MODE

// ---- layout

void PresetManagerForm::positionControl(uint32_t id, int& y)
{
    QZ::XGL::Control* control = getControlByID(id);
    if (control == nullptr || !control->isVisible())
        return;
    QZ::GP::Rect r = control->getPosition();
    if (y == -1)
        y = r.y1;
    r.moveBy(0, y - r.y1);
    const QZ::GP::Point size = getVisibleSize();
    QZ::GP::Rect cut = r.intersection(QZ::GP::Rect(0, 0, size.x, size.y));
    if (cut.isEmpty())
        cut = QZ::GP::Rect();
    control->setPosition(cut);
    // Moves on by the full height, not the cut one. With a visible height of 600, a control 100
    // high placed at 550 is set to 550..600 and y becomes 650; the next one then lies outside and
    // gets an empty rectangle.
    y = r.y2;
}

void PresetManagerForm::setControlBottomRight(uint32_t id, int bottom, int right)
{
    QZ::XGL::Control* control = getControlByID(id);
    if (control == nullptr || !control->isVisible())
        return;
    // Top and left stay, so this resizes the control; -1 leaves that edge as it is.
    QZ::GP::Rect r = control->getPosition();
    if (bottom != -1)
        r.y2 = bottom;
    if (right != -1)
        r.x2 = right;
    control->setPosition(r);
}

// position is the wanted bottom edge of the list shown; -1 leaves the lists' height alone and only
// stacks the controls again.
void PresetManagerForm::reArrange(int position)
{
    setSplitPosition(position);
    if (!isInitialized() || !m_bFinished)
        return;
    QZ::XGL::Control* menu = getControlByID(getMenuControlID());
    // The menu's right edge, taken before the menu may be cut to the form, becomes the right edge
    // of the lists and the editor.
    const int right = menu != nullptr ? menu->getPosition().x2 : -1;
    // The menu gets its own top back, so it does not move and is only cut to the visible size.
    int y = menu != nullptr ? menu->getPosition().y1 : -1;
    positionControl(getMenuControlID(), y);
    QZ::XGL::Control* result = getControlByID(getSearchResultViewID());
    // The stack starts at the top of the search result, even when that is hidden. Without such a
    // control -1 lets the first visible one keep its own top.
    y = result != nullptr ? result->getPosition().y1 : -1;
    if (position != -1) {
        const int h = getVisibleSize().y;
        auto height = [this](uint32_t id) {
            QZ::XGL::Control* c = getControlByID(id);
            return c != nullptr ? c->getPosition().getHeight() : 0;
        };
        // With a list shown, the bottom edge leaves room for the menu, tab and resize bar. Menu
        // bottom 40, tab 20 and bar 10 raise a position of 50 to 70.
        if (areListsShown())
            position = std::max(position, (menu != nullptr ? menu->getPosition().y2 : 0) +
                                              height(getReiterControlID()) + height(getResizeBarID()));
        else
            position = std::max(position, (result != nullptr ? result->getPosition().y1 : 0) + 100);
        // Leaves 100 below the list. Applied last, so in a low form it wins over the lower limit:
        // a height of 150 gives 50, not 70.
        position = std::min(position, h - 100);
        // Only the list that is visible takes the new edge.
        setControlBottomRight(getBankListViewID(), position, right);
        setControlBottomRight(getSearchResultViewID(), position, right);
    }
    stackControls(y, right);
}

bool PresetManagerForm::areListsShown() const
{
    for (uint32_t id : {getBankListViewID(), getSearchResultViewID()})
        if (QZ::XGL::Control* list = getControlByID(id); list != nullptr && list->isVisible())
            return true;
    return false;
}

// The order of the IDs is the order on the screen. Each view mode shows at most one of the first
// four, followed by the resize bar, the tab and the editor.
void PresetManagerForm::stackControls(int y, int right)
{
    for (uint32_t id : {getBankListViewID(), getSearchResultViewID(), getPresetSearchPageID(),
                        getPresetPropertyPageID(), getResizeBarID(), getReiterControlID(), getBankEditControlID()})
        positionControl(id, y);
    // The editor comes last and takes what is left down to the bottom border, so a change of the
    // form's height ends up there.
    setControlBottomRight(getBankEditControlID(), getVisibleSize().y - getBottomBorder(), right);
}

void PresetManagerForm::resize(const QZ::GP::Point& size)
{
    // The new size has to be set first, since the layout reads it through getVisibleSize.
    Form::resize(size);
    reArrange(-1);
}

void PresetManagerForm::onStateRead()
{
    // The mode decides which controls are visible, so it is applied before the layout that skips
    // hidden ones.
    setViewMode(getViewMode(), true);
    reArrange(getSplitPosition());
}

// ---- refreshes

void PresetManagerForm::invalidate(uint32_t aspects)
{
    // Invalidating the form therefore also scrolls the editor to the selected preset and refreshes
    // the property page. Callers that want the redraw alone use Form::invalidate, as updateGUI and
    // detachBankManager do.
    doPresetSelectionUpdate();
    if (MenuControl* menu = getMenuControl())
        menu->invalidate(0);
    Form::invalidate(aspects);
}

void PresetManagerForm::doPresetSelectionUpdate()
{
    if (BankControl* editor = getBankEditor()) {
        scrollToSelectedPreset();
        editor->invalidate(0);
    }
    updatePropertyPage();
}

void PresetManagerForm::updatePropertyPage()
{
    if (PresetPropertyPage* page = getPresetPropertyPage())
        page->updateControlValues();
}

// Hands the manager to the views on each call, so this is also what connects them again after a
// detach. The editor and the search result are both bank controls; the read-only flag sets them
// apart.
void PresetManagerForm::updateBankViews()
{
    if (m_pBankManager == nullptr)
        return;
    if (BankControl* editor = getBankEditor()) {
        editor->setReadOnly(false);
        editor->setBankManager(m_pBankManager);
        editor->invalidate(0);
    }
    if (SearchResultView* result = getSearchResultView()) {
        result->setReadOnly(true);
        result->setBankManager(m_pBankManager);
        result->invalidate(0);
    }
    if (BankListControl* list = getBankListView()) {
        list->setBankManager(m_pBankManager);
        list->invalidate(0);
    }
    updatePropertyPage();
}

void PresetManagerForm::updateGUI()
{
    updateBankViews();
    if (ReiterControl* tab = getReiterControl())
        tab->invalidate(0);
    if (MenuControl* menu = getMenuControl())
        menu->invalidate(0);
    Form::invalidate(0);
}

void PresetManagerForm::onBankChange()
{
    if (BankControl* editor = getBankEditor())
        editor->onBankChange();
    if (ReiterControl* tab = getReiterControl())
        tab->invalidate(0);
    if (MenuControl* menu = getMenuControl())
        menu->invalidate(0);
    if (BankListControl* list = getBankListView())
        list->onBankChange();
    // Scrolls last, once the views have been told of the new bank.
    scrollToSelectedBank();
    scrollToSelectedPreset();
}

void PresetManagerForm::scrollToSelectedBank()
{
    if (m_pBankManager != nullptr)
        if (BankListControl* list = getBankListView())
            list->scrollToCell(m_pBankManager->getSelectedBankNumber());
}

void PresetManagerForm::scrollToSelectedPreset()
{
    MGR::PresetCollection* bank = m_pBankManager != nullptr ? m_pBankManager->getSelectedBank() : nullptr;
    BankControl* editor = getBankEditor();
    if (bank != nullptr && editor != nullptr)
        editor->scrollToCell(bank->getSelectedPresetNumber());
}

void PresetManagerForm::performSearch(MGR::SearchQuery& query)
{
    if (m_pBankManager == nullptr)
        return;
    SearchResultView* view = getSearchResultView();
    // The result view, if there is one, supplies the target that is told of search updates. The
    // search is started before mode 4 is shown; without a manager the mode does not change either.
    m_pBankManager->performSearch(query, view != nullptr ? view->getSearchUpdateTarget() : nullptr);
    setViewMode(4, true);
    if (MenuControl* menu = getMenuControl())
        menu->invalidate(0);
}

void PresetManagerForm::saveValuesToPreset(MGR::Preset* preset)
{
    if (PresetPropertyPage* page = getPresetPropertyPage())
        page->saveValuesToPreset(preset);
}

// ---- questions and choosers

void PresetManagerForm::askQuestion(const std::string& key, int flags, const std::string& text,
                                    const std::string& caption, tAnswer answered)
{
    // The key arrives with the instance prefix; the dialog keeps prefix and
    // name apart to recognise the question a drag answers by itself.
    std::string prefix = m_pBankManager != nullptr ? m_pBankManager->getStrInstancePrefix() : std::string();
    std::string name = key;
    // With prefix "A_", the key "A_AskIfPresetOverwrite" becomes the name "AskIfPresetOverwrite",
    // which the dialog compares with its overwrite key. A key without the prefix is passed whole
    // with an empty prefix, so the name used in the preferences equals the key in both cases.
    if (!prefix.empty() && key.rfind(prefix, 0) == 0)
        name = key.substr(prefix.size());
    else
        prefix.clear();
    // Without a visible window the presenter is null, so the question gives its remembered answer
    // or 64. The object may go at the end of this call while the question is still up: its
    // callback holds copies of what it needs and does not refer back to it.
    InfoDialog dialog(hasShownWindow() ? getInfoDialogPresenter() : nullptr, prefix);
    dialog.ask(name.c_str(), uint32_t(flags), text.c_str(), caption.c_str(),
               [answered = std::move(answered)](uint32_t result) { answered(int(result)); });
}

InfoDialog::Presenter* PresetManagerForm::getInfoDialogPresenter()
{
    // Made on first use and kept by the form, because a dialog stays up after the call that showed
    // it has returned.
    if (m_pPresenter == nullptr)
        m_pPresenter = std::make_unique<InfoDialogWindow>(*this);
    return m_pPresenter.get();
}

std::shared_ptr<QZ::UIA::FileDialog> PresetManagerForm::makeFileDialog(QZ::UIA::FileDialog::eFileAction action,
                                                                      const std::string& caption,
                                                                      const QZ::GP::FileName& initial) const
{
    auto dialog = std::make_shared<QZ::UIA::FileDialog>();
    dialog->setCaption(caption.c_str());
    if (!initial.isEmpty())
        dialog->setInitialFileOrDirectory(initial);
    // A folder choice takes no type filter; neither does a manager without a bank file type.
    if (action != QZ::UIA::FileDialog::eChooseFolder && m_pBankManager != nullptr && m_pBankManager->getBankFileType()) {
        dialog->addTypeFilter(QZ::GP::FileTypeGroupHandle(m_pBankManager->getBankFileType()));
        dialog->setSelectedType(m_pBankManager->getBankFileType());
    }
    return dialog;
}

bool PresetManagerForm::openFileDialog(const std::shared_ptr<QZ::UIA::FileDialog>& dialog,
                                       QZ::UIA::FileDialog::eFileAction action,
                                       std::function<void(const QZ::GP::FileName&)> done)
{
    return QZ::UIA::FileDialog::open(dialog, action, getWindowBase(),
                                     [done = std::move(done)](QZ::UIA::FileDialog& answered) {
                                         // Passes the name on as the dialog holds it; whether
                                         // something usable was chosen is tested by the callers.
                                         done(answered.getFileName());
                                     });
}

bool PresetManagerForm::runFileDialog(QZ::UIA::FileDialog::eFileAction action, const std::string& caption,
                                      const QZ::GP::FileName& initial,
                                      std::function<void(const QZ::GP::FileName&)> chosen)
{
    if (!hasShownWindow())
        return false;
    return openFileDialog(makeFileDialog(action, caption, initial), action, std::move(chosen));
}

void PresetManagerForm::chooseBankFile(const std::string& caption, const QZ::GP::FileName& initial,
                                       tChosenFile chosen)
{
    runFileDialog(QZ::UIA::FileDialog::eSaveFile, caption, initial,
                  [chosen = std::move(chosen)](const QZ::GP::FileName& answer) {
                      // Here an answer that is no file reaches the caller as an empty name, while
                      // the folder and load choosers do not call back at all in that case. Without
                      // a shown window chosen is not called.
                      chosen(answer.isFile() ? answer : QZ::GP::FileName());
                  });
}

bool PresetManagerForm::chooseFolder(const std::string& caption, const std::string& folder, tChosenFolder chosen)
{
    QZ::GP::FileName initial;
    if (!folder.empty())
        initial.trySetFull(folder);
    return runFileDialog(QZ::UIA::FileDialog::eChooseFolder, caption, initial,
                         [chosen = std::move(chosen)](const QZ::GP::FileName& answer) {
                             if (!answer.isEmpty())
                                 chosen(answer.getPath());
                         });
}

bool PresetManagerForm::chooseBankFileToLoad(std::function<void(const QZ::GP::FileName&)> chosen)
{
    // The chooser starts in the folder the user last chose a bank file in.
    QZ::GP::FileName initial;
    if (std::string folder = m_pBankManager != nullptr ? m_pBankManager->getLastSelectedPath() : std::string();
        !folder.empty()) {
        // The closing separator makes the text read as a folder rather than as a file name.
        if (folder.back() != QZ::GP::FileName::cDIR_SEPERATOR)
            folder += QZ::GP::FileName::cDIR_SEPERATOR;
        initial.trySetFull(folder);
    }
    return runFileDialog(QZ::UIA::FileDialog::eOpenFile, "load bank...", initial,
                         [chosen = std::move(chosen)](const QZ::GP::FileName& answer) {
                             if (answer.isFile())
                                 chosen(answer);
                         });
}

// Adds one file as a bank and says how it went. A file already in the list is not loaded twice and
// raises no message. The views are not refreshed here; callers do that after their last file.
PresetManagerForm::eBankImport PresetManagerForm::importBankFile(const QZ::GP::FileName& file)
{
    if (m_pBankManager == nullptr)
        return eBankUnreadable;
    if (m_pBankManager->findBank(file.getFull()) != nullptr)
        return eBankListed;
    // Works on a copy that has the bank type set, since a dropped name may come without one.
    QZ::GP::FileName typed(file);
    typed.setType(m_pBankManager->getBankFileType());
    // The bank belongs to this function until appendBank takes it, so the failure branch has to
    // delete it. A missing file is never passed to load.
    MGR::Bank* bank = m_pBankManager->createBank();
    m_pBankManager->setupBank(bank);
    if (!QZ::GP::FileManager::existsFile(typed) || !bank->load(typed)) {
        delete bank;
        reportError("\"" + file.getName() + "\" could not be loaded: it is not a preset bank, or it is damaged. "
                    "Nothing was changed.");
        return eBankUnreadable;
    }
    m_pBankManager->appendBank(bank);
    return eBankLoaded;
}

bool PresetManagerForm::importChosenBankFile()
{
    if (m_pBankManager == nullptr)
        return false;
    // Shared, so that the flag still exists if the callback runs after this function has returned.
    auto loaded = std::make_shared<bool>(false);
    chooseBankFileToLoad([this, loaded](const QZ::GP::FileName& file) {
        // Tested again, because the manager may have been detached while the chooser was open.
        if (m_pBankManager == nullptr)
            return;
        const QZ::GP::FileName folder(file, QZ::GP::FileName::eDirectory);
        // The folder is remembered even if the import then fails, so the next chooser starts
        // there.
        m_pBankManager->setLastSelectedPath(folder.getFull());
        *loaded = importBankFile(file) == eBankLoaded;
        scrollToSelectedBank();
        updateBankViews();
    });
    return *loaded;
}

void PresetManagerForm::reportError(const std::string& text)
{
    QZ::GP::Message::show(text.c_str(), QZ::GP::Message::eOK, QZ::GP::Message::eButtonOK);
}

// ---- events

bool PresetManagerForm::isBankFile(const QZ::GP::FileName& file) const
{
    const QZ::GP::FileTypeHandle type = m_pBankManager != nullptr ? m_pBankManager->getBankFileType() : QZ::GP::FileTypeHandle();
    if (!type)
        return false;
    if (file.getType() == type)
        return true;
    // Names dropped from the desktop carry no type: their extension decides.
    const std::string path = file.getFull();
    // The extension is what follows the last dot, without the dot: "Pads.ABC" gives "abc". It
    // matches only extensions registered without a leading dot.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Each extension is copied, so lowering its case does not touch the registered one.
    for (std::string known : QZ::GP::FileTypeManager::getTypeDescrFor(type).getExtensions()) {
        for (char& c : known)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (known == extension)
            return true;
    }
    return false;
}

bool PresetManagerForm::dragHasBankFile(QZ::UIA::DragDropEventData* data) const
{
    // A null or different kind of drag data gives null here, so other drags are turned down.
    auto* files = dynamic_cast<QZ::UIA::DragDropFileNameData*>(data != nullptr ? data->data : nullptr);
    if (files == nullptr)
        return false;
    for (const QZ::GP::FileName& file : files->m_collFileNames)
        if (isBankFile(file))
            return true;
    return false;
}

void PresetManagerForm::loadDroppedBankFiles(QZ::UIA::DragDropEventData* data)
{
    if (!dragHasBankFile(data))
        return;
    // The static_cast relies on dragHasBankFile having found this type just above. Other files in
    // the same drop are skipped, and the views are refreshed once after the loop.
    for (const QZ::GP::FileName& file : static_cast<QZ::UIA::DragDropFileNameData*>(data->data)->m_collFileNames)
        if (isBankFile(file))
            importBankFile(file);
    updateBankViews();
}

// Offers a key straight to the editor and tells whether it was used. It has no plug-in test as
// onEvent has, so keys given here reach the editor in a plug-in too.
bool PresetManagerForm::takeShortCut(uint32_t event, QZ::UIA::EventData* data)
{
    if (event != QZ::UIA::eEvtKeyDown || !isVisible() || !m_bFinished)
        return false;
    BankControl* editor = getBankEditor();
    return editor != nullptr && editor->isVisible() && editor->sendEvent(event, data);
}

bool PresetManagerForm::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    // Comes before everything else, so as a plug-in the form turns this whole range of events
    // down, key presses included.
    if (isPlugIn() && event >= QZ::UIA::eEvtKeyDown && event <= 1199)
        return false;
    // The event number and the null test come first, because the cast to drag data is only valid
    // for those two events.
    const bool fileDrag = (event == QZ::UIA::eEvtDragOver || event == QZ::UIA::eEvtDrop) && data != nullptr &&
                          static_cast<QZ::UIA::DragDropEventData*>(data)->format ==
                              QZ::UIA::DragDropManager::getStandardFormat(QZ::UIA::DragDropManager::eFileNames);
    switch (event) {
    case QZ::UIA::eEvtKeyDown:
        if (BankControl* editor = getBankEditor(); editor != nullptr && editor->sendEvent(event, data))
            return true;
        break;
    case QZ::UIA::eEvtDragOver:
        if (fileDrag && dragHasBankFile(static_cast<QZ::UIA::DragDropEventData*>(data))) {
            // Naming this form as the target claims the drag; drags without a bank file go on to
            // the base class.
            static_cast<QZ::UIA::DragDropRequestEventData*>(data)->target = this;
            return true;
        }
        break;
    case QZ::UIA::eEvtDrop:
        // Unlike the drag above, a drop still goes on to the base class after its files were
        // loaded.
        if (fileDrag)
            loadDroppedBankFiles(static_cast<QZ::UIA::DragDropEventData*>(data));
        break;
    case QZ::XGL::eTkCaptureLost:
        // The capture is gone, so the control remembered with it must not be used any more.
        m_pSelectedControl = nullptr;
        releaseMouseCapture();
        return true;
    default:
        break;
    }
    return Form::onEvent(event, data);
}

} // namespace QZ::PM::GUI
