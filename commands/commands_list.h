// An ordered list of stored commands, its JSON forms and the command factory.
#pragma once

#include "commands/nv_command_base.h"

#include <boost/json.hpp>

#include <memory>
#include <string>
#include <vector>

// The menu order of the entries matters: the extension and the configuration
// window address entries by position. Copying the list shares the commands.
class CommandsList : public std::vector<std::shared_ptr<NVCommandBase>> {
public:
  using Base = std::vector<std::shared_ptr<NVCommandBase>>;
  using Base::Base;

  // Empty / null when the index is out of range.
  std::shared_ptr<NVCommandBase> at(int index) const;
  NVCommandBase *get(int index) const;
  // Before the entry at index, or at the end when the index is out of range.
  void insert(std::shared_ptr<NVCommandBase> command, int index);
  // False, changing nothing, when the index is out of range.
  bool replace(int index, std::shared_ptr<NVCommandBase> command);

  // This list becomes clones of the other's entries, each linked to the
  // other's entry as its stored version.
  void assign_clones(const CommandsList &other);
  // Every entry's current state becomes its stored state.
  void commit_all();
  // The same for the entries first to last (inclusive) that exist.
  void commit_all(int first, int last);

  // Entry-wise equality, skipping temporary entries on both sides.
  bool operator==(const CommandsList &other) const;
  bool operator!=(const CommandsList &other) const { return !(*this == other); }

  // Reads {"menuCommands": [...]}; elements that cannot be built are
  // dropped, each with a line in dropped when it is given ("entry 2: Missing
  // key in JSON: name"), and the parts of unknown types that the entries read
  // skip have a line each in skipped_parts ("entry 3 (\"Sum\"): \"fileParts\"
  // part 1 is of the unknown ..."). Throws only when "menuCommands" is
  // missing or not an array.
  void read_menu_commands(const boost::json::object &json,
                          std::vector<std::string> *dropped = nullptr,
                          std::vector<std::string> *skipped_parts = nullptr);
  // The same for an array given directly.
  void read_array(const boost::json::array &array, std::vector<std::string> *dropped = nullptr,
                  std::vector<std::string> *skipped_parts = nullptr);

  boost::json::array to_json_array() const;
  // The export text: {"menuCommands": [...]}.
  boost::json::object write_menu_commands() const;
};

// The command a JSON object describes, or empty for an unknown "commandType".
// Throws "Missing key in JSON: commandType" and the commands' reading errors.
// The parts a stored text command skips are said in skipped, when given.
std::shared_ptr<NVCommandBase> make_command_from_json(const boost::json::object &json,
                                                      std::vector<std::string> *skipped = nullptr);
