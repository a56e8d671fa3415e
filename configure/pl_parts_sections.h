// The two part-list sections of the stored-command editor: "Files To Text"
// (the file parts and the file filter) and "Folders To Text" (how selected
// folders are written, scanned and filtered).
//
// Each holds a parts area per parts list and a filter widget. Until the parts
// editor takes its place, a parts area lists the parts' titles; it reloads
// from the command like the real editor will (set_parts_list).
#pragma once

#include "configure/pl_section_widget.h"

#include <memory>
#include <vector>

class ExemplarItemProvider;
class ExtensionsPreset;
class ItemPartsList;
class PLFileFilterWidget;
class PLFolderFilterWidget;
class QCheckBox;
class QLabel;
class QSpinBox;
class QVBoxLayout;

// The place of a parts list's editor: the titles of its parts, in order.
class PartsArea : public QWidget {
  Q_OBJECT

public:
  PartsArea(std::vector<int> part_types, bool folder_parts, QWidget *parent);

  void set_parts_list(std::shared_ptr<ItemPartsList> parts);
  const std::shared_ptr<ItemPartsList> &parts_list() const { return parts_; }
  // The part types the editor offers, in order.
  const std::vector<int> &part_types() const { return part_types_; }
  QString titles_text() const;

  static QString part_type_title(int type);

Q_SIGNALS:
  // A part edit changed the list (pushed as a step).
  void changed();
  void controls_height_changed();

private:
  std::vector<int> part_types_;
  bool folder_parts_;
  std::shared_ptr<ItemPartsList> parts_;
  QLabel *titles_;
};

class PLFilesToTextSection : public PLSectionWidget {
  Q_OBJECT

public:
  PLFilesToTextSection(QUndoStack *undo_stack, ExemplarItemProvider *exemplar,
                       std::vector<ExtensionsPreset> *presets, QWidget *parent);

  QString title() const override;
  void update_from_command() override;

  PartsArea *parts_area() const { return parts_; }
  PLFileFilterWidget *file_filter() const { return file_filter_; }
  // After the presets dialog: the filter offers the presets as they are now.
  void refresh_presets();

Q_SIGNALS:
  void manage_presets_requested();

private:
  ExemplarItemProvider *exemplar_;
  std::vector<ExtensionsPreset> *presets_;
  PLFileFilterWidget *file_filter_;
  PartsArea *parts_;
};

class PLFoldersToTextSection : public PLSectionWidget {
  Q_OBJECT

public:
  PLFoldersToTextSection(QUndoStack *undo_stack, ExemplarItemProvider *exemplar, QWidget *parent);

  QString title() const override;
  void update_from_command() override;

  QCheckBox *same_as_files_check() const { return same_as_files_; }
  QCheckBox *add_files_check() const { return add_files_; }
  QCheckBox *limit_depth_check() const { return limit_depth_; }
  QSpinBox *depth_spin() const { return depth_; }
  QWidget *own_parts_group() const { return own_parts_group_; }
  QWidget *same_as_files_group() const { return same_as_files_group_; }
  QWidget *depth_row() const { return depth_row_; }
  PartsArea *parts_area() const { return parts_; }
  PLFolderFilterWidget *folder_filter() const { return folder_filter_; }

public Q_SLOTS:
  void same_as_files_state_changed(Qt::CheckState state);
  void add_files_from_folders_state_changed(Qt::CheckState state);
  void limit_depth_state_changed(Qt::CheckState state);
  void max_folder_depth_changed(int value);

private:
  ExemplarItemProvider *exemplar_;
  QCheckBox *same_as_files_;
  QWidget *own_parts_group_;
  QVBoxLayout *own_filter_slot_;
  QWidget *same_as_files_group_;
  QCheckBox *add_files_;
  QWidget *depth_row_;
  QCheckBox *limit_depth_;
  QSpinBox *depth_;
  QVBoxLayout *same_filter_slot_;
  PLFolderFilterWidget *folder_filter_;
  PartsArea *parts_;
};
