/*
 * Connects the engine to an attached editor through one form manager pointer, which is null while
 * no editor exists, so most operations test it first. Menus, the drag shadow and the about screen
 * belong to this object but appear on the editor's window, and they are closed before the pointer
 * changes. Requests from other threads only set atomic flags; postEventHandler carries them out
 * after an event. File dialogs and the target menu answer through callbacks, possibly after the
 * call that opened them has returned. The view state passes straight to the form manager.
 */
#include "src/database/UIDatabaseKV_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/gui/AboutText_GUI.h"
#include "src/gui/Assignment/AssignmentNotice_GUI.h"
#include "src/gui/DNDShadowControl_GUI.h"
#include "src/gui/KorvaneFormManagerBase_GUI.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "src/gui/Preferences/GlobalPreferences_GUI.h"
#include "src/gui/Preferences/PreferencesForm_GUI.h"
#include "src/gui/Rack/Rack_GUI.h"
#include "src/pm/GUI/InfoDialog_PM.h"
#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/FileDialog_UIA.h"
#include "uia/src/Services/PopupMenu_UIA.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "xgl/src/Windows/StandardAboutDialog2_XGL.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "uia/src/Services/Window_UIA.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QZ::VANE::DB {

UIA::DragDropFormat UIDatabaseKV::s_aComponentDDFormat = 0;

namespace {

// The drag format is shared by all instances, so it is registered once per process; an instance
// built meanwhile on another thread waits until the format is known.
std::once_flag s_componentFormatOnce;

// The product's about box: its text field (control 1) shows the about text
// and draws its scroll-bar lines white on the about screen's dark
// background.
class ProductAbout : public QZ::XGL::StandardAboutDialog2 {
public:
    void enableControls(QZ::XGL::Form* form) override
    {
        StandardAboutDialog2::enableControls(form);
        // A missing form gives a null control, and the cast also gives null for a control of
        // another class; in both cases the about text is left out.
        if (auto* text = dynamic_cast<QZ::XGL::TextEditControl*>(form != nullptr ? form->getControl(1) : nullptr)) {
            text->setBarColor(0xFFFFFFFF);
            text->setText(GUI::kAboutText);
        }
    }
};

// Lies below the first running number, so no menu or parameter command can get the same ID, and
// above 0, because doTargetMenu takes only positive results as a choice.
constexpr int kClearCommand = 999;
constexpr int kFirstTargetMenuId = 1000;

} // namespace

// Named, not anonymous: the UI database's open target menu holds one.
namespace DETAIL {

// The target menu while it is built: menus and commands numbered in turn,
// each command's parameter remembered.
class TargetMenuBuilder {
public:
    // The root takes the first number, 1000. In doTargetMenu the fixed sub-menu then gets 1001,
    // the first component's sub-menu 1002 and its parameters 1003 onwards, so menus and commands
    // never share an ID. The builder keeps a reference to root, which must outlive it.
    explicit TargetMenuBuilder(UIA::PopupMenu& root) : m_root(root)
    {
        m_root.create(m_iNextId++);
        m_root.insertCommandAt(-1, "Clear", kClearCommand, 0, 0);
    }

    UIA::HPopupMenu& newSubMenu()
    {
        // Each menu has its own allocation, so a returned reference stays valid while the vector
        // grows; doTargetMenu holds the fixed sub-menu while further ones are added.
        m_subMenus.push_back(std::make_unique<UIA::HPopupMenu>());
        m_subMenus.back()->create(m_iNextId++);
        return *m_subMenus.back();
    }

    // A sub-menu named after the component with its parameters offered to
    // outside control, put into parent; none when it offers none.
    void addComponent(const COMP::Component& component, UIA::HPopupMenu& parent)
    {
        if (!component.hasAudio())
            return;
        // Collected before any menu is made, so a component with nothing to offer uses up no ID
        // and leaves no empty sub-menu.
        std::vector<COMP::ParameterBase*> offered;
        for (const auto& [name, parameter] : component.getAudio()->getParameterCollection())
            if (parameter->hasFlag(COMP::ParameterBase::kAutomatable))
                offered.push_back(parameter);
        if (offered.empty())
            return;
        UIA::HPopupMenu& menu = newSubMenu();
        for (COMP::ParameterBase* parameter : offered) {
            // Recorded under the current number before the next line uses that number and moves
            // on; swapping the two would tie the parameter to the wrong command.
            m_parameters[m_iNextId] = parameter;
            menu.insertCommandAt(-1, parameter->getDisplayName(), m_iNextId++, 0, 0);
        }
        parent.insertSubMenuAt(-1, component.getComponentName().c_str(), menu);
    }

