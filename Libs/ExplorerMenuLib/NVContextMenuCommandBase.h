// The menu tree that both Explorer menus walk: the node interface, the submenu
// and fallback nodes, the registry of menu-command factories by command type, and
// the escaping of menu texts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NVCommandBase;
class NVExplorerCommandContext;

// A node of the menu tree. Nodes are shared (one node may sit in several lists)
// and never change after they are made.
class NVContextMenuCommandBase {
public:
  explicit NVContextMenuCommandBase(std::int32_t id = -1) noexcept : id_(id) {}
  virtual ~NVContextMenuCommandBase();
  NVContextMenuCommandBase(const NVContextMenuCommandBase &) = delete;
  NVContextMenuCommandBase &operator=(const NVContextMenuCommandBase &) = delete;

  // The position of the stored command in the stored context-menu list, or -1
  // for nodes not made from a stored entry.
  std::int32_t id() const noexcept { return id_; }

  // The menu text, before escaping.
  virtual std::u16string title(NVExplorerCommandContext &context) const = 0;
  // Carries the node out.
  virtual void invoke(NVExplorerCommandContext &context) const = 0;
  // A second text; no menu asks for it.
  virtual std::u16string aux_text(NVExplorerCommandContext &context) const;
  // The classic menu's help text (GCS_HELPTEXTW).
  virtual std::u16string help_text(NVExplorerCommandContext &context) const;
  // Whether the node shows for this selection.
  virtual bool is_visible(NVExplorerCommandContext &context) const;

private:
  std::int32_t id_;
};

using MenuNodePtr = std::shared_ptr<NVContextMenuCommandBase>;
using MenuNodeList = std::vector<MenuNodePtr>;

// A node with children; the menus recognise it by its type.
class NVContextMenuCommandSubmenu final : public NVContextMenuCommandBase {
public:
  NVContextMenuCommandSubmenu(std::u16string title, MenuNodeList children);

  const MenuNodeList &children() const noexcept { return children_; }

  std::u16string title(NVExplorerCommandContext &context) const override;
  void invoke(NVExplorerCommandContext &context) const override;

private:
  std::u16string title_;
  MenuNodeList children_;
};

// Shows the wrapped node only while no node of `others` is visible.
class MenuCommandFallback final : public NVContextMenuCommandBase {
public:
  // Takes over both arguments; the caller's pointer and list are left empty.
  MenuCommandFallback(MenuNodePtr &&command, MenuNodeList &&others);

  std::u16string title(NVExplorerCommandContext &context) const override;
  void invoke(NVExplorerCommandContext &context) const override;
  std::u16string aux_text(NVExplorerCommandContext &context) const override;
  std::u16string help_text(NVExplorerCommandContext &context) const override;
  // False at the first visible node of `others`; the wrapped node is not asked.
  bool is_visible(NVExplorerCommandContext &context) const override;

private:
  MenuNodePtr command_;
  MenuNodeList others_;
};

// Makes the menu command for one stored command and its position in the stored
// list; may return an empty pointer when it cannot serve that command.
using MenuCommandFactory =
    std::function<MenuNodePtr(std::shared_ptr<const NVCommandBase> command, std::int32_t index)>;

// Process-wide factories by the integer value of NVCommandBase::CommandType.
// Written only during the one-time module set-up, read without a lock afterwards.
std::map<int, MenuCommandFactory> &menu_command_factories();

// Stores `factory` under `command_type`, replacing any factory stored for it.
void register_menu_command_factory(int command_type, MenuCommandFactory factory);

// The factory's node for (command, index); empty when no factory serves the type.
MenuNodePtr create_menu_command(std::shared_ptr<const NVCommandBase> command, std::int32_t index);

// The text a menu item shows literally: a lone "&" is doubled unless it marks a
// mnemonic (an ASCII letter or digit follows); "&&" stays as it is.
std::u16string escape_menu_text(std::u16string_view text);
