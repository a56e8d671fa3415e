// The self-painted widgets (headers, triangle, grip splitter), the
// self-sizing widgets, the whitespace marks and the About dialog.
#include "configure/app/modal.h"
#include "configure/app/norvales_app.h"
#include "configure/tests/mouse_events.h"
#include "configure/tests/qt_test_env.h"
#include "configure/widgets/about_dlg.h"
#include "configure/widgets/disclosure_header.h"
#include "configure/widgets/disclosure_triangle.h"
#include "configure/widgets/expandable_container_widget.h"
#include "configure/widgets/grip_splitter.h"
#include "configure/widgets/grip_splitter_handle.h"
#include "configure/widgets/header_label.h"
#include "configure/widgets/palette.h"
#include "configure/widgets/variable_size_stacked_widget.h"
#include "configure/widgets/variable_size_text_edit.h"
#include "configure/widgets/whitespace_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The mode is shared by the whole process, so it is put back to light after each test; otherwise a
// test that ends in dark mode would change the colours the next one sees.
class Widgets : public ::testing::Test {
protected:
  void TearDown() override { set_dark_mode(false); }
};

// Rendering happens on the spot and also works for a widget that was never shown. The coordinates
// are those of the image, which match the widget's at a device pixel ratio of 1. The grab itself
// makes the widget paint.
QRgb pixel(QWidget &widget, int x, int y) {
  return widget.grab().toImage().pixel(x, y);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) ++count;
    // Returning false passes the event on, so the widget still paints while it is being counted.
    return false;
  }
};

// Whether the widget accepted the press.
bool send_mouse_press(QWidget &widget, Qt::MouseButton button) {
  return mouse_events::send(widget, QEvent::MouseButtonPress, QPoint(10, 10), button);
}

// Delivered synchronously, so the widget has handled the leave when this returns and no real
// pointer is involved.
void send_leave(QWidget &widget) {
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&widget, &leave);
}

// --- Painted headers ---------------------------------------------------------

TEST_F(Widgets, HeaderLeftClicksToggleAndOtherButtonsAreNotTaken) {
  DisclosureHeader header(QStringLiteral("Title"));
  header.resize(200, 28);
  QSignalSpy toggled(&header, &DisclosureHeader::toggled);
  EXPECT_TRUE(send_mouse_press(header, Qt::LeftButton));
  send_mouse_press(header, Qt::LeftButton);
  // Stops the test here if a signal is missing, because at(1) below would be out of range. The two
  // presses carry true, then false.
  ASSERT_EQ(toggled.count(), 2);
  EXPECT_TRUE(toggled.at(0).at(0).toBool());
  EXPECT_FALSE(toggled.at(1).at(0).toBool());

  // The header is collapsed again after two toggles, so a right click that toggled would show both
  // in the count and in is_expanded.
  EXPECT_FALSE(send_mouse_press(header, Qt::RightButton));
  EXPECT_EQ(toggled.count(), 2);
  EXPECT_FALSE(header.is_expanded());
}

TEST_F(Widgets, SetExpandedNeverEmits) {
  DisclosureHeader header(QStringLiteral("Title"));
  QSignalSpy toggled(&header, &DisclosureHeader::toggled);
  // The three calls cover the state it already has, a real change and a repeat of that change.
  header.set_expanded(false);
  header.set_expanded(true);
  header.set_expanded(true);
  EXPECT_TRUE(header.is_expanded());
  EXPECT_EQ(toggled.count(), 0);
  // A width hint of 0 leaves the width to the layout; the height is fixed by the hint at 28.
  EXPECT_EQ(header.sizeHint(), QSize(0, 28));
}

