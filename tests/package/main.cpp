// Converts a SubRip file into SAMI through the installed library:
//   convert_to_sami INPUT OUTPUT_BASE_NAME
// writes OUTPUT_BASE_NAME.Smi and prints its name.
#include <iostream>

#include "formats/convert.h"
#include "formats/formats.h"
#include "platform/input_file.h"
#include "platform/refusal.h"
#include "platform/runtime_error.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: convert_to_sami INPUT OUTPUT_BASE_NAME\n";
    return 2;
  }
  const Format& sami = *FindFormat("smi");
  try {
    const InputFile input(argv[1]);
    // Read as SubRip whatever the content; DetectFormat(input) would choose from it.
    const ShortString written = ConvertTo(sami, input, argv[2], WriterSettings{},
                                          InputShape::kTested, *FindFormat("srt"),
                                          ReaderSettings{});
    std::cout << written.View() << '\n';
  } catch (const RuntimeError& error) {
    std::cerr << error.Subject() << ": " << error.Reason() << '\n';
    return error.Number();
  } catch (const Refusal& refusal) {
    std::cerr << refusal.Message() << '\n';
    return 1;
  }
}