    // The parameter of the command; null for any other ID.
    COMP::ParameterBase* parameterOf(int command) const
    {
        const auto found = m_parameters.find(command);
        return found != m_parameters.end() ? found->second : nullptr;
    }

private:
    UIA::PopupMenu& m_root;
    int m_iNextId = kFirstTargetMenuId;
    std::vector<std::unique_ptr<UIA::HPopupMenu>> m_subMenus;
    // Command ID to parameter. The pointers are borrowed: the builder does not keep the parameters
    // alive.
    std::map<int, COMP::ParameterBase*> m_parameters;
};

} // namespace DETAIL

using DETAIL::TargetMenuBuilder;

UIDatabaseKV::UIDatabaseKV()
{
    std::call_once(s_componentFormatOnce, [] {
        // The product name is part of the format's name, so products with different names register
        // different formats.
        const std::string name = std::string(TargetInfo::getProductName()) + ".Component";
        s_aComponentDDFormat = UIA::DragDropManager::registerFormat(name.c_str());
    });
    m_pDNDShadow = std::make_unique<GUI::DNDShadowControl>();
    m_pDNDShadow->setID(kDNDShadowID);
    // Starts hidden, because activateDNDShadow and deActivateDNDShadow read isVisible to learn
    // whether the shadow is the current overlay.
    m_pDNDShadow->showShadow(false);
    m_aContextMenu.setID(kContextMenuID);
    m_aContextMenu.setStandardFontID(kOverlayFontID);
}

UIDatabaseKV::~UIDatabaseKV()
{
    // The about screen and the menus go first, while the form manager pointer and the members they
    // use still exist; the target menu's callback also captures this object.
    m_pAboutScreen.reset();
    endTargetMenu();
    closeMenus();
    deActivateDNDShadow();
    GUI::AssignmentNotice::forgetDatabase(getDatabasePtr());
}

void UIDatabaseKV::onDatabaseSet() { m_aRTControlMenus.setDatabase(getDatabasePtr()); }

void UIDatabaseKV::showRTControlMenu(const QZ::GP::Point& point, COMP::ParameterBase* parameter)
{
    if (m_pFormManager != nullptr)
        m_aRTControlMenus.show(point, m_pFormManager, parameter);
}

void UIDatabaseKV::showRTControlMenu(const QZ::GP::Point& point, COMP::Modulator* modulator)
{
    if (m_pFormManager != nullptr)
        m_aRTControlMenus.show(point, m_pFormManager, modulator);
}

void UIDatabaseKV::onControllerAssignmentChanged() { GUI::AssignmentNotice::notify(getDatabasePtr()); }

// Must run while m_pFormManager still names the old form manager, so setFormManager and
// resetFormManager call it before they change the pointer. The qualified call to popup skips any
// override in the derived menu classes and runs the base's version directly.
void UIDatabaseKV::closeMenus()
{
    // The target menu is opened on the window itself and not as an overlay, so it is ended even
    // when no form manager is left.
    endTargetMenu();
    // The menus are the overlay of the form manager's window: closed while
    // that form manager is still ours.
    if (m_pFormManager == nullptr)
        return;
    // A popup without a form manager closes the menu and lets go of the
    // window's form manager, which may be gone before the menu is.
    for (QZ::XGL::PopupMenuControlBase* menu :
         {static_cast<QZ::XGL::PopupMenuControlBase*>(&m_aContextMenu),
          static_cast<QZ::XGL::PopupMenuControlBase*>(&m_aRTControlMenus.getParameterMenu()),
          static_cast<QZ::XGL::PopupMenuControlBase*>(&m_aRTControlMenus.getModulatorMenu())})
        menu->QZ::XGL::PopupMenuControlBase::popup(QZ::GP::Point(), nullptr);
}

