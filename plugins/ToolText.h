// A sample tool's text in its two languages, without a toolkit: the Qt and the Win32 dialogs of
// a tool show the same texts.
#pragma once

#include "plugins/MorvanePlugin.h"

namespace mv::plugins {

struct TToolText
{
    const char* English;
    const char* Romanian;
    const char* In(unsigned char language) const
    {
        return language == MORVANE_LANGUAGE_ROMANIAN ? Romanian : English;
    }
};

} // namespace mv::plugins
