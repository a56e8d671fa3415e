// The picture test: the main window and the self-painted widgets rendered in
// light and dark mode into PNG files under the build folder's "screens"
// (one file per widget and mode), with pixel checks of what must hold.
#include "commands/clipboard_checksum.h"
#include "commands/pelorin_command.h"
#include "configure/app/configure_app.h"
#include "configure/app/main_app_ui.h"
#include "configure/app/norvales_app.h"
#include "configure/app/qt_version_shims.h"
#include "configure/editor/checksum_compare_dlg.h"
#include "configure/editor/clipboard_preview_container_widget.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/wait_for_text_dlg.h"
#include "configure/filters/filter_presets_dialog.h"
#include "configure/filters/pl_file_filter_widget.h"
#include "configure/filters/pl_folder_filter_widget.h"
#include "configure/gallery/gallery_overlay.h"
#include "configure/gallery/gallery_widget.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "configure/lists/commands_list_widget.h"
#include "configure/lists/commands_table_view.h"
#include "configure/parts/item_controls_base_widget.h"
#include "configure/parts/item_part_draw.h"
#include "configure/parts/item_parts_container_widget.h"
#include "configure/parts/item_parts_widget.h"
#include "configure/tests/mouse_events.h"
#include "configure/tests/qt_test_env.h"
#include "configure/transfer/export_commands_dialog.h"
#include "configure/transfer/import_commands_dialog.h"
#include "configure/widgets/about_dlg.h"
#include "configure/widgets/disclosure_header.h"
#include "configure/widgets/disclosure_triangle.h"
#include "configure/widgets/expandable_container_widget.h"
#include "configure/widgets/grip_splitter.h"
#include "configure/widgets/header_label.h"
#include "configure/widgets/palette.h"
#include "configure/widgets/variable_size_stacked_widget.h"
#include "configure/widgets/variable_size_text_edit.h"

#include "configure/app/qt_text.h"
#include "core/tests/test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct Mode {
  const char *name;
  bool dark;
};

const Mode modes[] = {{"light", false}, {"dark", true}};

QString screens_folder() {
  // The tests run from the build folder's bin.
  const QString folder =
      QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screens")).absolutePath();
  QDir().mkpath(folder);
  return folder;
}

void apply_mode(const Mode &mode) {
  set_dark_mode(mode.dark);
  if (mode.dark) {
    QApplication::setStyle(new qt_shims::DarkFusionStyle());
    qApp->setPalette(qt_shims::DarkFusionStyle::dark_palette());
  } else {
    QApplication::setStyle(QStringLiteral("Fusion"));
    qApp->setPalette(QApplication::style()->standardPalette());
  }
}

// The style the program starts with in that scheme (in the windows build's
// light mode the Windows style), over the platform's own palette.
void apply_start_up_mode(const Mode &mode) {
  set_dark_mode(mode.dark);
  qApp->setPalette(QPalette());
  const auto scheme = mode.dark ? qt_shims::ColorScheme::Dark : qt_shims::ColorScheme::Light;
  QApplication::setStyle(qt_shims::create_style(style_name_for_scheme(scheme), mode.dark));
}

// Runs the block once in each mode, under that mode's style and palette; a
// fatal failure ends the test as it would inside a plain loop.
template <class Block>
void in_each_mode(const Block &block, void (*apply)(const Mode &) = apply_mode) {
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    apply(mode);
    block(mode);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Writes <name>-<mode>.png into the screens folder.
void save_png(const QImage &image, const QString &name, const Mode &mode) {
  const QString file =
      screens_folder() + QStringLiteral("/%1-%2.png").arg(name, QString::fromLatin1(mode.name));
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

// Shows the widget, renders it as a user would see it and saves the picture.
QImage shoot(QWidget &widget, const QString &name, const Mode &mode) {
  widget.show();
  QCoreApplication::processEvents();
  const QImage image = widget.grab().toImage();
  save_png(image, name, mode);
  return image;
}

int pure_black_pixels(const QImage &image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) == 0) ++count;
  return count;
}

// A dark palette leaves no colour at a black default.
void expect_no_pure_black_in_dark(const QImage &image, const Mode &mode) {
  if (mode.dark) {
    EXPECT_EQ(pure_black_pixels(image), 0);
  }
}

bool has_light_pixel(const QImage &image, QRect area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (QColor(image.pixel(x, y)).lightness() > 150) return true;
  return false;
}

class Screens : public ::testing::Test {
protected:
  void SetUp() override {
    qt_test_env::clear_user_files();
    // The first-run hint over the gallery button comes 300 ms after a window
    // is made and fades in: on a slow run it would dim some pictures, not others.
    mark_gallery_overlay_shown();
  }
  void TearDown() override { apply_mode(modes[0]); }
};

