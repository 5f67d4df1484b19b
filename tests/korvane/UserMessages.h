// The texts queued for the user (UIDatabaseBase::showMessage) since the
// last call, oldest first; the queue is left empty.
#pragma once

#include "src/database/UIDatabaseBase_DB.h"

#include <string>
#include <vector>

namespace korvane_test {

inline std::vector<std::string> takeUserMessages()
{
    std::vector<std::string> texts;
    std::string text;
    while (QZ::VANE::DB::UIDatabaseBase::getMessageToShow(text))
        texts.push_back(text);
    return texts;
}

} // namespace korvane_test
