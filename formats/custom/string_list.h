#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "common/short_string.h"

// One item of a StringList. Only the list reads or links nodes; others hold
// pointers to them as positions.
class StringNode {
 private:
  friend class StringList;

  ShortString text_;
  std::unique_ptr<StringNode> link_;
};

// A singly linked list of texts behind a head node that carries no item. The
// list owns its nodes; nothing is ever removed, so every position stays valid
// as long as the list lives. ListEnd() (a null position) follows the last item.
class StringList {
 public:
  // Allocates the head node; an exhausted heap ends the program (run-time error 203).
  static StringList CreateList();

  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;
  // Frees the nodes one by one, so a long list cannot exhaust the stack.
  ~StringList();

  // The position before the first item.
  StringNode* ListHead() { return head_.get(); }
  const StringNode* ListHead() const { return head_.get(); }
  const StringNode* ListEnd() const { return nullptr; }
  StringNode* NextNode(StringNode* node) { return node->link_.get(); }
  const StringNode* NextNode(const StringNode* node) const { return node->link_.get(); }
  // Links a new node holding text directly behind node; an exhausted heap ends
  // the program (run-time error 203).
  void InsertAfter(StringNode* node, std::string_view text);
  void NodeText(const StringNode* node, ShortString& text) const { text = node->text_; }

 private:
  explicit StringList(std::unique_ptr<StringNode> head) : head_(std::move(head)) {}

  std::unique_ptr<StringNode> head_;
};
