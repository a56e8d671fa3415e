/*
 * Converts between a PelorinCommand and the plain settings structs in both directions: the readers
 * gather a filter's separate values into one struct that can be compared as a whole, and the
 * writers hand them back in one call.
 */
#include "configure/filters/filter_settings.h"

#include "commands/pelorin_command.h"

FileFilterSettings file_filter_settings(const PelorinCommand &command) {
  return {command.file_filter_enabled(), command.file_filter_preset_uuid(), command.file_filter()};
}

FolderFilterSettings folder_filter_settings(const PelorinCommand &command) {
  return {command.folder_filter_enabled(), command.folder_filter()};
}

void apply_filter_settings(PelorinCommand &command, const FileFilterSettings &settings) {
  command.set_file_filter(settings.enabled, settings.preset_uuid, settings.filter);
}

void apply_filter_settings(PelorinCommand &command, const FolderFilterSettings &settings) {
  command.set_folder_filter(settings.enabled, settings.filter);
}