void UIDatabaseKV::activateDNDShadow(const QZ::GP::Point& topLeft, const QZ::GP::Point& size, uint32_t formResourceID)
{
    if (m_pFormManager == nullptr)
        return;
    // Only the first call of a drag makes the shadow the overlay; later calls find it visible and
    // just move it.
    if (!m_pDNDShadow->isVisible()) {
        m_pFormManager->showOverlayControl(*m_pDNDShadow);
        m_pDNDShadow->showShadow(true);
    }
    if (m_pDNDShadow->getFormResourceID() != formResourceID)
        m_pDNDShadow->setFormResourceID(formResourceID);
    // Turns corner and size into edges: a corner at 10, 20 with size 100, 50 gives the rectangle
    // 10, 20, 110, 70.
    m_pDNDShadow->setPosition(QZ::GP::Rect(topLeft.x, topLeft.y, topLeft.x + size.x, topLeft.y + size.y));
}

void UIDatabaseKV::deActivateDNDShadow()
{
    // Without this test a call with no drag under way would hide whatever other control is the
    // overlay, such as an open menu.
    if (!m_pDNDShadow->isVisible())
        return;
    if (m_pFormManager != nullptr)
        m_pFormManager->hideOverlayControl();
    m_pDNDShadow->showShadow(false);
}

void UIDatabaseKV::showContextMenu(const QZ::GP::Point& point, QZ::XGL::ControlListener* listener)
{
    // The menu serves one listener at a time. The previous one is removed before the new one is
    // added, so it no longer hears choices meant for its successor, and showing the menu twice for
    // one listener does not register it twice.
    if (m_pContextMenuListener != nullptr)
        m_aContextMenu.removeEventListener(m_pContextMenuListener);
    m_pContextMenuListener = listener;
    if (listener != nullptr)
        m_aContextMenu.addEventListener(listener);
    m_aContextMenu.popup(point, m_pFormManager);
}

void UIDatabaseKV::forgetContextMenuListener(QZ::XGL::ControlListener* listener)
{
    // A listener that has already been replaced is ignored, so its late farewell cannot disconnect
    // the current one.
    if (listener == nullptr || listener != m_pContextMenuListener)
        return;
    m_aContextMenu.removeEventListener(listener);
    m_pContextMenuListener = nullptr;
}

void UIDatabaseKV::setFormManager(GUI::KorvaneFormManagerBase* formManager)
{
    // Setting the same form manager again leaves open menus and the shadow alone. For a different
    // one they are closed here, before the assignment, since both calls work through the old
    // pointer.
    if (formManager != m_pFormManager) {
        closeMenus();
        deActivateDNDShadow();
    }
    m_pFormManager = formManager;
    // A state the host loaded before the editor opened brings its layout now.
    loadPendingViewState();
}

void UIDatabaseKV::resetFormManager()
{
    closeMenus();
    deActivateDNDShadow();
    GUI::KorvaneFormManagerBase* formManager = m_pFormManager;
    // Cleared before forgetDatabase is called, so anything that calls back into this object from
    // there already finds no form manager.
    m_pFormManager = nullptr;
    if (formManager != nullptr)
        formManager->forgetDatabase();
}

UIA::WindowBase* UIDatabaseKV::getWindowBase() const
{
    return m_pFormManager != nullptr ? m_pFormManager->getWindow() : nullptr;
}

UIA::DragDropManager::DragProcessDescr UIDatabaseKV::getDNDComponentDescriptor(UIA::EventTarget* source) const
{
    UIA::DragDropManager::DragProcessDescr descr;
    descr.kind = 1;
    descr.format = s_aComponentDDFormat;
    // Null while no editor is attached.
    descr.sourceWindow = getWindowBase();
    descr.sourceTarget = source;
    return descr;
}

bool UIDatabaseKV::hasOpenWindow() const
{
    const UIA::WindowBase* window = getWindowBase();
    return window != nullptr && !window->isNull();
}

void UIDatabaseKV::hideOverlayControl()
{
    if (m_pFormManager != nullptr)
        m_pFormManager->hideOverlayControl();
}

void UIDatabaseKV::scheduleHideOverlayControl()
{
    // Any thread: the main thread's next event hides it.
    m_bHideOverlayPending.store(true, std::memory_order_release);
}

