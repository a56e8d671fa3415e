// The tree each menu root builds from the stored context-menu list.
#include "NorvalesExplorerMenu/module_setup.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"
#include "Libs/ExplorerMenuLib/retryable_once.h"
#include "Libs/ExplorerMenuLib/tests/test_nodes.h"
#include "NorvalesExplorerMenu/menu_command_base.h"
#include "commands/nv_command_base.h"

namespace {

// Factories that make nodes titled by the command's name; a command named
// "hidden" gives a hidden node. Types 5 and 6 get none, as in the extension.
class TreeBuilder : public testing::Test {
protected:
  // The factory table is shared by the whole process, so its content is copied before it is
  // cleared. Each test then sees just the six types registered here, whatever was registered
  // before.
  void SetUp() override {
    saved_ = menu_command_factories();
    menu_command_factories().clear();
    for (NVCommandBase::CommandType type :
         {NVCommandBase::Pelorin, NVCommandBase::MultiRename, NVCommandBase::PasteFilename,
          NVCommandBase::PasteFilenameNoExt, NVCommandBase::PelorinAndDelete,
          NVCommandBase::Configure}) {
      // The index handed to the factory becomes the node's id, so a test can read back from id()
      // which stored position the tree builder passed in. Visibility is fixed by the name when the
      // node is made.
      register_menu_command_factory(
          type, [](std::shared_ptr<const NVCommandBase> command, std::int32_t index) {
            return TestNode::make(command->name(), command->name() != u"hidden", index);
          });
    }
  }
  // Also undoes what a single test did to the table, such as erasing the Configure factory or
  // putting a throwing one in place.
  void TearDown() override { menu_command_factories() = saved_; }

  static std::shared_ptr<NVCommandBase> entry(NVCommandBase::CommandType type,
                                              std::u16string name) {
    return std::make_shared<NVCommandBuiltin>(type, std::move(name));
  }

  // The result refers into the node that root owns, so root must stay alive as long as the
  // reference or its children() are used.
  static const NVContextMenuCommandSubmenu &as_submenu(const MenuNodePtr &root) {
    const auto *submenu = dynamic_cast<const NVContextMenuCommandSubmenu *>(root.get());
    EXPECT_NE(submenu, nullptr);
    return *submenu;
  }

