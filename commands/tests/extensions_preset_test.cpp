// Extension presets: JSON form, lookup, ids and their application to commands.
#include "commands/extensions_preset.h"

#include "commands/commands_list.h"
#include "commands/pelorin_command.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace {

namespace json = boost::json;

// Checks presets, which are named lists of file extensions, and the commands whose file filters
// refer to them by uuid. A preset is read from JSON, looked up by that id and written into each
// linked command's filter by sync_preset_filters. Extensions are brought to lower case on the way
// in, so stored text and rewritten filters agree whatever case was typed. An empty id stands for
// no link, both in the lookup and in a command.
TEST(ExtensionsPreset, ExtensionsAreKeptInLowerCase) {
  const ExtensionsPreset preset(
      json::parse(R"({"uuid": "AB", "name": "Pics", "extensions": "JPG;Png"})").as_object());
  EXPECT_EQ(preset.uuid(), u"AB");
  EXPECT_EQ(preset.name(), u"Pics");
  EXPECT_EQ(preset.extensions(), u"jpg;png");
  EXPECT_EQ(json::serialize(preset.to_json()),
            R"({"uuid":"AB","name":"Pics","extensions":"jpg;png"})");
  ExtensionsPreset edited = preset;
  // The setter lowers the case just as reading does, so neither way lets capitals in.
  edited.set_extensions(u"GIF");
  EXPECT_EQ(edited.extensions(), u"gif");
  EXPECT_FALSE(edited == preset);
}

TEST(ExtensionsPreset, ReadingErrors) {
  // Each case leaves out one key, and the message must name that key.
  const struct {
    const char *json;
    const char *error;
  } cases[] = {
      {R"({"name": "n", "extensions": "e"})", "Missing key in JSON: uuid"},
      {R"({"uuid": "u", "extensions": "e"})", "Missing key in JSON: name"},
      {R"({"uuid": "u", "name": "n"})", "Missing key in JSON: extensions"},
  };
  for (const auto &c : cases) {
    try {
      ExtensionsPreset preset(json::parse(c.json).as_object());
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error &error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
  // A key that is present with the wrong type throws too; the kind of exception is left open here.
  EXPECT_ANY_THROW(
      ExtensionsPreset(json::parse(R"({"uuid": 1, "name": "n", "extensions": "e"})").as_object()));
}

TEST(ReadPresets, SkipsNonObjectsAndStopsAtABadPreset) {
  // The preset held before must be gone afterwards. The number is skipped, "a" is read, and "b"
  // throws for its missing name, so "c" is never reached although it is complete.
  ExtensionsPresets presets{ExtensionsPreset(u"old", u"Old", u"")};
  EXPECT_THROW(
      read_presets(presets, json::parse(R"([1, {"uuid": "a", "name": "A", "extensions": ""},
      {"uuid": "b"}, {"uuid": "c", "name": "C", "extensions": ""}])")
                                .as_array()),
      std::runtime_error);
  // What was read before the error stays in the vector, so a caller that catches it holds a
  // partial list.
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0].uuid(), u"a");
  EXPECT_EQ(json::serialize(presets_to_json(presets)),
            R"([{"uuid":"a","name":"A","extensions":""}])");
}

TEST(FindPreset, FirstMatchAndNeverForAnEmptyId) {
  ExtensionsPresets presets{ExtensionsPreset(u"", u"Unnamed", u""),
                            ExtensionsPreset(u"x", u"First", u""),
                            ExtensionsPreset(u"x", u"Second", u"")};
  // A preset with an empty id does exist here, yet it must not be found, or commands without a
  // link would pick it up.
  EXPECT_EQ(find_preset(presets, u""), nullptr);
  ASSERT_NE(find_preset(presets, u"x"), nullptr);
  EXPECT_EQ(find_preset(presets, u"x")->name(), u"First");
  // Unlike extensions, ids are compared with their case.
  EXPECT_EQ(find_preset(presets, u"X"), nullptr);
}

TEST(NewPresetUuid, ThirtySixLowerCaseCharacters) {
  const std::u16string a = new_preset_uuid();
  ASSERT_EQ(a.size(), 36u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23.
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(a[i], u'-');
    else
      EXPECT_TRUE((a[i] >= u'0' && a[i] <= u'9') || (a[i] >= u'a' && a[i] <= u'f')) << i;
  }
  EXPECT_NE(a, new_preset_uuid());
}

TEST(SyncPresetFilters, RewritesLinkedFiltersAndUnlinksMissingPresets) {
  // Differs from a preset's filter in mode, action and text, so both a rewrite and its absence can
  // be seen.
  const ItemFilter old_filter(ItemFilter::FilterMode::Regex, ItemFilter::FilterAction::Exclude,
                              u"^x");
  auto linked = std::make_shared<PelorinCommand>(u"linked");
  linked->set_file_filter(false, u"img", old_filter);
  auto orphan = std::make_shared<PelorinCommand>(u"orphan");
  orphan->set_file_filter(true, u"gone", old_filter);
  auto plain = std::make_shared<PelorinCommand>(u"plain");
  plain->set_file_filter(true, u"", old_filter);
  // The built-in command has no file filter of this kind; the sync has to pass over it.
  CommandsList commands{linked, orphan, plain,
                        std::make_shared<NVCommandBuiltin>(NVCommandBase::MultiRename, u"m")};

  sync_preset_filters(commands, {ExtensionsPreset(u"img", u"Images", u"JPG;png")});

  EXPECT_EQ(linked->file_filter(), ItemFilter(ItemFilter::FilterMode::Extensions,
                                              ItemFilter::FilterAction::Include, u"jpg;png"));
  EXPECT_EQ(linked->file_filter().extensions(), (std::vector<std::u16string>{u"jpg", u"png"}));
  // Only the filter's content is replaced: a filter that was switched off stays off, and the link
  // remains.
  EXPECT_FALSE(linked->file_filter_enabled());
  EXPECT_EQ(linked->file_filter_preset_uuid(), u"img");
  // With its preset gone the command loses the link but keeps the filter it had, still enabled.
  EXPECT_TRUE(orphan->file_filter_preset_uuid().empty());
  EXPECT_EQ(orphan->file_filter(), old_filter);
  EXPECT_TRUE(orphan->file_filter_enabled());
  EXPECT_EQ(plain->file_filter(), old_filter);
}

} // namespace
