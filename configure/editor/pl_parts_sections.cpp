/*
 * Builds the sections for file and folder parts, each joining a parts editor and a filter widget
 * to the shown command. Edits to the folder check boxes and the depth are pushed as undo steps,
 * and the step's call to command_edited brings them back through update_from_command, which alone
 * decides what is visible and enabled. The parts editors report their edits by signal, passed on
 * as the section's own changed. The folder section has a single filter widget for two layouts and
 * moves it on each load.
 */
#include "configure/editor/pl_parts_sections.h"

#include "commands/extensions_preset.h"
#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "configure/app/qt_version_shims.h"
#include "configure/editor/undo_section_steps.h"
#include "configure/filters/pl_file_filter_widget.h"
#include "configure/filters/pl_folder_filter_widget.h"
#include "configure/parts/item_parts_container_widget.h"
#include "core/item_part.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Without margins of its own, a group lines up with the controls placed directly in the section's
// content.
QVBoxLayout *plain_column(QWidget *owner) {
  auto *layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

// Queued, so the height is worked out once the caller has finished its changes and control is back
// in the event loop. Qt drops the call if the section is destroyed first.
void animate_later(ExpandableContainerWidget *section) {
  QMetaObject::invokeMethod(section, &ExpandableContainerWidget::animate_to_new_height,
                            Qt::QueuedConnection);
}

// The section takes its parts editor's edits as its own and follows the
// editor's height.
void follow_parts(PLSectionWidget *section, ItemPartsContainerWidget *parts) {
  QObject::connect(parts, &ItemPartsContainerWidget::changed, section, &PLSectionWidget::changed);
  QObject::connect(parts, &ItemPartsContainerWidget::controls_height_changed, section,
                   &ExpandableContainerWidget::animate_to_new_height);
}

bool is_on(Qt::CheckState state) {
  return state != Qt::Unchecked;
}

} // namespace

// --- Files To Text -------------------------------------------------------------

PLFilesToTextSection::PLFilesToTextSection(QUndoStack *undo_stack, ExemplarItemProvider *exemplar,
                                           std::vector<ExtensionsPreset> *presets, QWidget *parent)
    : PLSectionWidget(undo_stack, parent), exemplar_(exemplar), presets_(presets),
      file_filter_(new PLFileFilterWidget(this, undo_stack, presets, content())),
      parts_(new ItemPartsContainerWidget({ItemPartBase::Text, ItemPartBase::Name,
                                           ItemPartBase::Path, ItemPartBase::Size,
                                           ItemPartBase::Date, ItemPartBase::Property,
                                           ItemPartBase::AutoNumber, ItemPartBase::Checksum},
                                          false, undo_stack, exemplar, content())) {
  follow_parts(this, parts_);
  connect(file_filter_, &PLFilterWidgetBase::height_changed, this,
          &ExpandableContainerWidget::animate_to_new_height);
  // The section only passes the request on; whoever handles it calls refresh_presets once the
  // presets have changed.
  connect(file_filter_, &PLFileFilterWidget::manage_presets_requested, this,
          &PLFilesToTextSection::manage_presets_requested);
  content_layout()->addWidget(file_filter_);
  content_layout()->addWidget(parts_);
  snap_to_content();
}

QString PLFilesToTextSection::title() const {
  return tr("Files To Text");
}

void PLFilesToTextSection::refresh_presets() {
  file_filter_->refresh_presets();
}

// The false given to PartsListSource goes with the file parts; the folder section passes true for
// its own list.
void PLFilesToTextSection::update_from_command() {
  if (!command()) return;
  // The same list again (a step of another setting) keeps the selected part.
  if (parts_->parts_list() != command()->file_parts())
    parts_->set_parts_source(PartsListSource(command(), false));
  // Reloaded on each call, even when the parts were left alone, since the step may have changed a
  // filter setting.
  file_filter_->update_from_command(*command());
  animate_later(this);
}

// --- Folders To Text -----------------------------------------------------------

