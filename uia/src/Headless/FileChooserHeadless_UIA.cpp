/*
 * Answers each chooser run from the next queued step: the request is recorded, the step's menu
 * entry applied, the folder listed and the name turned into a path. An empty path leaves the
 * answer as not chosen.
 */
#include "uia/src/Headless/FileChooserHeadless_UIA.h"

namespace QZ::UIA::DETAIL {

FileChooserHeadless& FileChooserHeadless::instance()
{
    static FileChooserHeadless s_instance;
    return s_instance;
}

void FileChooserHeadless::clear()
{
    m_steps.clear();
    m_lastRequest = tRequest();
    m_lastListing.clear();
}

bool FileChooserHeadless::run(const tRequest& request, tAnswer& answer)
{
    m_lastRequest = request;
    m_lastListing.clear();
    answer = tAnswer();
    if (m_steps.empty())
        return true;
    const tStep step = m_steps.front();
    m_steps.pop_front();
    // Comes before the listing, so that whatever the dialog changes on this choice can already
    // count there.
    if (step.typeEntry != -2)
        request.dialog->onTypeMenuChoice(step.typeEntry);
    const std::string folder = step.folder.empty() ? request.folder : step.folder;
    m_lastListing = listFolder(folder, request);
    if (step.cancel)
        return true;
    // A name to save need not exist, so it skips the listing; otherwise the entry must match in
    // name and in being a folder or not.
    if (request.action == FileDialog::eSaveFile) {
        answer.path = pathInFolder(folder, step.name);
    } else if (request.action == FileDialog::eChooseFolder && step.name.empty()) {
        answer.path = folder;
    } else {
        for (const tEntry& entry : m_lastListing)
            if (entry.name == step.name && entry.folder == (request.action == FileDialog::eChooseFolder))
                answer.path = entry.path;
    }
    answer.chosen = !answer.path.empty();
    return true;
}

} // namespace QZ::UIA::DETAIL