void UIDatabaseKV::onStructureChanged()
{
    if (m_pFormManager != nullptr)
        m_pFormManager->onStructureChanged();
}

void UIDatabaseKV::scheduleImplicitLearnedInfo() { m_bImplicitLearnedInfoPending.store(true, std::memory_order_release); }

void UIDatabaseKV::postEventHandler(uint32_t event)
{
    constexpr uint32_t kTimerTick = 2;
    // The exchange comes first, so the request is used up even when there is no form manager to
    // carry it out; it does not wait for an editor opened later.
    if (m_bHideOverlayPending.exchange(false, std::memory_order_acq_rel) && m_pFormManager != nullptr)
        m_pFormManager->sheduleHideOverlayControl();
    // Shown at the first user event after the learning, never on a tick,
    // and never while a press holds the mouse: the notice blocks the
    // editor's input, which would keep the gesture from its release.
    if (event != kTimerTick && !UIA::WindowBase::isMouseCaptured() &&
        m_bImplicitLearnedInfoPending.exchange(false, std::memory_order_acq_rel)) {
        // The exchange stands last in the condition: on a tick or during a press it is not
        // reached, so the flag stays set for a later event. Several learnings before that event
        // lead to one notice.
        showImplicitLearnedInfo();
        invalidateGlobalPreferences();
    }
    UIDatabaseBase::postEventHandler(event);
    if (GUI::Rack* rack = getRackView())
        rack->onEventHandlerFinished();
}

// Null when there is no form manager, when it is of another class, or when its rack is missing or
// of another class. The rack operations rely on this and do nothing then.
GUI::Rack* UIDatabaseKV::getRackView() const
{
    auto* forms = dynamic_cast<GUI::KorvaneFormManagerKV*>(m_pFormManager);
    return forms != nullptr ? dynamic_cast<GUI::Rack*>(forms->getRack()) : nullptr;
}

void UIDatabaseKV::disableRackComponent(unsigned long uiID)
{
    if (GUI::Rack* rack = getRackView())
        rack->disableComponentUI(uiID);
}

void UIDatabaseKV::scrollRackToComponent(COMP::Component* component, bool deferred)
{
    if (GUI::Rack* rack = getRackView())
        rack->scrollToComponent(component, deferred);
}

void UIDatabaseKV::startRackDragNDrop(COMP::Component* component, COMP::Component* grabbed)
{
    if (GUI::Rack* rack = getRackView())
        rack->startDragNDrop(component, grabbed);
}

void UIDatabaseKV::invalidateGlobalPreferences()
{
    auto* forms = dynamic_cast<GUI::KorvaneFormManagerKV*>(m_pFormManager);
    auto* preferences = dynamic_cast<GUI::PreferencesForm*>(forms != nullptr ? forms->getPreferencesForm() : nullptr);
    if (GUI::GlobalPreferences* global = preferences != nullptr ? preferences->getGlobalPreferences() : nullptr)
        global->invalidate(0);
}

void UIDatabaseKV::showImplicitLearnedInfo()
{
    // postEventHandler has already cleared the request, so a notice skipped here or for want of a
    // browser is not shown later.
    if (!hasOpenWindow() || TargetInfo::isBrevo())
        return;
    auto* forms = dynamic_cast<GUI::KorvaneFormManagerKV*>(m_pFormManager);
    auto* browser = dynamic_cast<QZ::PM::GUI::PresetManagerForm*>(forms != nullptr ? forms->getPresetManager() : nullptr);
    if (browser == nullptr)
        return;
    // A notice over the editor that the host's idle calls drive; the box
    // ticked keeps it from showing again, which the preferences page shows.
    QZ::PM::GUI::InfoDialog notice(browser->getInfoDialogPresenter(), "");
    notice.notify(GUI::GlobalPreferences::kImplicitLearnedInfoKey, QZ::PM::GUI::InfoDialog::kAcknowledge | QZ::PM::GUI::InfoDialog::kRemember,
                  "A new Controller was added to your controller preferences page.", "New Controller detected!",
                  [this] { invalidateGlobalPreferences(); });
}