TEST_F(Screens, Headers) {
  in_each_mode([&](const Mode &mode) {
    QWidget panel;
    panel.resize(320, 130);
    auto *layout = new QVBoxLayout(&panel);
    auto *collapsed = new DisclosureHeader(QStringLiteral("File Parts"), &panel);
    auto *expanded = new DisclosureHeader(QStringLiteral("Folder Parts"), &panel);
    expanded->set_expanded(true);
    auto *label = new HeaderLabel(QStringLiteral("Preview"), &panel);
    auto *triangle = new DisclosureTriangle(&panel);
    layout->addWidget(collapsed);
    layout->addWidget(expanded);
    layout->addWidget(label);
    layout->addWidget(triangle);
    const QImage image = shoot(panel, QStringLiteral("headers"), mode);

    const QRect header = collapsed->geometry();
    const QColor background(image.pixel(header.right() - 4, header.top() + 2));
    EXPECT_EQ(background, header_background_color());
    if (mode.dark) {
      EXPECT_LT(background.lightness(), 80);
      // The title is drawn in a light colour on the dark band.
      EXPECT_TRUE(has_light_pixel(image, header.adjusted(18, 4, -150, -4)));
      EXPECT_EQ(pure_black_pixels(image), 0);
    }

    mouse_events::enter(*collapsed);
    const QImage hovered = shoot(*collapsed, QStringLiteral("header-hovered"), mode);
    EXPECT_NE(QColor(hovered.pixel(hovered.width() - 4, 2)), background);
    EXPECT_EQ(QColor(hovered.pixel(hovered.width() - 4, 2)), hover_background_color());
  });
}

TEST_F(Screens, GripSplitter) {
  in_each_mode([&](const Mode &mode) {
    GripSplitter splitter(Qt::Horizontal, nullptr);
    splitter.addWidget(new QLabel(QStringLiteral("Left")));
    splitter.addWidget(new QLabel(QStringLiteral("Right")));
    splitter.resize(240, 80);
    const QImage image = shoot(splitter, QStringLiteral("grip-splitter"), mode);
    QSplitterHandle *handle = splitter.handle(1);
    const QPoint corner = handle->geometry().topLeft();
    EXPECT_EQ(QColor(image.pixel(corner + QPoint(0, 2))), header_background_color());
    mouse_events::enter(*handle);
    const QImage hovered = shoot(*handle, QStringLiteral("grip-handle-hovered"), mode);
    EXPECT_NE(QColor(hovered.pixel(0, 2)), header_background_color());
    expect_no_pure_black_in_dark(image, mode);
  });
}

TEST_F(Screens, SelfSizingWidgets) {
  in_each_mode([&](const Mode &mode) {
    QWidget panel;
    panel.resize(360, 220);
    auto *layout = new QVBoxLayout(&panel);
    auto *edit = new VariableSizeTextEdit(&panel);
    // Not focused when the panel shows, so that the marks are on screen.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->set_show_whitespace(true);
    edit->set_text(u"Name:\tsize, <b>\r\nsecond line ");
    auto *stack = new VariableSizeStackedWidget(&panel);
    stack->addWidget(new QLabel(QStringLiteral("Page one of the stack")));
    stack->addWidget(new QLabel(QStringLiteral("Page two")));
    auto *container = new ExpandableContainerWidget(&panel);
    auto *content = new QLabel(QStringLiteral("Expandable content"), container);
    container->set_content(content);
    layout->addWidget(edit);
    layout->addWidget(stack);
    layout->addWidget(container);
    layout->addStretch();
    const QImage image = shoot(panel, QStringLiteral("self-sizing"), mode);
    EXPECT_TRUE(edit->shows_marks());
    EXPECT_EQ(edit->text(), QStringLiteral("Name:\tsize, <b>\r\nsecond line "));
    expect_no_pure_black_in_dark(image, mode);
  });
}

TEST_F(Screens, Dialogs) {
  in_each_mode([&](const Mode &mode) {
    ExportCommandsDialog export_dialog(3);
    shoot(export_dialog, QStringLiteral("export-dialog"), mode);
    ImportCommandsDialog import_dialog(2, false);
    shoot(import_dialog, QStringLiteral("import-dialog"), mode);
    AboutDlg about;
    const QImage image = shoot(about, QStringLiteral("about-dialog"), mode);
    EXPECT_EQ(about.width(), 600);
    if (mode.dark) {
      EXPECT_LT(QColor(image.pixel(2, 2)).lightness(), 80);
      EXPECT_TRUE(
          about.link_label()->text().contains(qApp->palette().color(QPalette::Link).name()));
    }
  });
}

