// The auto-number part.
#include "core/item_part_auto_number.h"

#include "core/item_part_json.h"
#include "core/number_text.h"

#include <algorithm>

namespace json = item_part_json;

// Writes a running number for each item: the start plus the counter times the step, padded and
// grouped as the settings ask. generate draws the next count from the context, which the parts
// writing into it share, and leaves the text to format_number. The JSON form has no padding flag
// of its own: both the constructor and to_json let the presence of the digit count stand for it.
ItemPartAutoNumber::ItemPartAutoNumber(const boost::json::object &json)
    : start_(json::as_uint64(json::required(json, "start"))),
      step_(json::as_uint64(json::required(json, "step"))) {
  if (const auto *value = json::optional(json, "addThousandsSeparator"))
    add_thousands_separator_ = json::as_bool(*value);
  // The presence of "nDigits" is the leading-zeros flag; without it the count is 0.
  if (const auto *value = json::optional(json, "nDigits")) {
    add_leading_zeros_ = true;
    set_ndigits(json::as_uint32(*value));
  } else {
    ndigits_ = 0;
  }
}

bool ItemPartAutoNumber::operator==(const ItemPartAutoNumber &other) const {
  return start_ == other.start_ && step_ == other.step_ &&
         add_leading_zeros_ == other.add_leading_zeros_ && ndigits_ == other.ndigits_ &&
         add_thousands_separator_ == other.add_thousands_separator_;
}

boost::json::object ItemPartAutoNumber::to_json() const {
  boost::json::object out;
  out["start"] = start_;
  out["step"] = step_;
  out["addThousandsSeparator"] = add_thousands_separator_;
  if (add_leading_zeros_) out["nDigits"] = ndigits_;
  return out;
}

std::unique_ptr<ItemPartBase> ItemPartAutoNumber::clone() const {
  return std::make_unique<ItemPartAutoNumber>(*this);
}

std::u16string ItemPartAutoNumber::format_number(std::uint64_t value) const {
  if (add_leading_zeros_) {
    // A count of at most 20 also keeps the cast to a signed width in range.
    const auto width = static_cast<std::int32_t>(std::min(ndigits_, max_ndigits));
    std::u16string text = format_zero_padded(value, width);
    // Padding comes first, so the added zeros are grouped along with the number's own digits.
    return add_thousands_separator_ ? insert_thousands_separators(text) : text;
  }
  if (add_thousands_separator_) return format_with_thousands(value);
  return format_zero_padded(value, 0);
}

// With start 10 and step 5, counts 0, 1 and 2 give 10, 15 and 20. Each call uses up a count, so
// two such parts in one item write 10 and 15.
void ItemPartAutoNumber::generate(GenerateContext &context, NVItemBase &, int) const {
  // Unsigned arithmetic wraps modulo 2^64, which is the counter's defined behaviour.
  const std::uint64_t value = start_ + context.next_counter() * step_;
  context.append(format_number(value));
}

void ItemPartAutoNumber::assign(const ItemPartBase &other) {
  assign_same(*this, other);
}

bool ItemPartAutoNumber::equals(const ItemPartBase &other) const {
  return equals_same(*this, other);
}
