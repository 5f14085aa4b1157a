/*
 * Gives the abstract per-user settings store its out-of-line virtual destructor.
 */
#include "cleaner/app/settingsstore.h"

SettingsStore::~SettingsStore() = default;
