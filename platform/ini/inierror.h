#pragma once

#include "platform/core/error.h"

namespace ini {

// Raised where an INI file cannot be opened or written, or a path cannot be used as given.
class IniError : public core::Error
{
public:
    using core::Error::Error;
};

} // namespace ini
