// The 8-bit code page the Windows program would use on this system, for names of old containers
// that nothing else reads: 1250 where the system's language is written in it (Romanian, Polish,
// Czech, Slovak, Hungarian, Slovenian, Croatian, Albanian, Bosnian, Serbian in Latin letters),
// 1252 elsewhere.
#pragma once

namespace mv::platform {

// 1250 or 1252. On Windows the system's ANSI code page when it is one of the two; on Linux the
// language of LC_ALL, else LC_CTYPE, else LANG ("ro_RO.UTF-8" gives 1250).
int SystemCodePage();

// The same rule for a locale name as the environment gives it ("ro_RO.UTF-8", "pl", "C").
int CodePageOfLocale(const char* locale);

} // namespace mv::platform
