#pragma once
// The few things about the process's standard streams that differ between
// operating systems.

namespace lorvane::cli {

// Makes a closed pipe a write error (EPIPE) instead of a killing signal, and
// standard output binary, so that LF and NUL go out unchanged.
void PrepareStandardStreams();

bool StandardErrorIsTerminal();

}  // namespace lorvane::cli
