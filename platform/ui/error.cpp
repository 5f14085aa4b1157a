/*
 * Builds an Error that keeps its message both as QString and as the UTF-8 text that what()
 * returns.
 */
#include "platform/ui/error.h"

namespace ui {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace ui
