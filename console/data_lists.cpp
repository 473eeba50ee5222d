/*
 * Joins all lists into one run of items and remembers where each list starts. One read position is
 * shared by all lists: rewinding sets it to a list's start, and each read moves it on by one,
 * across list borders.
 */
#include "console/data_lists.h"

#include "console/console.h"
#include "console/item_file.h"

namespace morbi {

DataLists::DataLists() : DataLists(embedded_lists()) {}

DataLists::DataLists(std::vector<EmbeddedList> lists) {
  for (const EmbeddedList& list : lists) {
    // Taken before the list's items are added, so an empty list shares its start with the next
    // one.
    starts_.emplace_back(list.name, items_.size());
    ItemReader reader(list.text);
    while (std::optional<morbi::Item> item = reader.next()) items_.push_back({item->quoted, item->text});
  }
}

void DataLists::rewind(std::string_view list_name) {
  for (const auto& [name, start] : starts_) {
    if (name == list_name) {
      position_ = start;
      return;
    }
  }
  throw ConsoleError("no data list named '" + std::string(list_name) + "'");
}

const DataLists::Item& DataLists::next_item(std::string_view wanted) {
  if (position_ >= items_.size())
    throw ConsoleError("reading " + std::string(wanted) + " past the end of the last data list '" +
                       (starts_.empty() ? std::string() : starts_.back().first) + "'");
  // The position moves even if the caller then refuses the item, hence the `position_ - 1` in
  // read_number's message.
  return items_[position_++];
}

namespace {

// The list holding item `index` and the item's 1-based number within it.
std::string describe(const std::vector<std::pair<std::string, std::size_t>>& starts, std::size_t index) {
  // The last start not beyond the index wins: with starts 0 and 5, index 7 is item 3 of the second
  // list.
  std::size_t which = 0;
  for (std::size_t i = 0; i < starts.size(); ++i)
    if (starts[i].second <= index) which = i;
  return "item " + std::to_string(index - starts[which].second + 1) + " of the data list '" + starts[which].first + "'";
}

}  // namespace

float DataLists::read_number() {
  const Item& item = next_item("a number");
  // A quoted item is refused even when its text is all digits.
  if (!item.is_string) {
    if (std::optional<float> value = parse_number(item.text)) return *value;
  }
  throw ConsoleError(describe(starts_, position_ - 1) + " is \"" + item.text + "\", not a number");
}

std::string DataLists::read_string() { return next_item("a string").text; }

}  // namespace morbi
