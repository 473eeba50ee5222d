// The embedded data lists: reading in order, rewinding by name, reading on into the next list.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/data_lists.h"

namespace morbi {
namespace {

// Reads lists of numbers and quoted strings through one position that read_number, read_string and
// rewind share. A read takes the next item and goes on into the following list when one is used
// up, so the order of the lists counts; rewind jumps forward or back to a named list's first item.
// The sample mixes blanks, both kinds of line end and lists without a last one.
DataLists sample() {
  return DataLists(
      {{"first", "-2,\"MARCIA\"\n1, .5 ,-.044\n"}, {"second", "50,3 ,51,3\r\n-1,-1"}, {"third", "\"end\""}});
}

TEST(DataLists, ReadsItemsInOrderSkippingBlanks) {
  DataLists lists = sample();
  EXPECT_EQ(lists.read_number(), -2.0f);
  EXPECT_EQ(lists.read_string(), "MARCIA");
  EXPECT_EQ(lists.read_number(), 1.0f);
  EXPECT_EQ(lists.read_number(), 0.5f);
  EXPECT_EQ(lists.read_number(), -0.044f);
  // After the last item of a list the next list follows.
  EXPECT_EQ(lists.read_number(), 50.0f);
  EXPECT_EQ(lists.read_number(), 3.0f);
  EXPECT_EQ(lists.read_number(), 51.0f) << "the blank before the comma of \"3 ,51\" must be skipped";
}

TEST(DataLists, RewindGoesToTheListsFirstItem) {
  DataLists lists = sample();
  lists.rewind("second");
  EXPECT_EQ(lists.read_number(), 50.0f);
  lists.rewind("first");
  EXPECT_EQ(lists.read_number(), -2.0f);
  lists.rewind("third");
  EXPECT_EQ(lists.read_string(), "end");
  // "end" was the only item of the last list, so no list follows to read on into.
  EXPECT_THROW(lists.read_number(), ConsoleError) << "reading past the last list must fail";
}

TEST(DataLists, FaultsNameTheListAndItem) {
  DataLists lists = sample();
  lists.rewind("first");
  // Takes item 1, the -2, so that the next read meets the string "MARCIA" as item 2; items count
  // from 1.
  lists.read_number();
  try {
    lists.read_number();
    ADD_FAILURE() << "a string was read as a number";
  } catch (const ConsoleError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("'first'"), std::string::npos) << message;
    EXPECT_NE(message.find("item 2"), std::string::npos) << message;
  }
  EXPECT_THROW(lists.rewind("fourth"), ConsoleError);
}

TEST(DataLists, ShippedListsComeInProgramOrder) {
  DataLists lists;
  EXPECT_EQ(lists.read_number(), -2.0f) << "march_notes must open with its header";
  // The value is dropped: the call checks only that the second item is a string, as a number there
  // would throw.
  lists.read_string();
  lists.rewind("gill_constants");
  EXPECT_EQ(lists.read_number(), 0.0f);
  EXPECT_EQ(lists.read_number(), 0.5f);
  EXPECT_NO_THROW(lists.rewind("observer_trajectories"));
}

}  // namespace
}  // namespace morbi
