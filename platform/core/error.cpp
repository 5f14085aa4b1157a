/*
 * Builds the exception from one QString, kept for message() and also handed to runtime_error as
 * UTF-8 for what().
 */
#include "platform/core/error.h"

namespace core {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace core
