/*
 * Builds the editor page of a text command: a collapsible column of option sections above the
 * preview, in a vertical splitter. The controller hands in the command, which goes to each
 * section. An edit travels back as a section's changed signal to the controller, which gives the
 * command to the preview generator and has the context menu section updated. Preview text and the
 * updating state come from the controller too and are passed straight on to the preview area.
 */
#include "configure/editor/pelorin_main_widget.h"

#include "configure/app/norvales_app.h"
#include "configure/app/settings_names.h"
#include "configure/editor/clipboard_preview_container_widget.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pl_editor_sections.h"
#include "configure/editor/pl_parts_sections.h"
#include "configure/filters/pl_file_filter_widget.h"
#include "configure/filters/pl_folder_filter_widget.h"
#include "configure/parts/nv_int_edit.h"
#include "configure/widgets/disclosure_header.h"
#include "configure/widgets/grip_splitter.h"
#include "configure/widgets/palette.h"

#include <QEvent>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

PelorinMainWidget::PelorinMainWidget(PelorinController *controller, QWidget *parent)
    : CommandMainWidgetBase(parent), controller_(controller) {
  // The cast is unchecked: the controller's window has to be the NorvalesApp, whose undo stack the
  // sections share.
  auto *app = static_cast<NorvalesApp *>(controller->window());
  QUndoStack *stack = app->undo_stack();

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *content = new QWidget(this);
  outer->addWidget(content);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  header_ = new DisclosureHeader(tr("View/Edit"), content);
  splitter_ = new GripSplitter(Qt::Vertical, content);
  column->addWidget(header_);
  column->addWidget(splitter_, 1);
  connect(header_, &DisclosureHeader::toggled, this,
          &PelorinMainWidget::on_view_edit_header_toggled);

  sections_area_ = new QScrollArea(splitter_);
  sections_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sections_area_->setWidgetResizable(true);
  // Starts collapsed, until set_editor_visible or the header's toggle shows it.
  sections_area_->hide();
  // Made in the viewport, where setWidget puts it, so that the sections are
  // not styled once more when they move there.
  auto *sections = new QWidget(sections_area_->viewport());
  sections_layout_ = new QVBoxLayout(sections);
  apply_sections_margins();

  files_ = new PLFilesToTextSection(stack, app->exemplar_item_provider(), &app->filter_presets(),
                                    sections);
  folders_ = new PLFoldersToTextSection(stack, app->exemplar_item_provider(), sections);
  separator_ = new PLItemSeparatorSection(stack, sections);
  additional_text_ = new PLAdditionalTextSection(stack, sections);
  sort_ = new PLSortOptionsSection(stack, sections);
  context_menu_ = new PLContextMenuOptionsSection(stack, sections);
  // The order of this list is the order of the sections from top to bottom.
  for (PLSectionWidget *section : std::initializer_list<PLSectionWidget *>{
           files_, folders_, separator_, additional_text_, sort_, context_menu_}) {
    sections_layout_->addWidget(section);
    connect(section, &PLSectionWidget::changed, controller,
            &PelorinController::update_after_curr_command_changed);
    connect(section, &PLSectionWidget::other_command_edited, controller,
            &PelorinController::other_command_edited);
  }
  sections_layout_->addStretch();
  sections_area_->setWidget(sections);
  connect(files_, &PLFilesToTextSection::manage_presets_requested, this,
          &PelorinMainWidget::manage_presets);

  preview_area_ = new ClipboardPreviewContainerWidget(splitter_);
  // Sections first, preview second: a stored splitter state holds sizes by position, so swapping
  // the two would give each the other's height.
  splitter_->addWidget(sections_area_);
  splitter_->addWidget(preview_area_);
}

// Runs from the constructor and again on a palette change, as the side margins depend on the mode:
// 6 in dark mode, 0 otherwise.
void PelorinMainWidget::apply_sections_margins() {
  const int side = is_dark_mode() ? 6 : 0;
  sections_layout_->setContentsMargins(side, 0, side, 0);
  sections_layout_->setSpacing(6);
}

void PelorinMainWidget::manage_presets() {
  static_cast<NorvalesApp *>(controller_->window())->on_filters();
  // Only after on_filters returns, so that the section picks up what was changed there.
  files_->refresh_presets();
}

void PelorinMainWidget::set_command(const std::shared_ptr<PelorinCommand> &command,
                                    bool has_items) {
  // Without a command the sections keep the one they had, and the preview area stays on its page.
  if (!command) return;
  for (PLSectionWidget *section : std::initializer_list<PLSectionWidget *>{
           files_, folders_, separator_, additional_text_, sort_, context_menu_})
    section->set_command(command);
  preview_area_->show_preview_page(has_items);
}

void PelorinMainWidget::refresh_context_menu_section() {
  context_menu_->update_from_command();
}

void PelorinMainWidget::set_editor_visible(bool visible) {
  sections_area_->setVisible(visible);
  // Should the header emit toggled here, its slot only repeats the same setVisible, so the two
  // cannot chase each other.
  header_->set_expanded(visible);
}

bool PelorinMainWidget::is_editor_visible() const {
  // Not isVisible(), which is also false while the page or window around the area is hidden.
  return !sections_area_->isHidden();
}

void PelorinMainWidget::on_view_edit_header_toggled(bool expanded) {
  sections_area_->setVisible(expanded);
}

// Has to run while the sections still hold the command that was typed into; after set_command the
// typing would meet another command.
void PelorinMainWidget::push_unpushed_typing() {
  files_->file_filter()->push_unpushed_typing();
  folders_->folder_filter()->push_unpushed_typing();
  // The part editors store every key; a number typed outside its range is
  // put right when editing ends, and that happens now.
  for (NVIntEdit *edit : findChildren<NVIntEdit *>())
    edit->finish_editing();
}

void PelorinMainWidget::set_preview_text(const QString &text) {
  preview_area_->set_preview_text(text);
}

void PelorinMainWidget::show_updating() {
  preview_area_->show_updating();
}

QString PelorinMainWidget::preview_text() const {
  return preview_area_->text();
}

bool PelorinMainWidget::is_preview_page_shown() const {
  return preview_area_->is_preview_page_shown();
}

void PelorinMainWidget::save_settings(QSettings &settings) {
  settings.setValue(settings_names::vertical_splitter, splitter_->saveState());
}

void PelorinMainWidget::restore_settings(QSettings &settings) {
  const QVariant state = settings.value(settings_names::vertical_splitter);
  // Nothing stored yet: the splitter keeps its present sizes.
  if (!state.isValid()) return;
  splitter_->restoreState(state.toByteArray());
  // restoreState also brings back the handle width saved with the state, so the splitter's own
  // width is set again afterwards.
  splitter_->reapply_handle_width();
}

void PelorinMainWidget::changeEvent(QEvent *event) {
  // Changing margins alters no palette, so this does not trigger itself.
  if (is_palette_change(event)) apply_sections_margins();
  CommandMainWidgetBase::changeEvent(event);
}