TEST_F(Screens, MainWindow) {
  in_each_mode([&](const Mode &mode) {
    NorvalesApp window;
    window.resize(1000, 700);
    const QImage image = shoot(window, QStringLiteral("main-window"), mode);
    if (mode.dark) {
      EXPECT_LT(QColor(image.pixel(2, image.height() / 2)).lightness(), 80);
    }
    window.reject();
  });
}

// The first start, at the window's minimum size: both tab titles are whole.
TEST_F(Screens, MainWindowAtFirstStart) {
  in_each_mode([&](const Mode &mode) {
    NorvalesApp window;
    window.resize(600, 600);
    shoot(window, QStringLiteral("first-start"), mode);
    QTabBar *bar = window.main_app_ui()->tab_widget()->tabBar();
    // The list panel, as the splitter shows it.
    QWidget *panel = window.main_app_ui()->widget(0);
    const int panel_right = panel->mapTo(&window, QPoint(panel->width(), 0)).x();
    for (int i = 0; i < bar->count(); ++i) {
      const QRect tab = bar->tabRect(i);
      EXPECT_LE(bar->mapTo(&window, tab.topRight()).x(), panel_right)
          << bar->tabText(i).toStdString();
      EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
          << bar->tabText(i).toStdString();
    }
    window.reject();
  });
}

// A selected gallery row of a command the lists hold already: its name in
// the selection's text colour.
TEST_F(Screens, GallerySelectedStoredCommand) {
  in_each_mode([&](const Mode &mode) {
    NorvalesApp window;
    window.resize(1000, 800);
    window.gallery_btn_pressed();
    QTreeWidget *tree = window.main_app_ui()->gallery()->tree();
    QTreeWidgetItem *stored = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr && stored == nullptr; ++it)
      if ((*it)->data(0, GalleryWidget::presence_role).toInt() != 0) stored = *it;
    ASSERT_NE(stored, nullptr);
    tree->setCurrentItem(stored);
    tree->setFocus();
    shoot(window, QStringLiteral("gallery-selected"), mode);
    window.reject();
  });
}

// Where a list marks its current row: the right end of the row's cell in that
// column, in the window's picture, away from the row's text and icons.
QColor current_row_colour(const QImage &image, const QWidget &window, QAbstractItemView &view,
                          int column) {
  const QRect cell = view.visualRect(view.currentIndex().siblingAtColumn(column));
  const QPoint at = view.viewport()->mapTo(&window, QPoint(cell.right() - 6, cell.top() + 4));
  return QColor(image.pixel(at));
}

// The same colour but for the faint fill some styles put over the item that
// has the keyboard focus.
bool nearly_the_same(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
         std::abs(a.blue() - b.blue()) <= 12;
}

// Where the keyboard focus is while a picture is taken.
struct FocusCase {
  const char *name;
  enum { OnTheList, ElsewhereInTheWindow, InAnotherWindow } where;
};

const FocusCase focus_cases[] = {{"focused", FocusCase::OnTheList},
                                 {"focus-elsewhere", FocusCase::ElsewhereInTheWindow},
                                 {"other-window", FocusCase::InAnotherWindow}};

// The window takes a request from File Explorer, then each list is shot with
// the focus on it, elsewhere in the window (where a request leaves it) and in
// another window (as while a dialog is open): its current row is marked the
// same way each time.
TEST_F(Screens, CurrentRowsStayMarkedWithoutTheFocus) {
  test_support::TempFolder folder;
  const QString path =
      to_qstring(test_support::windows_path(folder.write_file(u"report.txt", "text")));
  in_each_mode(
      [&](const Mode &mode) {
        NorvalesApp window;
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QSignalSpy replaced(&window, &NorvalesApp::selection_replaced);
        window.on_context_menu_selected(1, {path});
        ASSERT_TRUE(replaced.count() > 0 || replaced.wait(20000));
        QWidget other;
        other.resize(200, 100);
        MainAppUi *ui = window.main_app_ui();
        struct List {
          const char *name;
          std::function<void()> show;
          QAbstractItemView *view;
          int name_column;
        };
        const List lists[] = {{"menu-list", [&] { ui->tab_widget()->setCurrentIndex(0); },
                               ui->menu_list_widget()->view(), 1},
                              {"library-list", [&] { ui->tab_widget()->setCurrentIndex(1); },
                               ui->library_list_widget()->view(), 1},
                              {"gallery",
                               [&] {
                                 window.gallery_btn_pressed();
                                 ui->gallery()->tree()->setCurrentItem(
                                     ui->gallery()->tree()->topLevelItem(1));
                               },
                               ui->gallery()->tree(), 0}};
        for (const List &list : lists) {
          SCOPED_TRACE(list.name);
          list.show();
          ASSERT_TRUE(list.view->currentIndex().isValid());
          QColor focused;
          for (const FocusCase &focus : focus_cases) {
            SCOPED_TRACE(focus.name);
            other.hide();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            if (focus.where == FocusCase::OnTheList) {
              list.view->setFocus();
            } else {
              ui->gallery_button()->setFocus();
              if (focus.where == FocusCase::InAnotherWindow) {
                other.show();
                other.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
              }
            }
            EXPECT_EQ(list.view->hasFocus(), focus.where == FocusCase::OnTheList);
            const QImage image = shoot(
                window,
                QStringLiteral("%1-%2").arg(QLatin1String(list.name), QLatin1String(focus.name)),
                mode);
            const QColor marked = current_row_colour(image, window, *list.view, list.name_column);
            if (focus.where == FocusCase::OnTheList) {
              focused = marked;
              EXPECT_NE(marked, list.view->palette().color(QPalette::Base));
            } else {
              EXPECT_TRUE(nearly_the_same(marked, focused))
                  << marked.name().toStdString() << " for " << focused.name().toStdString();
            }
          }
        }
        window.reject();
      },
      apply_start_up_mode);
}

