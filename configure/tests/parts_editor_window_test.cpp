// A stored text command built in the window from an empty parts list with the
// mouse and keyboard: parts dropped from the palette, edited, reordered,
// undone and redone, the preview following every change.
#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/pl_editor_sections.h"
#include "configure/editor/pl_parts_sections.h"
#include "configure/editor/preview_generator.h"
#include "configure/filters/pl_file_filter_widget.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/parts/item_controls_base_widget.h"
#include "configure/parts/item_parts_container_widget.h"
#include "configure/parts/item_parts_widget.h"
#include "configure/parts/property_controls_widget.h"
#include "configure/parts/text_checksum_folder_controls.h"
#include "configure/tests/mouse_events.h"
#include "configure/tests/window_fixture.h"
#include "configure/widgets/variable_size_text_edit.h"
#include "core/item_part_property.h"
#include "core/item_part_text.h"
#include "core/tests/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace window_test;

class PartsEditorWindow : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    a = folder.write_file(u"a.txt", "aaa");
    write_user_commands({R"({"commandType":"Pelorin","name":"Scratch","separator":"\r\n",)"
                         R"("fileParts":[]})"});
    open_window();
    deliver(-1, {to_qstring(test_support::windows_path(a))});
    QApplication::setActiveWindow(&window());
  }

  ItemPartsContainerWidget &parts() {
    return *window().pelorin_controller()->main_widget()->files_section()->parts_area();
  }
  ItemPartsWidget &row() { return *parts().parts_widget(); }

  void drag(QPoint from, QPoint to) { mouse_events::drag(row(), from, to); }
  QPoint palette_chip(int type) {
    for (const auto &chip : row().palette_chips())
      if (chip->part_type() == type) return chip->rect().center().toPoint();
    ADD_FAILURE() << "no palette chip of type " << type;
    return {};
  }
  QPoint part_chip(int i) {
    return row().part_chips()[static_cast<std::size_t>(i)]->rect().center().toPoint();
  }
  QString preview() {
    wait_for_preview();
    return window().pelorin_controller()->preview()->text();
  }

  test_support::TempFolder folder;
  std::filesystem::path a;
};

TEST_F(PartsEditorWindow, BuildEditReorderUndoRedo) {
  ASSERT_TRUE(row().part_chips().empty());
  QUndoStack &stack = *window().undo_stack();

  drag(palette_chip(ItemPartBase::Text), palette_chip(ItemPartBase::Text)); // a click appends
  auto *text = dynamic_cast<TextControlsWidget *>(parts().current_editor());
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([text] { return text->text_edit()->hasFocus(); }, 5000));
  QTest::keyClicks(text->text_edit(), "x=");
  EXPECT_EQ(stack.undoText(), "Change Text");

  drag(palette_chip(ItemPartBase::Name), QPoint(part_chip(0).x() + 200, 60)); // dropped after it
  EXPECT_EQ(stack.undoText(), "Add Item Part");
  EXPECT_EQ(preview(), "x=a.txt");

  drag(part_chip(1), QPoint(2, 60)); // the name before the text
  EXPECT_EQ(stack.undoText(), "Reorder Item Parts");
  EXPECT_EQ(preview(), "a.txtx=");

  stack.undo();
  EXPECT_EQ(preview(), "x=a.txt");
  stack.undo();
  EXPECT_EQ(preview(), "x=");
  stack.undo(); // the typing, as one step
  EXPECT_EQ(preview(), "");
  stack.redo();
  stack.redo();
  stack.redo();
  EXPECT_EQ(preview(), "a.txtx=");
}

// Ctrl+Z and Ctrl+Y where the user typed are the window's Undo and Redo, one
// step per run of typing as the toolbar's: a field's own undo neither takes
// the keys and does nothing nor changes the text behind the steps' back.
TEST_F(PartsEditorWindow, UndoKeysInTheEditorsFieldsAreTheWindowsUndoAndRedo) {
  window().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QUndoStack &stack = *window().undo_stack();
  PelorinMainWidget *page = window().pelorin_controller()->main_widget();
  page->set_editor_visible(true);
  drag(palette_chip(ItemPartBase::Text), palette_chip(ItemPartBase::Text));
  auto *text = dynamic_cast<TextControlsWidget *>(parts().current_editor());
  ASSERT_NE(text, nullptr);
  PLFileFilterWidget *filter = page->files_section()->file_filter();
  if (!filter->is_expanded()) filter->toggle_expanded();

  struct Field {
    const char *name;
    QWidget *field;
    std::function<QString()> text;
    // What makes the field editable first (a filter type that has it).
    std::function<void()> prepare;
  };
  const auto rich = [](VariableSizeTextEdit *edit) { return [edit] { return edit->text(); }; };
  const auto line = [](QLineEdit *edit) { return [edit] { return edit->text(); }; };
  PLAdditionalTextSection *additional = page->additional_text_section();
  const Field fields[] = {
      {"text part", text->text_edit(), rich(text->text_edit()), {}},
      {"separator", page->separator_section()->edit(), rich(page->separator_section()->edit()), {}},
      {"start text", additional->start_edit(), rich(additional->start_edit()), {}},
      {"end text", additional->end_edit(), rich(additional->end_edit()), {}},
      {"filter pattern", filter->pattern_edit(), line(filter->pattern_edit()),
       [filter] { filter->type_combo()->setCurrentIndex(2); }},
      {"filter extensions", filter->extensions_edit(), line(filter->extensions_edit()),
       [filter] { filter->type_combo()->setCurrentIndex(1); }},
  };
  for (const Field &f : fields) {
    SCOPED_TRACE(f.name);
    if (f.prepare) f.prepare();
    ASSERT_TRUE(f.field->isVisible());
    f.field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.field->hasFocus(); }, 5000));
    const QString before = f.text();
    const int steps = stack.index();
    QTest::keyClicks(f.field, "xy");
    const QString typed = f.text();
    ASSERT_NE(typed, before);

    QTest::keyClick(f.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.text().toStdString(), before.toStdString());
    EXPECT_EQ(stack.index(), steps) << "the typing, undone as one step";
    EXPECT_TRUE(stack.canRedo());
    QTest::keyClick(f.field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.text().toStdString(), typed.toStdString());
    EXPECT_EQ(stack.index(), steps + 1);
    EXPECT_FALSE(stack.canRedo());
    // The focus stays where the user typed.
    EXPECT_TRUE(f.field->hasFocus());
  }
}

