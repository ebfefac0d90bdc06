#include <malloc.h>

#include <clocale>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch.h"
#include "app/dialogue.h"
#include "app/ending_signals.h"
#include "app/standard_streams.h"
#include "console/console.h"
#include "platform/refusal.h"
#include "platform/runtime_error.h"

namespace {

// Failures that are neither a refusal nor a run-time error of the program.
constexpr int kInternalFailureExitCode = 70;

int RunDialogueProgram(Console& console) {
  try {
    const ShortString output_file_name = RunDialogue();
    console.ClearScreen();
    console.SetTextColour(Colour::kWhite);
    console.Write("Conversion finished: " + output_file_name.ToString() + " written.");
    console.EndLine();
    return 0;
  } catch (const Refusal& refusal) {
    if (!refusal.Message().empty()) {
      console.PrepareFinalMessage();
      console.Write(refusal.Message());
    }
    if (refusal.EndsLine()) console.EndLine();
    return 1;
  } catch (const RuntimeError& error) {
    console.PrepareFinalMessage();
    console.Write(error.ReportLine());
    console.EndLine();
    console.Flush();
    WriteErrorLine(error.Subject() + ": " + error.Reason());
    return error.Number();
  } catch (const std::exception& failure) {
    console.Restore();
    WriteErrorLine(failure.what());
    return kInternalFailureExitCode;
  } catch (...) {
    console.Restore();
    WriteErrorLine("unexpected failure");
    return kInternalFailureExitCode;
  }
}

// Batch mode reports its refusals and run-time errors itself.
int RunBatchProgram(std::span<const std::string_view> arguments) {
  try {
    return RunBatch(arguments);
  } catch (const std::exception& failure) {
    WriteErrorLine(failure.what());
    return kInternalFailureExitCode;
  } catch (...) {
    WriteErrorLine("unexpected failure");
    return kInternalFailureExitCode;
  }
}

}  // namespace

// Any argument at all selects batch mode, which never opens the console.
int main(int argc, char* argv[]) {
  // Blocks up to 4 MiB (an output's buffer of 1 MiB) come from the heap, which
  // keeps up to 8 MiB of what is freed: a conversion maps, unmaps and gives
  // back nothing (18 us of a small one), and the next input's buffers take
  // pages already touched.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  if (argc > 1) {
    RemoveTemporaryFilesOnEndingSignals();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return RunBatchProgram(arguments);
  }
  // The character set of the terminal, for the console alone: numbers are
  // still read and written with a point whatever the locale says.
  std::setlocale(LC_CTYPE, "");
  Console& console = TheConsole();
  // After the console, whose handlers then run once the files are removed.
  RemoveTemporaryFilesOnEndingSignals();
  const int exit_code = RunDialogueProgram(console);
  console.Restore();
  // The exit code tells of the output file alone; a screen that could not be
  // shown is told here, so that it does not pass unnoticed.
  if (console.OutputError() != 0) {
    WriteErrorLine("standard output: " + std::string(std::strerror(console.OutputError())));
  }
  return exit_code;
}
