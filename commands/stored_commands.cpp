// Loading (with its fallbacks and migration) and saving of the stored-commands file.
#include "commands/stored_commands.h"

#include "commands/json_file.h"
#include "commands/nv_config.h"
#include "commands/platform/file_access.h"
#include "core/long_path.h"
#include "core/number_text.h"
#include "core/text_conversion.h"

#include <stdexcept>

namespace {

void set_shown(CommandsList &list, bool shown) {
  for (const auto &command : list)
    command->set_show_in_menu(shown);
}

// How many copies of broken per-user files are kept side by side at most.
constexpr int max_kept_copies = 99;

// Keeps the content of a per-user file that is not (wholly) used beside it,
// since the next save replaces the file: as "PLCmds.json.bak", or when that
// name holds something else, "PLCmds.json.bak2" and so on. A copy that exists
// is never overwritten; one holding the same bytes serves again, so a file
// read many times while broken leaves one copy. The copy's path, or empty
// text when none could be made.
std::u16string keep_copy(const std::u16string &path, const std::string &content) {
  if (content.empty()) return {};
  for (std::uint32_t number = 1; number <= max_kept_copies; ++number) {
    const std::u16string copy =
        path + u".bak" + (number == 1 ? std::u16string() : format_zero_padded(number, 0));
    bool existed = false;
    if (platform::write_new_file(copy, content, existed)) return copy;
    if (!existed) return {};
    std::string kept, error;
    if (platform::read_whole_file(copy, kept, error) && kept == content) return copy;
  }
  return {};
}

std::string kept_copy_text(const std::u16string &copy) {
  return copy.empty() ? "" : "; a copy of the file is kept as '" + wstring_to_utf8(copy) + "'";
}

} // namespace

void StoredCommands::load(OnDroppedEntries on_dropped, CopyAside copy_aside) {
  notices.clear();
  pending_copy.reset();
  const std::u16string user_path = NVConfig::global().path_of(NVConfig::UserCommands);
  bool user_file_read = false;
  if (path_exists(user_path)) {
    std::string content;
    std::vector<std::string> dropped, passed_over;
    try {
      read_json(read_json_file(user_path, content), user_path, &dropped, &passed_over);
      user_file_read = true;
    } catch (const std::bad_alloc &) {
      throw;
    } catch (const std::exception &failure) {
      notices.push_back(std::string("The per-user commands file cannot be used: ") +
                        failure.what() + "; the default commands are used");
      if (copy_aside == CopyAside::Now)
        notices.back() += kept_copy_text(keep_copy(user_path, content));
      else
        pending_copy = PendingCopy{user_path, std::move(content), notices.size() - 1};
    }
    // What was passed over is lost only to a program that saves.
    const bool saves = on_dropped == OnDroppedEntries::KeepCopy;
    if (!saves) passed_over.clear();
    if (user_file_read && (!dropped.empty() || !passed_over.empty())) {
      for (const std::string &entry : dropped)
        notices.push_back(wstring_to_utf8(user_path) + ": " + entry + "; the entry is left out");
      for (const std::string &line : passed_over)
        notices.push_back(wstring_to_utf8(user_path) + ": " + line);
      if (saves) {
        const std::u16string copy = keep_copy(user_path, content);
        notices.push_back(copy.empty() ? "No copy of the file could be kept: saving leaves out "
                                         "what is said above"
                                       : "A copy of the file as it was is kept as '" +
                                             wstring_to_utf8(copy) + "'");
      }
    }
  }
  if (!menu_commands.empty()) return;

  const std::u16string machine_path = NVConfig::global().path_of(NVConfig::DefaultCommands);
  if (!user_file_read) {
    load_file(machine_path);
    return;
  }
  // The user's own file only lacked menu entries: take the machine's menu,
  // never its library or presets in place of the user's.
  StoredCommands defaults;
  defaults.load_file(machine_path);
  menu_commands = std::move(defaults.menu_commands);
}

void StoredCommands::keep_pending_copy() {
  if (!pending_copy) return;
  notices[pending_copy->notice] +=
      kept_copy_text(keep_copy(pending_copy->path, pending_copy->content));
  pending_copy.reset();
}

void StoredCommands::load_defaults() {
  load_file(NVConfig::global().path_of(NVConfig::DefaultCommands));
}

void StoredCommands::load_file(const std::u16string &path) {
  // A missing configuration is an error here: the default presets read below
  // would otherwise pass over it silently.
  NVConfig::global();
  if (!path_exists(path)) throw JsonFileReaderException(path, JsonFileReaderException::MissingFile);
  read_json(read_json_file(path), path);
}

