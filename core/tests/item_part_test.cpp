// The part family as a whole: the type table, the factory and its defaults, part lists and
// the generation context.
#include "core/item_part.h"
#include "core/item_part_auto_number.h"
#include "core/item_part_checksum.h"
#include "core/item_part_folder_contents.h"
#include "core/item_part_path.h"
#include "core/item_part_property.h"
#include "core/item_part_size_date.h"
#include "core/item_part_text.h"

#include "core/tests/item_part_fixture.h"

#include <gtest/gtest.h>

using namespace item_part_test;

namespace {

// Ties a type id to its name in JSON and to the exact text its default part serializes to.
struct DefaultsCase {
  int type;
  const char *json_name;
  // The part's JSON with default settings, as the writer gives it.
  const char *default_json;
};

// The key styles differ between parts, some hyphenated and some in camel case, and the comparison
// is by text, so spelling and key order are both fixed here. In the path row the doubled backslash
// is the JSON escape for a single one.
const DefaultsCase defaults_cases[] = {
    {0, "text", R"({"text":""})"},
    {1, "name", R"({"name-type":"full-name"})"},
    {2, "path", R"({"path-type":"full-path","limit-num-parents":false,"separator-text":"\\"})"},
    {3, "size", R"({"size-format":"bytes","add-thousands-separator":false})"},
    {4, "date", R"({"dateType":"modified","dateFormat":"short-date","addLeadingZeros":false})"},
    {5, "property", R"({"property-name":""})"},
    {6, "auto-number", R"({"start":0,"step":1,"addThousandsSeparator":false})"},
    {7, "folder-files", R"({"indentText":"","startText":"","endText":""})"},
    {8, "folder-subfolders", R"({"indentText":"","startText":"","endText":""})"},
    {9, "checksum", R"({"checksum-type":"md5","uppercase":false})"},
};

TEST(ItemPartFactory, EachTypeIdGivesItsClassWithDefaultSettings) {
  for (const auto &row : defaults_cases) {
    SCOPED_TRACE(row.json_name);
    auto part = ItemPartFactory::create(row.type);
    // Stops the test on a null part, since the lines below dereference it.
    ASSERT_TRUE(part);
    EXPECT_EQ(part->type(), row.type);
    EXPECT_STREQ(ItemPartBase::type_name(row.type), row.json_name);
    // The reverse of type_name(): the id has to survive the way to its name and back.
    EXPECT_EQ(ItemPartBase::type_from_name(row.json_name), row.type);
    EXPECT_EQ(boost::json::serialize(part->to_json()), row.default_json);
    // Reading the defaults back gives the same JSON (an auto-number part's hidden digit
    // count is not stored, so the parts themselves may differ).
    auto reread = ItemPartFactory::create(row.type, part->to_json());
    EXPECT_EQ(boost::json::serialize(reread->to_json()), row.default_json);
  }
}

// These settings do not appear in the default JSON, so the table above cannot notice a change in
// them. The casts rely on the factory returning the class that belongs to the id.
TEST(ItemPartFactory, DefaultsHiddenFromTheJsonHoldTheirTableValues) {
  const auto path = ItemPartFactory::create(ItemPartBase::Path);
  EXPECT_EQ(static_cast<const ItemPartPath &>(*path).num_parents(), 1);
  const auto number = ItemPartFactory::create(ItemPartBase::AutoNumber);
  const auto &auto_number = static_cast<const ItemPartAutoNumber &>(*number);
  EXPECT_FALSE(auto_number.add_leading_zeros());
  EXPECT_EQ(auto_number.ndigits(), 4u);
  const auto name = ItemPartFactory::create(ItemPartBase::Name);
  EXPECT_EQ(static_cast<const ItemPartName &>(*name).selector_part_index(), 0);
}

TEST(ItemPartFactory, UnknownIdsAreRefusedInBothForms) {
  // One below the first id, one past the last, and one far outside.
  for (int type : {-1, 10, 1000}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(error_of([&] { ItemPartFactory::create(type); }),
              "ItemPartFactory::create(): Invalid type");
    // The object is empty, so the error must come from the id and not from a missing key.
    EXPECT_EQ(error_of([&] { ItemPartFactory::create(type, boost::json::object()); }),
              "ItemPartFactory::create(): Invalid type");
    // The name lookup answers an unknown id with null instead of throwing, so callers have to
    // check the result.
    EXPECT_EQ(ItemPartBase::type_name(type), nullptr);
  }
  EXPECT_FALSE(ItemPartBase::type_from_name("Text"));
  EXPECT_FALSE(ItemPartBase::type_from_name(""));
}

// The factory passes on the error of the part's own JSON constructor with its message unchanged.
TEST(ItemPartFactory, ReadingErrorsOfThePartPropagate) {
  EXPECT_EQ(error_of([] { ItemPartFactory::create(ItemPartBase::Text, parse_object("{}")); }),
            "Missing key in JSON: text");
}

TEST(ItemPartFactory, KeysAPartDoesNotKnowAreIgnored) {
  auto plain =
      ItemPartFactory::create(ItemPartBase::Size, parse_object(R"({"size-format":"auto"})"));
  auto extra = ItemPartFactory::create(
      ItemPartBase::Size, parse_object(R"({"size-format":"auto","colour":"red","x":[1,2]})"));
  EXPECT_TRUE(extra->equals(*plain));
}

// Makes new parts on each call, so lists from two calls are equal but share no part.
ItemPartsList three_parts() {
  ItemPartsList list;
  list.push_back(std::make_shared<ItemPartText>(u"a"));
  list.push_back(std::make_shared<ItemPartName>());
  list.push_back(std::make_shared<ItemPartText>(u"b"));
  return list;
}

TEST(ItemPartsList, CopyIsDeepAndEqualUntilChanged) {
  ItemPartsList source = three_parts();
  ItemPartsList copy(source);
  ASSERT_EQ(copy.size(), 3u);
  auto s = source.begin();
  for (auto c = copy.begin(); c != copy.end(); ++c, ++s) {
    // The list holds shared pointers, so copying them alone would make both lists refer to the
    // same parts. Different addresses show that the parts themselves were cloned.
    EXPECT_NE(c->get(), s->get());
    EXPECT_EQ((*c)->type(), (*s)->type());
  }
  EXPECT_TRUE(copy.equals(source));
  // Edits a part through the copy; with a shared part the source would read "changed" too.
  static_cast<ItemPartText &>(*copy.front()).set_text(u"changed");
  EXPECT_EQ(static_cast<const ItemPartText &>(*source.front()).text(), u"a");
  EXPECT_FALSE(copy.equals(source));

  // Assignment has to clone as the copy constructor does, so it gets the same two checks.
  ItemPartsList assigned;
  assigned = source;
  EXPECT_NE(assigned.front().get(), source.front().get());
  EXPECT_TRUE(assigned.equals(source));
}

TEST(ItemPartsList, EqualityIsPairwiseInOrder) {
  ItemPartsList reordered = three_parts();
  reordered.reverse();
  ItemPartsList longer = three_parts();
  // The additional part would write nothing, but it still makes the lists differ.
  longer.push_back(std::make_shared<ItemPartText>(u""));
  ItemPartsList empty_a, empty_b;

  EXPECT_TRUE(three_parts().equals(three_parts()));
  EXPECT_FALSE(reordered.equals(three_parts()));
  EXPECT_FALSE(longer.equals(three_parts()));
  // Compared from both sides, because a loop bounded by one list's length could miss the extra
  // part in one direction.
  EXPECT_FALSE(three_parts().equals(longer));
  EXPECT_TRUE(empty_a.equals(empty_b));
  EXPECT_FALSE(empty_a.equals(three_parts()));
}

TEST(ItemPartBase, PartsOfDifferentClassesNeverCompareEqualNorAssign) {
  std::vector<std::unique_ptr<ItemPartBase>> parts;
  for (int type = 0; type <= 9; ++type)
    parts.push_back(ItemPartFactory::create(type));
  // Pairs each of the ten classes with all of them, itself included, so just the diagonal may
  // compare equal.
  for (std::size_t a = 0; a < parts.size(); ++a)
    for (std::size_t b = 0; b < parts.size(); ++b)
      EXPECT_EQ(parts[a]->equals(*parts[b]), a == b) << a << " vs " << b;

  ItemPartText text(u"kept");
  // Assigning from another class leaves the part as it was and raises no error.
  text.assign(ItemPartName());
  EXPECT_EQ(text.text(), u"kept");
  text.assign(ItemPartText(u"taken"));
  EXPECT_EQ(text.text(), u"taken");
}

TEST(GenerateContext, CounterRunsFromZeroAndAppendOnlyAppends) {
  GenerateContext context;
  EXPECT_EQ(context.next_counter(), 0u);
  EXPECT_EQ(context.next_counter(), 1u);
  EXPECT_EQ(context.next_counter(), 2u);
  // The counter holds the next number to hand out, so after 0, 1 and 2 it stands at 3.
  EXPECT_EQ(context.counter, 3u);
  context.append(u"ab");
  context.append(u"");
  context.append(u"c");
  EXPECT_EQ(context.output, u"abc");
}

} // namespace
