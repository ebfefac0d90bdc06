#include "platform/xml_parser.h"

#include <dlfcn.h>

#include <optional>
#include <type_traits>
#include <utility>

#include "platform/refusal.h"

namespace {

// expat's C interface as expat.h declares it (XML_Char is char in
// libexpat.so.1); its statuses and booleans are ints.
constexpr const char* kExpatLibrary = "libexpat.so.1";
constexpr const char* kExpatPackage = "libexpat1";
using StartHandler = void (*)(void* user, const char* name, const char** attributes);
using EndHandler = void (*)(void* user, const char* name);
using TextHandler = void (*)(void* user, const char* text, int length);
constexpr int kStatusError = 0;
constexpr int kStatusSuspended = 2;
constexpr int kTrue = 1;
// The error a handler's stop leaves, which stands for the handler's own failure.
constexpr int kErrorAborted = 35;

struct Expat {
  void* (*create)(const char* encoding, char namespace_separator);
  void (*free)(void* parser);
  void (*set_user_data)(void* parser, void* user);
  void (*set_element_handler)(void* parser, StartHandler start, EndHandler end);
  void (*set_text_handler)(void* parser, TextHandler text);
  int (*parse)(void* parser, const char* bytes, int length, int is_final);
  int (*stop)(void* parser, int resumable);
  int (*resume)(void* parser);
  int (*error_code)(void* parser);
  const char* (*error_text)(int code);
  unsigned long (*line)(void* parser);
};

std::optional<Expat> LoadExpat() {
  void* const library = dlopen(kExpatLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  const auto find = [library](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    return function != nullptr;
  };
  Expat expat{};
  if (!find(expat.create, "XML_ParserCreateNS") || !find(expat.free, "XML_ParserFree") ||
      !find(expat.set_user_data, "XML_SetUserData") ||
      !find(expat.set_element_handler, "XML_SetElementHandler") ||
      !find(expat.set_text_handler, "XML_SetCharacterDataHandler") ||
      !find(expat.parse, "XML_Parse") || !find(expat.stop, "XML_StopParser") ||
      !find(expat.resume, "XML_ResumeParser") || !find(expat.error_code, "XML_GetErrorCode") ||
      !find(expat.error_text, "XML_ErrorString") ||
      !find(expat.line, "XML_GetCurrentLineNumber")) {
    dlclose(library);
    return std::nullopt;
  }
  return expat;
}

const Expat& LoadedExpat(const std::string& input_name) {
  static const std::optional<Expat> expat = LoadExpat();
  if (!expat) {
    throw Refusal(input_name + ": XML cannot be read, as the expat library (" + kExpatLibrary +
                  ") is missing; install the package " + kExpatPackage);
  }
  return *expat;
}

}  // namespace

// The handlers expat calls: a handler's exception stops the parse and is
// thrown again once expat has returned, never through expat's own frames.
struct XmlParser::Callbacks {
  template <typename Call>
  static void Guarded(void* user, Call&& call) {
    auto& parser = *static_cast<XmlParser*>(user);
    parser.bytes_since_event_ = 0;
    if (parser.handler_failure_) return;
    try {
      call(parser.handler_);
    } catch (...) {
      parser.handler_failure_ = std::current_exception();
      LoadedExpat(parser.input_name_).stop(parser.parser_, 0);
    }
  }
  static void Start(void* user, const char* name, const char** attributes) {
    Guarded(user, [&](XmlHandler& handler) { handler.StartElement(name, attributes); });
  }
  static void End(void* user, const char* name) {
    Guarded(user, [&](XmlHandler& handler) { handler.EndElement(name); });
  }
  static void Text(void* user, const char* text, int length) {
    Guarded(user, [&](XmlHandler& handler) {
      handler.Text(std::string_view(text, static_cast<std::size_t>(length)));
    });
  }
};

XmlParser::XmlParser(XmlHandler& handler, std::string input_name)
    : handler_(handler), input_name_(std::move(input_name)) {
  const Expat& expat = LoadedExpat(input_name_);
  parser_ = expat.create(nullptr, ' ');
  if (parser_ == nullptr) throw std::bad_alloc();
  expat.set_user_data(parser_, this);
  expat.set_element_handler(parser_, Callbacks::Start, Callbacks::End);
  expat.set_text_handler(parser_, Callbacks::Text);
}

XmlParser::~XmlParser() { LoadedExpat(input_name_).free(parser_); }

bool XmlParser::Parse(std::string_view block, bool is_final) {
  if (bytes_since_event_ > kLongestToken) {
    throw Refusal(input_name_ + ": line " + std::to_string(Line()) +
                  ": a tag or comment longer than " + std::to_string(kLongestToken / 1024) +
                  " KiB");
  }
  bytes_since_event_ += block.size();
  return Continued(LoadedExpat(input_name_)
                       .parse(parser_, block.data(), static_cast<int>(block.size()),
                              is_final ? kTrue : 0));
}

bool XmlParser::Resume() { return Continued(LoadedExpat(input_name_).resume(parser_)); }

void XmlParser::Pause() { LoadedExpat(input_name_).stop(parser_, kTrue); }

std::uint64_t XmlParser::Line() const { return LoadedExpat(input_name_).line(parser_); }

bool XmlParser::Continued(int status) {
  if (handler_failure_) std::rethrow_exception(std::exchange(handler_failure_, nullptr));
  const Expat& expat = LoadedExpat(input_name_);
  if (status == kStatusError) {
    const int code = expat.error_code(parser_);
    const char* const text = code == kErrorAborted ? "stopped" : expat.error_text(code);
    throw Refusal(input_name_ + ": line " + std::to_string(Line()) + ": not well-formed XML (" +
                  (text != nullptr ? text : "unknown error") + ")");
  }
  return status != kStatusSuspended;
}
