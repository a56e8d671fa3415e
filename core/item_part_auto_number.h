// The auto-number part: a running number from the run's counter, optionally padded and grouped.
#pragma once

#include "core/item_part.h"

#include <cstdint>
#include <string>

class ItemPartAutoNumber final : public ItemPartBase {
public:
  // The most digits a part pads to. The part's editor offers 1 to 20 digits (a 64-bit number
  // has at most 20), so larger counts only come from files written elsewhere; they are clamped
  // on reading and on setting, so no file can ask for gigabytes of zeros per item.
  static constexpr std::uint32_t max_ndigits = 20;

  ItemPartAutoNumber() = default;
  explicit ItemPartAutoNumber(const boost::json::object &json);
  ItemPartAutoNumber(const ItemPartAutoNumber &) = default;
  ItemPartAutoNumber &operator=(const ItemPartAutoNumber &) = default;
  bool operator==(const ItemPartAutoNumber &other) const;

  boost::json::object to_json() const override;
  Type type() const override { return AutoNumber; }
  std::unique_ptr<ItemPartBase> clone() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;

  std::uint64_t start() const { return start_; }
  void set_start(std::uint64_t start) { start_ = start; }
  std::uint64_t step() const { return step_; }
  void set_step(std::uint64_t step) { step_ = step; }
  bool add_leading_zeros() const { return add_leading_zeros_; }
  void set_add_leading_zeros(bool add) { add_leading_zeros_ = add; }
  std::uint32_t ndigits() const { return ndigits_; }
  // Counts above max_ndigits are stored as max_ndigits.
  void set_ndigits(std::uint32_t count) { ndigits_ = count < max_ndigits ? count : max_ndigits; }
  bool add_thousands_separator() const { return add_thousands_separator_; }
  void set_add_thousands_separator(bool add) { add_thousands_separator_ = add; }

  // The number as the part writes it.
  std::u16string format_number(std::uint64_t value) const;

private:
  std::uint64_t start_ = 0;
  std::uint64_t step_ = 1;
  bool add_leading_zeros_ = false;
  std::uint32_t ndigits_ = 4;
  bool add_thousands_separator_ = false;
};