TEST_F(Widgets, TriangleEmitsClickedAndLeavesTheTurnToItsOwner) {
  DisclosureTriangle triangle;
  triangle.resize(triangle.sizeHint());
  QSignalSpy clicked(&triangle, &DisclosureTriangle::clicked);
  EXPECT_TRUE(send_mouse_press(triangle, Qt::LeftButton));
  EXPECT_EQ(clicked.count(), 1);
  // The click is just reported: the triangle stays collapsed until its owner turns it.
  EXPECT_FALSE(triangle.is_expanded());
  EXPECT_EQ(triangle.sizeHint(), QSize(14, 14));
}

TEST_F(Widgets, HeaderPaintsHoverAndRestColoursAndTheTriangleWayUp) {
  DisclosureHeader header(QStringLiteral("Title"));
  header.resize(200, 28);
  // The point (150, 2) lies right of the short title and above its text line, so it shows plain
  // background.
  EXPECT_EQ(pixel(header, 150, 2), header_background_color().rgb());
  // Collapsed, the triangle points right: its tip row is at the centre.
  EXPECT_EQ(pixel(header, 9, 14), header_text_color().rgb());
  mouse_events::enter(header);
  EXPECT_TRUE(header.is_hovered());
  EXPECT_EQ(pixel(header, 150, 2), hover_background_color().rgb());
  send_leave(header);
  EXPECT_EQ(pixel(header, 150, 2), header_background_color().rgb());
  EXPECT_EQ(DisclosureHeader::hover_color(), hover_background_color());
}

TEST_F(Widgets, ModeSwitchRepaintsHeadersLabelsAndHandlesWithoutRestart) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *header = new DisclosureHeader(QStringLiteral("Header"), &window);
  auto *label = new HeaderLabel(QStringLiteral("Label"), &window);
  auto *splitter = new GripSplitter(Qt::Horizontal, &window);
  splitter->addWidget(new QWidget);
  splitter->addWidget(new QWidget);
  layout->addWidget(header);
  layout->addWidget(label);
  layout->addWidget(splitter);
  window.resize(300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Qt keeps a handle for each widget and hides the one at index 0, so with two widgets the
  // visible handle is number 1.
  QSplitterHandle *handle = splitter->handle(1);
  PaintCounter header_paints(header), label_paints(label), handle_paints(handle);
  // Handles the paint events left over from showing the window; the counts are then zeroed, so
  // later ones come from the mode switch.
  QCoreApplication::processEvents();
  header_paints.count = label_paints.count = handle_paints.count = 0;

  set_dark_mode(true);
  QEvent theme(QEvent::ThemeChange);
  // The event is sent to each widget by hand, so the test does not depend on the platform noticing
  // a theme change.
  for (QWidget *widget : {static_cast<QWidget *>(header), static_cast<QWidget *>(label),
                          static_cast<QWidget *>(handle)})
    QCoreApplication::sendEvent(widget, &theme);
  // The repaints are queued and not done inside sendEvent, so the check has to let the event loop
  // run. It also has to come before the pixel checks, whose grabs paint the widgets and would
  // raise the counts themselves.
  QTRY_VERIFY(header_paints.count > 0 && label_paints.count > 0 && handle_paints.count > 0);
  EXPECT_EQ(pixel(*header, 150, 2), QColor("#353535").rgb());
  EXPECT_EQ(pixel(*label, 2, 2), QColor("#353535").rgb());
  EXPECT_EQ(pixel(*handle, 0, 0), QColor("#353535").rgb());
}