// Discard Changes and its undo give the command new parts lists: the part
// steps made before find the command's list as it is now, so undoing and
// redoing them still changes the command.
TEST_F(PartsEditorWindow, PartStepsStillUndoAfterDiscardChangesAndItsUndo) {
  QUndoStack &stack = *window().undo_stack();
  const std::shared_ptr<PelorinCommand> command = window().pelorin_controller()->current_command();
  drag(palette_chip(ItemPartBase::Text), palette_chip(ItemPartBase::Text));
  auto *text = dynamic_cast<TextControlsWidget *>(parts().current_editor());
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([text] { return text->text_edit()->hasFocus(); }, 5000));
  QTest::keyClicks(text->text_edit(), "x=");
  const auto part_text = [&] {
    return static_cast<const ItemPartText &>(*command->file_parts()->front()).text();
  };
  ASSERT_EQ(command->file_parts()->size(), 1u);

  window().menu_controller()->discard_changes(0);
  EXPECT_TRUE(command->file_parts()->empty());
  stack.undo(); // the discard: the edits are back, in a list of their own
  ASSERT_EQ(command->file_parts()->size(), 1u);
  EXPECT_EQ(part_text(), u"x=");

  ASSERT_EQ(stack.undoText(), "Change Text");
  stack.undo();
  ASSERT_EQ(command->file_parts()->size(), 1u);
  EXPECT_EQ(part_text(), u"");
  ASSERT_EQ(stack.undoText(), "Add Item Part");
  stack.undo();
  EXPECT_TRUE(command->file_parts()->empty());
  EXPECT_TRUE(row().part_chips().empty());
  EXPECT_EQ(preview(), "");

  stack.redo(); // the part comes back as it was added
  ASSERT_EQ(command->file_parts()->size(), 1u);
  EXPECT_EQ(part_text(), u"");
  stack.redo();
  EXPECT_EQ(part_text(), u"x=");
  EXPECT_EQ(row().part_chips().size(), 1u);
  EXPECT_EQ(preview(), "x=");
}

TEST_F(PartsEditorWindow, PropertyEditorListsTheExampleItemsProperties) {
  QUndoStack &stack = *window().undo_stack();
  drag(palette_chip(ItemPartBase::Property), palette_chip(ItemPartBase::Property));
  auto *panel = dynamic_cast<PropertyControlsWidget *>(parts().current_editor());
  ASSERT_NE(panel, nullptr);
  QTableWidget &table = *panel->table();
  ASSERT_GT(table.rowCount(), 0);
  EXPECT_TRUE(table.selectedItems().isEmpty());
  for (int row = 1; row < table.rowCount(); ++row)
    EXPECT_LE(to_u16string(table.item(row - 1, 0)->text()),
              to_u16string(table.item(row, 0)->text()));
  // The file's name is among them, with its value.
  int name_row = -1;
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.item(row, 1)->text() == "a.txt") name_row = row;
  ASSERT_GE(name_row, 0);
  const int steps = stack.count();
  table.selectRow(name_row);
  EXPECT_EQ(stack.count(), steps + 1);
  EXPECT_EQ(stack.undoText(), "Change Property");
  const QString canonical = table.item(name_row, 0)->data(Qt::UserRole).toString();
  EXPECT_EQ(
      to_qstring(static_cast<ItemPartProperty &>(*row().part_chips()[0]->part()).property_name()),
      canonical);
  EXPECT_EQ(preview(), "a.txt");

  // Hiding empty values refills the list and pushes nothing.
  const int rows = table.rowCount();
  panel->hide_empty_check_box()->setChecked(true);
  EXPECT_EQ(stack.count(), steps + 1);
  EXPECT_LE(table.rowCount(), rows);
  EXPECT_TRUE(table.selectedItems().isEmpty());
  for (int row = 0; row < table.rowCount(); ++row)
    EXPECT_FALSE(table.item(row, 1)->text().isEmpty());
  panel->hide_empty_check_box()->setChecked(false);
  EXPECT_EQ(table.rowCount(), rows);
}

} // namespace
