#include <unistd.h>

#include <exception>
#include <string>
#include <string_view>

#include "app/dialogue.h"
#include "platform/console.h"
#include "platform/refusal.h"
#include "platform/runtime_error.h"

namespace {

// Failures that are neither a refusal nor a run-time error of the program.
constexpr int kInternalFailureExitCode = 70;

void WriteErrorLine(std::string_view text) {
  const std::string line = "rivlet: " + std::string(text) + "\n";
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (count <= 0) return;
    written += static_cast<std::size_t>(count);
  }
}

int RunProgram(Console& console) {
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

}  // namespace

int main() {
  Console& console = TheConsole();
  const int exit_code = RunProgram(console);
  console.Restore();
  return exit_code;
}
