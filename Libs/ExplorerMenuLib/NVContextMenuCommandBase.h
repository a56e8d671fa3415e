// The menu tree that both Explorer menus walk: the node interface, the submenu
// and fallback nodes, a registry of node factories keyed by the host's kinds, and
// the escaping of menu texts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Node factories keyed by a kind the host defines, each making the node for one
// source object and its position in the host's list (-1 for none); a factory
// may decline with an empty pointer. The host names its own types, so this
// library stays free of any command model.
template <typename Source, typename Key> class MenuNodeFactories {
public:
  using Factory = std::function<MenuNodePtr(std::shared_ptr<const Source>, std::int32_t)>;
  using Map = std::map<Key, Factory>;

  Map &map() noexcept { return factories_; }
  // Stores `factory` under `key`, replacing any factory stored for it.
  void add(Key key, Factory factory) { factories_[key] = std::move(factory); }
  // The node of the key's factory; empty when none serves the key or there is no source.
  MenuNodePtr create(Key key, std::shared_ptr<const Source> source, std::int32_t index) const {
    if (!source) return {};
    const auto found = factories_.find(key);
    if (found == factories_.end() || !found->second) return {};
    return found->second(std::move(source), index);
  }

private:
  Map factories_;
};

// The text a menu item shows literally: a lone "&" is doubled unless it marks a
// mnemonic (an ASCII letter or digit follows); "&&" stays as it is.
std::u16string escape_menu_text(std::u16string_view text);