TEST_F(Widgets, GripHandleLightsUpUnderTheMouse) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    set_dark_mode(dark);
    GripSplitter splitter(Qt::Horizontal, nullptr);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(200, 100);
    auto *handle = static_cast<GripSplitterHandle *>(splitter.handle(1));
    // The splitter is never shown, so its layout has not sized the handle; the test gives it a
    // definite size to work out the dots from.
    handle->resize(GripSplitter::handle_width, 100);
    // With the width of 7 that the next test expects, w2 is 3 and h2 is 50, so the dots are
    // sampled at (3, 45) and (3, 55), five pixels above and below the middle.
    const int w2 = handle->width() / 2, h2 = handle->height() / 2;
    EXPECT_EQ(pixel(*handle, 0, 0), header_background_color().rgb());
    EXPECT_EQ(pixel(*handle, w2, h2 - 5), header_text_color().rgb());
    mouse_events::enter(*handle);
    EXPECT_EQ(pixel(*handle, 0, 0), hover_background_color().rgb());
    const QColor hover_dot = dark ? QColor(144, 168, 200) : QColor(96, 128, 160);
    EXPECT_EQ(handle->dot_color(), hover_dot);
    EXPECT_EQ(pixel(*handle, w2, h2 + 5), hover_dot.rgb());
    send_leave(*handle);
    EXPECT_EQ(pixel(*handle, 0, 0), header_background_color().rgb());
  }
}

TEST_F(Widgets, RestoredSplitterStateGetsTheGripWidthBack) {
  QSplitter wide(Qt::Horizontal);
  wide.addWidget(new QWidget);
  wide.addWidget(new QWidget);
  wide.setHandleWidth(20);
  // A saved splitter state includes the handle width, so restoring this one brings the 20 along
  // with the pane sizes.
  const QByteArray state = wide.saveState();

  GripSplitter splitter(Qt::Horizontal, nullptr);
  splitter.addWidget(new QWidget);
  splitter.addWidget(new QWidget);
  ASSERT_TRUE(splitter.restoreState(state));
  EXPECT_EQ(splitter.handleWidth(), 20);
  // Must be called after every restoreState, which has just overwritten the grip's own width.
  splitter.reapply_handle_width();
  EXPECT_EQ(splitter.handleWidth(), 7);
}

// --- Self-sizing widgets -----------------------------------------------------

QWidget *page_of_height(int height) {
  auto *page = new QWidget;
  // A fixed height sets both minimum and maximum, so a layout can't stretch or squeeze the page.
  page->setFixedHeight(height);
  return page;
}

TEST_F(Widgets, StackIsAsTallAsItsCurrentPage) {
  VariableSizeStackedWidget stack;
  EXPECT_EQ(stack.currentIndex(), -1);
  EXPECT_EQ(stack.currentWidget(), nullptr);
  QWidget *small = page_of_height(40);
  QWidget *tall = page_of_height(200);
  EXPECT_EQ(stack.addWidget(small), 0);
  EXPECT_EQ(stack.addWidget(tall), 1);
  stack.show();
  EXPECT_EQ(stack.currentIndex(), 0);
  EXPECT_TRUE(small->isVisible());
  EXPECT_FALSE(tall->isVisible());
  // Whatever the stack adds around a 40-pixel page, measured here so that the 200-pixel page can
  // be checked without assuming a value.
  const int margins = stack.sizeHint().height() - 40;
  EXPECT_LT(stack.sizeHint().height(), 200);

  // With two pages, -1 and 2 are out of range and 0 is already current; all three leave page 0
  // showing.
  for (int ignored : {-1, 2, 0}) {
    stack.setCurrentIndex(ignored);
    EXPECT_EQ(stack.currentIndex(), 0);
  }
  stack.setCurrentWidget(page_of_height(10)); // not in the stack
  EXPECT_EQ(stack.currentIndex(), 0);

  stack.setCurrentWidget(tall);
  EXPECT_EQ(stack.currentIndex(), 1);
  EXPECT_FALSE(small->isVisible());
  EXPECT_TRUE(tall->isVisible());
  EXPECT_EQ(stack.sizeHint().height(), 200 + margins);
  EXPECT_EQ(stack.indexOf(tall), 1);
}

