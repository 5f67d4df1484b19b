/*
 * Joins a Stream to its member storage once that is constructed.
 */
#include "gp/src/Files/FileStream_GP.h"

namespace QZ::GP {

FileStream::FileStream()
    : Stream(nullptr)
{
    setStorage(&m_storage);
}

FileStream::~FileStream() = default;

} // namespace QZ::GP
