// Menu tree nodes, the factory registry and menu-text escaping.
#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/tests/test_nodes.h"
#include "commands/nv_command_base.h"

namespace {

struct EscapeCase {
  const char *name;
  std::u16string text;
  std::u16string expected;
};

class EscapeMenuText : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeMenuText, ShowsAmpersandsLiterallyAndKeepsMnemonics) {
  EXPECT_EQ(escape_menu_text(GetParam().text), GetParam().expected);
}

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
    MenuNodePtr command = wrapped;
    MenuCommandFallback fallback(std::move(command), std::move(others));
    EXPECT_FALSE(command);
    EXPECT_TRUE(others.empty());
    FixedContext context;
    EXPECT_EQ(fallback.is_visible(context), c.expected);
    // The wrapped node's own visibility is never asked.
    EXPECT_EQ(wrapped->visibility_asked, 0);
  }
}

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

// Keeps the process-wide registry as it was before each test.
class FactoryRegistry : public testing::Test {
protected:
  void SetUp() override { saved_ = menu_command_factories(); }
  void TearDown() override { menu_command_factories() = saved_; }

  std::map<int, MenuCommandFactory> saved_;
};

TEST_F(FactoryRegistry, CreatesThroughTheFactoryOfTheCommandsType) {
  menu_command_factories().clear();
  std::vector<std::pair<std::u16string, std::int32_t>> calls;
  register_menu_command_factory(
      NVCommandBase::Configure,
      [&](std::shared_ptr<const NVCommandBase> command, std::int32_t index) {
        calls.emplace_back(command->name(), index);
        return TestNode::make(command->name(), true, index);
      });
  auto configure =
      std::make_shared<NVCommandBuiltin>(NVCommandBase::Configure, u"More Commands...");
  MenuNodePtr node = create_menu_command(configure, 3);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->id(), 3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, u"More Commands...");
  EXPECT_EQ(calls[0].second, 3);
}

TEST_F(FactoryRegistry, TypesWithoutFactoryGiveNoNode) {
  menu_command_factories().clear();
  register_menu_command_factory(NVCommandBase::PasteFilename,
                                [](auto, std::int32_t) { return TestNode::make(u"paste"); });
  for (NVCommandBase::CommandType type :
       {NVCommandBase::ExtractFolder, NVCommandBase::DeleteEmptyFolders,
        NVCommandBase::Configure}) {
    EXPECT_FALSE(create_menu_command(std::make_shared<NVCommandBuiltin>(type, u"x"), 0)) << type;
  }
  EXPECT_FALSE(create_menu_command(nullptr, 0));
}

TEST_F(FactoryRegistry, RegisteringAgainReplacesTheFactory) {
  register_menu_command_factory(NVCommandBase::PelorinAndDelete,
                                [](auto, std::int32_t) { return TestNode::make(u"first"); });
  register_menu_command_factory(NVCommandBase::PelorinAndDelete,
                                [](auto, std::int32_t) { return TestNode::make(u"second"); });
  MenuNodePtr node = create_menu_command(
      std::make_shared<NVCommandBuiltin>(NVCommandBase::PelorinAndDelete, u"x"), 0);
  ASSERT_TRUE(node);
  FixedContext context;
  EXPECT_EQ(node->title(context), u"second");
}

TEST_F(FactoryRegistry, AFactoryMayDeclineACommand) {
  register_menu_command_factory(NVCommandBase::MultiRename,
                                [](auto, std::int32_t) { return MenuNodePtr(); });
  EXPECT_FALSE(
      create_menu_command(std::make_shared<NVCommandBuiltin>(NVCommandBase::MultiRename, u"x"), 1));
}

} // namespace
