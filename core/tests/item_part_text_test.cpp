// The text and name parts.
#include "core/item_part_text.h"

#include "core/tests/item_part_fixture.h"

#include <gtest/gtest.h>

using namespace item_part_test;

namespace {

// The text holds a tab, quotes and a line break, so this also shows that render gets them back
// unescaped. The item given to the part makes no difference to the result, down to a bare drive
// root.
TEST(ItemPartText, WritesItsTextForEveryKindOfItem) {
  ItemTree tree;
  ItemPartText part(u"\t\"x\"\r\n");
  EXPECT_EQ(render(part, tree.item(u"C:\\Docs", u"a.txt")), u"\t\"x\"\r\n");
  EXPECT_EQ(render(part, tree.folder(u"C:\\Docs")), u"\t\"x\"\r\n");
  EXPECT_EQ(render(part, tree.folder(u"C:")), u"\t\"x\"\r\n");
  // A part made without a text has an empty one, so it adds nothing to the output.
  EXPECT_EQ(render(ItemPartText(), tree.folder(u"C:")), u"");
}

TEST(ItemPartText, JsonReadsUtf8CutAtNulAndWritesItBack) {
  ItemPartText part(parse_object(R"({"text":"caf\u00e9 \ud83d\ude00\u0000tail"})"));
  EXPECT_EQ(part.text(), u"caf\u00e9 \U0001F600");
  EXPECT_EQ(boost::json::serialize(part.to_json()), "{\"text\":\"caf\xc3\xa9 \xf0\x9f\x98\x80\"}");
  EXPECT_EQ(error_of([] { ItemPartText(parse_object("{}")); }), "Missing key in JSON: text");
  EXPECT_ANY_THROW(ItemPartText(parse_object(R"({"text":5})")));
}

// Neither case nor trailing space is folded away: "Label" differs from "label", and "a" from "a ".
TEST(ItemPartText, TextsCompareByCodeUnits) {
  EXPECT_TRUE(ItemPartText(u"Label").equals(ItemPartText(u"Label")));
  EXPECT_FALSE(ItemPartText(u"Label").equals(ItemPartText(u"label")));
  EXPECT_FALSE(ItemPartText(u"a").equals(ItemPartText(u"a ")));
}

// One row of the split at the last dot. The dot itself belongs to neither half, so "readme." and
// "readme" both give "readme" and an empty extension.
struct NameCase {
  std::u16string name;
  std::u16string without_extension;
  std::u16string extension;
};

// "a.b.c" splits into "a.b" and "c". A leading dot counts like any other, which leaves ".profile"
// with no stem, and a name without a dot is all stem.
const NameCase name_cases[] = {
    {u"file", u"file", u""},
    {u"a.b.c", u"a.b", u"c"},
    {u".", u"", u""},
    {u".profile", u"", u"profile"},
    {u"archive.tar.gz", u"archive.tar", u"gz"},
    {u"readme.", u"readme", u""},
    {u"photos.2024", u"photos", u"2024"},
    {u"C:", u"C:", u""},
};

TEST(ItemPartName, EachNameTypeSelectsItsText) {
  for (const auto &row : name_cases) {
    // Copying unit by unit into a narrow string is enough here because the names in the table are
    // ASCII.
    SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
    EXPECT_EQ(ItemPartName::select(row.name, ItemPartName::FullName), row.name);
    EXPECT_EQ(ItemPartName::select(row.name, ItemPartName::NameNoExt), row.without_extension);
    EXPECT_EQ(ItemPartName::select(row.name, ItemPartName::ExtOnly), row.extension);
  }
}

TEST(ItemPartName, WritesTheItemsNameInItsCase) {
  ItemTree tree;
  ItemPartName part;
  part.set_case_type(CaseType::UpperCase);
  EXPECT_EQ(render(part, tree.item(u"C:\\Docs", u"Report.txt")), u"REPORT.TXT");
  // The name type picks the text first and the case is applied to what is left. A folder's name is
  // split like a file's: "My Photos.2024" gives "My Photos", then "my_photos".
  part.set_name_type(ItemPartName::NameNoExt);
  part.set_case_type(CaseType::SnakeCase);
  EXPECT_EQ(render(part, tree.folder(u"C:\\My Photos.2024")), u"my_photos");
  // A drive root is named by its letter and colon.
  part.set_case_type(CaseType::Unchanged);
  EXPECT_EQ(render(part, tree.folder(u"C:")), u"C:");
  part.set_name_type(ItemPartName::ExtOnly);
  EXPECT_EQ(render(part, tree.folder(u"C:")), u"");
}

// A name holding a surrogate without its other half (on Linux, a byte that
// is not UTF-8) is not written: no text leads back to it. The runner is told
// of the item; the other parts of its name are as with any name.
TEST(ItemPartName, ANameNoWrittenTextLeadsBackToIsLeftOut) {
  ItemTree tree;
  const std::u16string stray(1, char16_t(0xDCFF));
  // The stray unit sits before the dot, so the extension "txt" is free of it and can still be
  // written.
  NVItemBase &item = tree.item(u"C:\\Docs", u"a" + stray + u".txt");
  struct Row {
    ItemPartName::NameType type;
    std::u16string written;
  } rows[] = {{ItemPartName::FullName, u""},
              {ItemPartName::NameNoExt, u""},
              {ItemPartName::ExtOnly, u"txt"}};
  for (const Row &row : rows) {
    ItemPartName part;
    part.set_name_type(row.type);
    RecordingRunner runner;
    GenerateContext context(nullptr, &runner);
    // Starting from "x" shows that generate appends, and that a name left out keeps the earlier
    // output intact.
    context.output = u"x";
    part.generate(context, item, 0);
    EXPECT_EQ(context.output, u"x" + row.written);
    // The runner hears of the item, by its full path, exactly when the row expects nothing to be
    // written.
    EXPECT_EQ(runner.unwritten_names, row.written.empty()
                                          ? std::vector<std::u16string>{item.full_path()}
                                          : std::vector<std::u16string>{});
  }
}

TEST(ItemPartName, SelectorPartWritesNothingButKeepsItsIndex) {
  ItemTree tree;
  ItemPartName part(parse_object(R"({"name-type":"selector-part","selector-part-index":1})"));
  EXPECT_EQ(part.selector_part_index(), 1);
  EXPECT_EQ(render(part, tree.item(u"C:", u"a.txt")), u"");
  EXPECT_EQ(boost::json::serialize(part.to_json()),
            R"({"name-type":"selector-part","selector-part-index":1})");
  ItemPartName other = part;
  other.set_selector_part_index(2);
  EXPECT_FALSE(other.equals(part));
  // The index takes part in the comparison whatever the name type.
  other.set_name_type(ItemPartName::FullName);
  // Both parts now have the same name type, yet the indexes 2 and 1 still differ: changing the
  // type does not reset the index.
  part.set_name_type(ItemPartName::FullName);
  EXPECT_FALSE(other.equals(part));
}

TEST(ItemPartName, JsonEdgeCases) {
  EXPECT_EQ(error_of([] { ItemPartName(parse_object(R"({"name-type":"selector-part"})")); }),
            "Missing key in JSON: selector-part-index");
  EXPECT_EQ(error_of([] { ItemPartName(parse_object("{}")); }), "Missing key in JSON: name-type");
  // Name types are matched with their case, and an unknown one raises, unlike an unknown case type
  // below.
  EXPECT_EQ(error_of([] { ItemPartName(parse_object(R"({"name-type":"Full-Name"})")); }),
            "Unknown ItemPartName::NameType 'Full-Name'");
  EXPECT_ANY_THROW(
      ItemPartName(parse_object(R"({"name-type":"selector-part","selector-part-index":1.5})")));

  // The index is read only for "selector-part"; under another name type the 5 is dropped and the
  // default 0 stays.
  ItemPartName ignored(parse_object(R"({"name-type":"full-name","selector-part-index":5})"));
  EXPECT_EQ(ignored.selector_part_index(), 0);

  // An unknown case name reads as Unchanged; Unchanged is not written.
  ItemPartName lenient(parse_object(R"({"name-type":"name-no-ext","case-type":"upperCase"})"));
  EXPECT_EQ(lenient.case_type(), CaseType::Unchanged);
  EXPECT_EQ(boost::json::serialize(lenient.to_json()), R"({"name-type":"name-no-ext"})");

  ItemPartName cased(parse_object(R"({"name-type":"ext-only","case-type":"KebabCase"})"));
  EXPECT_EQ(boost::json::serialize(cased.to_json()),
            R"({"name-type":"ext-only","case-type":"KebabCase"})");

  // A value outside the known name types is refused when saved, while generating with it just
  // writes nothing.
  ItemPartName bad;
  bad.set_name_type(static_cast<ItemPartName::NameType>(7));
  EXPECT_EQ(error_of([&] { bad.to_json(); }), "Unknown ItemPartName::NameType 7");
  EXPECT_EQ(render(bad, ItemTree().item(u"C:", u"x")), u"");
}

} // namespace
