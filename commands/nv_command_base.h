// The common base of every stored command-list entry, and the built-in entries.
#pragma once

#include <boost/json.hpp>

#include <memory>
#include <string>
#include <string_view>

// A stored text command or a built-in entry of the two stored command lists.
// Held through shared pointers; edits are measured against the stored version,
// a separate object made when the list was last loaded or saved.
class NVCommandBase {
public:
  enum CommandType : int {
    Pelorin = 0,
    MultiRename = 1,
    PasteFilename = 2,
    PasteFilenameNoExt = 3,
    PelorinAndDelete = 4,
    ExtractFolder = 5,
    DeleteEmptyFolders = 6,
    Configure = 7,
    InvalidType = 8,
  };

  explicit NVCommandBase(std::u16string name);
  // Reads "name" (required), "name1" and "showInMenu".
  explicit NVCommandBase(const boost::json::object &json);
  // Copies names, the shown-in-menu flag and the stored-version link; the
  // temporary flag is never copied.
  NVCommandBase(const NVCommandBase &other);
  NVCommandBase &operator=(const NVCommandBase &other);
  virtual ~NVCommandBase();

  virtual CommandType command_type() const = 0;
  // A new command of the same class and settings, linked to the same stored
  // version, not temporary.
  virtual std::shared_ptr<NVCommandBase> clone() const = 0;
  // Takes over the subclass settings of a same-class command, leaving this
  // command's names, flags and stored-version link as they are.
  virtual void assign(const NVCommandBase &other) = 0;
  virtual boost::json::object to_json() const = 0;
  // Names compared exactly; subclasses add their settings.
  virtual bool equals(const NVCommandBase &other) const;
  // Whether the class's own settings differ from the stored version's.
  virtual bool differs_from_original() const;

  const std::u16string &name() const { return name_; }
  const std::u16string &name1() const { return name1_; }
  bool show_in_menu() const { return show_in_menu_; }
  bool is_temporary() const { return temporary_; }
  const std::shared_ptr<const NVCommandBase> &original() const { return original_; }

  void set_name(std::u16string name) { name_ = std::move(name); }
  void set_name1(std::u16string name1) { name1_ = std::move(name1); }
  void set_show_in_menu(bool show) { show_in_menu_ = show; }
  void set_temporary(bool temporary) { temporary_ = temporary; }
  void set_original(std::shared_ptr<const NVCommandBase> original) {
    original_ = std::move(original);
  }

  // The name for the menu: the plural name, or for a single item the singular
  // name (derived from the plural one when empty).
  std::u16string display_name(bool singular) const;
  // The name with the plural "s" of "names", "paths", "files" and "folders"
  // dropped where a word ends.
  static std::u16string singular_name_of(const std::u16string &name);

  // Never stored, or names or settings changed since.
  bool is_modified() const;
  // A fresh copy of the stored version, linked to it; empty without one.
  std::shared_ptr<NVCommandBase> clone_original() const;
  // The current state becomes the stored state.
  void commit();
  // Settings back to the stored version (names stay).
  void revert_to_original();

  // The "commandType" of a command object; InvalidType for an unknown name.
  // Throws "Missing key in JSON: commandType" when absent.
  static CommandType read_command_type(const boost::json::object &json);
  // The JSON name of a type, or null for InvalidType and values outside the table.
  static const char *type_name(int type);
  static CommandType type_from_name(std::string_view name);

  // Writes "commandType" (when the type has a name), "name" and "name1" (when
  // not empty). "showInMenu" is added by the stored-commands file only.
  void write_json(boost::json::object &json) const;

private:
  std::u16string name_;
  std::u16string name1_;
  bool show_in_menu_ = true;
  bool temporary_ = false;
  std::shared_ptr<const NVCommandBase> original_;
};

// A fixed file action of the File Explorer extension (rename from the
// clipboard, multi-rename, the "More Commands..." entry, ...).
class NVCommandBuiltin final : public NVCommandBase {
public:
  NVCommandBuiltin(CommandType type, std::u16string name);
  // Throws "Invalid/missing type for command." for an unknown "commandType".
  explicit NVCommandBuiltin(const boost::json::object &json);
  NVCommandBuiltin(const NVCommandBuiltin &other) = default;
  NVCommandBuiltin &operator=(const NVCommandBuiltin &other);

  CommandType command_type() const override { return static_cast<CommandType>(type_); }
  std::shared_ptr<NVCommandBase> clone() const override;
  void assign(const NVCommandBase &other) override;
  boost::json::object to_json() const override;
  bool equals(const NVCommandBase &other) const override;

private:
  int type_;
};
