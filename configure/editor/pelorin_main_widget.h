// The editor page of a stored text command: a collapsible "View/Edit" header
// over the six editor sections, and below a splitter the live preview.
#pragma once

#include "configure/editor/command_main_widget_base.h"

#include <memory>

class ClipboardPreviewContainerWidget;
class DisclosureHeader;
class GripSplitter;
class PLAdditionalTextSection;
class PLContextMenuOptionsSection;
class PLFilesToTextSection;
class PLFoldersToTextSection;
class PLItemSeparatorSection;
class PLSectionWidget;
class PLSortOptionsSection;
class PelorinCommand;
class PelorinController;
class QScrollArea;
class QVBoxLayout;

class PelorinMainWidget : public CommandMainWidgetBase {
  Q_OBJECT

public:
  PelorinMainWidget(PelorinController *controller, QWidget *parent);

  // The sections take the command; the preview area shows the preview when
  // there are items (an example item), else how to send some.
  void set_command(const std::shared_ptr<PelorinCommand> &command, bool has_items);
  void refresh_context_menu_section();
  // Typing in the filters that is not yet a step becomes one, on the command
  // shown, before another command may replace it.
  void push_unpushed_typing();
  void set_editor_visible(bool visible);
  bool is_editor_visible() const;

  void set_preview_text(const QString &text);
  void show_updating();
  QString preview_text() const;
  bool is_preview_page_shown() const;

  void save_settings(QSettings &settings) override;
  void restore_settings(QSettings &settings) override;

  DisclosureHeader *header() const { return header_; }
  GripSplitter *splitter() const { return splitter_; }
  QScrollArea *sections_area() const { return sections_area_; }
  QVBoxLayout *sections_layout() const { return sections_layout_; }
  ClipboardPreviewContainerWidget *preview_area() const { return preview_area_; }
  PLFilesToTextSection *files_section() const { return files_; }
  PLFoldersToTextSection *folders_section() const { return folders_; }
  PLItemSeparatorSection *separator_section() const { return separator_; }
  PLAdditionalTextSection *additional_text_section() const { return additional_text_; }
  PLSortOptionsSection *sort_section() const { return sort_; }
  PLContextMenuOptionsSection *context_menu_section() const { return context_menu_; }

public Q_SLOTS:
  void on_view_edit_header_toggled(bool expanded);

protected:
  void changeEvent(QEvent *event) override;

private:
  void apply_sections_margins();
  void manage_presets();

  PelorinController *controller_;
  DisclosureHeader *header_;
  GripSplitter *splitter_;
  QScrollArea *sections_area_;
  QVBoxLayout *sections_layout_;
  PLFilesToTextSection *files_;
  PLFoldersToTextSection *folders_;
  PLItemSeparatorSection *separator_;
  PLAdditionalTextSection *additional_text_;
  PLSortOptionsSection *sort_;
  PLContextMenuOptionsSection *context_menu_;
  ClipboardPreviewContainerWidget *preview_area_;
};
