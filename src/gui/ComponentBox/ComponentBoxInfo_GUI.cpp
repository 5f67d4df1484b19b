/*
 * Keeps a stack of info pages and fills their text fields from files on disk. onCreateEmbeddedForm
 * makes the stack and its first page; until then adding, showing and resetting pages do nothing.
 * addForm builds a hidden page and gives its text field the fallback text or, when readInfoText
 * succeeds, the file's text. readInfoText gets the path from getInfoFileName and the bytes from
 * readRegularFile. showForm selects a page and fits the pane to it.
 */
#include "src/gui/ComponentBox/ComponentBoxInfo_GUI.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "src/database/Database_DB.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Forms/StackedForm_XGL.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QZ::VANE::GUI {

namespace {

// Where to write when a page's text cannot be read.
constexpr const char* kSupportAddress = "https://korvane.invalid/support";

// Reads a regular file of at most maxSize bytes whole. The file is opened
// without blocking (a FIFO or device under the name never stalls the
// editor) and checked on the open descriptor, so what is read is what was
// checked.
bool readRegularFile(const std::string& path, int64_t maxSize, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxSize;
    std::string read;
    if (ok) {
        // The size taken from the descriptor is the limit of the read: bytes added to the file
        // later are ignored, and a file that shrinks meanwhile makes read return 0, which counts
        // as a failure.
        read.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < read.size()) {
            const ssize_t n = ::read(fd, read.data() + done, read.size() - done);
            // A signal can interrupt read before it delivers anything; that is no error, and the
            // same stretch is asked for again.
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += ok ? static_cast<size_t>(n) : 0;
        }
    }
    ::close(fd);
    // The caller's string is replaced only after a complete read, so a failure leaves it as it
    // was.
    if (ok)
        bytes.swap(read);
    return ok;
}

} // namespace

const char* ComponentBoxInfo::getFallbackText()
{
    // The string is static so that the returned pointer stays valid after the call.
    static const std::string text = std::string("Sorry, there is no info text available. Please re-install the "
                                                "application. If this doesn't help please contact Quazar at \n") +
                                    kSupportAddress;
    return text.c_str();
}

ComponentBoxInfo::~ComponentBoxInfo() = default;

QZ::XGL::Form* ComponentBoxInfo::onCreateEmbeddedForm()
{
    m_pStack = new QZ::XGL::StackedForm();
    // makePage creates pages with new and keeps no list of them; the stack owns them from addForm
    // on.
    m_pStack->setOwnsForms(true);
    // The stack is made here, not loaded from a resource.
    setFormResourceID(0);
    makePage(kFirstPageForm, true);
    return m_pStack;
}

QZ::XGL::Form* ComponentBoxInfo::makePage(uint32_t formResourceID, bool show)
{
    auto* page = new QZ::XGL::Form();
    // The resource manager and the starting size are set before create, which builds the page from
    // its form resource.
    page->setResourceManager(getForm() != nullptr ? getForm()->getResourceManager() : nullptr);
    const QZ::GP::Rect& rect = getPosition();
    page->resize(QZ::GP::Point(rect.getWidth(), rect.getHeight()));
    m_pStack->addForm(page, show);
    page->create(formResourceID);
    page->setVisibleSize(QZ::GP::Point(page->getVisibleSize()));
    return page;
}

void ComponentBoxInfo::addForm(uint32_t formResourceID, const char* infoFileName)
{
    if (m_pStack == nullptr)
        return;
    QZ::XGL::Form* page = makePage(formResourceID, false);
    auto* text = dynamic_cast<QZ::XGL::TextEditControl*>(page->getControl(kTextControlID));
    if (infoFileName == nullptr || text == nullptr)
        return;
    text->setReadOnly(true);
    text->setMultiLine(true);
    text->setSuppressLeadingSpacesInReadOnlyMode(true);
    // The fallback goes in first because readInfoText leaves its argument untouched when it fails,
    // so its result needs no test here.
    std::string info = getFallbackText();
    readInfoText(info, infoFileName);
    text->setText(info);
}

void ComponentBoxInfo::showForm(uint32_t formResourceID)
{
    if (m_pStack == nullptr)
        return;
    m_pStack->selectForm(formResourceID);
    const QZ::XGL::Form* shown = m_pStack->getSelectedForm();
    if (shown == nullptr)
        return;
    const QZ::GP::Point size = shown->getVisibleSize();
    const QZ::GP::Rect& rect = getPosition();
    // The top left corner stays and the page sets the size: a page of 200 by 120 in a pane at (10,
    // 400) gives a pane reaching to (210, 520). ComponentBoxForm::resize later keeps that height.
    if (size.x != rect.getWidth() || size.y != rect.getHeight())
        setPosition(QZ::GP::Rect(rect.x1, rect.y1, rect.x1 + size.x, rect.y1 + size.y));
}

void ComponentBoxInfo::resetForms()
{
    if (m_pStack != nullptr)
        m_pStack->resetForms();
}

bool ComponentBoxInfo::getInfoFileName(const char* infoFileName, QZ::GP::FileName& name)
{
    using QZ::GP::Registry;
    std::string folder;
    if (Registry::isInitialised())
        Registry::get(DB::Database::kInstallDirKey, "", folder, Registry::eGetApplicationThenShared);
    if (!folder.empty()) {
        // The installation folder ends in its separator; the path is joined
        // without adding one.
        if (folder.back() != QZ::GP::FileName::cDIR_SEPERATOR)
            folder += QZ::GP::FileName::cDIR_SEPERATOR;
        if (!name.trySetFull(folder + kInfoFolder + infoFileName))
            return false;
    } else {
        // The bundle folder is a system path with slashes, hence the other setter and the
        // differently written folder name.
        const std::string bundle = APP::StartupComponent::findBundleFolder();
        if (bundle.empty())
            return false;
        name.setFullFromSystemPath(bundle + "/Internal/Info Texts/" + infoFileName);
    }
    // The type is set after either branch, so both places look for the same kind of file.
    name.setType(APP::KorvaneAppModuleBase::getCompInfoFileType());
    return name.isFile();
}

bool ComponentBoxInfo::readInfoText(std::string& text, const char* infoFileName)
{
    // The null test must come before the std::string is built, since constructing one from a null
    // pointer is undefined.
    if (getDatabasePtr() == nullptr || infoFileName == nullptr || std::string(infoFileName).size() < 2)
        return false;
    QZ::GP::FileName name;
    if (!getInfoFileName(infoFileName, name))
        return false;
    std::string bytes;
    if (!readRegularFile(name.getSystemPath(true), kMaxInfoTextSize, bytes))
        return false;
    // The text ends at the first NUL byte.
    text.assign(bytes.c_str());
    return true;
}

} // namespace QZ::VANE::GUI
