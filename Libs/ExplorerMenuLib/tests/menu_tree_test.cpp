// Menu tree nodes, the factory registry and menu-text escaping.
#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/tests/test_nodes.h"

namespace {

// Checks the parts a menu is built from: the escaping of ampersands in menu text, the node that
// stands in when no other entry shows, the submenu node, and the registry that makes nodes from a
// host's source objects. The escaping runs as a table of texts. The node tests use TestNode, which
// counts how often it is asked or invoked, so they can prove that a call was not made. In the
// registry tests, create looks up a factory by key and passes it the source and an index.
struct EscapeCase {
  const char *name;
  std::u16string text;
  std::u16string expected;
};

class EscapeMenuText : public testing::TestWithParam<EscapeCase> {};

// An ampersand before an ASCII letter or digit stays as a mnemonic, an existing pair stays a pair,
// and any other one is doubled. Pairs are taken from the left: in "&&&x" the first two form a pair
// and "&x" is a mnemonic, while in "&&&" the third stands alone at the end and is doubled, giving
// four.
TEST_P(EscapeMenuText, ShowsAmpersandsLiterallyAndKeepsMnemonics) {
  EXPECT_EQ(escape_menu_text(GetParam().text), GetParam().expected);
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeMenuText,
    testing::Values(EscapeCase{"AmpersandBeforeSpace", u"Copy & Paste", u"Copy && Paste"},
                    EscapeCase{"MnemonicLetter", u"Tom&Jerry", u"Tom&Jerry"},
                    EscapeCase{"MnemonicDigit", u"Step &2", u"Step &2"},
                    EscapeCase{"PairStays", u"A&&B", u"A&&B"},
                    EscapeCase{"AmpersandLast", u"Save&", u"Save&&"}, EscapeCase{"Empty", u"", u""},
                    EscapeCase{"PairThenMnemonic", u"&&&x", u"&&&x"},
                    EscapeCase{"Punctuation", u"50% & more", u"50% && more"},
                    EscapeCase{"BeforeNonAscii", u"&\u00e9t\u00e9", u"&&\u00e9t\u00e9"},
                    EscapeCase{"LoneAmpersand", u"&", u"&&"},
                    EscapeCase{"PairThenLone", u"&&&", u"&&&&"}),
    [](const testing::TestParamInfo<EscapeCase> &info) { return info.param.name; });

// With no other nodes at all the fallback is visible. The wrapped node is made invisible on
// purpose: a fallback that asked it would fail the first two cases.
TEST(MenuCommandFallback, ShowsOnlyWhileNoOtherNodeIsVisible) {
  struct Case {
    std::vector<bool> others_visible;
    bool expected;
  };
  const Case cases[] = {
      {{}, true}, {{false, false}, true}, {{false, true}, false}, {{true, false}, false}};
  for (const Case &c : cases) {
    MenuNodeList others;
    for (bool visible : c.others_visible)
      others.push_back(TestNode::make(u"x", visible));
    auto wrapped = TestNode::make(u"More Commands...", /*visible=*/false);
    // A second pointer to the same node, so the test can see it moved out while `wrapped` still
    // reaches the counters.
    MenuNodePtr command = wrapped;
    MenuCommandFallback fallback(std::move(command), std::move(others));
    // The constructor must really take over both arguments, leaving the caller's pointer null and
    // list empty.
    EXPECT_FALSE(command);
    EXPECT_TRUE(others.empty());
    FixedContext context;
    EXPECT_EQ(fallback.is_visible(context), c.expected);
    // The wrapped node's own visibility is never asked.
    EXPECT_EQ(wrapped->visibility_asked, 0);
  }
}

// One visible node settles the answer, so later nodes are not asked; a visibility question can
// cost a walk over the selection.
TEST(MenuCommandFallback, StopsAtTheFirstVisibleNode) {
  auto first = TestNode::make(u"a", true);
  auto second = TestNode::make(u"b", true);
  MenuCommandFallback fallback(TestNode::make(u"more"), MenuNodeList{first, second});
  FixedContext context;
  EXPECT_FALSE(fallback.is_visible(context));
  EXPECT_EQ(second->visibility_asked, 0);
}

TEST(MenuCommandFallback, ForwardsTitleHelpAndInvoke) {
  auto wrapped = TestNode::make(u"More Commands...");
  wrapped->help = u"help";
  MenuCommandFallback fallback(MenuNodePtr(wrapped), {});
  FixedContext context;
  EXPECT_EQ(fallback.title(context), u"More Commands...");
  EXPECT_EQ(fallback.help_text(context), u"help");
  EXPECT_EQ(fallback.aux_text(context), u"");
  fallback.invoke(context);
  EXPECT_EQ(wrapped->invoked, 1);
  EXPECT_EQ(fallback.id(), -1);
}

// The submenu itself has the id -1, while its child keeps its own id of 4.
TEST(NVContextMenuCommandSubmenu, KeepsTitleAndChildren) {
  auto child = TestNode::make(u"child", true, 4);
  NVContextMenuCommandSubmenu submenu(u"Pelorin", {child});
  FixedContext context;
  EXPECT_EQ(submenu.title(context), u"Pelorin");
  EXPECT_EQ(submenu.id(), -1);
  EXPECT_TRUE(submenu.is_visible(context));
  EXPECT_EQ(submenu.help_text(context), u"");
  ASSERT_EQ(submenu.children().size(), 1u);
  EXPECT_EQ(submenu.children()[0]->id(), 4);
}

// A host's own source objects, keyed by their kind.
struct Source {
  // The registry gets its key as a separate argument; the tests pass the same number in both
  // places.
  int kind;
  std::u16string name;
};
using Factories = MenuNodeFactories<Source, int>;

std::shared_ptr<const Source> source(int kind, std::u16string name = u"x") {
  return std::make_shared<Source>(Source{kind, std::move(name)});
}

// The index given to create reaches the factory unchanged, here 3, and this factory uses it as the
// id of the node.
TEST(MenuNodeFactories, CreatesThroughTheFactoryOfTheKey) {
  Factories factories;
  std::vector<std::pair<std::u16string, std::int32_t>> calls;
  factories.add(7, [&](std::shared_ptr<const Source> from, std::int32_t index) {
    calls.emplace_back(from->name, index);
    return TestNode::make(from->name, true, index);
  });
  MenuNodePtr node = factories.create(7, source(7, u"More Commands..."), 3);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->id(), 3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, u"More Commands...");
  EXPECT_EQ(calls[0].second, 3);
}

