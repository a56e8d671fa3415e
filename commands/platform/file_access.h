// The few file operations the stored data files need, on Windows-form paths.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint64_t no_size_limit = ~std::uint64_t(0);

// Reads the whole file into content. On failure gives false and the C
// runtime's text for the error (strerror of errno). Only a regular file is
// read, and no further than the size it had when it was opened: a pipe or a
// device (a link to /dev/zero) fails at once with "not a regular file".
// A file of more than max_size bytes fails with file_too_large_text, having
// read no more than that.
bool read_whole_file(const std::u16string &path, std::string &content, std::string &error,
                     std::uint64_t max_size = no_size_limit);

// Reads an opened file (null when opening failed, errno telling why) to its
// end and closes it; the error text and the bound as for read_whole_file.
bool read_stream(std::FILE *file, std::string &content, std::string &error,
                 std::uint64_t max_size = no_size_limit);

// The error text for a file above the size bound: "file too large (more than
// N bytes)".
std::string file_too_large_text(std::uint64_t max_size);

// The file that a name from the system's own file dialogs (a drive path on
// Windows, a path from the root in the POSIX stand-in) names, in the form the
// functions here take.
std::u16string data_file_path(const std::u16string &system_name);

// Whether the path names a folder; false for files and for paths whose
// attributes cannot be read.
bool is_folder_path(const std::u16string &path);

// Creates the folder and every missing folder above it; existing folders are
// no error. Throws std::filesystem::filesystem_error naming
// "create_directories" on failure.
void create_folder_tree(const std::u16string &folder);

// Writes content to a file of that name that does not exist yet, flushed to
// the disk; an existing file is never touched. False when any step failed
// (existed tells whether the name was taken); a file that was created is
// removed again then, and error, when given, holds the system's reason.
bool write_new_file(const std::u16string &path, std::string_view content, bool &existed,
                    std::string *error = nullptr);

// Writes content to a new file with a unique name beside target (its name
// is target's name, "+", eight hexadecimal digits and ".tmp"), flushes it to
// the disk and closes it. Returns the new file's path, or empty text when any
// step failed, with the system's reason in error when given; a file that was
// created is removed again then.
std::u16string write_temporary_beside(const std::u16string &target, std::string_view content,
                                      std::string *error = nullptr);

// Removes the temporary files of write_temporary_beside for target that a
// writer ended before it could move them (a killed program): those last
// changed more than min_age ago, so that a writer at work keeps its own.
// Failures are ignored: the files only take space.
void remove_stale_temporaries(const std::u16string &target,
                              std::chrono::seconds min_age = std::chrono::seconds(60));

// Moves from over to in one step (readers see the old or the new file, never
// a mix), and makes the move itself durable (the folder is flushed too).
// False when the move failed, with the system's reason in error when given;
// both files are then as they were.
bool replace_file(const std::u16string &from, const std::u16string &to,
                  std::string *error = nullptr);

// Removes a file; false when it could not be removed (a missing file is
// removed already and gives true).
bool remove_file(const std::u16string &path);

} // namespace platform
