// Renaming and deleting one item through the shell, so File Explorer can undo it.
#pragma once

#include <string>

// Gives the item at `path` the name `new_name` in its own folder. Throws with
// the reason when the item is not renamed (an existing name is never replaced).
void rename_item(const std::u16string &path, const std::u16string &new_name);

// Moves the item at `path` to the Recycle Bin. Returns false when the user
// declined; throws with the reason when the deletion failed.
bool delete_item(const std::u16string &path);
