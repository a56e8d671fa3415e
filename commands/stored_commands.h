// The user's stored commands: the context-menu list, the commands library and the presets.
#pragma once

#include "commands/commands_list.h"
#include "commands/extensions_preset.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct StoredCommands {
  CommandsList menu_commands;
  CommandsList commands_library;
  ExtensionsPresets extensions_presets;
  // What the last load() found wrong with the per-user file, one line each:
  // the file, what was wrong, what is used instead and where a copy of the
  // file was kept. For programs that can tell the user; the lists above are
  // usable either way.
  std::vector<std::string> notices;

  // The per-user file, falling back to the machine-wide file when the user's
  // is missing, cannot be read or leaves the menu empty. A user's file that
  // cannot be read is copied aside ("PLCmds.json.bak", or "PLCmds.json.bak2"
  // and on when that name holds another copy; an existing copy is never
  // overwritten) and otherwise ignored as a whole. That, and each entry
  // dropped from a file that was read, is said in notices.
  // After an empty menu list in a readable user's file, only the
  // machine-wide menu list is taken: the user's library and presets stay.
  // Errors of the machine-wide file reach the caller as
  // JsonFileReaderException.
  // A program that saves the lists again (and so would lose the dropped
  // entries) asks for KeepCopy: the file is then also copied aside, by the
  // same rules, when entries were dropped, and a last notice names the copy.
  // The same holds, for KeepCopy alone, for what the reading passes over
  // without dropping an entry: a library or presets value that is not an
  // array, and parts of unknown types. A program that only reads runs what
  // it could read, so Tell says nothing of these.
  enum class OnDroppedEntries { Tell, KeepCopy };
  // When the copy of a per-user file that cannot be read is made: at once,
  // or only once its notice is told (keep_pending_copy), for a program that
  // may end before it tells the notices: no copy is then made that nobody
  // hears of.
  enum class CopyAside { Now, WhenTold };
  void load(OnDroppedEntries on_dropped = OnDroppedEntries::Tell,
            CopyAside copy_aside = CopyAside::Now);
  // Makes the copy that a load with CopyAside::WhenTold left for later, and
  // ends its notice with where the copy is kept. Does nothing when none is
  // pending.
  void keep_pending_copy();
  // The machine-wide file alone.
  void load_defaults();
  // Reads one stored-commands file. The holder changes only when the whole
  // file could be read; otherwise it throws JsonFileReaderException and
  // keeps what it held.
  void load_file(const std::u16string &path);
  // The same for a file's parsed content; the path names the file in errors.
  // Each entry dropped from the two lists adds a line to dropped, when given,
  // and each part of the file passed over unread ("commandsLibrary" or
  // "extensionsPresets" not an array, a part of an unknown type) a line,
  // saying so, to passed_over.
  void read_json(const boost::json::value &root, const std::u16string &path,
                 std::vector<std::string> *dropped = nullptr,
                 std::vector<std::string> *passed_over = nullptr);
  // Files without a library kept hidden stored text commands in the menu
  // list; they move to the end of the library.
  void move_hidden_commands_to_library();
  // The presets of the default presets file beside the programs; any
  // problem with that file leaves the presets as they were.
  void load_default_presets();

  // The copy CopyAside::WhenTold left for later: the file, its content and
  // the notice that names the copy once it is made.
  struct PendingCopy {
    std::u16string path;
    std::string content;
    std::size_t notice = 0;
  };
  std::optional<PendingCopy> pending_copy;
};

// Writes the per-user file, after re-applying the presets to the commands'
// filters. Written beside the old file, flushed, then moved over it, so a
// failure at any step leaves the old file whole (and throws, naming the
// system's reason). A per-user file that is a symbolic link has its target
// replaced that way, the link kept. Temporary files that an earlier save
// left behind (a killed program) are removed first.
void save_stored_commands(CommandsList &menu_commands, CommandsList &commands_library,
                          const ExtensionsPresets &extensions_presets);

// The compact text that save_stored_commands writes (without changing the commands).
std::string stored_commands_text(const CommandsList &menu_commands,
                                 const CommandsList &commands_library,
                                 const ExtensionsPresets &extensions_presets);
