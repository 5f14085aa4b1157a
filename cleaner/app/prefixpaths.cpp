#include "cleaner/app/prefixpaths.h"

PrefixPaths::~PrefixPaths() = default;
