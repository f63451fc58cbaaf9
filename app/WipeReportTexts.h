// What a finished wipe achieved, in the interface's language.
#pragma once

#include "engine/JobHost.h"

#include <cstdint>

namespace mv::app {

// The texts in the language (1 Romanian, otherwise English).
engine::TWipeReportTexts WipeReportTexts(uint8_t language);

} // namespace mv::app