TEST_F(Widgets, TextEditFitsItsHeightBetween30And120) {
  VariableSizeTextEdit edit;
  // The width decides where lines wrap and so the height; 300 is wide enough for the short text to
  // stay on one line.
  edit.resize(300, edit.height());
  QSignalSpy size_changed(&edit, &VariableSizeTextEdit::size_changed);
  edit.set_text(u"one line");
  EXPECT_EQ(edit.height(), 30);
  EXPECT_EQ(size_changed.count(), 0); // 30 from the start
  std::u16string many;
  // Forty lines need far more than 120 pixels, so the height stops at the upper limit: one change,
  // from 30 to 120.
  for (int i = 0; i < 40; ++i)
    many += u"line\n";
  edit.set_text(many);
  EXPECT_EQ(edit.height(), 120);
  EXPECT_EQ(size_changed.count(), 1);
  edit.set_text(many + u"more\n");
  // The longer text is still held at 120, and an unchanged height is not reported.
  EXPECT_EQ(size_changed.count(), 1);
}

TEST_F(Widgets, TextEditShowsMarkupAsTyped) {
  VariableSizeTextEdit edit;
  QSignalSpy text_changed(&edit, &QTextEdit::textChanged);
  edit.set_text(u"<b>bold</b> &amp;");
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("<b>bold</b> &amp;"));
  EXPECT_EQ(edit.text(), QStringLiteral("<b>bold</b> &amp;"));
  // Setting the text from code does not emit textChanged, so loading a value is not mistaken for
  // typing.
  EXPECT_EQ(text_changed.count(), 0);
}

TEST_F(Widgets, WhitespaceMarksWhileUnfocusedAndTheRealTextAlways) {
  VariableSizeTextEdit edit;
  edit.set_show_whitespace(true);
  edit.set_text(u"a b\n");
  // The space becomes a middle dot. The line end gets a mark but is also kept behind it, so the
  // text still breaks there.
  EXPECT_EQ(edit.toPlainText(), QStringLiteral(u"a\u00B7b\u21B5\n"));
  EXPECT_EQ(edit.text(), QStringLiteral("a b\n"));

  // Focus events are sent by hand, as the edit is not shown and could not get real focus.
  QFocusEvent focus_in(QEvent::FocusIn);
  QCoreApplication::sendEvent(&edit, &focus_in);
  // Gaining focus swaps the marks for the real text, so that typing works on the actual
  // characters.
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("a b\n"));
  // insertPlainText works at the cursor, which is moved to the end so that the tab and c follow
  // the line break.
  edit.moveCursor(QTextCursor::End);
  edit.insertPlainText(QStringLiteral("\tc"));
  EXPECT_EQ(edit.text(), QStringLiteral("a b\n\tc"));

  QFocusEvent focus_out(QEvent::FocusOut);
  QCoreApplication::sendEvent(&edit, &focus_out);
  // On losing focus the marks are built afresh from the edited text: the new tab shows as an arrow
  // with a space on each side, while text() still returns one tab.
  EXPECT_EQ(edit.toPlainText(), QStringLiteral(u"a\u00B7b\u21B5\n \u2192 c"));
  EXPECT_EQ(edit.text(), QStringLiteral("a b\n\tc"));
  EXPECT_EQ(edit.u16_text(), u"a b\n\tc");

  // Turning the marks off shows the real text; the marks never become it.
  edit.set_show_whitespace(false);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("a b\n\tc"));
  // With the marks off, a focus round trip must neither convert the text nor take an old marked
  // version for it.
  QCoreApplication::sendEvent(&edit, &focus_in);
  QCoreApplication::sendEvent(&edit, &focus_out);
  EXPECT_EQ(edit.text(), QStringLiteral("a b\n\tc"));
}

