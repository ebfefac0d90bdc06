#include "support/preloaded_library.h"

#include <cstdlib>
#include <stdexcept>

std::vector<std::pair<std::string, std::string>> PreloadFromCopy(
    const std::filesystem::path& library, const std::filesystem::path& folder) {
  const std::filesystem::path copy = folder / library.filename();
  std::filesystem::copy_file(library, copy, std::filesystem::copy_options::overwrite_existing);
  if (copy.string().find_first_of(" :") != std::string::npos) {
    throw std::runtime_error("a library cannot be preloaded from " + copy.string() +
                             ", whose path holds a space or a colon");
  }
  const char* const sanitizer_options = std::getenv("ASAN_OPTIONS");
  return {{"LD_PRELOAD", copy.string()},
          {"ASAN_OPTIONS",
           std::string(sanitizer_options ? sanitizer_options : "") + ":verify_asan_link_order=0"}};
}
