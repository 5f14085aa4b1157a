#pragma once

#include <stdexcept>
#include <string>

namespace render {

// Raised by the picture routines where the class library raised its exception; the photo
// renderer catches it and turns it into a failed result.
class RenderError : public std::runtime_error
{
public:
    explicit RenderError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace render