void StoredCommands::read_json(const boost::json::value &root, const std::u16string &path,
                               std::vector<std::string> *dropped,
                               std::vector<std::string> *passed_over) {
  if (!root.is_object())
    throw JsonFileReaderException(path, JsonFileReaderException::InvalidData,
                                  "Top-level JSON value is not an object.");
  const auto &object = root.as_object();

  // Read into a copy so that a file that fails part-way leaves nothing of itself behind.
  StoredCommands loaded = *this;
  std::vector<std::string> dropped_menu, dropped_library, skipped_menu, skipped_library;
  bool presets_unread = false, library_unread = false;
  as_invalid_data(path, [&] {
    loaded.menu_commands.read_menu_commands(object, &dropped_menu, &skipped_menu);
    if (const auto *presets = object.if_contains("extensionsPresets")) {
      if (presets->is_array())
        read_presets(loaded.extensions_presets, presets->as_array());
      else
        presets_unread = true;
    } else {
      loaded.load_default_presets();
    }
    const auto *library = object.if_contains("commandsLibrary");
    if (library == nullptr) {
      loaded.move_hidden_commands_to_library();
      return;
    }
    if (library->is_array())
      loaded.commands_library.read_array(library->as_array(), &dropped_library, &skipped_library);
    else
      library_unread = true;
    set_shown(loaded.menu_commands, true);
    set_shown(loaded.commands_library, false);
  });
  *this = std::move(loaded);
  if (dropped) {
    for (const auto &entry : dropped_menu)
      dropped->push_back("\"menuCommands\" " + entry);
    for (const auto &entry : dropped_library)
      dropped->push_back("\"commandsLibrary\" " + entry);
  }
  if (passed_over) {
    for (const auto &part : skipped_menu)
      passed_over->push_back("\"menuCommands\" " + part + "; the part is left out");
    if (presets_unread)
      passed_over->push_back("\"extensionsPresets\" is not an array; the presets of the file are "
                             "left out");
    if (library_unread)
      passed_over->push_back("\"commandsLibrary\" is not an array; the commands library of the "
                             "file is left out");
    for (const auto &part : skipped_library)
      passed_over->push_back("\"commandsLibrary\" " + part + "; the part is left out");
  }
}

void StoredCommands::move_hidden_commands_to_library() {
  for (auto it = menu_commands.begin(); it != menu_commands.end();) {
    if (!(*it)->show_in_menu() && (*it)->command_type() == NVCommandBase::Pelorin) {
      commands_library.push_back(*it);
      it = menu_commands.erase(it);
    } else {
      ++it;
    }
  }
}

void StoredCommands::load_default_presets() {
  try {
    const std::u16string path = NVConfig::global().path_of(NVConfig::DefaultPresets);
    if (!path_exists(path)) return;
    const boost::json::value root = read_json_file(path);
    if (root.is_array()) read_presets(extensions_presets, root.as_array());
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    // The defaults are a convenience; without them the presets stay as they were.
  }
}

std::string stored_commands_text(const CommandsList &menu_commands,
                                 const CommandsList &commands_library,
                                 const ExtensionsPresets &extensions_presets) {
  boost::json::array menu = menu_commands.to_json_array();
  for (auto &element : menu)
    element.as_object()["showInMenu"] = true;
  boost::json::object root;
  root["menuCommands"] = std::move(menu);
  root["commandsLibrary"] = commands_library.to_json_array();
  root["extensionsPresets"] = presets_to_json(extensions_presets);
  return boost::json::serialize(root);
}

void save_stored_commands(CommandsList &menu_commands, CommandsList &commands_library,
                          const ExtensionsPresets &extensions_presets) {
  sync_preset_filters(menu_commands, extensions_presets);
  sync_preset_filters(commands_library, extensions_presets);
  const std::string text =
      stored_commands_text(menu_commands, commands_library, extensions_presets);

  std::u16string path = NVConfig::global().path_of(NVConfig::UserCommands);
  // A link is kept: the file it names is the one replaced, beside itself, so
  // that the move stays on one file system and within one folder.
  if (std::u16string target = get_link_target(path); !target.empty()) path = std::move(target);
  create_parent_folders(path);
  platform::remove_stale_temporaries(path);
  std::string reason;
  const std::u16string temporary = platform::write_temporary_beside(path, text, &reason);
  if (temporary.empty())
    throw std::runtime_error("Failed to write commands to a temporary file beside '" +
                             wstring_to_utf8(path) + "': " + reason);
  if (!platform::replace_file(temporary, path, &reason)) {
    platform::remove_file(temporary);
    throw std::runtime_error("Failed to replace commands file '" + wstring_to_utf8(path) +
                             "': " + reason);
  }
}
