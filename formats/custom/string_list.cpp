#include "formats/custom/string_list.h"

#include <new>
#include <utility>

#include "platform/runtime_error.h"

namespace {

std::unique_ptr<StringNode> AllocateNode() {
  try {
    return std::make_unique<StringNode>();
  } catch (const std::bad_alloc&) {
    // Both texts are short enough to need no allocation of their own.
    throw RuntimeError(RuntimeErrorNumber::kHeapOverflow, FailingOperation::kAllocate,
                       "template line", "out of memory");
  }
}

}  // namespace

StringList StringList::CreateList() { return StringList(AllocateNode()); }

StringList::~StringList() {
  // Each step unlinks the next node before freeing the current one, so no
  // destructor recurses down the chain.
  std::unique_ptr<StringNode> node = std::move(head_);
  while (node) node = std::move(node->link_);
}

void StringList::InsertAfter(StringNode* node, std::string_view text) {
  std::unique_ptr<StringNode> inserted = AllocateNode();
  inserted->text_ = text;
  inserted->link_ = std::move(node->link_);
  node->link_ = std::move(inserted);
}
