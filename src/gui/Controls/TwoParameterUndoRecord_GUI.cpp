/*
 * Lets two records merge when sequence ID, name and both parameters, in the same order, agree; the
 * ID test must come first because the cast relies on it.
 */
#include "src/gui/Controls/TwoParameterUndoRecord_GUI.h"

namespace QZ::VANE::GUI {

bool TwoParameterUndoRecordBase::isPartOfSameSequence(const QZ::PM::UndoCommand* other) const
{
    if (other == nullptr || other->getSequenceID() != kSequenceID || other->getName() != getName())
        return false;
    const auto* pair = static_cast<const TwoParameterUndoRecordBase*>(other);
    return pair->m_pFirst == m_pFirst && pair->m_pSecond == m_pSecond;
}

} // namespace QZ::VANE::GUI