  MenuCommandFactories::Map saved_;
};

TEST_F(TreeBuilder, SkippedEntriesKeepTheirPositionsCounted) {
  // Stored positions are A 0, extract 1, empty 2 and B 3. The two middle types have no factory and
  // give no node, yet B must keep id 3 and not move up to 1, because the id stands for the place
  // in the stored list.
  const MenuNodePtr root = build_menu_tree({entry(NVCommandBase::PelorinAndDelete, u"A"),
                                            entry(NVCommandBase::ExtractFolder, u"extract"),
                                            entry(NVCommandBase::DeleteEmptyFolders, u"empty"),
                                            entry(NVCommandBase::PasteFilename, u"B")});
  const auto &submenu = as_submenu(root);
  FixedContext context(1);
  EXPECT_EQ(submenu.title(context), u"Pelorin");
  ASSERT_EQ(submenu.children().size(), 3u);
  EXPECT_EQ(submenu.children()[0]->title(context), u"A");
  EXPECT_EQ(submenu.children()[0]->id(), 0);
  EXPECT_EQ(submenu.children()[1]->title(context), u"B");
  EXPECT_EQ(submenu.children()[1]->id(), 3);
  // The extension's own entry comes last, with no stored position.
  EXPECT_EQ(submenu.children()[2]->title(context), u"More Commands...");
  // Stored positions start at 0, so -1 cannot be mistaken for one of them.
  EXPECT_EQ(submenu.children()[2]->id(), -1);
  // The factory made this node visible, as its name is not "hidden". It is the tree that hides it,
  // since A and B show.
  EXPECT_FALSE(submenu.children()[2]->is_visible(context));
}

TEST_F(TreeBuilder, AStoredMoreCommandsEntryHidesTheFallback) {
  // The first three entries are hidden, so the stored Configure entry at position 3 is the only
  // one that can make the fallback step back. The fallback is still built, which gives 4 + 1 = 5
  // children.
  const MenuNodePtr root = build_menu_tree({entry(NVCommandBase::PasteFilename, u"hidden"),
                                            entry(NVCommandBase::PasteFilename, u"hidden"),
                                            entry(NVCommandBase::MultiRename, u"hidden"),
                                            entry(NVCommandBase::Configure, u"More Commands...")});
  const auto &children = as_submenu(root).children();
  ASSERT_EQ(children.size(), 5u);
  FixedContext context(1);
  EXPECT_EQ(children[3]->id(), 3);
  EXPECT_TRUE(children[3]->is_visible(context));
  EXPECT_FALSE(children[4]->is_visible(context));
}

TEST_F(TreeBuilder, OnlyMoreCommandsShowsWhenEverythingIsHidden) {
  // Both stored entries exist as nodes but are hidden, so the fallback has to judge what its
  // siblings show and not how many there are.
  const MenuNodePtr root = build_menu_tree(
      {entry(NVCommandBase::PasteFilename, u"hidden"), entry(NVCommandBase::Pelorin, u"hidden")});
  FixedContext context(1);
  std::vector<std::u16string> visible;
  for (const MenuNodePtr &child : as_submenu(root).children())
    if (child->is_visible(context)) visible.push_back(child->title(context));
  EXPECT_EQ(visible, std::vector<std::u16string>{u"More Commands..."});

  // With no stored entries there is no visible sibling either, so the fallback is the single child
  // and shows.
  const MenuNodePtr empty = build_menu_tree({});
  ASSERT_EQ(as_submenu(empty).children().size(), 1u);
  EXPECT_TRUE(as_submenu(empty).children()[0]->is_visible(context));
}

TEST_F(TreeBuilder, WithoutAFactoryForMoreCommandsThereIsNoFallback) {
  // The fallback is made by the Configure factory. When that is gone the builder must leave the
  // fallback out, so that one child remains and not a second, null one.
  menu_command_factories().erase(NVCommandBase::Configure);
  const MenuNodePtr root = build_menu_tree({entry(NVCommandBase::PasteFilename, u"A")});
  ASSERT_EQ(as_submenu(root).children().size(), 1u);
}

TEST_F(TreeBuilder, AFailedSetUpLeavesTheMenuEmptyAndRunsAgainAtTheNextRoot) {
  RetryableOnce once;
  int setups = 0;
  bool setup_fails = true;
  const auto setup = [&] {
    ++setups;
    if (setup_fails) throw std::runtime_error("GetModuleFileName failed");
  };
  const auto load = [] {
    return std::vector<std::shared_ptr<NVCommandBase>>{entry(NVCommandBase::PasteFilename, u"A")};
  };
  // A throwing set-up must neither escape nor count as done: both calls return a null root and
  // each runs the set-up, which makes 2.
  EXPECT_FALSE(build_menu_root(once, setup, load));
  EXPECT_FALSE(build_menu_root(once, setup, load));
  EXPECT_EQ(setups, 2);
  setup_fails = false;
  // The third run succeeds and is remembered, so the later call builds a root without a fourth and
  // the count stays at 3. The two children are A and the fallback.
  const MenuNodePtr root = build_menu_root(once, setup, load);
  ASSERT_TRUE(root);
  EXPECT_EQ(as_submenu(root).children().size(), 2u);
  EXPECT_TRUE(build_menu_root(once, setup, load));
  EXPECT_EQ(setups, 3);
}

TEST_F(TreeBuilder, FailuresWhileLoadingOrMakingNodesGiveAnEmptyRoot) {
  RetryableOnce once;
  const auto setup = [] {};
  // The set-up succeeds here, so the null root can only come from the exception thrown by the
  // loader.
  EXPECT_FALSE(build_menu_root(once, setup, []() -> std::vector<std::shared_ptr<NVCommandBase>> {
    throw std::runtime_error("Z:\\PLCmds.json: Missing File");
  }));
  // Takes the place of the MultiRename factory from SetUp. std::bad_alloc is no
  // std::runtime_error, so this also shows that the root catches more than the kind of exception
  // thrown above.
  register_menu_command_factory(NVCommandBase::MultiRename,
                                [](auto, std::int32_t) -> MenuNodePtr { throw std::bad_alloc(); });
  EXPECT_FALSE(build_menu_root(once, setup, [] {
    return std::vector<std::shared_ptr<NVCommandBase>>{entry(NVCommandBase::MultiRename, u"x")};
  }));
}

} // namespace
