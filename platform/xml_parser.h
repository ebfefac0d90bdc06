#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// What a streaming XML parser reports, in document order. A name is
// "NAMESPACE-URI local-name" where it has a namespace, else the local name;
// attributes are name and value by turns, ended by a null.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void StartElement(std::string_view name, const char* const* attributes) = 0;
  virtual void EndElement(std::string_view name) = 0;
  // Character data, in as many pieces as the parser likes.
  virtual void Text(std::string_view text) = 0;
};

// expat, loaded when the first parser is made: the program starts without it
// and builds without its headers. The document names its own encoding.
// Memory stays flat: the caller feeds it a block at a time, a handler may
// pause it (after an element it wants handed on at once), to be resumed, and
// a tag or comment longer than kLongestToken, which expat would hold whole,
// is refused. A document that is not well-formed, a handler's throw, or a
// missing library end in a Refusal that names the input and the line.
class XmlParser {
 public:
  static constexpr std::size_t kLongestToken = 64 * 1024;

  XmlParser(XmlHandler& handler, std::string input_name);
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // Parses the next block, the last where is_final; false where a handler
  // paused it, when the block must stay intact until Resume returns true.
  bool Parse(std::string_view block, bool is_final);
  bool Resume();
  // From a handler: stops after the event being handled.
  void Pause();
  // The line of the event being handled, from 1.
  std::uint64_t Line() const;
  const std::string& InputName() const { return input_name_; }

 private:
  struct Callbacks;
  // Throws the refusal or the handler's exception where status is an error.
  bool Continued(int status);

  XmlHandler& handler_;
  std::string input_name_;
  void* parser_ = nullptr;
  std::exception_ptr handler_failure_;
  // Fed since the last event: what expat may be holding.
  std::size_t bytes_since_event_ = 0;
};