// Shared by chooseFolder and chooseFileToSave. The result tells only whether the dialog was
// opened; the name itself arrives through chosen.
bool UIDatabaseKV::askForName(int action, const char* caption, QZ::GP::FileTypeHandle type,
                              const std::string& folder, tChosenName chosen)
{
    if (!hasOpenWindow())
        return false;
    // Shared ownership, because the dialog may still be open after this function has returned.
    auto dialog = std::make_shared<UIA::FileDialog>();
    dialog->setCaption(caption);
    // Choosing a folder passes an empty type and so gets no filter.
    if (type) {
        dialog->addTypeFilter(QZ::GP::FileTypeGroupHandle(type));
        dialog->setSelectedType(type);
    }
    // An empty or unusable folder is no error: the dialog then opens without a given starting
    // place.
    QZ::GP::FileName start;
    if (!folder.empty() && start.trySetFull(folder))
        dialog->setInitialFileOrDirectory(start);
    const auto fileAction = UIA::FileDialog::eFileAction(action);
    return UIA::FileDialog::open(dialog, fileAction, getWindowBase(),
                                 [fileAction, chosen = std::move(chosen)](UIA::FileDialog& answered) {
                                     // The callback captures the action and chosen but not this
                                     // object, so by itself it does not need the UI database to
                                     // exist when the answer comes.
                                     const QZ::GP::FileName& name = answered.getFileName();
                                     // An empty name means that nothing was chosen, and chosen is
                                     // not called; an empty chosen is tested too, since calling it
                                     // would throw.
                                     if (name.isEmpty() || !chosen)
                                         return;
                                     chosen(fileAction == UIA::FileDialog::eChooseFolder ? name.getPath()
                                                                                         : name.getFull());
                                 });
}

bool UIDatabaseKV::chooseFolder(const char* title, const std::string& startFolder, tChosenName chosen)
{
    return askForName(UIA::FileDialog::eChooseFolder, title, QZ::GP::FileTypeHandle(), startFolder, std::move(chosen));
}

bool UIDatabaseKV::chooseFileToSave(const char* caption, QZ::GP::FileTypeHandle type, const std::string& folder,
                                    tChosenName chosen)
{
    return askForName(UIA::FileDialog::eSaveFile, caption, type, folder, std::move(chosen));
}

// The width is kept in every case. Choices 0 to 2 set the height to a share of maxHeight: with
// 1000, choice 1 gives 800. Any other choice keeps the current or default height.
QZ::GP::Point UIDatabaseKV::defaultWindowSize(const QZ::GP::Point* current, int32_t maxHeight, int32_t choice)
{
    QZ::GP::Point size = current != nullptr ? *current : QZ::GP::Point(kDefaultWidth, kDefaultHeight);
    static constexpr float kShares[] = {0.6f, 0.8f, 1.0f};
    if (choice >= 0 && choice < 3)
        size.y = int32_t(kShares[choice] * float(maxHeight));
    return size;
}

