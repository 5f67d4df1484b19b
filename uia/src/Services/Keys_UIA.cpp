/*
 * Holds the process's one set of key tables and fills it on the first init only.
 */
#include "uia/src/Services/Keys_UIA.h"

namespace QZ::UIA::DETAIL {

KeyTables Keys::s_tables;
const KeyboardLayout* Keys::s_pLayout = nullptr;
bool Keys::s_bInit = false;

bool Keys::init()
{
    if (s_bInit)
        return true;
    s_tables.build(s_pLayout);
    s_bInit = true;
    return true;
}

} // namespace QZ::UIA::DETAIL
