// The few file operations the stored data files need, on Windows-form paths.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Reads the whole file into content. On failure gives false and the C
// runtime's text for the error (strerror of errno). Only a regular file is
// read, and no further than the size it had when it was opened: a pipe or a
// device (a link to /dev/zero) fails at once with "not a regular file".
bool read_whole_file(const std::u16string &path, std::string &content, std::string &error);

// Reads an opened file (null when opening failed, errno telling why) to its
// end and closes it; the error text as for read_whole_file.
bool read_stream(std::FILE *file, std::string &content, std::string &error);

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
// removed again then.
bool write_new_file(const std::u16string &path, std::string_view content, bool &existed);

// Writes content to a new file with a unique name beside target (its name
// starts with target's name), flushes it to the disk and closes it. Returns
// the new file's path, or empty text when any step failed; a file that was
// created is removed again then.
std::u16string write_temporary_beside(const std::u16string &target, std::string_view content);

// Moves from over to in one step (readers see the old or the new file, never
// a mix). False when the move failed; both files are then as they were.
bool replace_file(const std::u16string &from, const std::u16string &to);

// Removes a file; false when it could not be removed (a missing file is
// removed already and gives true).
bool remove_file(const std::u16string &path);

} // namespace platform
