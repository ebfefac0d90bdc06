#pragma once

#include <string_view>

// The temporary files being written just now, kept in static storage so that
// a signal handler on any thread can remove them before the program ends.
// The conversion library only records them; the program's handlers remove them.

// What the program does once before the first temporary file is made (puts
// its signal handlers in place): a run that makes none, as one that links an
// unnamed output under its name or writes to standard output, spends nothing
// on it. Set before any temporary file is made.
void SetTemporaryFilePreparation(void (*prepare)());
// Runs the preparation unless it has run; before a temporary file is created.
// Thread-safe: a caller on another thread waits until it is done.
void PrepareForTemporaryFiles();

// Records a temporary file by its name, as it was created; returns the slot to
// forget it by, or -1 when the name does not fit or every slot is taken (a
// signal then leaves that file behind, as SIGKILL leaves any). Prepares for
// temporary files first.
int RecordTemporaryFile(std::string_view name);
// After the file has been renamed or removed.
void ForgetTemporaryFile(int slot);
// Async-signal-safe: unlinks every recorded file. Each file is removed at most
// once and its slot is not used again, since the program is about to end.
void RemoveTemporaryFiles();
