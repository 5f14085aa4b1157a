#include "cleaner/app/installation.h"

Installation::~Installation() = default;
