// The picture test: the main window and the self-painted widgets rendered in
// light and dark mode into PNG files under the build folder's "screens"
// (one file per widget and mode), with pixel checks of what must hold.
#include "configure/about_dlg.h"
#include "configure/disclosure_header.h"
#include "configure/disclosure_triangle.h"
#include "configure/expandable_container_widget.h"
#include "configure/export_commands_dialog.h"
#include "configure/grip_splitter.h"
#include "configure/header_label.h"
#include "configure/import_commands_dialog.h"
#include "configure/norvales_app.h"
#include "configure/palette.h"
#include "configure/qt_version_shims.h"
#include "configure/tests/qt_test_env.h"
#include "configure/variable_size_stacked_widget.h"
#include "configure/variable_size_text_edit.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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

QImage shoot(QWidget &widget, const QString &name, const Mode &mode) {
  widget.show();
  QCoreApplication::processEvents();
  const QImage image = widget.grab().toImage();
  const QString file =
      screens_folder() + QStringLiteral("/%1-%2.png").arg(name, QString::fromLatin1(mode.name));
  EXPECT_TRUE(image.save(file)) << file.toStdString();
  return image;
}

int pure_black_pixels(const QImage &image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) == 0) ++count;
  return count;
}

bool has_light_pixel(const QImage &image, QRect area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (QColor(image.pixel(x, y)).lightness() > 150) return true;
  return false;
}

void hover(QWidget &widget) {
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
  QCoreApplication::sendEvent(&widget, &enter);
}

class Screens : public ::testing::Test {
protected:
  void SetUp() override { qt_test_env::clear_user_files(); }
  void TearDown() override {
    set_dark_mode(false);
    QApplication::setStyle(QStringLiteral("Fusion"));
    qApp->setPalette(QApplication::style()->standardPalette());
  }
};

TEST_F(Screens, Headers) {
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    apply_mode(mode);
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

    hover(*collapsed);
    const QImage hovered = shoot(*collapsed, QStringLiteral("header-hovered"), mode);
    EXPECT_NE(QColor(hovered.pixel(hovered.width() - 4, 2)), background);
    EXPECT_EQ(QColor(hovered.pixel(hovered.width() - 4, 2)), hover_background_color());
  }
}

TEST_F(Screens, GripSplitter) {
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    apply_mode(mode);
    GripSplitter splitter(Qt::Horizontal, nullptr);
    splitter.addWidget(new QLabel(QStringLiteral("Left")));
    splitter.addWidget(new QLabel(QStringLiteral("Right")));
    splitter.resize(240, 80);
    const QImage image = shoot(splitter, QStringLiteral("grip-splitter"), mode);
    QSplitterHandle *handle = splitter.handle(1);
    const QPoint corner = handle->geometry().topLeft();
    EXPECT_EQ(QColor(image.pixel(corner + QPoint(0, 2))), header_background_color());
    hover(*handle);
    const QImage hovered = shoot(*handle, QStringLiteral("grip-handle-hovered"), mode);
    EXPECT_NE(QColor(hovered.pixel(0, 2)), header_background_color());
    if (mode.dark) {
      EXPECT_EQ(pure_black_pixels(image), 0);
    }
  }
}

TEST_F(Screens, SelfSizingWidgets) {
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    apply_mode(mode);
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
    if (mode.dark) {
      EXPECT_EQ(pure_black_pixels(image), 0);
    }
  }
}

TEST_F(Screens, Dialogs) {
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    apply_mode(mode);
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
  }
}

TEST_F(Screens, MainWindow) {
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    apply_mode(mode);
    NorvalesApp window;
    window.resize(1000, 700);
    const QImage image = shoot(window, QStringLiteral("main-window"), mode);
    if (mode.dark) {
      EXPECT_LT(QColor(image.pixel(2, image.height() / 2)).lightness(), 80);
    }
    window.reject();
  }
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

} // namespace
