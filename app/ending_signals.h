#pragma once

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary output files being
// written before the program ends by the signal. A handler already in place
// (the console's, which puts the terminal back) runs after the removal, so the
// console must exist before this is called. Signals that were ignored when
// the program started stay ignored.
void RemoveTemporaryFilesOnEndingSignals();