TEST_F(Widgets, LineEndsTheUserLeftAloneStayAsLoaded) {
  for (bool marks : {false, true}) {
    SCOPED_TRACE(marks ? "marks" : "plain");
    VariableSizeTextEdit edit;
    edit.set_show_whitespace(marks);
    // QTextEdit stores a line end as a paragraph break and returns it as a bare \n, so the \r
    // cannot be read back from the widget. An unedited text must therefore come back as it was
    // loaded, during focus and after it.
    edit.set_text(u"a\r\nb");
    QFocusEvent focus_in(QEvent::FocusIn), focus_out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&edit, &focus_in);
    EXPECT_EQ(edit.text(), QStringLiteral("a\r\nb"));
    QCoreApplication::sendEvent(&edit, &focus_out);
    EXPECT_EQ(edit.text(), QStringLiteral("a\r\nb"));
  }
}

struct WhitespaceCase {
  const char16_t *input;
  const char16_t *visible;
};

TEST_F(Widgets, MakeWhitespaceVisible) {
  // The \r yields nothing and the \n yields the mark, so \r\n gives one mark and a lone \r none.
  // In the last case the comma stays, the space becomes a dot, \r\n one mark, and the tab a spaced
  // arrow before y.
  const WhitespaceCase cases[] = {
      {u"", u""},           {u"plain", u"plain"},
      {u" ", u"\u00B7"},    {u"a b", u"a\u00B7b"},
      {u"\t", u" \u2192 "}, {u"a\tb", u"a \u2192 b"},
      {u"\n", u"\u21B5"},   {u"\r\n", u"\u21B5"},
      {u"\r", u""},         {u"x, \r\n\ty", u"x,\u00B7\u21B5 \u2192 y"},
  };
  for (const WhitespaceCase &c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
    EXPECT_EQ(make_whitespace_visible(c.input), QString::fromUtf16(c.visible));
  }
  // The multiline form puts a real line break after each mark, which the single-line form leaves
  // out; \r is dropped here too.
  EXPECT_EQ(make_whitespace_visible_multiline(u"a\r\nb\n"), QStringLiteral(u"a\u21B5\nb\u21B5\n"));
}

// Makes step_animation callable from the test, which can then choose the elapsed time and not wait
// for the clock.
class SteppedContainer : public ExpandableContainerWidget {
public:
  using ExpandableContainerWidget::step_animation;
};

// A content whose size hint the test sets.
class SizedContent : public QWidget {
public:
  using QWidget::QWidget;
  int hint_height = 0;
  // Changing hint_height notifies nobody: the container takes up the new hint when the test calls
  // animate_to_new_height.
  QSize sizeHint() const override { return {100, hint_height}; }
};

TEST_F(Widgets, ContainerAnimatesToItsContentsHeight) {
  // The animation lasts 250. At 125, half of it, 40 to 140 has reached 40 + 50 = 90; beyond 250
  // the result stays at the target. Shrinking works the same way: 140 - 50 = 90.
  EXPECT_EQ(ExpandableContainerWidget::animated_height(40, 140, 0), 40);
  EXPECT_EQ(ExpandableContainerWidget::animated_height(40, 140, 125), 90);
  EXPECT_EQ(ExpandableContainerWidget::animated_height(40, 140, 250), 140);
  EXPECT_EQ(ExpandableContainerWidget::animated_height(40, 140, 100000), 140);
  EXPECT_EQ(ExpandableContainerWidget::animated_height(140, 40, 125), 90);

  SteppedContainer container;
  auto *content = new SizedContent(&container);
  // Set before set_content, which takes the content's height at once, without animating.
  content->hint_height = 40;
  container.set_content(content);
  EXPECT_EQ(container.current_height(), 40);
  EXPECT_EQ(container.sizeHint(), QSize(0, 40));

  content->hint_height = 140;
  container.animate_to_new_height();
  EXPECT_TRUE(container.is_animating());
  // The content gets its final height at the start, and the container grows over it step by step.
  EXPECT_EQ(content->height(), 140);
  // No event loop runs between these lines, so no timer can move the animation and the heights are
  // exact.
  container.step_animation(125);
  EXPECT_EQ(container.current_height(), 90);
  container.step_animation(250);
  EXPECT_EQ(container.current_height(), 140);
  EXPECT_FALSE(container.is_animating());

  // The real clock ends an animation by itself.
  content->hint_height = 60;
  container.animate_to_new_height();
  // The wait runs the event loop, which lets the container's own timer work; 10000 milliseconds is
  // just an upper limit.
  QTRY_VERIFY_WITH_TIMEOUT(!container.is_animating(), 10000);
  EXPECT_EQ(container.current_height(), 60);

  // An unchanged target starts nothing.
  container.animate_to_new_height();
  EXPECT_FALSE(container.is_animating());
}