// Rows of the area that hold a pixel unlike the background colour.
std::vector<int> rows_unlike(const QImage &image, QRect area, QColor background) {
  std::vector<int> rows;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor colour(image.pixel(x, y));
      if (std::abs(colour.lightness() - background.lightness()) > 60) {
        rows.push_back(y);
        break;
      }
    }
  return rows;
}

// A command name far wider than its column: one line, cut short, whole in
// its tool tip; no second line clipped by the row.
TEST_F(Screens, LongCommandNameIsElidedOnOneLine) {
  const QString name = QStringLiteral(
      "Copy the names of every selected file with their sizes and dates for the weekly report");
  in_each_mode([&](const Mode &mode) {
    NorvalesApp window;
    window.resize(1000, 700);
    CommandsListController *list = window.menu_controller();
    CommandsList commands = list->commands();
    ASSERT_GE(commands.size(), 2u);
    // Not the current row, whose marking would colour the cell.
    std::shared_ptr<NVCommandBase> renamed = commands[1]->clone();
    renamed->set_name(to_u16string(name));
    commands[1] = renamed;
    list->set_commands(commands);
    list->set_current_index(0);
    const QImage image = shoot(window, QStringLiteral("long-command-name"), mode);

    CommandsTableView *view = window.main_app_ui()->menu_list_widget()->view();
    const QModelIndex cell = view->model()->index(1, CommandsListModel::NameColumn);
    const QRect rect = view->visualRect(cell);
    const QRect in_window(view->viewport()->mapTo(&window, rect.topLeft()), rect.size());
    const QColor background(image.pixel(in_window.topLeft() + QPoint(1, 1)));
    const std::vector<int> ink = rows_unlike(image, in_window.adjusted(0, 0, -1, 0), background);
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.back() - ink.front() + 1, view->fontMetrics().height()) << "one line";
    EXPECT_GT(ink.front(), in_window.top()) << "not clipped at the top";
    EXPECT_LT(ink.back(), in_window.bottom()) << "not clipped at the bottom";

    QHelpEvent tip(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(view->viewport(), &tip);
    EXPECT_TRUE(QToolTip::text().contains(name)) << QToolTip::text().toStdString();
    QToolTip::hideText();
    window.reject();
  });
}

// The window as it first opens, at the size it takes of itself and with the
// program's style sheet: with no items yet, the editor's preview shows the
// steps to select some, each whole.
TEST_F(Screens, EmptySelectionHelpAtTheDefaultSize) {
  qApp->setStyleSheet(QString::fromLatin1(application_style_sheet));
  in_each_mode(
      [&](const Mode &mode) {
        NorvalesApp window;
        shoot(window, QStringLiteral("default-size"), mode);
        ClipboardPreviewContainerWidget *area =
            window.pelorin_controller()->main_widget()->preview_area();
        ASSERT_FALSE(area->is_preview_page_shown());
        const QLabel *help = area->no_paths()->label();
        // What the text needs at the width it has (its own width when it does not wrap).
        const QSize needed = help->hasHeightForWidth() ? QSize(help->minimumSizeHint().width(),
                                                               help->heightForWidth(help->width()))
                                                       : help->sizeHint();
        EXPECT_GE(help->width(), needed.width());
        EXPECT_GE(help->height(), needed.height());
        // Nothing of it is cut off by the page or the window around it.
        EXPECT_EQ(help->visibleRegion().boundingRect(), help->rect())
            << "at " << window.width() << " x " << window.height();
        window.reject();
      },
      apply_start_up_mode);
  qApp->setStyleSheet(QString());
}

