// The program's embedded data lists (the text files of data/), read item by item in program
// order and rewound by name; after the last item of a list reading goes on with the next list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morbi {

struct EmbeddedList {
  std::string name;
  std::string text;
};

/// The lists the build embeds, in program order.
const std::vector<EmbeddedList>& embedded_lists();

class DataLists {
 public:
  /// Reads the embedded lists.
  DataLists();
  /// Reads the given lists (tests).
  explicit DataLists(std::vector<EmbeddedList> lists);

  /// Throws ConsoleError for an unknown name.
  void rewind(std::string_view list_name);
  /// Throws ConsoleError when the item is not a number or the lists are exhausted.
  float read_number();
  std::string read_string();

 private:
  struct Item {
    bool is_string = false;
    std::string text;
  };
  const Item& next_item(std::string_view wanted);

  std::vector<Item> items_;
  std::vector<std::pair<std::string, std::size_t>> starts_;  // list name, index of first item
  std::size_t position_ = 0;
};

}  // namespace morbi
