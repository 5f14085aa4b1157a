#include "cleaner/app/installation.h"

using namespace registry;
using namespace scan;
using namespace winenv;

namespace app {

Installation::~Installation() = default;

} // namespace app
