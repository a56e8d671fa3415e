// The two part-list sections of the stored-command editor: "Files To Text"
// (the file parts and the file filter) and "Folders To Text" (how selected
// folders are written, scanned and filtered).
//
// Each holds a parts editor per parts list and a filter widget; both reload
// from the command the section shows.
#pragma once

#include "configure/editor/pl_section_widget.h"

#include <memory>
#include <vector>

class ExemplarItemProvider;
class ExtensionsPreset;
class ItemPartsContainerWidget;
class ItemPartsList;
class PLFileFilterWidget;
class PLFolderFilterWidget;
class QCheckBox;
class QLabel;
class QSpinBox;
class QVBoxLayout;

class PLFilesToTextSection : public PLSectionWidget {
  Q_OBJECT

public:
  PLFilesToTextSection(QUndoStack *undo_stack, ExemplarItemProvider *exemplar,
                       std::vector<ExtensionsPreset> *presets, QWidget *parent);

  QString title() const override;
  void update_from_command() override;

  ItemPartsContainerWidget *parts_area() const { return parts_; }
  PLFileFilterWidget *file_filter() const { return file_filter_; }
  // After the presets dialog: the filter offers the presets as they are now.
  void refresh_presets();

Q_SIGNALS:
  void manage_presets_requested();

private:
  ExemplarItemProvider *exemplar_;
  std::vector<ExtensionsPreset> *presets_;
  PLFileFilterWidget *file_filter_;
  ItemPartsContainerWidget *parts_;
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
  ItemPartsContainerWidget *parts_area() const { return parts_; }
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
  ItemPartsContainerWidget *parts_;
};
