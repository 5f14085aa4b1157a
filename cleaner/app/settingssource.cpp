/*
 * Gives the abstract settings reader and writer its out-of-line virtual destructor.
 */
#include "cleaner/app/settingssource.h"

SettingsSource::~SettingsSource() = default;
