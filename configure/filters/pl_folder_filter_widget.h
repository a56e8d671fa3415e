// The folder filter of the "Folders To Text" section: none, a wildcard or a
// regular expression over folder names.
#pragma once

#include "configure/filters/pl_filter_widget_base.h"

class ItemFilter;
class PelorinCommand;

class PLFolderFilterWidget : public PLFilterWidgetBase {
  Q_OBJECT

public:
  PLFolderFilterWidget(PLSectionWidget *section, QUndoStack *undo_stack, QWidget *parent);

  // Shows the command's folder filter; pushes nothing. A filter of the
  // extensions mode shows as a wildcard and stays as it is stored until the
  // user changes it.
  void update_from_command(const PelorinCommand &command);
  ItemFilter build_filter() const;

protected:
  void push_undo(const QString &text) override;
  int wildcard_type_index() const override { return 1; }
  int regex_type_index() const override { return 2; }
  void describe(QString &type_name, QString &detail, bool &invalid) const override;
  void update_rows() override;
};
