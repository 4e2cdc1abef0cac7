#pragma once
// How the lister's process asks its C library to hold memory.

namespace lorvane::cli {

// From now on, memory freed is kept for the next allocation rather than
// given back to the system and asked for again, each page of it faulted in
// and zeroed a second time (on a virtual machine a page fault costs several
// microseconds: a fifth of a million-entry paths listing went to them).
// Freed blocks that no later allocation fits stay held, so this is for work
// whose frees and allocations are alike in size. Does nothing where the C
// library has no such setting.
void KeepFreedMemory();

}  // namespace lorvane::cli