// Keys 0 and 3 were never added, and key 2 is present with an empty factory. Both must give no
// node, so finding the key is not enough before calling. A null source gives none either, even
// though key 1 has a working factory.
TEST(MenuNodeFactories, KeysWithoutFactoryOrNoSourceGiveNoNode) {
  Factories factories;
  factories.add(1, [](auto, std::int32_t) { return TestNode::make(u"paste"); });
  factories.map()[2] = nullptr;
  for (int kind : {0, 2, 3})
    EXPECT_FALSE(factories.create(kind, source(kind), 0)) << kind;
  EXPECT_FALSE(factories.create(1, nullptr, 0));
}

// A plain map insert would keep the first factory, so add has to overwrite.
TEST(MenuNodeFactories, AddingAgainReplacesTheFactory) {
  Factories factories;
  factories.add(4, [](auto, std::int32_t) { return TestNode::make(u"first"); });
  factories.add(4, [](auto, std::int32_t) { return TestNode::make(u"second"); });
  MenuNodePtr node = factories.create(4, source(4), 0);
  ASSERT_TRUE(node);
  FixedContext context;
  EXPECT_EQ(node->title(context), u"second");
}

// A null node from a factory is a valid answer, and create hands it on to the caller.
TEST(MenuNodeFactories, AFactoryMayDecline) {
  Factories factories;
  factories.add(8, [](auto, std::int32_t) { return MenuNodePtr(); });
  EXPECT_FALSE(factories.create(8, source(8), 1));
}

} // namespace
