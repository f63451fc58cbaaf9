// What a process that holds passwords and keys does first: it keeps them out of core dumps.
#pragma once

namespace mv::platform {

// Sets the core file size limit to 0 and marks the process not dumpable, so no core file (nor a
// core handler such as systemd-coredump) ever gets its memory: a Ctrl-\ or an ABRT in the middle
// of a job would otherwise write the password and the key schedule to the disk. Being not
// dumpable also keeps other processes of the same user from reading its memory through ptrace
// or /proc. Call at the start of main, before anything secret exists.
void KeepMemoryOutOfCoreDumps();

} // namespace mv::platform
