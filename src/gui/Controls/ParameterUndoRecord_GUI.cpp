/*
 * Lets two undo records merge only when their sequence ID, name and parameter all match; the ID
 * check precedes the downcast.
 */
#include "src/gui/Controls/ParameterUndoRecord_GUI.h"

namespace QZ::VANE::GUI {

bool ParameterUndoRecordBase::isPartOfSameSequence(const QZ::PM::UndoCommand* other) const
{
    if (other == nullptr || other->getSequenceID() != kSequenceID || other->getName() != getName())
        return false;
    return static_cast<const ParameterUndoRecordBase*>(other)->m_pParameter == m_pParameter;
}

} // namespace QZ::VANE::GUI
