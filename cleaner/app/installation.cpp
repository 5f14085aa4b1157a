/*
 * The abstract Installation's virtual destructor, defined out of line and defaulted.
 */
#include "cleaner/app/installation.h"

namespace app {

Installation::~Installation() = default;

} // namespace app