TEST_F(Screens, MainWindowFollowsAModeSwitchWithoutRestart) {
  apply_mode(modes[0]);
  NorvalesApp window;
  window.resize(1000, 700);
  window.show();
  QCoreApplication::processEvents();
  apply_mode(modes[1]);
  QCoreApplication::processEvents();
  const QImage image = shoot(window, QStringLiteral("main-window-switched"), modes[1]);
  // The grip handle between the lists and the editor takes the dark colour.
  auto *splitter = window.findChild<GripSplitter *>();
  ASSERT_NE(splitter, nullptr);
  QSplitterHandle *handle = splitter->handle(1);
  const QPoint at = handle->mapTo(&window, QPoint(0, 2));
  EXPECT_EQ(QColor(image.pixel(at)), header_background_color());
  EXPECT_LT(QColor(image.pixel(2, image.height() / 2)).lightness(), 80);
  window.reject();
}

bool has_reddish_pixel(const QImage &image, QRect area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c(image.pixel(x, y));
      if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
    }
  return false;
}

TEST_F(Screens, FilterWidgets) {
  const ExtensionsPresets presets = {ExtensionsPreset(u"uuid-1", u"Images", u"jpg;png;gif")};
  PelorinCommand wildcard(u"Wildcard");
  wildcard.set_folder_filter(true, ItemFilter(ItemFilter::FilterMode::Wildcard,
                                              ItemFilter::FilterAction::Exclude, u"*.tmp"));
  PelorinCommand invalid(u"Invalid");
  invalid.set_folder_filter(true, ItemFilter(ItemFilter::FilterMode::Wildcard,
                                             ItemFilter::FilterAction::Include, u"a<b|c"));
  invalid.set_file_filter(true, {},
                          ItemFilter(ItemFilter::FilterMode::Extensions,
                                     ItemFilter::FilterAction::Include, u"jpg;p*g;a:b"));
  PelorinCommand preset(u"Preset");
  preset.set_file_filter(true, u"uuid-1",
                         ItemFilter(ItemFilter::FilterMode::Extensions,
                                    ItemFilter::FilterAction::Include, u"jpg;png;gif"));
  in_each_mode([&](const Mode &mode) {
    QUndoStack stack;
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    auto *collapsed = new PLFolderFilterWidget(nullptr, &stack, &panel);
    collapsed->update_from_command(wildcard);
    auto *collapsed_invalid = new PLFolderFilterWidget(nullptr, &stack, &panel);
    collapsed_invalid->update_from_command(invalid);
    auto *with_preset = new PLFileFilterWidget(nullptr, &stack, &presets, &panel);
    with_preset->update_from_command(preset);
    with_preset->toggle_expanded();
    auto *extensions = new PLFileFilterWidget(nullptr, &stack, &presets, &panel);
    extensions->update_from_command(invalid);
    extensions->toggle_expanded();
    auto *pattern = new PLFolderFilterWidget(nullptr, &stack, &panel);
    pattern->update_from_command(invalid);
    pattern->toggle_expanded();
    for (QWidget *widget : std::initializer_list<QWidget *>{collapsed, collapsed_invalid,
                                                            with_preset, extensions, pattern})
      layout->addWidget(widget);
    layout->addStretch();
    panel.resize(460, panel.sizeHint().height());
    const QImage image = shoot(panel, QStringLiteral("filter-widgets"), mode);

    const QRect first = collapsed->geometry();
    EXPECT_EQ(QColor(image.pixel(first.right() - 2, first.bottom() - 1)),
              filter_background_color());
    // Only the invalid pattern and its mark are red in the collapsed rows.
    EXPECT_FALSE(has_reddish_pixel(image, first));
    EXPECT_TRUE(has_reddish_pixel(image, collapsed_invalid->geometry()));
    EXPECT_FALSE(extensions->extensions_error_row()->isHidden());
    EXPECT_FALSE(pattern->pattern_error_row()->isHidden());
    EXPECT_TRUE(has_reddish_pixel(image, extensions->geometry()));
    EXPECT_EQ(stack.count(), 0);
    if (mode.dark) {
      EXPECT_LT(filter_background_color().lightness(), 80);
      EXPECT_EQ(pure_black_pixels(image), 0);
    }

    QHoverEvent enter(QEvent::HoverEnter, QPointF(1, 1), QPointF(1, 1), QPointF(-1, -1));
    QCoreApplication::sendEvent(collapsed->summary_label()->parentWidget(), &enter);
    const QImage hovered = shoot(*collapsed, QStringLiteral("filter-widget-hovered"), mode);
    EXPECT_EQ(QColor(hovered.pixel(hovered.width() - 8, 6)), hover_background_color());
  });
}

