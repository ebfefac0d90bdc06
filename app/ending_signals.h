#pragma once

// Makes every catchable signal whose default action ends the program (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, the real-time signals...)
// remove the temporary output files being written before the program ends by
// it, so that the exit status is still 128 + the signal's number. The handlers
// are put in place before the first temporary file is made: a run that makes
// none (an unnamed output linked under its name, standard output) leaves each
// signal's default, which ends it as well. A handler already in place (the
// console's, which puts the terminal back) runs after the removal, so the
// console must exist before this is called. Signals that were ignored when
// the program started stay ignored.
void RemoveTemporaryFilesOnEndingSignals();