PLFoldersToTextSection::PLFoldersToTextSection(QUndoStack *undo_stack,
                                               ExemplarItemProvider *exemplar, QWidget *parent)
    : PLSectionWidget(undo_stack, parent), exemplar_(exemplar),
      same_as_files_(new QCheckBox(tr("Same As Files"), content())),
      own_parts_group_(new QWidget(content())), own_filter_slot_(new QVBoxLayout),
      same_as_files_group_(new QWidget(content())),
      add_files_(new QCheckBox(tr("Add Files From Folders"), same_as_files_group_)),
      depth_row_(new QWidget(same_as_files_group_)),
      limit_depth_(new QCheckBox(tr("Limit Folder Scan Depth: "), depth_row_)),
      depth_(new QSpinBox(depth_row_)), same_filter_slot_(new QVBoxLayout),
      folder_filter_(new PLFolderFilterWidget(this, undo_stack, this)),
      parts_(new ItemPartsContainerWidget(
          {ItemPartBase::Text, ItemPartBase::Name, ItemPartBase::Path, ItemPartBase::Date,
           ItemPartBase::AutoNumber, ItemPartBase::FolderFiles, ItemPartBase::FolderSubfolders},
          true, undo_stack, exemplar, own_parts_group_)) {
  connect(folder_filter_, &PLFilterWidgetBase::height_changed, this,
          &ExpandableContainerWidget::animate_to_new_height);

  // Members are built in the order the class declares them, so each group must stay declared ahead
  // of the controls that take it as parent.
  QVBoxLayout *own = plain_column(own_parts_group_);
  own->addLayout(own_filter_slot_);
  own->addWidget(parts_);

  // A new spin box stands at 0, so this moves it to 1 and emits valueChanged; the handler is
  // connected further down.
  depth_->setMinimum(1);
  auto *depth_layout = new QHBoxLayout(depth_row_);
  depth_layout->setContentsMargins(0, 0, 0, 0);
  depth_layout->addWidget(limit_depth_);
  depth_layout->addWidget(depth_);
  depth_layout->addStretch();
  depth_row_->setEnabled(false);

  QVBoxLayout *same = plain_column(same_as_files_group_);
  same->addWidget(add_files_);
  same->addWidget(depth_row_);
  same->addLayout(same_filter_slot_);
  // Own parts are the starting state. From the first load on, exactly one of the two groups is
  // shown.
  same_as_files_group_->hide();

  auto *line = new QFrame(content());
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  content_layout()->addWidget(same_as_files_);
  content_layout()->addSpacing(8);
  content_layout()->addWidget(line);
  content_layout()->addSpacing(8);
  content_layout()->addWidget(own_parts_group_);
  content_layout()->addWidget(same_as_files_group_);
  snap_to_content();

  follow_parts(this, parts_);
  qt_shims::connect_check_state_changed(
      same_as_files_, this, [this](Qt::CheckState state) { same_as_files_state_changed(state); });
  qt_shims::connect_check_state_changed(add_files_, this, [this](Qt::CheckState state) {
    add_files_from_folders_state_changed(state);
  });
  qt_shims::connect_check_state_changed(
      limit_depth_, this, [this](Qt::CheckState state) { limit_depth_state_changed(state); });
  connect(depth_, &QSpinBox::valueChanged, this, &PLFoldersToTextSection::max_folder_depth_changed);
}

QString PLFoldersToTextSection::title() const {
  return tr("Folders To Text");
}

void PLFoldersToTextSection::update_from_command() {
  if (!command()) return;
  const PelorinCommand &c = *command();
  const bool same = c.folders_same_as_files();
  const bool add = c.add_files_from_folders();
  {
    // The three check box handlers push without comparing with the command, so these blockers are
    // what keeps a load from adding steps. They must cover the setChecked and setValue calls
    // below.
    const QSignalBlocker b1(same_as_files_), b2(add_files_), b3(limit_depth_), b4(depth_);
    same_as_files_->setChecked(same);
    if (parts_->parts_list() != c.folder_parts())
      parts_->set_parts_source(PartsListSource(command(), true));
    own_parts_group_->setVisible(!same);
    same_as_files_group_->setVisible(same);
    add_files_->setChecked(add);
    // Disabling the row also disables the limit box and the spin box, which are its children.
    depth_row_->setEnabled(add);
    limit_depth_->setChecked(c.limit_folder_depth());
    depth_->setValue(c.max_folder_depth());
  }
  // The one folder filter sits where the visible group has room for it.
  own_filter_slot_->removeWidget(folder_filter_);
  // Taking the filter out of both slots saves remembering where it was; removeWidget does nothing
  // for a widget the layout does not hold.
  same_filter_slot_->removeWidget(folder_filter_);
  if (same) {
    same_filter_slot_->addWidget(folder_filter_);
    // Adding to the other group's layout gives the filter a new parent, which hides it in Qt, so
    // visibility is set afterwards. With "Same As Files" on and "Add Files From Folders" off it
    // stays hidden; in the other cases it is shown.
    folder_filter_->setVisible(add);
  } else {
    own_filter_slot_->addWidget(folder_filter_);
    folder_filter_->setVisible(true);
  }
  folder_filter_->update_from_command(c);
  animate_later(this);
}

// Swaps no groups itself: the push changes the command, and the reload that follows shows the
// right group. Undo and redo take the same way.
void PLFoldersToTextSection::same_as_files_state_changed(Qt::CheckState state) {
  if (!command()) return;
  undo_stack()->push(
      new UndoFoldersAsFilesChange(tr("Change Folders Same As Files"), this, is_on(state)));
}

void PLFoldersToTextSection::add_files_from_folders_state_changed(Qt::CheckState state) {
  if (!command()) return;
  undo_stack()->push(
      new UndoAddFilesFromFoldersChange(tr("Change Add Files From Folders"), this, is_on(state)));
}

void PLFoldersToTextSection::limit_depth_state_changed(Qt::CheckState state) {
  if (!command()) return;
  undo_stack()->push(
      new UndoLimitFolderDepthChange(tr("Change Limit Folder Depth"), this, is_on(state)));
}

// Typing 12 over a 3 reports 1 and then 12, as spin boxes track the keyboard by default, so this
// pushes 3 to 1 and then 1 to 12. The old value must be read before the push changes it.
void PLFoldersToTextSection::max_folder_depth_changed(int value) {
  if (!command() || value == command()->max_folder_depth()) return;
  undo_stack()->push(new UndoMaxFolderDepthChange(tr("Change Maximum Folder Depth"), this,
                                                  command()->max_folder_depth(), value));
}
