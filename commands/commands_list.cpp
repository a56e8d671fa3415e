// Command lists: positions, stored-version bookkeeping, equality and JSON.
#include "commands/commands_list.h"

#include "commands/pelorin_command.h"
#include "core/text_conversion.h"

#include <new>
#include <stdexcept>

namespace {

// Keeps commands in menu order and turns them into JSON and back. Positions arrive as int and pass
// this range test, so a bad index gives null, false or an append instead of undefined access.
// Entries are shared pointers: assign_clones makes separate copies tied to their sources as stored
// versions, and commit_all moves the stored versions forward. Reading goes from read_menu_commands
// through read_array to make_command_from_json, which picks the class by type; a bad entry costs
// only itself.
bool in_range(int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

} // namespace

std::shared_ptr<NVCommandBase> CommandsList::at(int index) const {
  return in_range(index, size()) ? (*this)[static_cast<std::size_t>(index)] : nullptr;
}

NVCommandBase *CommandsList::get(int index) const {
  // The list keeps ownership: the raw pointer is good only while the list or another holder keeps
  // the entry alive.
  return at(index).get();
}

void CommandsList::insert(std::shared_ptr<NVCommandBase> command, int index) {
  // An index equal to the size counts as out of range, and push_back then puts the command in that
  // same place. Base:: is needed because this class's insert hides the vector's.
  if (in_range(index, size()))
    Base::insert(begin() + index, std::move(command));
  else
    push_back(std::move(command));
}

bool CommandsList::replace(int index, std::shared_ptr<NVCommandBase> command) {
  if (!in_range(index, size())) return false;
  (*this)[static_cast<std::size_t>(index)] = std::move(command);
  return true;
}

void CommandsList::assign_clones(const CommandsList &other) {
  // The clones are built aside, so an exception from clone leaves this list as it was, and passing
  // the list to itself works.
  CommandsList clones;
  clones.reserve(other.size());
  for (const auto &command : other) {
    auto copy = command->clone();
    // The link is to the other list's entry itself, not to a copy, so later changes to that entry
    // change what this one is compared with.
    copy->set_original(command);
    clones.push_back(std::move(copy));
  }
  Base::operator=(std::move(clones));
}

void CommandsList::commit_all() {
  for (const auto &command : *this)
    command->commit();
}

void CommandsList::commit_all(int first, int last) {
  // Positions without an entry give null and are passed over: with three entries, first 1 and last
  // 5 commit entries 1 and 2. Nothing happens when first is above last.
  for (int i = first; i <= last; ++i)
    if (auto *command = get(i)) command->commit();
}

bool CommandsList::operator==(const CommandsList &other) const {
  auto mine = begin();
  auto theirs = other.begin();
  for (;;) {
    // Temporary entries are skipped before the end tests, so trailing ones on either side do not
    // make the lists unequal. A, temporary, B equals A, B.
    while (mine != end() && (*mine)->is_temporary())
      ++mine;
    while (theirs != other.end() && (*theirs)->is_temporary())
      ++theirs;
    if (mine == end()) return theirs == other.end();
    if (theirs == other.end()) return false;
    if (!(*mine)->equals(**theirs)) return false;
    ++mine;
    ++theirs;
  }
}

void CommandsList::read_menu_commands(const boost::json::object &json,
                                      std::vector<std::string> *dropped,
                                      std::vector<std::string> *skipped_parts) {
  // Cleared before the checks, so the list is empty after a throw.
  clear();
  const auto *commands = json.if_contains("menuCommands");
  if (commands == nullptr) throw std::runtime_error("JSON value missing: menuCommands");
  if (!commands->is_array()) throw std::runtime_error("JSON value not an array: menuCommands");
  read_array(commands->as_array(), dropped, skipped_parts);
}

void CommandsList::read_array(const boost::json::array &array, std::vector<std::string> *dropped,
                              std::vector<std::string> *skipped_parts) {
  clear();
  const auto drop = [&](std::size_t index, const std::string &why) {
    // Entries are counted from 1 in the messages: index 1 is reported as "entry 2".
    if (dropped) dropped->push_back("entry " + std::to_string(index + 1) + ": " + why);
  };
  for (std::size_t index = 0; index < array.size(); ++index) {
    const auto &element = array[index];
    if (!element.is_object()) {
      drop(index, "not a JSON object");
      continue;
    }
    // An entry this version cannot build is dropped; the others stay usable.
    try {
      // Collected per entry and passed on only once the command exists, since each line carries
      // its name. An entry that throws leaves just its drop line.
      std::vector<std::string> skipped;
      if (auto command = make_command_from_json(element.as_object(), &skipped)) {
        if (skipped_parts)
          for (const std::string &part : skipped)
            skipped_parts->push_back("entry " + std::to_string(index + 1) + " (\"" +
                                     utf8_encode(command->name()) + "\"): " + part);
        push_back(std::move(command));
      } else {
        drop(index, "unknown command type");
      }
    } catch (const std::bad_alloc &) {
      throw;
    } catch (const std::exception &error) {
      drop(index, error.what());
    } catch (...) {
      drop(index, "cannot be read");
    }
  }
}

boost::json::array CommandsList::to_json_array() const {
  boost::json::array array;
  array.reserve(size());
  for (const auto &command : *this)
    array.emplace_back(command->to_json());
  return array;
}

boost::json::object CommandsList::write_menu_commands() const {
  boost::json::object json;
  json["menuCommands"] = to_json_array();
  return json;
}

std::shared_ptr<NVCommandBase> make_command_from_json(const boost::json::object &json,
                                                      std::vector<std::string> *skipped) {
  const auto type = NVCommandBase::read_command_type(json);
  // An unknown type is a null result, while a missing key or a bad value is an exception;
  // read_array words the two differently.
  if (type == NVCommandBase::InvalidType) return nullptr;
  if (type == NVCommandBase::Pelorin) return std::make_shared<PelorinCommand>(json, skipped);
  return std::make_shared<NVCommandBuiltin>(json);
}
