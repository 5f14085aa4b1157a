#pragma once

#include "platform/core/error.h"

#include <string>

namespace render {

// Raised by the picture routines where the class library raised its exception; the photo
// renderer catches it and turns it into a failed result.
class RenderError : public core::Error
{
public:
    using core::Error::Error;
    explicit RenderError(const std::string &message) : core::Error(QString::fromStdString(message)) {}
    explicit RenderError(const char *message) : core::Error(QString::fromUtf8(message)) {}
};

} // namespace render
