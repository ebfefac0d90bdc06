#include "formats/custom/string_list.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime_error.h"

namespace {

std::vector<std::string> Walk(const StringList& list) {
  std::vector<std::string> items;
  ShortString text;
  for (const StringNode* node = list.NextNode(list.ListHead()); node != list.ListEnd();
       node = list.NextNode(node)) {
    list.NodeText(node, text);
    items.push_back(text.ToString());
  }
  return items;
}

}  // namespace

TEST(StringList, EmptyListWalksNothing) {
  const StringList list = StringList::CreateList();
  EXPECT_EQ(list.NextNode(list.ListHead()), list.ListEnd());
  EXPECT_TRUE(Walk(list).empty());
}

TEST(StringList, CursorInsertionKeepsTheOrderAdded) {
  StringList list = StringList::CreateList();
  StringNode* cursor = list.ListHead();
  for (const char* line : {"one", "two", "three"}) {
    list.InsertAfter(cursor, line);
    cursor = list.NextNode(cursor);
  }
  EXPECT_EQ(Walk(list), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(StringList, InsertionAfterTheHeadGivesTheReverseOrder) {
  StringList list = StringList::CreateList();
  for (const char* line : {"one", "two", "three"}) list.InsertAfter(list.ListHead(), line);
  EXPECT_EQ(Walk(list), (std::vector<std::string>{"three", "two", "one"}));
}

TEST(StringList, InsertionInTheMiddleKeepsTheRest) {
  StringList list = StringList::CreateList();
  list.InsertAfter(list.ListHead(), "last");
  list.InsertAfter(list.ListHead(), "first");
  list.InsertAfter(list.NextNode(list.ListHead()), "middle");
  EXPECT_EQ(Walk(list), (std::vector<std::string>{"first", "middle", "last"}));
}

TEST(StringList, FullLengthAndEmptyTextsComeBackWhole) {
  const std::string full(255, 'x');
  StringList list = StringList::CreateList();
  StringNode* cursor = list.ListHead();
  for (const std::string& line : {full, std::string()}) {
    list.InsertAfter(cursor, line);
    cursor = list.NextNode(cursor);
  }
  EXPECT_EQ(Walk(list), (std::vector<std::string>{full, ""}));
}

TEST(StringList, NodeTextReplacesWhatTheVariableHeld) {
  StringList list = StringList::CreateList();
  list.InsertAfter(list.ListHead(), "");
  ShortString text = "left over";
  list.NodeText(list.NextNode(list.ListHead()), text);
  EXPECT_TRUE(text.empty());
}

namespace {

// Builds and frees a long list on a thread whose stack a node-by-node
// recursive destruction would overflow many times over.
void* BuildAndFreeLongList(void*) {
  StringList list = StringList::CreateList();
  for (int i = 0; i < 100000; ++i) list.InsertAfter(list.ListHead(), "line");
  return nullptr;
}

}  // namespace

TEST(StringList, LongListIsFreedWithoutDeepRecursion) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  const std::size_t stack_size = std::max<std::size_t>(PTHREAD_STACK_MIN, 128 * 1024);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack_size), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, BuildAndFreeLongList, nullptr), 0);
  EXPECT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
}

#if defined(__SANITIZE_ADDRESS__)
#define RIVLET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIVLET_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef RIVLET_ADDRESS_SANITIZER
TEST(StringList, ExhaustedHeapEndsWithHeapOverflow) {
  GTEST_SKIP() << "the address sanitizer needs an unlimited address space";
}
#else
namespace {

std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

TEST(StringList, ExhaustedHeapEndsWithHeapOverflow) {
  StringList list = StringList::CreateList();
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
  rlimit tight = original;
  tight.rlim_cur = AddressSpaceInUse() + 64 * 1024 * 1024;
  if (original.rlim_max != RLIM_INFINITY && tight.rlim_cur > original.rlim_max) {
    GTEST_SKIP() << "the address space is limited already";
  }
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  std::optional<RuntimeError> error;
  try {
    for (;;) list.InsertAfter(list.ListHead(), "line");
  } catch (const RuntimeError& caught) {
    error = caught;
  }
  ASSERT_EQ(setrlimit(RLIMIT_AS, &original), 0);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Number(), 203);
  EXPECT_EQ(error->ReportLine(), "Runtime error 203 at 0004:0010.");
  // Everything inserted before the failure is still in place.
  EXPECT_NE(list.NextNode(list.ListHead()), list.ListEnd());
}
#endif
