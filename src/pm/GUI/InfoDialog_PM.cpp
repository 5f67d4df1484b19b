/*
 * Settles a question without a dialog where it can, from a remembered answer or because it cannot
 * be shown; otherwise hands the presenter a callback that stores the answer through remember and
 * then passes it on. All questions share one static count, so a second one asked meanwhile gets 64
 * whichever object asks it. Notices take the same way to the presenter but leave that count alone.
 */
#include "src/pm/GUI/InfoDialog_PM.h"

#include "gp/src/Common/Registry_GP.h"

#include <cstring>
#include <memory>

namespace QZ::PM::GUI {

namespace {

class ShowingCount {
public:
    explicit ShowingCount(int& count) : m_iCount(count) { ++m_iCount; }
    ~ShowingCount() { --m_iCount; }
    ShowingCount(const ShowingCount&) = delete;
    ShowingCount& operator=(const ShowingCount&) = delete;

private:
    int& m_iCount;
};

unsigned int rememberedPreference(const std::string& key)
{
    unsigned int value = 0;
    if (QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::get(key.c_str(), 0u, value, QZ::GP::Registry::eGetApplicationThenShared);
    return value;
}

} // namespace

// The order of the tests matters: a remembered answer counts even without a window or during a
// drag, but not while another question is up.
bool InfoDialog::answersAtOnce(const char* key, uint32_t& result) const
{
    const std::string name = m_aPrefix + key;
    if (s_iShowing > 0)
        result = kNotShown;
    else if (rememberedPreference(name) != 0)
        result = rememberedPreference(name + "_VALUE");
    else if (m_pPresenter == nullptr || !m_pPresenter->hasContainer())
        result = kNotShown;
    // A drag carries on over an overwrite only; the questions about shifted
    // program numbers and new banks are still asked.
    else if (m_pPresenter->isDragInProgress() && std::strcmp(key, kOverwriteKey) == 0)
        result = kYes;
    else
        return false;
    return true;
}

void InfoDialog::ask(const char* key, uint32_t buttons, const char* message, const char* title, tResult result)
{
    uint32_t now = 0;
    if (answersAtOnce(key, now)) {
        result(now);
        return;
    }
    // Counts as showing until the answer is given or the dialog goes
    // unanswered (the count travels with the callback).
    auto showing = std::make_shared<ShowingCount>(s_iShowing);
    // Shared, because the result must still be callable below when the callback was handed over
    // but nothing showed.
    auto answered = std::make_shared<tResult>(std::move(result));
    if (!m_pPresenter->showWithoutRun(
            buttons, message, title,
            [name = m_aPrefix + key, buttons, answered, showing](uint32_t button, bool ticked) mutable {
                const uint32_t answer = remember(name, buttons, button, ticked);
                // Gives the count back before the caller hears the answer, so that the caller can
                // ask its next question from there.
                showing.reset();
                (*answered)(answer);
            })) {
        showing.reset();
        (*answered)(kNotShown);
    }
}

uint32_t InfoDialog::remember(const std::string& name, uint32_t buttons, uint32_t button, bool ticked)
{
    if (button == 0)
        return kCancel; // closed without a button: nothing remembered
    // Yes with the box ticked gives 4 | 16 = 20: 16 is stored under the name and 20 under _VALUE,
    // so a later ask returns 20, not 4. Unticked, 0 is stored under the name and the question is
    // asked again.
    const uint32_t result = button | (ticked && (buttons & kRemember) != 0 ? kRemember : 0);
    if (QZ::GP::Registry::isInitialised()) {
        QZ::GP::Registry::set(name.c_str(), result & kRemember, QZ::GP::Registry::eSetApplication);
        QZ::GP::Registry::set((name + "_VALUE").c_str(), result, QZ::GP::Registry::eSetApplication);
    }
    return result;
}

bool InfoDialog::notify(const char* key, uint32_t buttons, const char* message, const char* title,
                        std::function<void()> after)
{
    const std::string name = m_aPrefix + key;
    if (rememberedPreference(name) != 0 || m_pPresenter == nullptr || !m_pPresenter->hasContainer())
        return false;
    // When this gives false, after does not run; the caller has to go on by itself.
    return m_pPresenter->showWithoutRun(buttons, message, title,
                                        [name, buttons, after = std::move(after)](uint32_t button, bool ticked) {
                                            remember(name, buttons, button, ticked);
                                            if (after)
                                                after();
                                        });
}

} // namespace QZ::PM::GUI
