// A table with one row for each value of an enum that ends in a Count enumerator. Each row is
// written beside its key, so the compiler checks (with complete()) that every value has its row
// and in the enum's order; a row left out reads as the first key and fails the check.
#pragma once

#include <array>
#include <cstddef>

namespace morbi::cues {

/// How many values an enum with a closing Count enumerator has.
template <typename E>
inline constexpr std::size_t kCount = static_cast<std::size_t>(E::Count);

template <typename E, typename T>
struct Row {
  E key;
  T value;
};

template <typename E, typename T>
struct Keyed {
  std::array<Row<E, T>, kCount<E>> rows;

  /// The row of a value; a value outside the enum (only a cast can make one) throws.
  constexpr const T& operator[](E key) const { return rows.at(static_cast<std::size_t>(key)).value; }

  /// Every value of the enum has its row, in order.
  constexpr bool complete() const {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].key != static_cast<E>(i)) return false;
    return true;
  }
};

}  // namespace morbi::cues