void UIDatabaseKV::resizeWindowDefaults()
{
    if (m_pFormManager == nullptr)
        return;
    // Choice 1, a height of 80 percent, applies when the registry is not initialised or holds no
    // value.
    int choice = 1;
    if (QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::get(kWindowHeightKey, 1, choice, QZ::GP::Registry::eGetApplicationThenShared);
    QZ::GP::Point current;
    // The size is read only from an open window; otherwise a null pointer makes defaultWindowSize
    // start from the default size.
    const bool open = hasOpenWindow();
    if (open)
        current = getWindowBase()->getSize(true);
    m_pFormManager->setUserSize(
        defaultWindowSize(open ? &current : nullptr, UIA::Window::getMaxClientRectSize().y, choice));
}

void UIDatabaseKV::makeAboutScreenData(UIA::WindowBase& window, const QZ::GP::Point& windowPosition,
                                       const QZ::GP::Point& windowSize, const QZ::GP::Point& formSize,
                                       UIA::WindowBase::CreateData& data)
{
    using CreateData = UIA::WindowBase::CreateData;
    data.m_uFlags = (CreateData::eDefault | CreateData::eParentGiven | CreateData::ePositionGiven) &
                    ~uint32_t(CreateData::eClientPosition);
    data.m_uStyle = 0x88;
    data.m_pParent = &window;
    // Centres the form on the window: a window at 100, 50 of size 800 by 600 and a form of 400 by
    // 300 give the corner 300, 200. A form larger than the window gives a negative offset and
    // sticks out equally on both sides.
    const QZ::GP::Point origin(windowPosition.x + (windowSize.x - formSize.x) / 2,
                               windowPosition.y + (windowSize.y - formSize.y) / 2);
    data.m_rect = QZ::GP::Rect(origin.x, origin.y, origin.x + formSize.x, origin.y + formSize.y);
}

struct UIDatabaseKV::AboutScreen {
    QZ::XGL::ResourceManager resources;
    bool haveResources = false;
    std::unique_ptr<QZ::XGL::StandardAboutDialog2> about = std::make_unique<ProductAbout>();

    // The dialog is destroyed before the resources are released, because it was initialised with a
    // pointer to them. Resources that failed to load are not released.
    ~AboutScreen()
    {
        if (!about->isNull())
            about->destroy();
        if (haveResources)
            resources.deInit();
    }
};

// The holder stays after the user closes the dialog, so its presence alone does not mean that the
// screen is shown.
bool UIDatabaseKV::isAboutScreenShown() const { return m_pAboutScreen != nullptr && !m_pAboutScreen->about->isNull(); }

void UIDatabaseKV::showAboutScreen()
{
    if (!hasOpenWindow() || isAboutScreenShown())
        return;
    // Frees what an earlier, already closed about screen left behind before new resources are
    // loaded.
    m_pAboutScreen.reset();
    UIA::WindowBase& window = *getWindowBase();
    auto screen = std::make_unique<AboutScreen>();
    screen->haveResources = screen->resources.init(kAboutScreenListID, kAboutScreenListID);
    if (!screen->haveResources)
        return;
    // Must come before the form's size is asked for below, as the dialog gets its resources here.
    screen->about->init(&screen->resources);
    UIA::WindowBase::CreateData data;
    makeAboutScreenData(window, window.getPosition(true), window.getSize(true),
                        screen->about->getForm().getVisibleSize(), data);
    // The dialog is started without its own run loop, so the screen object has to outlive this
    // function and is kept in the member. If it does not start, the local pointer frees
    // everything.
    if (screen->about->doDialog(data, UIA::Dialog::eModal | UIA::Dialog::eWithoutRun))
        m_pAboutScreen = std::move(screen);
}

// The order of the members matters: the builder's constructor already creates and fills root, so
// root must be built first. The ticket is 0 until open has returned.
struct UIDatabaseKV::TargetMenu {
    UIA::PopupMenu root;
    TargetMenuBuilder builder{root};
    uint32_t ticket = 0;
};

bool UIDatabaseKV::doTargetMenu(const QZ::GP::Point& point, tTargetPicked done)
{
    UIA::WindowBase* window = getWindowBase();
    if (window == nullptr)
        return false;
    endTargetMenu();
    auto menu = std::make_unique<TargetMenu>();
    TargetMenuBuilder& builder = menu->builder;
    // Created before the rack is walked, so fixed components can go straight into it. The others
    // are collected and added afterwards, which puts the fixed sub-menu above them while both
    // groups keep the rack's order.
    UIA::HPopupMenu& fixed = builder.newSubMenu();
    const Rack* rack = getDatabasePtr() != nullptr && getDatabasePtr()->getSoundDatabase() != nullptr
                           ? getDatabasePtr()->getSoundDatabase()->getRack()
                           : nullptr;
    std::vector<const COMP::Component*> others;
    for (int i = 0; rack != nullptr && i < rack->getNumComponents(); ++i) {
        const COMP::Component* component = rack->getComponentAt(i, false);
        if (component == nullptr)
            continue;
        if (component->isFix())
            builder.addComponent(*component, fixed);
        else
            others.push_back(component);
    }
    menu->root.insertSubMenuAt(-1, "Fixed Components", fixed);
    for (const COMP::Component* component : others)
        builder.addComponent(*component, menu->root);

    QZ::GP::Point at = point;
    // A plain pointer for the callback and for the check after open, since ownership moves to the
    // member on the next line. That move must come before open, because the callback may run
    // inside it and takes the menu from the member.
    TargetMenu* shown = menu.get();
    m_pTargetMenu = std::move(menu);
    // The menu's tree lives until the pick is taken; the pick's parameter
    // is looked up before the menu goes. A scripted tracker answers inside
    // open, before the ticket is known.
    const uint32_t ticket = shown->root.open(window, window, false, &at, [this, shown, done](int result) {
        // A parameter command gives the parameter and true, Clear gives null and true, and a menu
        // closed without a choice gives null and false.
        COMP::ParameterBase* parameter = result > 0 && result != kClearCommand ? shown->builder.parameterOf(result) : nullptr;
        // The member is emptied before done runs, so done may open another target menu; this one
        // is freed when the callback ends.
        const std::unique_ptr<TargetMenu> ended = std::move(m_pTargetMenu);
        if (done)
            done(parameter, result > 0);
    });
    // A ticket of 0 means that the menu did not open, so the menu is dropped and the caller learns
    // that nothing was asked.
    if (ticket == 0) {
        m_pTargetMenu.reset();
        return false;
    }
    // If the callback has already run, the menu behind shown is gone, so the pointer is only
    // compared and is written through only while the member still holds it.
    if (m_pTargetMenu.get() == shown)
        shown->ticket = ticket;
    return true;
}

void UIDatabaseKV::endTargetMenu()
{
    if (m_pTargetMenu == nullptr)
        return;
    // Taken out of the member first, so a nested call finds nothing to end, while the local keeps
    // the menu alive should its callback run during end.
    const std::unique_ptr<TargetMenu> ended = std::move(m_pTargetMenu);
    UIA::HPopupMenu::end(ended->ticket);
}

// One body for both kinds of fingerprint, used by the two overloads below. The fingerprint is
// captured by value because the pick may come after the caller has returned. done receives the
// parameter whose assignment was set or removed, or null when nothing changed.
template <class TFingerprint>
bool UIDatabaseKV::assignFromTargetMenu(const QZ::GP::Point& point, TFingerprint fingerprint, tTargetAssigned done)
{
    return doTargetMenu(point, [this, fingerprint, done](COMP::ParameterBase* parameter, bool chosen) {
        // The database is tested when the pick arrives and not when the menu opens, since time may
        // pass between the two.
        if (!chosen || getDatabasePtr() == nullptr || getDatabasePtr()->getRealTimeControlDB() == nullptr) {
            if (done)
                done(nullptr);
            return;
        }
        RemoteControlDatabase& remote = getDatabasePtr()->getRealTimeControlDB()->getRemoteControlDB();
        if (parameter == nullptr) {
            // "Clear": the parameter the controller drives loses it.
            parameter = remote.findEventListener(fingerprint);
            // Clearing a controller that drives nothing changes nothing, and done then receives
            // null.
            if (parameter != nullptr)
                remote.removeRemoteControl(parameter);
        } else {
            remote.setRemoteControl(parameter, fingerprint);
        }
        if (done)
            done(parameter);
    });
}

bool UIDatabaseKV::doTargetMenu(const QZ::GP::Point& point, AUDIO::Event::AbstractEventFingerprint fingerprint,
                                tTargetAssigned done)
{
    return assignFromTargetMenu(point, fingerprint, std::move(done));
}

bool UIDatabaseKV::doTargetMenu(const QZ::GP::Point& point, AUDIO::Event::RealEventFingerprint fingerprint,
                                tTargetAssigned done)
{
    return assignFromTargetMenu(point, fingerprint, std::move(done));
}

// Needs a form manager and does not test for one: the base's save, load and loadPendingViewState
// ask hasFormManager before they call this or loadViewState.
void UIDatabaseKV::saveViewState(QZ::GP::Stream& stream) { m_pFormManager->save(stream); }

void UIDatabaseKV::loadViewState(QZ::GP::Stream& stream)
{
    // A damaged layout block keeps what it read; the UI section still ends
    // at its own end, so the sections behind it load.
    try {
        m_pFormManager->load(stream);
    } catch (const ChunkBlockError&) {
        // Lays the window out with what was read before the damage. The error ends here, so the
        // base's load goes on to close the section's block.
        m_pFormManager->doLayout(nullptr);
    }
}

} // namespace QZ::VANE::DB