// --- About -------------------------------------------------------------------

class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public Q_SLOTS:
  // setUrlHandler calls this by name through the meta-object system, so it has to be a slot taking
  // one QUrl, in a class with Q_OBJECT.
  void open(const QUrl &url) { urls.append(url); }
};

TEST_F(Widgets, AboutVersionTellsAStoreInstallation) {
  struct Case {
    const char *path;
    const char *suffix;
  };
  // The suffix depends on a folder named WindowsApps in the path, whatever its case. The name must
  // match in full: WindowsAppsX does not count.
  const Case cases[] = {
      {"C:\\Program Files\\WindowsApps\\Norvale.Pelorin_4.7\\PelorinConfigure.exe", "-MS"},
      {"C:\\Program Files\\windowsapps\\x\\PelorinConfigure.exe", "-MS"},
      {"C:\\Program Files\\WINDOWSAPPS\\x\\PelorinConfigure.exe", "-MS"},
      {"C:\\Program Files\\Pelorin\\PelorinConfigure.exe", "-IN"},
      {"C:\\WindowsAppsX\\PelorinConfigure.exe", "-IN"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(AboutDlg::version_text_for(QString::fromLatin1(c.path)),
              QString::fromLatin1(c.suffix))
        << c.path;
  AboutDlg dialog;
  // The dialog judges the path of the running test program, which is expected to lie outside such
  // a folder, and puts the version number before the suffix.
  EXPECT_EQ(dialog.version_label()->text(), QStringLiteral("v4.7.2.0-IN"));
}

TEST_F(Widgets, AboutLinkTakesThePalettesLinkColourAndOpensThePage) {
  AboutDlg dialog;
  QPalette palette = dialog.palette();
  // Changed after construction, so the label must rebuild its markup when the palette changes; the
  // three components 12, 34 and 56 give #123456.
  palette.setColor(QPalette::Link, QColor(0x12, 0x34, 0x56));
  dialog.setPalette(palette);
  EXPECT_TRUE(dialog.link_label()->text().contains(QStringLiteral("color:#123456;")));
  EXPECT_TRUE(dialog.link_label()->text().contains(QStringLiteral(">www.norvale.com/pelorin</a>")));

  UrlCatcher catcher;
  // Takes over https links in the process, so the test records the address and no browser opens.
  // It is unset again before catcher goes out of scope.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  dialog.show();
  // The emitted text is not an address, so the page that opens must come from the dialog itself.
  Q_EMIT dialog.link_label()->linkActivated(QStringLiteral("link"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://www.norvale.com/pelorin")));
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(Widgets, TheWindowsAboutActionRunsTheAboutDialog) {
  qt_test_env::clear_user_files();
  NorvalesApp window;
  QStringList shown;
  // Stands in for running the dialog: it notes the class name and returns at once, where a real
  // modal dialog would wait for a user.
  modal::set_dialog_runner([&shown](QDialog &dialog) {
    shown << QString::fromLatin1(dialog.metaObject()->className());
    return int(QDialog::Accepted);
  });
  window.on_about();
  // The runner holds a reference to the local list shown, so it must be removed before the test
  // ends.
  modal::set_dialog_runner({});
  EXPECT_EQ(shown, QStringList{"AboutDlg"});
}

} // namespace

#include "widgets_test.moc"