TEST_F(Screens, FilterPresetsDialog) {
  const ExtensionsPresets presets = {ExtensionsPreset(u"uuid-1", u"Images", u"jpg;png;gif"),
                                     ExtensionsPreset(u"uuid-2", u"Documents", u"doc;docx;pdf"),
                                     ExtensionsPreset(u"uuid-3", u"Broken", u"")};
  in_each_mode([&](const Mode &mode) {
    FilterPresetsDialog dialog(presets, nullptr);
    dialog.show();
    PresetRowWidget *row = dialog.rows()[2];
    row->begin_edit(row->extensions_field());
    row->extensions_field()->setText(QStringLiteral("raw; *.cr2"));
    row->finish_editing();
    const QImage image = shoot(dialog, QStringLiteral("filter-presets-dialog"), mode);
    EXPECT_TRUE(row->shows_error());
    EXPECT_FALSE(dialog.ok_button()->isEnabled());
    EXPECT_TRUE(has_reddish_pixel(image, QRect(row->error_label()->mapTo(&dialog, QPoint(0, 0)),
                                               row->error_label()->size())));
    expect_no_pure_black_in_dark(image, mode);
  });
}

// The bottom row's new error message, in a dialog whose rows need the scroll
// bar: the list scrolls so that the whole message shows.
TEST_F(Screens, FilterPresetsDialogErrorOnTheBottomRow) {
  ExtensionsPresets presets;
  for (int i = 0; i < 6; ++i)
    presets.emplace_back(u"uuid-" + to_u16string(QString::number(i)),
                         to_u16string(QStringLiteral("Preset %1").arg(i)), u"jpg;png");
  in_each_mode([&](const Mode &mode) {
    FilterPresetsDialog dialog(presets, nullptr);
    dialog.resize(dialog.minimumSize());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    QScrollArea *area = dialog.findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rows need the scroll bar";
    bar->setValue(bar->maximum());
    const int bottom = bar->maximum();
    PresetRowWidget *row = dialog.rows().back();
    QLineEdit *field = row->extensions_field();
    QTest::mouseClick(field, Qt::LeftButton);
    field->setText(QStringLiteral("jpg; *.png"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(row->shows_error());
    QLabel *message = row->error_label();

    // Once the layouts have taken in the message (the scroll range grows by
    // it), all of it is in view.
    const auto shown_whole = [&] {
      const QRect at(message->mapTo(area->viewport(), QPoint(0, 0)), message->size());
      return bar->maximum() > bottom && area->viewport()->rect().contains(at);
    };
    EXPECT_TRUE(QTest::qWaitFor(shown_whole, 5000));
    const QImage image = shoot(dialog, QStringLiteral("filter-presets-bottom-error"), mode);
    EXPECT_TRUE(
        has_reddish_pixel(image, QRect(message->mapTo(&dialog, QPoint(0, 0)), message->size())));
  });
}

TEST_F(Screens, EditorPageAndGallery) {
  in_each_mode([&](const Mode &mode) {
    NorvalesApp window;
    window.resize(1000, 800);
    window.pelorin_controller()->set_editor_visible(true);
    shoot(window, QStringLiteral("editor-page"), mode);
    PelorinMainWidget *page = window.pelorin_controller()->main_widget();
    EXPECT_FALSE(page->sections_area()->isHidden());
    window.gallery_btn_pressed();
    shoot(window, QStringLiteral("gallery-page"), mode);
    EXPECT_TRUE(window.main_app_ui()->is_gallery_shown());
    window.reject();
  });
}

// The preview's own background in Fusion and in the style the program starts
// with, under the program's style sheet (the Windows style paints the edit
// under its viewport white).
TEST_F(Screens, PreviewArea) {
  struct StyleCase {
    const char *suffix;
    void (*apply)(const Mode &);
    const char *application_sheet;
  };
  const StyleCase styles[] = {{"", apply_mode, ""},
                              {"-start-up-style", apply_start_up_mode, application_style_sheet}};
  for (const StyleCase &style : styles) {
    SCOPED_TRACE(style.suffix);
    qApp->setStyleSheet(QString::fromLatin1(style.application_sheet));
    in_each_mode(
        [&](const Mode &mode) {
          ClipboardPreviewContainerWidget area(nullptr);
          area.resize(400, 160);
          area.set_preview_text(QStringLiteral("report.txt\t12 KB\nnotes.md\t3 KB"));
          const QImage image =
              shoot(area, QStringLiteral("preview-area") + QLatin1String(style.suffix), mode);
          QWidget *viewport = area.preview()->text_edit()->viewport();
          const QPoint inside =
              viewport->mapTo(&area, QPoint(viewport->width() - 4, viewport->height() - 4));
          EXPECT_EQ(QColor(image.pixel(inside)), preview_background_color());
          area.show_preview_page(false);
          shoot(area, QStringLiteral("preview-no-items") + QLatin1String(style.suffix), mode);
        },
        style.apply);
  }
  qApp->setStyleSheet(QString());
}

// A long text as it goes into the preview in pieces: the first lines and the
// scroll bars while it fills, then the whole text.
TEST_F(Screens, PreviewAreaWithALongText) {
  QString text;
  for (int i = 0; i < 100000; ++i)
    text += QStringLiteral("Z:\\projects\\photos\\2024\\holiday\\IMG_%1.jpg\r\n")
                .arg(i, 6, 10, QLatin1Char('0'));
  in_each_mode([&](const Mode &mode) {
    ClipboardPreviewContainerWidget area(nullptr);
    area.resize(400, 160);
    QSignalSpy shown(area.preview(), &ClipboardPreviewWidget::text_shown);
    area.set_preview_text(text);
    ASSERT_TRUE(area.is_filling());
    shoot(area, QStringLiteral("preview-area-filling"), mode);
    EXPECT_TRUE(area.preview()->text_edit()->verticalScrollBar()->isVisible());
    ASSERT_TRUE(shown.count() == 1 || shown.wait(60000));
    shoot(area, QStringLiteral("preview-area-long"), mode);
    // The scroll bar reaches the last lines, not only those of the first pieces.
    EXPECT_GT(area.preview()->text_edit()->verticalScrollBar()->maximum(), 99000);
  });
}

TEST_F(Screens, CopyDialogs) {
  in_each_mode([&](const Mode &mode) {
    WaitForTextDlg wait(nullptr);
    shoot(wait, QStringLiteral("wait-dialog"), mode);
    const ClipboardChecksumMatch match{
        u"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",
        u"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08", u"SHA-256", true};
    ChecksumCompareDlg compare(match, nullptr);
    const QImage image = shoot(compare, QStringLiteral("checksum-dialog"), mode);
    // The digest's white box keeps dark digits in both modes.
    QLabel *digest = compare.computed_label();
    const QRect box(digest->mapTo(&compare, QPoint(0, 0)), digest->size());
    int darkest = 255;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
    EXPECT_LT(darkest, 100);
    EXPECT_EQ(QColor(image.pixel(box.left() + 2, box.top() + 2)), QColor(Qt::white));
  });
}

// Columns of the picture inside the area that hold a dark pixel.
std::vector<int> dark_columns(const QImage &image, QRect area) {
  std::vector<int> columns;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (QColor(image.pixel(x, y)).lightness() < 128) {
        columns.push_back(x);
        break;
      }
  return columns;
}

// Rows of the picture inside the area that hold a dark pixel.
int dark_rows(const QImage &image, QRect area) {
  int rows = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (QColor(image.pixel(x, y)).lightness() < 128) {
        ++rows;
        break;
      }
  return rows;
}

// SHA-512 digests, the longest the comparison takes, shown whole at the
// dialog's size: both wrap onto a second line inside their white boxes and
// no digit reaches the box's right padding.
TEST_F(Screens, CopyDialogWithSha512) {
  // SHA-512 of "abc", as sha512sum gives it.
  const QString digest = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
  in_each_mode([&](const Mode &mode) {
    const ClipboardChecksumMatch match{to_u16string(digest.toUpper()), to_u16string(digest),
                                       u"SHA-512", true};
    ChecksumCompareDlg compare(match, nullptr);
    const QImage image = shoot(compare, QStringLiteral("checksum-dialog-sha512"), mode);
    ASSERT_EQ(image.width(), compare.width());
    for (QLabel *digest_label : {compare.clipboard_label(), compare.computed_label()}) {
      SCOPED_TRACE(digest_label == compare.clipboard_label() ? "clipboard" : "file");
      const QRect box(digest_label->mapTo(&compare, QPoint(0, 0)), digest_label->size());
      EXPECT_TRUE(QRect(QPoint(0, 0), compare.size()).contains(box));
      // The padding: 8 px at each side, 4 px above and below.
      const std::vector<int> columns = dark_columns(image, box);
      ASSERT_FALSE(columns.empty());
      EXPECT_GE(columns.front(), box.left() + 8);
      EXPECT_LE(columns.back(), box.right() - 8);
      const int line = digest_label->fontMetrics().lineSpacing();
      EXPECT_GE(box.height() - 8, 2 * line);
      // Two lines of digits: dark rows in the lower line as well.
      EXPECT_GT(dark_rows(image, QRect(box.left(), box.top() + 4 + line, box.width(), line)), 0);
      EXPECT_GE(box.height(), digest_label->heightForWidth(box.width()));
    }
  });
}

} // namespace

namespace {

// One part of every type the container offers, with settings that fill the
// chips' summaries.
std::shared_ptr<ItemPartsList> one_part_of_each(const std::vector<int> &types) {
  auto list = std::make_shared<ItemPartsList>();
  for (int type : types)
    list->push_back(ItemPartFactory::create(type));
  return list;
}

const std::vector<int> file_part_types{0, 1, 2, 3, 4, 5, 6, 9};
const std::vector<int> folder_part_types{0, 1, 2, 4, 6, 7, 8};

} // namespace

TEST_F(Screens, PartChipStates) {
  in_each_mode([&](const Mode &mode) {
    const PartDrawFonts fonts(QApplication::font());
    QImage image(560, 80, QImage::Format_ARGB32);
    image.fill(parts_strip_background_color());
    QPainter painter(&image);
    double x = 4;
    struct State {
      bool hovered, selected, greyed;
    };
    for (const State state : {State{false, false, false}, State{true, false, false},
                              State{false, true, false}, State{false, true, true}}) {
      auto chip = create_part_draw_for_part(ItemPartFactory::create(ItemPartBase::Date));
      chip->set_rect(QRectF(x, 4, chip->width(fonts), 60));
      chip->set_hovered(state.hovered);
      chip->set_greyed(state.greyed);
      chip->draw(painter, fonts, state.selected);
      x += chip->width(fonts) + 8;
    }
    auto palette_chip = create_part_draw_for_type(ItemPartBase::Checksum);
    palette_chip->set_rect(QRectF(x, 4, palette_chip->width(fonts), 24));
    palette_chip->draw(painter, fonts, false);
    painter.end();
    save_png(image, QStringLiteral("part-chip-states"), mode);
    // The hovered chip's title stays readable: light text on a band that is
    // not black in dark mode, dark text on the deepened band in light mode.
    const auto first = create_part_draw_for_part(ItemPartFactory::create(ItemPartBase::Date));
    const int w = first->width(fonts);
    const QRect hovered_band(4 + w + 8 + 2, 6, w - 4, 20);
    if (mode.dark) {
      EXPECT_TRUE(has_light_pixel(image, hovered_band));
      EXPECT_NE(image.pixel(hovered_band.right() - 2, 8) & 0xffffff, 0u);
    }
  });
}

TEST_F(Screens, PartsRowsAndEditors) {
  in_each_mode([&](const Mode &mode) {
    for (const bool folders : {false, true}) {
      const std::vector<int> &types = folders ? folder_part_types : file_part_types;
      ItemPartsContainerWidget container(types, folders, nullptr, nullptr, nullptr);
      container.resize(1100, 420);
      container.set_parts_list(one_part_of_each(types));
      container.show();
      ItemPartsWidget &row = *container.parts_widget();
      row.finish_animations();
      // Every part's editor, opened by a click on its chip.
      for (std::size_t i = 0; i < types.size(); ++i) {
        const QPoint at = row.part_chips()[i]->rect().center().toPoint();
        mouse_events::send(row, QEvent::MouseButtonPress, at);
        mouse_events::send(row, QEvent::MouseButtonRelease, at);
        ASSERT_NE(container.current_editor(), nullptr);
        // The container fits its height to the editor; the row keeps the width.
        container.resize(1100, container.height());
        shoot(container, QStringLiteral("part-editor-%1").arg(ItemPartBase::type_name(types[i])),
              mode);
      }
      // A hovered chip beside the selected one, and the empty drop zone.
      const QPoint over = row.part_chips()[0]->rect().center().toPoint();
      mouse_events::send(row, QEvent::MouseMove, over);
      container.resize(1100, container.height());
      const QImage image = shoot(
          container,
          folders ? QStringLiteral("parts-row-folders") : QStringLiteral("parts-row-files"), mode);
      if (mode.dark) {
        EXPECT_EQ(pure_black_pixels(image.copy(row.part_chips()[0]->rect().toAlignedRect())), 0);
      }
      container.set_parts_list(std::make_shared<ItemPartsList>());
      shoot(container,
            folders ? QStringLiteral("parts-row-folders-empty")
                    : QStringLiteral("parts-row-files-empty"),
            mode);
    }
  });
}
