#include "cleaner/app/prefixpaths.h"

namespace app {

PrefixPaths::~PrefixPaths() = default;

} // namespace app
